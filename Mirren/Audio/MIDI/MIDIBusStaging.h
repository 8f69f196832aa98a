// The events that writers on several threads add to one MIDI bus during a block, none waiting
// for another, each tagged with its writer's place in the block's sequential run so that a
// reader can put them back in the order one thread would have written them.
#pragma once

#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Containers/Vector.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace Mirren::Audio::MIDI
{

class IMIDITarget;

// Owned by the router, one per bus. The room is fixed at construction: an append claims its
// slots with one atomic step and never waits or allocates; what does not fit is refused. Any
// thread may append at any time. ForwardInOrder may run while others append: it leaves out the
// slots still being written. Clear runs only while no writer runs (the audio thread, after the
// block's parallel work).
class CMIDIBusStaging
{
public:
    // Not RT: room for capacity events (a negative count is read as 0).
    explicit CMIDIBusStaging(int capacity);
    CMIDIBusStaging(const CMIDIBusStaging&) = delete;
    CMIDIBusStaging& operator=(const CMIDIBusStaging&) = delete;

    // RT, any thread, never waits: appends a copy tagged with order (0 or more, lower runs
    // earlier). False when the room is full: the event is dropped.
    bool Append(const IConstMIDIEvent& event, int order) noexcept;
    // RT, any thread, never waits: appends copies in vector order, all tagged with order, as
    // many as fit. The result is the number kept.
    int Append(const Containers::IConstVector<IConstMIDIEvent>& events, int order) noexcept;

    // RT: hands target, one at a time, every event completely appended with an order below
    // beforeOrder: by order, and in the order each writer appended them among those of one
    // order. scratch must hold GetCapacity() entries (its contents are overwritten). The
    // result is the number of events target refused.
    int ForwardInOrder(int beforeOrder, IMIDITarget& target,
                       std::span<uint64_t> scratch) const noexcept;

    // RT, while no writer runs: empties the room.
    void Clear() noexcept;

    [[nodiscard]] int GetCapacity() const noexcept { return capacity; }
    // The slots claimed so far, written or still being written.
    [[nodiscard]] int GetCount() const noexcept;

private:
    // Room for one event, constructed by the writer that claimed the slot: a slot no writer
    // reached is never written, so that the room an idle bus keeps costs no resident pages.
    struct alignas(CMIDIEvent) SEventRoom
    {
        std::byte bytes[sizeof(CMIDIEvent)];
    };

    // Claims up to wanted consecutive slots; the result is the number claimed (0 when full)
    // and first the index of the first one.
    [[nodiscard]] int Claim(int wanted, int& first) noexcept;

    // The event of a slot whose order is published.
    [[nodiscard]] const CMIDIEvent& GetEvent(int index) const noexcept;
    // RT: copies event into the slot's room and publishes order, which a reader that sees it
    // sees the event by.
    void Write(int index, const IConstMIDIEvent& event, int order) noexcept;

    int capacity = 0;
    std::unique_ptr<SEventRoom[]> rooms;
    // The writer's order per slot once its event is written; -1 while the slot is free or being
    // written. Stored last, with release, so a reader that sees it sees the event.
    std::unique_ptr<std::atomic<int>[]> orders;
    // Never passes the capacity, so that it cannot wrap whatever the writers send.
    std::atomic<int> claimed{0};
};

} // namespace Mirren::Audio::MIDI
