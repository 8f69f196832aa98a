// The slot's stored values through the binary image of a memory record, as instances send them
// to each other: the channel map, the MIDI routing table and the parameter mapping table come
// back equal, and a cut image is refused.
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/ProcessorIOMap.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/PluginHost/BinaryRecordRoundTrip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using Serialization::CMemDataObject;
using Testing::BinaryRecordRoundTrip;

TEST(SlotBinaryRecordTest, MapsAndTablesComeBackEqual)
{
    DSP::CProcessorIOMap map;
    map.SetInputs(3, {2, -1, 0});
    map.SetOutputs(4, {1, 0, -1, 3});
    map.SetMuteUnusedChannels(true);
    CMemDataObject mapRecord;
    std::vector<uint8_t> mapImage;
    ASSERT_TRUE(BinaryRecordRoundTrip(map, mapRecord, &mapImage));
    DSP::CProcessorIOMap readMap;
    ASSERT_TRUE(readMap.DeSerialize(mapRecord));
    EXPECT_TRUE(readMap == map);
    EXPECT_EQ(readMap.GetOutputSource(3), 3);

    MIDI::CMIDIRoutingTable routing;
    ASSERT_TRUE(routing.AddConnection({MIDI::kMIDIRouteBus, 0, MIDI::kMIDIRouteSlot, 3, 0}));
    ASSERT_TRUE(routing.AddConnection({MIDI::kMIDIRouteSlot, 1, MIDI::kMIDIRouteSlot, 2, 10}));
    CMemDataObject routingRecord;
    ASSERT_TRUE(BinaryRecordRoundTrip(routing, routingRecord));
    MIDI::CMIDIRoutingTable readRouting;
    ASSERT_TRUE(readRouting.DeSerialize(routingRecord));
    EXPECT_TRUE(readRouting.IsEqual(routing));

    CParamsMappingTable mapping;
    ASSERT_TRUE(mapping.SetRowsCount(2));
    ASSERT_TRUE(mapping.AddEntry(0, {4, 12, 0.25, 0.75}));
    ASSERT_TRUE(mapping.AddEntry(1, {31, 7, -1.5, 2.5}));
    CMemDataObject mappingRecord;
    ASSERT_TRUE(BinaryRecordRoundTrip(mapping, mappingRecord));
    CParamsMappingTable readMapping;
    ASSERT_TRUE(readMapping.DeSerialize(mappingRecord));
    EXPECT_TRUE(readMapping.IsEqual(mapping));

    // An image cut anywhere is refused whole.
    for (const uint64_t cut : {uint64_t{1}, mapImage.size() / 2, mapImage.size() - 1})
    {
        CMemDataObject partial;
        uint64_t size = cut;
        EXPECT_FALSE(partial.ReadBinaryImage(mapImage.data(), size)) << cut;
        EXPECT_EQ(partial.GetEntryCount(), 0u);
    }
}

} // namespace
} // namespace Mirren::Audio::PluginHost
