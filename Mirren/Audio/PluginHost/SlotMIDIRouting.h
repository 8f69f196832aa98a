// What the slot menu shows and changes of a slot's MIDI routing: which router ports feed the slot
// and on which channels, which ports it feeds, and the connections its items add and remove.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::MIDI
{
class CMIDIRoutingTable;
class IConstMIDIRoutingTable;
} // namespace Mirren::Audio::MIDI

namespace Mirren::Audio::PluginHost
{

// Per input port: whether a connection feeds the slot from it, and its channel flags (flag 0:
// every channel, 1 to 16: that channel). Per output port: whether the slot feeds it.
struct CSlotMIDIPortUse
{
    std::vector<bool> inputUsed;
    std::vector<std::array<bool, 17>> inputChannels;
    std::vector<bool> outputUsed;
};

// The use of inputPorts input and outputPorts output ports by slot; connections naming a port
// outside those counts are left out.
[[nodiscard]] CSlotMIDIPortUse ReadSlotMIDIPortUse(const MIDI::IConstMIDIRoutingTable& table,
                                                   int32_t slot, int32_t inputPorts,
                                                   int32_t outputPorts);

// Each answers whether the table changed. port -1 stands for every port (0 to the count - 1);
// channel 0 for every channel.
bool ConnectSlotMIDIInput(MIDI::CMIDIRoutingTable& table, int32_t slot, int32_t inputPorts,
                          int32_t port, int32_t channel);
bool DisconnectSlotMIDIInput(MIDI::CMIDIRoutingTable& table, int32_t slot, int32_t port,
                             int32_t channel);
bool ConnectSlotMIDIOutput(MIDI::CMIDIRoutingTable& table, int32_t slot, int32_t outputPorts,
                           int32_t port);
bool DisconnectSlotMIDIOutput(MIDI::CMIDIRoutingTable& table, int32_t slot, int32_t port);

} // namespace Mirren::Audio::PluginHost
