// The slot menu's reading and editing of a slot's MIDI connections.
#include "Mirren/Audio/PluginHost/SlotMIDIRouting.h"

#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"

namespace Mirren::Audio::PluginHost
{

CSlotMIDIPortUse ReadSlotMIDIPortUse(const MIDI::IConstMIDIRoutingTable& table, int32_t slot,
                                     int32_t inputPorts, int32_t outputPorts)
{
    CSlotMIDIPortUse use;
    // A negative port count gives empty vectors, as a direct cast to size_t would ask for a huge
    // size.
    use.inputUsed.assign(static_cast<size_t>(inputPorts > 0 ? inputPorts : 0), false);
    use.inputChannels.assign(use.inputUsed.size(), std::array<bool, 17>{});
    use.outputUsed.assign(static_cast<size_t>(outputPorts > 0 ? outputPorts : 0), false);
    for (int index = 0; index < table.GetConnectionCount(); ++index)
    {
        const MIDI::MIDIConnection& connection = table.GetConnection(index);
        // The range test against inputPorts keeps the index inside the vectors sized above; with a
        // count of 0 or less no index passes.
        if (connection.destinationType == MIDI::kMIDIRouteSlot &&
            connection.destinationIndex == slot && connection.sourceIndex >= 0 &&
            connection.sourceIndex < inputPorts)
        {
            const auto port = static_cast<size_t>(connection.sourceIndex);
            use.inputUsed[port] = true;
            // A connection from port 2 on channel 5 sets inputUsed[2] and inputChannels[2][5]; a
            // channel outside 0 to 16 marks the port as used but sets no flag.
            if (connection.channel >= 0 && connection.channel <= 16)
                use.inputChannels[port][static_cast<size_t>(connection.channel)] = true;
        }
        if (connection.sourceType == MIDI::kMIDIRouteSlot && connection.sourceIndex == slot &&
            connection.destinationIndex >= 0 && connection.destinationIndex < outputPorts)
            use.outputUsed[static_cast<size_t>(connection.destinationIndex)] = true;
    }
    return use;
}

bool ConnectSlotMIDIInput(MIDI::CMIDIRoutingTable& table, int32_t slot, int32_t inputPorts,
                          int32_t port, int32_t channel)
{
    bool isChanged = false;
    // With 4 input ports, port -1 runs over 0 to 3 and port 2 over 2 alone. A single port is not
    // compared with inputPorts, and -1 with no ports changes nothing and answers false.
    const int32_t first = port < 0 ? 0 : port;
    const int32_t end = port < 0 ? inputPorts : port + 1;
    // AddConnection stands left of ||, so it runs for each port even after an earlier one changed
    // the table.
    for (int32_t index = first; index < end; ++index)
        isChanged = table.AddConnection(
                        {MIDI::kMIDIRouteBus, index, MIDI::kMIDIRouteSlot, slot, channel}) ||
                    isChanged;
    return isChanged;
}

bool DisconnectSlotMIDIInput(MIDI::CMIDIRoutingTable& table, int32_t slot, int32_t port,
                             int32_t channel)
{
    // Unlike connecting, there is no loop over ports: -1 goes to the table as it is, so no port
    // count is needed.
    return table.RemoveConnections(
        {MIDI::kMIDIRouteBus, port, MIDI::kMIDIRouteSlot, slot, channel});
}

bool ConnectSlotMIDIOutput(MIDI::CMIDIRoutingTable& table, int32_t slot, int32_t outputPorts,
                           int32_t port)
{
    bool isChanged = false;
    const int32_t first = port < 0 ? 0 : port;
    const int32_t end = port < 0 ? outputPorts : port + 1;
    // The channel is fixed at 0, since an output connection is made for the whole port;
    // DisconnectSlotMIDIOutput passes the same 0.
    for (int32_t index = first; index < end; ++index)
        isChanged =
            table.AddConnection({MIDI::kMIDIRouteSlot, slot, MIDI::kMIDIRouteBus, index, 0}) ||
            isChanged;
    return isChanged;
}

bool DisconnectSlotMIDIOutput(MIDI::CMIDIRoutingTable& table, int32_t slot, int32_t port)
{
    return table.RemoveConnections({MIDI::kMIDIRouteSlot, slot, MIDI::kMIDIRouteBus, port, 0});
}

} // namespace Mirren::Audio::PluginHost
