// The slot menu's MIDI routing: which ports feed a slot and on which channels, which ports it
// feeds, and the connections its items add and remove, leaving other slots' connections alone.
#include "Mirren/Audio/PluginHost/SlotMIDIRouting.h"

#include "Mirren/Audio/MIDI/MIDIRoutingTable.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using MIDI::CMIDIRoutingTable;
using MIDI::kMIDIRouteBus;
using MIDI::kMIDIRouteSlot;

// Checks the functions that read and edit one slot's connections in a routing table that holds
// those of several slots. The tests fill the table directly or through the connect calls, then
// read it back as used flags per port and channel flags per input port. Connections of slot 7 are
// added beside those of slot 2 to show that reading and editing stay with the slot asked for. The
// connect and disconnect calls return whether they changed the table.
constexpr int32_t kRoutedSlot = 2;
constexpr int32_t kRoutedInputPorts = 3;
constexpr int32_t kRoutedOutputPorts = 2;

// The channel flags that are set, in order.
std::vector<int> SetSlotMIDIChannels(const std::array<bool, 17>& flags)
{
    // Index 0 is the flag for all channels and 1 to 16 are the single channels, hence 17 flags.
    std::vector<int> set;
    for (int channel = 0; channel < 17; ++channel)
        if (flags[static_cast<size_t>(channel)])
            set.push_back(channel);
    return set;
}

CSlotMIDIPortUse ReadRoutedSlot(const CMIDIRoutingTable& table)
{
    return ReadSlotMIDIPortUse(table, kRoutedSlot, kRoutedInputPorts, kRoutedOutputPorts);
}

TEST(SlotMIDIRoutingTest, ReadingTakesOnlyTheSlotsConnectionsToOfferedPorts)
{
    CMIDIRoutingTable table;
    // The fields are source kind and number, target kind and number, then the channel, where 0
    // means all channels.
    ASSERT_TRUE(table.AddConnection({kMIDIRouteBus, 1, kMIDIRouteSlot, kRoutedSlot, 0}));
    // Two connections from one port on different channels add up, so port 2 reads back as {5, 9}.
    ASSERT_TRUE(table.AddConnection({kMIDIRouteBus, 2, kMIDIRouteSlot, kRoutedSlot, 5}));
    ASSERT_TRUE(table.AddConnection({kMIDIRouteBus, 2, kMIDIRouteSlot, kRoutedSlot, 9}));
    // Another slot's, and a port beyond the offered ones.
    ASSERT_TRUE(table.AddConnection({kMIDIRouteBus, 0, kMIDIRouteSlot, 7, 0}));
    // Just input ports 0 to 2 are offered, so port 6 must be left out of the result and not
    // lengthen it.
    ASSERT_TRUE(table.AddConnection({kMIDIRouteBus, 6, kMIDIRouteSlot, kRoutedSlot, 0}));
    ASSERT_TRUE(table.AddConnection({kMIDIRouteSlot, kRoutedSlot, kMIDIRouteBus, 1, 0}));
    ASSERT_TRUE(table.AddConnection({kMIDIRouteSlot, 7, kMIDIRouteBus, 0, 0}));

    const CSlotMIDIPortUse use = ReadRoutedSlot(table);
    EXPECT_EQ(use.inputUsed, (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(SetSlotMIDIChannels(use.inputChannels[0]).empty());
    EXPECT_EQ(SetSlotMIDIChannels(use.inputChannels[1]), (std::vector<int>{0}));
    EXPECT_EQ(SetSlotMIDIChannels(use.inputChannels[2]), (std::vector<int>{5, 9}));
    EXPECT_EQ(use.outputUsed, (std::vector<bool>{false, true}));
}

TEST(SlotMIDIRoutingTest, AChannelReplacesTheAllChannelConnectionOfItsPort)
{
    CMIDIRoutingTable table;
    ASSERT_TRUE(ConnectSlotMIDIInput(table, kRoutedSlot, kRoutedInputPorts, 1, 0));
    EXPECT_EQ(SetSlotMIDIChannels(ReadRoutedSlot(table).inputChannels[1]), (std::vector<int>{0}));
    // Channel 3 takes the place of the all-channel connection, so the count stays at 1 instead of
    // rising to 2.
    EXPECT_TRUE(ConnectSlotMIDIInput(table, kRoutedSlot, kRoutedInputPorts, 1, 3));
    EXPECT_EQ(table.GetConnectionCount(), 1);
    EXPECT_EQ(SetSlotMIDIChannels(ReadRoutedSlot(table).inputChannels[1]), (std::vector<int>{3}));
    // The same again changes nothing.
    EXPECT_FALSE(ConnectSlotMIDIInput(table, kRoutedSlot, kRoutedInputPorts, 1, 3));
    EXPECT_TRUE(DisconnectSlotMIDIInput(table, kRoutedSlot, 1, 3));
    EXPECT_EQ(table.GetConnectionCount(), 0);
    // The connection has already been removed, so nothing changes and the call returns false.
    EXPECT_FALSE(DisconnectSlotMIDIInput(table, kRoutedSlot, 1, 3));
}

TEST(SlotMIDIRoutingTest, EveryPortConnectsAndDisconnectsTogether)
{
    CMIDIRoutingTable table;
    ASSERT_TRUE(table.AddConnection({kMIDIRouteBus, 0, kMIDIRouteSlot, 7, 0}));
    ASSERT_TRUE(table.AddConnection({kMIDIRouteSlot, 7, kMIDIRouteBus, 1, 0}));

    // Port -1 stands for every offered port, here inputs 0 to 2, each on all channels.
    EXPECT_TRUE(ConnectSlotMIDIInput(table, kRoutedSlot, kRoutedInputPorts, -1, 0));
    EXPECT_TRUE(ConnectSlotMIDIOutput(table, kRoutedSlot, kRoutedOutputPorts, -1));
    CSlotMIDIPortUse use = ReadRoutedSlot(table);
    EXPECT_EQ(use.inputUsed, std::vector<bool>(3, true));
    EXPECT_EQ(use.outputUsed, std::vector<bool>(2, true));

    // Naming a port removes that one alone, so output 1 is still in use.
    EXPECT_TRUE(DisconnectSlotMIDIOutput(table, kRoutedSlot, 0));
    EXPECT_EQ(ReadRoutedSlot(table).outputUsed, (std::vector<bool>{false, true}));
    // Disconnecting takes no port count, unlike connecting; -1 clears every input connection this
    // slot has on all channels.
    EXPECT_TRUE(DisconnectSlotMIDIInput(table, kRoutedSlot, -1, 0));
    EXPECT_TRUE(DisconnectSlotMIDIOutput(table, kRoutedSlot, -1));
    // The earlier result is a snapshot that does not follow the table, so it has to be read again
    // after the edits.
    use = ReadRoutedSlot(table);
    EXPECT_EQ(use.inputUsed, std::vector<bool>(3, false));
    EXPECT_EQ(use.outputUsed, std::vector<bool>(2, false));
    // The other slot's connections stay.
    EXPECT_EQ(table.GetConnectionCount(), 2);
}

} // namespace
} // namespace Mirren::Audio::PluginHost
