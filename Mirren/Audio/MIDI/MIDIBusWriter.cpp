/*
 * Turns a plug-in slot into an order number and passes received events to the router with that
 * number and the bus index.
 */
#include "Mirren/Audio/MIDI/MIDIBusWriter.h"

#include "Mirren/Audio/MIDI/MIDIRouter.h"

#include <algorithm>
#include <climits>

namespace Mirren::Audio::MIDI
{

namespace
{

// The largest slot whose output order stays below INT_MAX, the bound that takes every order.
constexpr int kLastOrderedSlot = INT_MAX / 2 - 1;

// With a 32-bit int the largest order is 2 * 1073741822 + 1 = 2147483645, so the doubling below
// cannot overflow.
[[nodiscard]] int ClampSlot(int slot) noexcept
{
    return std::clamp(slot, 0, kLastOrderedSlot);
}

} // namespace

CMIDIBusWriter::~CMIDIBusWriter() = default;

int CMIDIBusWriter::GetOrderBeforeSlot(int slot) noexcept
{
    // Slot 3 gives 6, between slot 2's output at 5 and its own at 7.
    return 2 * ClampSlot(slot);
}

int CMIDIBusWriter::GetOrderOfSlotOutput(int slot) noexcept
{
    return 2 * ClampSlot(slot) + 1;
}

bool CMIDIBusWriter::ReceiveEvent(const IConstMIDIEvent& event) noexcept
{
    return router != nullptr && router->WriteEvent(busIndex, order, event);
}

bool CMIDIBusWriter::ReceiveEvents(const Containers::IConstVector<IConstMIDIEvent>& events) noexcept
{
    return router != nullptr && router->WriteEvents(busIndex, order, events);
}

} // namespace Mirren::Audio::MIDI
