/*
 * Walks the routing table once per slot and turns its connections into an event vector to read and
 * a mux to write to. An input connection either lends its source vector as it stands or copies the
 * events that pass its channel into the port's single input buffer. An output connection places
 * the bus's writer at the slot and hangs it on the mux. Because successive slots reuse the buffer,
 * mux and writers, PrepareSlot resets the mux and buffer first, and a slot must be processed
 * before the next one is prepared.
 */
#include "Mirren/Audio/MIDI/MIDIRouterPort.h"

#include "Mirren/Audio/MIDI/MIDIMessage.h"
#include "Mirren/Audio/MIDI/MIDIRouter.h"
#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"

namespace Mirren::Audio::MIDI
{

namespace
{

// The port's input buffer as a target that takes the events of one channel and those without a
// channel (channel 0: every event), counting what the full buffer refuses: the slot still gets
// what fitted.
class CChannelInput final : public virtual IMIDITarget
{
public:
    CChannelInput(CBufferMIDITarget& buffer, int channel) noexcept
        : buffer(buffer), channel(channel)
    {
    }

    bool ReceiveEvent(const IConstMIDIEvent& event) noexcept override
    {
        const int eventChannel = channel == 0 ? 0 : GetChannel(event);
        // An event filtered out by channel reports true, since it is not a loss: with channel 3,
        // an event on channel 5 is skipped uncounted, while one on channel 3 or without a channel
        // goes on to the buffer.
        if (eventChannel != 0 && eventChannel != channel)
            return true;
        if (buffer.ReceiveEvent(event))
            return true;
        ++droppedCount;
        return false;
    }

    bool ReceiveEvents(const Containers::IConstVector<IConstMIDIEvent>& events) noexcept override
    {
        if (channel != 0)
        {
            bool isAccepted = true;
            const int eventCount = events.GetCount();
            // ReceiveEvent stands left of && so that later events are still offered after one was
            // refused.
            for (int index = 0; index < eventCount; ++index)
                isAccepted = ReceiveEvent(events.GetAt(index)) && isAccepted;
            return isAccepted;
        }
        // The buffer reports only one result for the whole vector, so the loss is worked out from
        // its growth: 10 events offered and 6 more held means 4 dropped.
        const int before = buffer.GetCount();
        const bool isAccepted = buffer.ReceiveEvents(events);
        droppedCount += events.GetCount() - (buffer.GetCount() - before);
        return isAccepted;
    }

    [[nodiscard]] int GetDroppedCount() const noexcept { return droppedCount; }

private:
    CBufferMIDITarget& buffer;
    const int channel;
    int droppedCount = 0;
};

// Only a bus can feed a slot; a connection from slot to slot matches neither this test nor
// IsOutputOf and is passed over.
[[nodiscard]] bool IsInputOf(const MIDIConnection& connection, int slot) noexcept
{
    return connection.sourceType == kMIDIRouteBus && connection.destinationType == kMIDIRouteSlot &&
           connection.destinationIndex == slot;
}

[[nodiscard]] bool IsOutputOf(const MIDIConnection& connection, int slot) noexcept
{
    return connection.sourceType == kMIDIRouteSlot && connection.sourceIndex == slot &&
           connection.destinationType == kMIDIRouteBus;
}

} // namespace

CMIDIRouterPort::CMIDIRouterPort(CMIDIRouter& router)
    : router(router), outputMux(router.GetBusCount()), writers(router.GetBusCount()),
      inputBuffer(kInputReserveEvents),
      readScratch(router.IsThreadSafe() ? CMIDIRouter::kBusReserveEvents : 0)
{
    for (int index = 0; index < writers.GetSize(); ++index)
        writers[index].SetBus(&router, index);
    // A slot's merged input must never reallocate on the audio thread.
    inputBuffer.SetGrowthAllowed(false);
}

void CMIDIRouterPort::PrepareSlot(int slot,
                                  const Containers::IConstVector<IConstMIDIEvent>* chainInput,
                                  int blockLength, CSlotMIDI& slotMIDI) noexcept
{
    // Targets left from the previous slot would otherwise send this slot's output to that slot's
    // buses. The time offset survives the clearing.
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
        const MIDIConnection& connection = table->GetConnection(index);
        if (IsInputOf(connection, slot))
            AddInput(slot, connection, chainInput, blockLength, input);
        else if (IsOutputOf(connection, slot))
            AddOutput(slot, connection, slotMIDI);
    }
    // Only a merged input needs finishing here: a lent bus was already sorted and positioned in
    // AddInput, and the chain's own input is passed on untouched. The sources were appended one
    // after another, so times such as 0, 100 and then 50 are put in order only once all are in.
    if (input.events == &inputBuffer.GetEvents())
    {
        inputBuffer.SortIfNeeded();
        inputBuffer.Advance(outputMux.GetTimeOffset());
        inputBuffer.Seek(blockLength);
    }
    slotMIDI.events = input.events;
}

