// The MIDI event store of the system: a receiver that keeps what it is sent, sorts it by time
// when a reader needs it, hands out one block's events at a time and moves on to the next block.
#pragma once

#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/Array.h"

namespace Mirren::Core
{
class ILock;
}

namespace Mirren::Audio::MIDI
{

// Writers call ReceiveEvent / ReceiveEvents with any times in any order, and Clear. The owning
// thread (the audio thread) reads once per block of length L: Seek(L) shows the block's events
// through GetEvents, Seek(-1.0) shows every event again, Advance(L) drops what was consumed and
// makes the rest relative to the next block.
// Only the receive operations take the lock, and only when one is set; sorting, seeking,
// advancing and clearing run on the owning thread while no writer runs. Nothing allocates until
// the capacity is passed; a slot is constructed when an event first reaches it, so that room a
// buffer never uses costs no resident memory.
class CBufferMIDITarget : public virtual IMIDITarget
{
public:
    // Not RT: room for reserveCount events (a negative count is read as 0).
    explicit CBufferMIDITarget(int reserveCount = 0);
    CBufferMIDITarget(const CBufferMIDITarget&) = delete;
    // Not RT unless the capacity already holds other's events: copies the events (count and
    // contents), the sorted state and whether growth is allowed; the lock and the event view stay
    // this buffer's. An allocation failure throws std::bad_alloc and leaves this buffer as it was.
    CBufferMIDITarget& operator=(const CBufferMIDITarget& other);

    // RT while the capacity holds the event: appends a copy. Past the capacity the buffer grows
    // to exactly the new count when growth is allowed (allocates); otherwise, or when that
    // allocation fails, the event is dropped and the result is false.
    bool ReceiveEvent(const IConstMIDIEvent& event) noexcept override;
    // RT while the capacity holds the events: appends copies in vector order. When not all fit
    // (growth refused or failed) as many as fit are kept and the result is false. An empty vector
    // is true and changes nothing.
    bool ReceiveEvents(const Containers::IConstVector<IConstMIDIEvent>& events) noexcept override;

    // The lock the receive operations take; null removes it. Borrowed: it must outlive its use.
    void SetLock(Core::ILock* newLock) noexcept { lock = newLock; }
    // True by default. When false, events past the capacity are refused instead of growing it.
    void SetGrowthAllowed(bool isGrowthAllowed) noexcept { growthAllowed = isGrowthAllowed; }
    // Not RT: raises the capacity to at least capacityCount events, keeping the events. Throws
    // std::bad_alloc when it cannot, leaving the buffer as it was.
    void Reserve(int capacityCount);

    // RT: drops every event. The event view is left as it was set, showing at most the (now
    // zero) events present.
    void Clear() noexcept;
    // RT: sorts by time (stable) unless nothing was received since the last sort.
    void SortIfNeeded() noexcept;
    // RT: sorts, then limits the event view to the events earlier than time and returns the time
    // of the first event at or after it. With no such event the view shows every event held now
    // and the result is the last event's time (0.0 when empty); events received later stay out
    // of the view until the next Seek, so a reader that writes back into the same buffer never
    // reads its own output. A negative time or not a number shows every event, also those
    // received later, and returns 0.0.
    double Seek(double time) noexcept;
    // RT: sorts, drops the events earlier than time and subtracts time from the times of the
    // rest. The event view keeps its limit; readers call Seek(-1.0) before.
    void Advance(double time) noexcept;

    // The events the last Seek exposed; never shows more events than the buffer holds.
    [[nodiscard]] const Containers::IConstVector<IConstMIDIEvent>& GetEvents() const noexcept
    {
        return view;
    }
    // Every event held, in stored order, whatever the event view shows.
    [[nodiscard]] int GetCount() const noexcept { return count; }
    [[nodiscard]] const CMIDIEvent& GetEventAt(int index) const noexcept { return events[index]; }
    [[nodiscard]] int GetCapacity() const noexcept { return events.GetCapacity(); }
    [[nodiscard]] bool IsSorted() const noexcept { return sorted; }

    ~CBufferMIDITarget() override;

private:
    // The events before the view limit, or all of them when the limit is -1.
    class CEventView : public virtual Containers::IConstVector<IConstMIDIEvent>
    {
    public:
        explicit CEventView(const CBufferMIDITarget& owner) noexcept : owner(owner) {}
        [[nodiscard]] int GetCount() const override;
        [[nodiscard]] const IConstMIDIEvent& GetAt(int index) const override;
        void SetLimit(int newLimit) noexcept { limit = newLimit; }

    private:
        const CBufferMIDITarget& owner;
        int limit = -1;
    };

    // Makes room for newCount events: true at once when the capacity holds them, else grows to
    // exactly newCount when growth is allowed. False when refused or out of memory.
    [[nodiscard]] bool MakeRoom(long long newCount) noexcept;
    // Replaces the storage by one of exactly newCapacity events holding the current ones.
    void Grow(int newCapacity);
    // RT: constructs the slots up to newCount (at most the capacity) that no event reached yet.
    void ConstructUpTo(int newCount) noexcept;
    [[nodiscard]] int FindFirstAtOrAfter(double time) const noexcept;

    bool growthAllowed = true;
    // The array's size counts the slots constructed so far (never fewer than count), its
    // capacity the room.
    Core::Array<CMIDIEvent> events;
    int count = 0;
    bool sorted = true;
    CEventView view;
    Core::ILock* lock = nullptr;
};

} // namespace Mirren::Audio::MIDI
