// The slots' MIDI routing table and parameter-mapping table as stored values: edits, their
// limits, round trips through a record and refusal of stored tables that are out of bounds.
#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"

#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using MIDI::CMIDIRoutingTable;
using MIDI::kMIDIRouteBus;
using MIDI::kMIDIRouteSlot;
using MIDI::MIDIConnection;

TEST(MIDIRoutingTableTest, DefaultRoutesAndEdits)
{
    CMIDIRoutingTable table;
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_TRUE(table.AddDefaultRoute(slot));
    ASSERT_EQ(table.GetConnectionCount(), 4);
    const MIDIConnection& third = table.GetConnection(2);
    EXPECT_EQ(third.sourceType, kMIDIRouteBus);
    EXPECT_EQ(third.sourceIndex, 0);
    EXPECT_EQ(third.destinationType, kMIDIRouteSlot);
    EXPECT_EQ(third.destinationIndex, 2);
    EXPECT_EQ(third.channel, 0);

    // A route needs known types, indexes from 0 up and a channel from 0 to 16. The first case sits
    // on the upper limit of the channel; each of the others breaks one rule, with type 2, index -1
    // and channel 17.
    const struct
    {
        MIDIConnection route;
        bool accepted;
    } kCases[] = {
        {{kMIDIRouteSlot, 1, kMIDIRouteBus, 3, 16}, true},
        {{2, 0, kMIDIRouteSlot, 0, 0}, false},
        {{kMIDIRouteBus, -1, kMIDIRouteSlot, 0, 0}, false},
        {{kMIDIRouteBus, 0, kMIDIRouteSlot, 0, 17}, false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(table.AddRoute(c.route), c.accepted);
    // Of the four cases only the accepted one was added to the four default routes.
    EXPECT_EQ(table.GetConnectionCount(), 5);
    EXPECT_TRUE(table.RemoveRoute(0));
    // One route is gone, so four are left and index 4 is just past the last. The others have moved
    // down, and index 0 now leads to slot 1.
    EXPECT_FALSE(table.RemoveRoute(4));
    EXPECT_EQ(table.GetConnection(0).destinationIndex, 1);
}

TEST(MIDIRoutingTableTest, StoredAndReadBack)
{
    CMIDIRoutingTable table;
    ASSERT_TRUE(table.AddDefaultRoute(0));
    ASSERT_TRUE(table.AddRoute({kMIDIRouteSlot, 0, kMIDIRouteBus, 2, 10}));
    Serialization::CMemDataObject record;
    ASSERT_TRUE(table.Serialize(record));
    CMIDIRoutingTable restored;
    ASSERT_TRUE(restored.DeSerialize(record));
    EXPECT_TRUE(restored.IsEqual(table));
    EXPECT_EQ(restored.GetConnection(1).channel, 10);
    // Clone hands over a new object that the caller owns, hence the unique_ptr.
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(table.Clone());
    EXPECT_TRUE(clone->IsEqual(table));

    // An empty table round-trips too.
    CMIDIRoutingTable empty;
    Serialization::CMemDataObject emptyRecord;
    ASSERT_TRUE(empty.Serialize(emptyRecord));
    // The table still holds the two routes read before, so this also shows that reading an empty
    // table removes what was there.
    ASSERT_TRUE(restored.DeSerialize(emptyRecord));
    EXPECT_EQ(restored.GetConnectionCount(), 0);

    // The runtime creates it by its stored type id.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> created(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
            table.GetTypeId(), DataModel::Objects::IDynamicPropertyValue::kInterfaceId)));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->DeSerialize(record));
    EXPECT_TRUE(created->IsEqual(table));
}

