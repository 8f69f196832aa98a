// The slot's stored values through the binary image of a memory record, as instances send them
// to each other: the channel map, the MIDI routing table, the parameter mapping table and a slot
// value's settings come back equal, and a cut image is refused.
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/SlotIOMapSettings.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using Serialization::CMemDataObject;

// object's record written to a binary image and read back from it into a new record.
template<class Object>
bool BinaryRecordRoundTrip(const Object& object, CMemDataObject& readBack,
                           std::vector<uint8_t>* imageOut = nullptr)
{
    CMemDataObject record;
    if (!object.Serialize(record))
        return false;
    std::vector<uint8_t> image(record.GetBinaryImageSize());
    uint64_t written = 0;
    if (!record.WriteBinaryImage(image.data(), image.size(), written) || written != image.size())
        return false;
    uint64_t size = image.size();
    if (!readBack.ReadBinaryImage(image.data(), size) || size != image.size())
        return false;
    if (imageOut != nullptr)
        *imageOut = std::move(image);
    return true;
}

// Settings only; reading reports what changed.
class CBinarySlotValue : public CAudioPluginPropertyValue
{
public:
    void Reload() override {}
    void GetPluginName(Core::CCharString& name) const override { name = ""; }
    [[nodiscard]] IDynamicPropertyValue* Clone() const override
    {
        return new CBinarySlotValue(*this);
    }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return SerializeSlotSettings(stream);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        lastChanged = DeserializeSlotSettings(stream);
        return true;
    }

    bool lastChanged = false;
};

TEST(SlotBinaryRecordTest, MapsAndTablesComeBackEqual)
{
    CSlotIOMapSettings map;
    map.SetInputs(3, {2, -1, 0});
    map.SetOutputs(4, {1, 0, -1, 3});
    map.SetMuteUnusedChannels(true);
    CMemDataObject mapRecord;
    std::vector<uint8_t> mapImage;
    ASSERT_TRUE(BinaryRecordRoundTrip(map, mapRecord, &mapImage));
    CSlotIOMapSettings readMap;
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

TEST(SlotBinaryRecordTest, SlotSettingsComeBackAndReportNoChangeWhenEqual)
{
    CBinarySlotValue value;
    CSlotIOMapSettings map;
    map.SetOutputs(2, {1, 0});
    value.SetIOMap(map);
    value.SetOversampling(4.0, 2);
    value.SetInfiniteTail(true);
    value.SetLatency(128);
    CMemDataObject record;
    ASSERT_TRUE(BinaryRecordRoundTrip(value, record));

    CBinarySlotValue read;
    ASSERT_TRUE(read.DeSerialize(record));
    EXPECT_TRUE(read.lastChanged);
    EXPECT_TRUE(read.GetIOMap() == map);
    EXPECT_EQ(read.GetOversamplingRatio(), 4.0);
    EXPECT_EQ(read.GetOversamplingQuality(), 2);
    EXPECT_TRUE(read.IsInfiniteTail());
    EXPECT_EQ(read.GetLatency(), 128);
    // The same settings again change nothing.
    ASSERT_TRUE(read.DeSerialize(record));
    EXPECT_FALSE(read.lastChanged);
}

} // namespace
} // namespace Mirren::Audio::PluginHost
