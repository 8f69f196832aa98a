#include "Mirren/Audio/MIDI/MIDIBusStaging.h"

#include "Mirren/Audio/MIDI/MIDITarget.h"

#include <algorithm>
#include <cassert>

namespace Mirren::Audio::MIDI
{

namespace
{

// A picked slot as one sortable number: the writer's order above, the slot index below, so that
// sorting the numbers orders by writer and keeps each writer's own order of appending.
constexpr int kIndexBits = 32;
constexpr uint64_t kIndexMask = 0xFFFFFFFFu;

} // namespace

CMIDIBusStaging::CMIDIBusStaging(int capacity) : slots(std::max(capacity, 0)) {}

int CMIDIBusStaging::Claim(int wanted, int& first) noexcept
{
    int start = claimed.load(std::memory_order_relaxed);
    while (true)
    {
        const int taken = std::min(wanted, GetCapacity() - start);
        if (taken <= 0)
            return 0;
        if (claimed.compare_exchange_weak(start, start + taken, std::memory_order_relaxed))
        {
            first = start;
            return taken;
        }
    }
}

bool CMIDIBusStaging::Append(const IConstMIDIEvent& event, int order) noexcept
{
    int first = 0;
    if (Claim(1, first) == 0)
        return false;
    SSlot& slot = slots[first];
    slot.event = event;
    slot.order.store(order, std::memory_order_release);
    return true;
}

int CMIDIBusStaging::Append(const Containers::IConstVector<IConstMIDIEvent>& events,
                            int order) noexcept
{
    const int wanted = events.GetCount();
    if (wanted <= 0)
        return 0;
    int first = 0;
    const int taken = Claim(wanted, first);
    for (int index = 0; index < taken; ++index)
    {
        SSlot& slot = slots[first + index];
        slot.event = events.GetAt(index);
        slot.order.store(order, std::memory_order_release);
    }
    return taken;
}

int CMIDIBusStaging::ForwardInOrder(int beforeOrder, IMIDITarget& target,
                                    std::span<uint64_t> scratch) const noexcept
{
    assert(scratch.size() >= static_cast<size_t>(GetCapacity()));
    const int end = GetCount();
    size_t picked = 0;
    for (int index = 0; index < end && picked < scratch.size(); ++index)
    {
        const int order = slots[index].order.load(std::memory_order_acquire);
        if (order < 0 || order >= beforeOrder)
            continue;
        scratch[picked++] =
            static_cast<uint64_t>(order) << kIndexBits | static_cast<uint64_t>(index);
    }
    // Plain numbers, all different: the sort is deterministic and allocates nothing.
    std::sort(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(picked));
    int refused = 0;
    for (size_t entry = 0; entry < picked; ++entry)
    {
        const int index = static_cast<int>(scratch[entry] & kIndexMask);
        if (!target.ReceiveEvent(slots[index].event))
            ++refused;
    }
    return refused;
}

void CMIDIBusStaging::Clear() noexcept
{
    const int end = GetCount();
    for (int index = 0; index < end; ++index)
        slots[index].order.store(-1, std::memory_order_relaxed);
    claimed.store(0, std::memory_order_relaxed);
}

int CMIDIBusStaging::GetCount() const noexcept
{
    return claimed.load(std::memory_order_acquire);
}

} // namespace Mirren::Audio::MIDI