TEST(MIDIRoutingTableTest, BadStoredTablesAreRefused)
{
    CMIDIRoutingTable kept;
    ASSERT_TRUE(kept.AddDefaultRoute(3));
    // A stored route takes 20 bytes, so 7 bytes are not a whole one.
    const std::vector<uint8_t> partial(7, 0);
    std::vector<uint8_t> badKindBytes(20, 0);
    // The length is right for one route, so this table has to be refused for its content: 9 does
    // not give a type the table accepts.
    badKindBytes[0] = 9;
    const std::vector<uint8_t>& badKind = badKindBytes;
    // Whole routes again, but one more than a table may hold.
    const std::vector<uint8_t> tooMany((CMIDIRoutingTable::kMaxRoutes + 1) * 20, 0);
    for (const std::vector<uint8_t>* bytes : {&partial, &badKind, &tooMany})
    {
        Serialization::CMemDataObject record;
        ASSERT_TRUE(record.WriteBytes("routes", bytes->data(), bytes->size()));
        EXPECT_FALSE(kept.DeSerialize(record));
        // Checked after each refusal: the route to slot 3 must still be there, not a partly read
        // table or an empty one.
        ASSERT_EQ(kept.GetConnectionCount(), 1);
        EXPECT_EQ(kept.GetConnection(0).destinationIndex, 3);
    }
    // A plain record must carry the table. Only an incremental state may leave it out, which then
    // means that nothing has changed.
    Serialization::CMemDataObject missing;
    EXPECT_FALSE(kept.DeSerialize(missing));
}

// Port 0 (the chain's input) and slot positions, as the slot menu adds them.
MIDIConnection RouteOf(int sourceType, int sourceIndex, int destinationType, int destinationIndex,
                       int channel)
{
    return {sourceType, sourceIndex, destinationType, destinationIndex, channel};
}

// Turns the connections into plain arrays, so a whole table can be compared with a literal list,
// its order included.
std::vector<std::array<int, 5>> ConnectionsOf(const CMIDIRoutingTable& table)
{
    std::vector<std::array<int, 5>> list;
    for (int index = 0; index < table.GetConnectionCount(); ++index)
    {
        const MIDIConnection& c = table.GetConnection(index);
        list.push_back(
            {c.sourceType, c.sourceIndex, c.destinationType, c.destinationIndex, c.channel});
    }
    return list;
}

TEST(MIDIRoutingTableTest, ConnectionsReplaceEachOtherByChannelAndStaySorted)
{
    CMIDIRoutingTable table;
    EXPECT_TRUE(table.AddConnection(RouteOf(0, 0, 1, 2, 0)));
    // Channel 0 covers all channels. A connection for channel 5 between the same two ends takes
    // its place instead of standing beside it.
    EXPECT_TRUE(table.AddConnection(RouteOf(0, 0, 1, 2, 5)));
    EXPECT_EQ(ConnectionsOf(table), (std::vector<std::array<int, 5>>{{0, 0, 1, 2, 5}}));
    EXPECT_TRUE(table.AddConnection(RouteOf(0, 0, 1, 2, 7)));
    // The other way round, all channels again replace the single-channel connections between these
    // ends, so one entry is left.
    EXPECT_TRUE(table.AddConnection(RouteOf(0, 0, 1, 2, 0)));
    EXPECT_EQ(ConnectionsOf(table), (std::vector<std::array<int, 5>>{{0, 0, 1, 2, 0}}));

    // False means that the table did not change. That covers a connection already present as well
    // as one that is not valid.
    EXPECT_FALSE(table.AddConnection(RouteOf(0, 0, 1, 2, 0))) << "already present";
    EXPECT_FALSE(table.AddConnection(RouteOf(0, -1, 1, 2, 0)));
    EXPECT_FALSE(table.AddConnection(RouteOf(0, 0, 1, 2, -3)));
    EXPECT_FALSE(table.AddConnection(MIDIConnection())) << "nothing set";
    EXPECT_EQ(table.GetConnectionCount(), 1);

    CMIDIRoutingTable sorted;
    EXPECT_TRUE(sorted.AddConnection(RouteOf(1, 0, 0, 0, 0)));
    EXPECT_TRUE(sorted.AddConnection(RouteOf(0, 0, 1, 1, 0)));
    EXPECT_TRUE(sorted.AddConnection(RouteOf(0, 0, 1, 0, 0)));
    // The table orders its connections by their fields from left to right, whatever the order of
    // adding: these three went in last to first.
    EXPECT_EQ(ConnectionsOf(sorted),
              (std::vector<std::array<int, 5>>{{0, 0, 1, 0, 0}, {0, 0, 1, 1, 0}, {1, 0, 0, 0, 0}}));
}