void CMIDIRouterPort::AddInput(int slot, const MIDIConnection& connection,
                               const Containers::IConstVector<IConstMIDIEvent>* chainInput,
                               int blockLength, SInputState& input) noexcept
{
    // The lookup also serves as the range check, even for bus 0, whose events may come from
    // chainInput instead.
    CBufferMIDITarget* const bus = router.GetBus(connection.sourceIndex);
    if (bus == nullptr)
        return;
    const bool isChainInput = connection.sourceIndex == 0;
    // A vector can be lent only while nothing about it has to change: no earlier source to join,
    // no channel to filter by and no time shift.
    const bool isPlainFirst = input.sourceCount == 0 && connection.channel == 0 &&
                              outputMux.GetTimeOffset() == 0 && !alwaysMerge;
    // In the thread-safe mode a bus is only read by copying: other chains may write it meanwhile.
    if (isPlainFirst && (isChainInput || !router.IsLocking()))
    {
        if (isChainInput)
        {
            input.events = chainInput;
        }
        else
        {
            // Sorting and seeking alter the shared bus in place, which is possible here because
            // one thread works at a time outside the thread-safe mode.
            bus->SortIfNeeded();
            bus->Seek(blockLength);
            input.events = &bus->GetEvents();
        }
        input.isDirect = true;
        ++input.sourceCount;
        return;
    }
    // A further source ends the lending, so the lent events are copied first; channel 0 fits
    // because only unfiltered sources are lent. For bus 2 followed by bus 3, the second call
    // copies bus 2 and then bus 3.
    if (input.isDirect && input.events != nullptr)
        MergeEvents(*input.events, 0);
    // Cleared so that a third source does not copy the input buffer into itself.
    input.isDirect = false;
    input.events = &inputBuffer.GetEvents();
    if (isChainInput && chainInput != nullptr)
        MergeEvents(*chainInput, connection.channel);
    else
        MergeBus(slot, connection.sourceIndex, connection.channel);
    ++input.sourceCount;
}

void CMIDIRouterPort::MergeBus(int slot, int index, int channel) noexcept
{
    // The target does its own counting, so the number that ForwardBus returns is not needed. It
    // starts from zero for each merge, which lets the router add the count without counting a loss
    // twice.
    CChannelInput target(inputBuffer, channel);
    (void)router.ForwardBus(index, slot, target, readScratch.GetEntries());
    router.CountDroppedEvents(target.GetDroppedCount());
}

void CMIDIRouterPort::MergeEvents(const Containers::IConstVector<IConstMIDIEvent>& events,
                                  int channel) noexcept
{
    CChannelInput target(inputBuffer, channel);
    (void)target.ReceiveEvents(events);
    router.CountDroppedEvents(target.GetDroppedCount());
}

void CMIDIRouterPort::AddOutput(int slot, const MIDIConnection& connection,
                                CSlotMIDI& slotMIDI) noexcept
{
    const int index = connection.destinationIndex;
    if (index < 0 || index >= writers.GetSize())
        return;
    CMIDIBusWriter& writer = writers[index];
    // The place must be set before the slot runs, because the router orders staged events by it.
    writer.SetSlotOutput(slot);
    // Set only once a valid bus is found, so a slot without one keeps a null output.
    slotMIDI.midiOutput = &outputMux;
    (void)outputMux.AddTarget(&writer);
}

} // namespace Mirren::Audio::MIDI
