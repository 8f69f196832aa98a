#include "Mirren/Audio/MIDI/MIDIRouterPort.h"

#include "Mirren/Audio/MIDI/MIDIMessage.h"
#include "Mirren/Audio/MIDI/MIDIRouter.h"
#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"

namespace Mirren::Audio::MIDI
{

namespace
{

// Channel 0 passes the whole vector; another channel passes its own events and those without a
// channel. Refusals by a full target are dropped: the slot still gets what fitted.
void ForwardByChannel(IMIDITarget& target, const Containers::IConstVector<IConstMIDIEvent>& events,
                      int channel) noexcept
{
    if (channel == 0)
    {
        target.ReceiveEvents(events);
        return;
    }
    const int eventCount = events.GetCount();
    for (int index = 0; index < eventCount; ++index)
    {
        const IConstMIDIEvent& event = events.GetAt(index);
        const int eventChannel = GetChannel(event);
        if (eventChannel == 0 || eventChannel == channel)
            target.ReceiveEvent(event);
    }
}

[[nodiscard]] bool IsInputOf(const CMIDIConnection& connection, int slot) noexcept
{
    return connection.sourceType == kMIDIRouteBus && connection.destinationType == kMIDIRouteSlot &&
           connection.destinationIndex == slot;
}

[[nodiscard]] bool IsOutputOf(const CMIDIConnection& connection, int slot) noexcept
{
    return connection.sourceType == kMIDIRouteSlot && connection.sourceIndex == slot &&
           connection.destinationType == kMIDIRouteBus;
}

} // namespace

CMIDIRouterPort::CMIDIRouterPort(CMIDIRouter& router)
    : router(router), outputMux(router.GetBusCount()), inputBuffer(kInputReserveEvents)
{
}

void CMIDIRouterPort::PrepareSlot(int slot,
                                  const Containers::IConstVector<IConstMIDIEvent>* chainInput,
                                  int blockLength, CSlotMIDI& slotMIDI) noexcept
{
    outputMux.ClearTargets();
    inputBuffer.Clear();
    slotMIDI = CSlotMIDI();
    const IConstMIDIRoutingTable* const table = router.GetRoutingTable();
    if (table == nullptr)
        return;
    SInputState input;
    const int connectionCount = table->GetConnectionCount();
    for (int index = 0; index < connectionCount; ++index)
    {
        const CMIDIConnection& connection = table->GetConnection(index);
        if (IsInputOf(connection, slot))
            AddInput(connection, chainInput, blockLength, input);
        else if (IsOutputOf(connection, slot))
            AddOutput(connection, slotMIDI);
    }
    if (input.events == &inputBuffer.GetEvents())
    {
        inputBuffer.SortIfNeeded();
        inputBuffer.Advance(outputMux.GetTimeOffset());
        inputBuffer.Seek(blockLength);
    }
    slotMIDI.events = input.events;
}

void CMIDIRouterPort::AddInput(const CMIDIConnection& connection,
                               const Containers::IConstVector<IConstMIDIEvent>* chainInput,
                               int blockLength, SInputState& input) noexcept
{
    CBufferMIDITarget* const bus = router.GetBus(connection.sourceIndex);
    if (bus == nullptr)
        return;
    const bool isChainInput = connection.sourceIndex == 0;
    if (input.sourceCount == 0 && connection.channel == 0 && outputMux.GetTimeOffset() == 0 &&
        !alwaysMerge)
    {
        if (isChainInput)
        {
            input.events = chainInput;
        }
        else
        {
            bus->SortIfNeeded();
            bus->Seek(blockLength);
            input.events = &bus->GetEvents();
        }
        input.isDirect = true;
        ++input.sourceCount;
        return;
    }
    if (input.isDirect && input.events != nullptr)
        inputBuffer.ReceiveEvents(*input.events);
    input.isDirect = false;
    input.events = &inputBuffer.GetEvents();
    const Containers::IConstVector<IConstMIDIEvent>& source =
        isChainInput && chainInput != nullptr ? *chainInput : bus->GetEvents();
    ForwardByChannel(inputBuffer, source, connection.channel);
    ++input.sourceCount;
}

void CMIDIRouterPort::AddOutput(const CMIDIConnection& connection, CSlotMIDI& slotMIDI) noexcept
{
    IMIDITarget* const bus = router.GetTarget(connection.destinationIndex);
    if (bus == nullptr)
        return;
    slotMIDI.midiOutput = &outputMux;
    outputMux.AddTarget(bus);
}

} // namespace Mirren::Audio::MIDI