TEST(MIDIRoutingTableTest, APatternRemovesEveryConnectionItMatches)
{
    CMIDIRoutingTable table;
    ASSERT_TRUE(table.AddConnection(RouteOf(0, 0, 1, 3, 0)));
    ASSERT_TRUE(table.AddConnection(RouteOf(1, 1, 1, 3, 4)));
    ASSERT_TRUE(table.AddConnection(RouteOf(0, 0, 1, 2, 0)));
    ASSERT_TRUE(table.AddConnection(RouteOf(1, 3, 0, 0, 0)));
    // In a pattern -1 matches any type or index, and channel 0 matches any channel. This removes
    // both connections that lead to slot 3, also the one on channel 4.
    EXPECT_TRUE(table.RemoveConnections(RouteOf(-1, -1, 1, 3, 0)));
    EXPECT_EQ(ConnectionsOf(table),
              (std::vector<std::array<int, 5>>{{0, 0, 1, 2, 0}, {1, 3, 0, 0, 0}}));
    // The same pattern finds nothing the second time, and false reports that no connection was
    // removed.
    EXPECT_FALSE(table.RemoveConnections(RouteOf(-1, -1, 1, 3, 0)));
    EXPECT_FALSE(table.RemoveConnections(RouteOf(0, 0, 1, 2, 9))) << "only channel 9 matches";
    // With the whole destination left open, everything that comes from source type 1 goes. Here
    // that is the connection from index 3, and the one from type 0 stays.
    EXPECT_TRUE(table.RemoveConnections(RouteOf(1, -1, -1, -1, 0)));
    EXPECT_EQ(table.GetConnectionCount(), 1);
}

TEST(MIDIRoutingTableTest, StoredListsAreReadInPlaceAndCutToTheirCount)
{
    CMIDIRoutingTable two;
    ASSERT_TRUE(two.AddConnection(RouteOf(0, 0, 1, 5, 0)));
    ASSERT_TRUE(two.AddConnection(RouteOf(0, 0, 1, 6, 0)));
    Serialization::CXmlDataObject xml("routing");
    ASSERT_TRUE(two.Serialize(xml));
    CMIDIRoutingTable four;
    for (int slot = 0; slot < 4; ++slot)
        ASSERT_TRUE(four.AddConnection(RouteOf(0, 0, 1, slot, 0)));
    // The target holds four connections and the stored list two. Reading must overwrite the first
    // two, so that they lead to 5 and 6, and cut off the rest.
    ASSERT_TRUE(four.DeSerialize(xml));
    EXPECT_TRUE(four.IsEqual(two));

    // An incremental state without the list keeps the table.
    Serialization::CIncrementalMemDataObject incremental(nullptr, true, nullptr);
    EXPECT_TRUE(four.DeSerialize(incremental));
    EXPECT_TRUE(four.IsEqual(two));

    // A count beyond any table is refused before anything is sized.
    Serialization::CMemDataObject countOnly;
    ASSERT_TRUE(countOnly.WriteInt32("cCount", CMIDIRoutingTable::kMaxRoutes + 1));
    Serialization::CMemDataObject outer;
    ASSERT_TRUE(outer.WriteObject("connections", Serialization::CMemDataObjectWriter(countOnly)));
    EXPECT_FALSE(four.DeSerialize(outer));
    EXPECT_TRUE(four.IsEqual(two));
}

