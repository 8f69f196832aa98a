#include "Mirren/Audio/MIDI/MIDIRouter.h"

#include "Mirren/Audio/MIDI/MIDIBusStaging.h"
#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"

#include <algorithm>
#include <climits>

namespace Mirren::Audio::MIDI
{

CMIDIRouter::CMIDIRouter(int busCount, bool threadSafe)
    : buses(std::max(busCount, 0)), targets(std::max(busCount, 0)),
      staging(threadSafe ? std::max(busCount, 0) : 0),
      moveScratch(threadSafe ? kBusReserveEvents : 0)
{
    for (int index = 0; index < buses.GetSize(); ++index)
    {
        buses[index].Reserve(kBusReserveEvents);
        // A block's burst must never reallocate a bus on the audio thread.
        buses[index].SetGrowthAllowed(false);
        targets[index].SetBus(this, index);
    }
    for (int index = 0; index < staging.GetSize(); ++index)
        staging[index] = std::make_unique<CMIDIBusStaging>(kBusReserveEvents);
}

CMIDIRouter::~CMIDIRouter() = default;

void CMIDIRouter::SetLocking(bool isLocking) noexcept
{
    if (staging.GetSize() == 0 || isLocking == locking)
        return;
    if (!isLocking)
    {
        for (int index = 0; index < GetBusCount(); ++index)
            MoveStagedIntoBus(index);
    }
    locking = isLocking;
}

void CMIDIRouter::ClearAll() noexcept
{
    if (hasBusEvents)
    {
        for (int index = 0; index < buses.GetSize(); ++index)
            buses[index].Clear();
        hasBusEvents = false;
    }
    if (hasStagedEvents.load(std::memory_order_relaxed))
    {
        for (int index = 0; index < staging.GetSize(); ++index)
            staging[index]->Clear();
        hasStagedEvents.store(false, std::memory_order_relaxed);
    }
}

void CMIDIRouter::MarkWrite() noexcept
{
    if (!locking)
    {
        hasBusEvents = true;
        return;
    }
    // Read first: the writers of a busy block would otherwise store into one shared line at
    // every event.
    if (!hasStagedEvents.load(std::memory_order_relaxed))
        hasStagedEvents.store(true, std::memory_order_relaxed);
}

IMIDITarget* CMIDIRouter::GetTarget(int index) noexcept
{
    return IsBus(index) ? &targets[index] : nullptr;
}

CBufferMIDITarget* CMIDIRouter::GetBus(int index) noexcept
{
    return IsBus(index) ? &buses[index] : nullptr;
}

void CMIDIRouter::CountDroppedEvents(int count) noexcept
{
    if (count > 0)
        droppedEvents.fetch_add(count, std::memory_order_relaxed);
}

bool CMIDIRouter::WriteEvent(int index, int order, const IConstMIDIEvent& event) noexcept
{
    if (!IsBus(index))
        return false;
    MarkWrite();
    const bool isKept =
        locking ? staging[index]->Append(event, order) : buses[index].ReceiveEvent(event);
    if (!isKept)
        CountDroppedEvents(1);
    return isKept;
}

bool CMIDIRouter::WriteEvents(int index, int order,
                              const Containers::IConstVector<IConstMIDIEvent>& events) noexcept
{
    if (!IsBus(index))
        return false;
    const int wanted = events.GetCount();
    if (wanted <= 0)
        return true;
    MarkWrite();
    int kept = 0;
    if (locking)
    {
        kept = staging[index]->Append(events, order);
    }
    else
    {
        CBufferMIDITarget& bus = buses[index];
        const int before = bus.GetCount();
        (void)bus.ReceiveEvents(events);
        kept = bus.GetCount() - before;
    }
    CountDroppedEvents(wanted - kept);
    return kept == wanted;
}

int CMIDIRouter::ForwardBus(int index, int readerSlot, IMIDITarget& target,
                            std::span<uint64_t> scratch) const noexcept
{
    if (!IsBus(index))
        return 0;
    const CBufferMIDITarget& bus = buses[index];
    int refused = 0;
    // Every event held, whatever the bus's view was last limited to by a direct reader.
    for (int event = 0; event < bus.GetCount(); ++event)
    {
        if (!target.ReceiveEvent(bus.GetEventAt(event)))
            ++refused;
    }
    if (locking)
    {
        refused += staging[index]->ForwardInOrder(CMIDIBusWriter::GetOrderOfSlotOutput(readerSlot),
                                                  target, scratch);
    }
    return refused;
}

void CMIDIRouter::MoveStagedIntoBus(int index) noexcept
{
    CMIDIBusStaging& staged = *staging[index];
    if (staged.GetCount() == 0)
        return;
    hasBusEvents = true;
    CountDroppedEvents(staged.ForwardInOrder(INT_MAX, buses[index], moveScratch.GetEntries()));
    staged.Clear();
}

bool CMIDIRouter::SendBus(IMIDITarget* target, int index) noexcept
{
    // Nothing written since the last clear: every bus and staging room is empty, and the bus's
    // lines stay unread.
    if (!hasBusEvents && !hasStagedEvents.load(std::memory_order_relaxed))
        return true;
    if (target == nullptr || !IsBus(index))
        return true;
    if (locking)
        MoveStagedIntoBus(index);
    CBufferMIDITarget& bus = buses[index];
    // Sorts, and shows every event again: a direct reader's limit from earlier in the block (or
    // an earlier block) must not hold back what was written after it.
    bus.Seek(-1.0);
    const Containers::IConstVector<IConstMIDIEvent>& events = bus.GetEvents();
    if (events.GetCount() == 0)
        return true;
    return target->ReceiveEvents(events);
}

} // namespace Mirren::Audio::MIDI
