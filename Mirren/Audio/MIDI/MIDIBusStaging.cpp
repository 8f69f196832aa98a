/*
 * Collects events from several threads in a fixed set of slots and replays a chosen part of them
 * as one sequential stream. An append reserves a run of slots by advancing claimed, then fills and
 * publishes them one by one. ForwardInOrder picks the published slots below a bound, sorts them
 * and hands them to the target. It leaves them in place, so a later call with a higher bound
 * delivers the earlier ones again until Clear empties the room.
 */
#include "Mirren/Audio/MIDI/MIDIBusStaging.h"

#include "Mirren/Audio/MIDI/MIDITarget.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <new>

namespace Mirren::Audio::MIDI
{

namespace
{

// A picked slot as one sortable number: the writer's order above, the slot index below, so that
// sorting the numbers orders by writer and keeps each writer's own order of appending.
constexpr int kIndexBits = 32;
constexpr uint64_t kIndexMask = 0xFFFFFFFFu;

} // namespace

CMIDIBusStaging::CMIDIBusStaging(int capacity)
    : capacity(std::max(capacity, 0)),
      rooms(std::make_unique_for_overwrite<SEventRoom[]>(static_cast<size_t>(this->capacity))),
      orders(std::make_unique<std::atomic<int>[]>(static_cast<size_t>(this->capacity)))
{
    // Value-initialised atomics hold 0, which is a valid order; without this a reader would take
    // unwritten slots for events.
    for (int index = 0; index < this->capacity; ++index)
        orders[static_cast<size_t>(index)].store(-1, std::memory_order_relaxed);
}

const CMIDIEvent& CMIDIBusStaging::GetEvent(int index) const noexcept
{
    // The room is declared as bytes, so launder is needed to reach the event constructed in it.
    return *std::launder(
        reinterpret_cast<const CMIDIEvent*>(rooms[static_cast<size_t>(index)].bytes));
}

void CMIDIBusStaging::Write(int index, const IConstMIDIEvent& event, int order) noexcept
{
    // Only the claiming writer touches the room; an event left from an earlier block is
    // replaced, which needs no destruction (an event owns nothing).
    std::construct_at(reinterpret_cast<CMIDIEvent*>(rooms[static_cast<size_t>(index)].bytes),
                      event);
    orders[static_cast<size_t>(index)].store(order, std::memory_order_release);
}

int CMIDIBusStaging::Claim(int wanted, int& first) noexcept
{
    // Relaxed is enough because claimed only shares out indices; the event contents become visible
    // through orders.
    int start = claimed.load(std::memory_order_relaxed);
    while (true)
    {
        // With a capacity of 8, 6 slots claimed and 5 wanted, taken is 2 and first becomes 6.
        const int taken = std::min(wanted, GetCapacity() - start);
        if (taken <= 0)
            return 0;
        // A failed exchange reloads start, so the next round recomputes what is left.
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
    Write(first, event, order);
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
        Write(first + index, events.GetAt(index), order);
    return taken;
}

int CMIDIBusStaging::ForwardInOrder(int beforeOrder, IMIDITarget& target,
                                    std::span<uint64_t> scratch) const noexcept
{
    assert(scratch.size() >= static_cast<size_t>(GetCapacity()));
    // Slots claimed after this snapshot wait for a later call.
    const int end = GetCount();
    size_t picked = 0;
    // The second condition keeps the writes inside scratch where the assertion is compiled out.
    for (int index = 0; index < end && picked < scratch.size(); ++index)
    {
        // Pairs with the release store in Write.
        const int order = orders[static_cast<size_t>(index)].load(std::memory_order_acquire);
        if (order < 0 || order >= beforeOrder)
            continue;
        // Order 3 at index 5 becomes 3 * 2^32 + 5, which sorts after order 2 at any index.
        scratch[picked++] =
            static_cast<uint64_t>(order) << kIndexBits | static_cast<uint64_t>(index);
    }
    // Plain numbers, all different: the sort is deterministic and allocates nothing.
    std::sort(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(picked));
    int refused = 0;
    for (size_t entry = 0; entry < picked; ++entry)
    {
        const int index = static_cast<int>(scratch[entry] & kIndexMask);
        if (!target.ReceiveEvent(GetEvent(index)))
            ++refused;
    }
    return refused;
}

void CMIDIBusStaging::Clear() noexcept
{
    // Only claimed slots can carry an order. They must be reset, or a slot claimed again in the
    // next block would show its old order before its new event is written.
    const int end = GetCount();
    for (int index = 0; index < end; ++index)
        orders[static_cast<size_t>(index)].store(-1, std::memory_order_relaxed);
    claimed.store(0, std::memory_order_relaxed);
}

int CMIDIBusStaging::GetCount() const noexcept
{
    return claimed.load(std::memory_order_acquire);
}

} // namespace Mirren::Audio::MIDI