// A table holds at most kMaxRoutes connections: a new one beyond is refused, a replacement still
// goes in. A stored list that fails part way leaves the table as it was, also the connections it
// read in place before the failure.
TEST(MIDIRoutingTableTest, TheTableIsCappedAndAFailedReadKeepsIt)
{
    CMIDIRoutingTable full;
    // Fills the table exactly to its limit, each connection with a destination of its own so that
    // none replaces another.
    for (int slot = 0; slot < CMIDIRoutingTable::kMaxRoutes; ++slot)
        ASSERT_TRUE(full.AddRoute(RouteOf(0, 0, 1, slot, 0)));
    EXPECT_FALSE(full.AddRoute(RouteOf(1, 0, 0, 0, 0)));
    EXPECT_FALSE(full.AddConnection(RouteOf(1, 0, 0, 0, 0)));
    // The connection to slot 5 on all channels gives way to one on channel 3. The count stays the
    // same, so the limit does not stand in the way.
    EXPECT_TRUE(full.AddConnection(RouteOf(0, 0, 1, 5, 3))) << "replaces (0, 0 -> 1, 5) on all";
    EXPECT_EQ(full.GetConnectionCount(), CMIDIRoutingTable::kMaxRoutes);

    CMIDIRoutingTable kept;
    ASSERT_TRUE(kept.AddConnection(RouteOf(0, 0, 1, 7, 0)));
    const char* const kFields[] = {"sourceType", "sourceIndex", "destinationType",
                                   "destinationIndex", "channel"};
    Serialization::CMemDataObject whole;
    Serialization::CMemDataObject withoutChannel;
    for (const char* field : kFields)
    {
        // The value 1 is acceptable for each of the five fields, so the first connection reads
        // well and the failure comes only at the second, which lacks its channel.
        ASSERT_TRUE(whole.WriteInt32(field, 1));
        if (std::string(field) != "channel")
        {
            ASSERT_TRUE(withoutChannel.WriteInt32(field, 1));
        }
    }
    Serialization::CMemDataObject list;
    // The count promises both connections, so the reader may not stop after the good one and call
    // the list complete.
    ASSERT_TRUE(list.WriteInt32("cCount", 2));
    ASSERT_TRUE(list.WriteObject("c0", Serialization::CMemDataObjectWriter(whole)));
    ASSERT_TRUE(list.WriteObject("c1", Serialization::CMemDataObjectWriter(withoutChannel)));
    Serialization::CMemDataObject outer;
    ASSERT_TRUE(outer.WriteObject("connections", Serialization::CMemDataObjectWriter(list)));
    EXPECT_FALSE(kept.DeSerialize(outer));
    // Had the first stored connection stayed behind, the list would hold {1, 1, 1, 1, 1} instead
    // of the connection to slot 7.
    EXPECT_EQ(ConnectionsOf(kept), (std::vector<std::array<int, 5>>{{0, 0, 1, 7, 0}}));
}

TEST(ParamsMappingTableTest, RowsOfEntriesStoredAndReadBack)
{
    CParamsMappingTable table;
    ASSERT_TRUE(table.SetRowsCount(3));
    EXPECT_TRUE(table.AddEntry(0, {4, 12, 0.25, 0.75}));
    // A lower bound above the upper one is accepted and stands for a reversed direction. Bounds
    // outside 0..1 are accepted too, as the next entry shows.
    EXPECT_TRUE(table.AddEntry(0, {5, 0, 1.0, 0.0}));
    EXPECT_TRUE(table.AddEntry(2, {31, 7, -1.5, 2.5}));
    // Refused in turn: a row past the last of three, a negative slot index, and a bound that is
    // not a number.
    EXPECT_FALSE(table.AddEntry(3, {0, 0, 0.0, 1.0}));
    EXPECT_FALSE(table.AddEntry(1, {-1, 0, 0.0, 1.0}));
    EXPECT_FALSE(table.AddEntry(1, {0, 0, std::numeric_limits<double>::quiet_NaN(), 1.0}));
    EXPECT_EQ(table.GetEntriesCount(0), 2);
    EXPECT_EQ(table.GetEntriesCount(1), 0);
    ASSERT_NE(table.GetEntry(2, 0), nullptr);
    EXPECT_EQ(table.GetEntry(2, 0)->max, 2.5);
    // An index past the row's last entry gives null, so a caller has to check the result or stay
    // below the row's count.
    EXPECT_EQ(table.GetEntry(2, 1), nullptr);

    Serialization::CMemDataObject record;
    ASSERT_TRUE(table.Serialize(record));
    CParamsMappingTable restored;
    ASSERT_TRUE(restored.DeSerialize(record));
    EXPECT_TRUE(restored.IsEqual(table));
    EXPECT_EQ(*restored.GetEntry(0, 1), (CParamsMappingTable::PluginParamIndex{5, 0, 1.0, 0.0}));

    EXPECT_TRUE(restored.RemoveEntry(0, 0));
    EXPECT_FALSE(restored.IsEqual(table));
    // The entries behind the removed one move down, so the former second entry now stands at index
    // 0.
    EXPECT_EQ(restored.GetEntry(0, 0)->pluginPropIndex, 5);
}

