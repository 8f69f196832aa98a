// What the audio-thread tests of the network road use to hold one side in the middle of its call
// while the other side runs: a gate a thread waits at, MIDI events and a MIDI target that stop
// the thread that reads or receives them, and a bounded wait for work run on another thread.
#pragma once

#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace Mirren::Audio::IO::TCPIO::Testing
{

// How long a test waits for something that should happen at once before it reports a wait.
inline constexpr std::chrono::seconds kHeldWaitLimit{10};

// One thread arrives and stays until the test opens the gate; the test waits for the arrival.
// After Open every arrival passes.
class CGate
{
public:
    void ArriveAndWait()
    {
        std::unique_lock lock(mutex);
        isArrived = true;
        changed.notify_all();
        changed.wait(lock, [this] { return isOpen; });
    }

    // False when nobody arrived within the limit.
    [[nodiscard]] bool WaitForArrival()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kHeldWaitLimit, [this] { return isArrived; });
    }

    [[nodiscard]] bool IsArrived()
    {
        const std::lock_guard lock(mutex);
        return isArrived;
    }

    void Open()
    {
        const std::lock_guard lock(mutex);
        isOpen = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool isArrived = false;
    bool isOpen = false;
};

// One event (a note at time 0); the thread that reads it waits at the gate first.
class CHeldEvents final : public virtual Containers::IConstVector<MIDI::IConstMIDIEvent>
{
public:
    explicit CHeldEvents(CGate& gate) : gate(gate) { event.SetMessage(3, 0x90, 60, 100); }
    [[nodiscard]] int GetCount() const override { return 1; }
    [[nodiscard]] const MIDI::IConstMIDIEvent& GetAt(int) const override
    {
        gate.ArriveAndWait();
        return event;
    }

private:
    CGate& gate;
    MIDI::CMIDIEvent event;
};

// Takes every event; the thread that delivers them waits at the gate first.
class CHeldTarget final : public MIDI::IMIDITarget
{
public:
    explicit CHeldTarget(CGate& gate) : gate(gate) {}
    bool ReceiveEvent(const MIDI::IConstMIDIEvent&) noexcept override
    {
        gate.ArriveAndWait();
        return true;
    }
    bool ReceiveEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>&) noexcept override
    {
        gate.ArriveAndWait();
        return true;
    }

private:
    CGate& gate;
};

// Whether work started on another thread finished within the limit: a side that waits for the
// held one does not.
template<class Result>
[[nodiscard]] bool FinishesWhileHeld(std::future<Result>& work)
{
    return work.wait_for(kHeldWaitLimit) == std::future_status::ready;
}

} // namespace Mirren::Audio::IO::TCPIO::Testing