TEST(ParamsMappingTableTest, BadStoredTablesAreRefused)
{
    CParamsMappingTable kept;
    ASSERT_TRUE(kept.SetRowsCount(1));
    ASSERT_TRUE(kept.AddEntry(0, {1, 2, 0.0, 1.0}));
    // Every refusal must leave the one row with its one entry as it was. The lambda holds the
    // table by reference, so damage done by one case would show in the next.
    auto expectRefused = [&kept](Serialization::CMemDataObject& record)
    {
        EXPECT_FALSE(kept.DeSerialize(record));
        ASSERT_EQ(kept.GetRowsCount(), 1);
        EXPECT_EQ(kept.GetEntriesCount(0), 1);
    };
    {
        Serialization::CMemDataObject record;
        ASSERT_TRUE(record.WriteInt32("rowsCount", CParamsMappingTable::kMaxRows + 1));
        expectRefused(record);
    }
    {
        // A row announced but missing.
        Serialization::CMemDataObject record;
        ASSERT_TRUE(record.WriteInt32("rowsCount", 2));
        ASSERT_TRUE(record.WriteBytes("row0", nullptr, 0));
        expectRefused(record);
    }
    {
        // Not a whole number of entries.
        Serialization::CMemDataObject record;
        // Two 32-bit indexes and two doubles make 24 bytes, so 25 bytes are one entry and a byte
        // too many.
        const std::vector<uint8_t> bytes(25, 0);
        ASSERT_TRUE(record.WriteInt32("rowsCount", 1));
        ASSERT_TRUE(record.WriteBytes("row0", bytes.data(), bytes.size()));
        expectRefused(record);
    }
    {
        Serialization::CMemDataObject record;
        // Lies below the upper limit, so a check of that limit alone would let it through.
        ASSERT_TRUE(record.WriteInt32("rowsCount", -1));
        expectRefused(record);
    }
}

TEST(ParamsMappingTableTest, TargetsAddedOnceAndRemovedWithoutLeavingMarkers)
{
    CParamsMappingTable table;
    ASSERT_TRUE(table.SetRowsCount(3));
    EXPECT_TRUE(table.AddTarget(0, 0, 12));
    // A target counts once per row, and false tells the caller that the row already had it.
    EXPECT_FALSE(table.AddTarget(0, 0, 12));
    ASSERT_EQ(table.GetEntriesCount(0), 1);
    // A target added without a range gets the full one, from 0 to 1.
    EXPECT_EQ(*table.GetEntry(0, 0), (CParamsMappingTable::PluginParamIndex{0, 12, 0.0, 1.0}));

    ASSERT_TRUE(table.AddTarget(1, 0, 1));
    ASSERT_TRUE(table.AddTarget(1, 1, 5));
    // The targets of slot 0 now stand on both sides of the one of slot 1. The removal has to take
    // both and keep the middle one, which then is the row's only entry.
    ASSERT_TRUE(table.AddTarget(1, 0, 7));
    EXPECT_TRUE(table.RemoveTargetsOfProperty(1, 0));
    ASSERT_EQ(table.GetEntriesCount(1), 1);
    EXPECT_EQ(*table.GetEntry(1, 0), (CParamsMappingTable::PluginParamIndex{1, 5, 0.0, 1.0}));
    EXPECT_FALSE(table.RemoveTargetsOfProperty(1, 0));
    EXPECT_TRUE(table.RemoveTarget(1, 1, 5));
    // Row 1 is empty because its last target was removed, row 2 because it never had one. The two
    // must not differ.
    EXPECT_TRUE(table.IsEmpty(1));
    EXPECT_TRUE(table.IsEmpty(2));
}

TEST(ParamsMappingTableTest, NamedFormAndItsSingleTargetRows)
{
    CParamsMappingTable table;
    ASSERT_TRUE(table.SetRowsCount(3));
    // The two rows before it stay empty, so the stored form has to carry empty rows as well, or
    // this entry would come back in another row.
    ASSERT_TRUE(table.AddEntry(2, {4, 9, 0.25, 0.5}));
    Serialization::CMemDataObject record;
    ASSERT_TRUE(table.Serialize(record));
    CParamsMappingTable read;
    ASSERT_TRUE(read.DeSerialize(record));
    EXPECT_TRUE(read.IsEqual(table));
    Serialization::CXmlDataObject xml("mapping");
    ASSERT_TRUE(table.Serialize(xml));
    CParamsMappingTable fromXml;
    ASSERT_TRUE(fromXml.DeSerialize(xml));
    EXPECT_TRUE(fromXml.IsEqual(table));

    // A row stored as one target of its own; an index of -1 makes it empty.
    for (const int32_t paramIndex : {9, -1})
    {
        SCOPED_TRACE(paramIndex);
        Serialization::CMemDataObject row;
        // The row holds the indexes directly, without a count of targets and without bounds. The
        // range read from it is therefore the full one, 0 to 1.
        ASSERT_TRUE(row.WriteInt32("pluginPropIndex", 2));
        ASSERT_TRUE(row.WriteInt32("paramIndex", paramIndex));
        Serialization::CMemDataObject rows;
        ASSERT_TRUE(rows.WriteInt32("mCount", 1));
        ASSERT_TRUE(rows.WriteObject("m0", Serialization::CMemDataObjectWriter(row)));
        Serialization::CMemDataObject old;
        ASSERT_TRUE(old.WriteObject("map", Serialization::CMemDataObjectWriter(rows)));
        CParamsMappingTable oldTable;
        ASSERT_TRUE(oldTable.DeSerialize(old));
        // The row is there in both cases. An index of -1 leaves it without a target but does not
        // drop it, so later rows would keep their places.
        ASSERT_EQ(oldTable.GetRowsCount(), 1);
        if (paramIndex < 0)
            EXPECT_TRUE(oldTable.IsEmpty(0));
        else
            EXPECT_EQ(*oldTable.GetEntry(0, 0),
                      (CParamsMappingTable::PluginParamIndex{2, 9, 0.0, 1.0}));
    }

    // A stored count beyond the limits is refused and the table kept.
    Serialization::CMemDataObject huge;
    ASSERT_TRUE(huge.WriteInt32("mCount", CParamsMappingTable::kMaxRows + 1));
    Serialization::CMemDataObject hugeRecord;
    ASSERT_TRUE(hugeRecord.WriteObject("map", Serialization::CMemDataObjectWriter(huge)));
    EXPECT_FALSE(read.DeSerialize(hugeRecord));
    EXPECT_TRUE(read.IsEqual(table));
}

TEST(ParamsMappingTableTest, ATargetAddedWithoutItsIndexesMovesNoParameter)
{
    // An incremental state that grows a row by a target whose indexes it does not carry: the
    // new target names no slot and no parameter, so the row reads as empty rather than as the
    // first parameter of the first slot.
    using Serialization::IWriteDataStream;
    using Serialization::Testing::CWriteFunction;
    // The only field written is the lower bound; both indexes are left out on purpose. The writers
    // around it nest as map, m0, p0, each with the count its reader expects.
    const CWriteFunction target([](IWriteDataStream& stream)
                                { return stream.WriteDouble("min", 0.25); });
    const CWriteFunction row(
        [&](IWriteDataStream& stream)
        { return stream.WriteInt32("pCount", 1) && stream.WriteObject("p0", target); });
    const CWriteFunction rows(
        [&](IWriteDataStream& stream)
        { return stream.WriteInt32("mCount", 1) && stream.WriteObject("m0", row); });
    Serialization::CMemDataObject state;
    ASSERT_TRUE(state.WriteObject("map", rows));
    // Shows the same record as an incremental state, in which a field that is absent is no error.
    Serialization::Testing::CIncrementalView incremental(state);
    CParamsMappingTable table;
    // The row exists but has no entries, so the stored count of 1 makes the reader add a target of
    // its own instead of changing one.
    ASSERT_TRUE(table.SetRowsCount(1));
    ASSERT_TRUE(table.DeSerialize(incremental));
    ASSERT_EQ(table.GetRowsCount(), 1);
    // A new target that began with zeros would name parameter 0 of slot 0 here, and a control
    // would move it although nobody had assigned it.
    EXPECT_TRUE(table.IsEmpty(0));
}

} // namespace
} // namespace Mirren::Audio::PluginHost
