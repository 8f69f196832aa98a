// Holder views of one named entry, standing for a whole stream when the name is empty, and the
// entry-less stream through which objects read every entry as absent.
#include "Mirren/Serialization/DataStreamAttribute.h"

#include "Mirren/Serialization/EmptyDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::Serialization
{
namespace
{

using Testing::CIncrementalView;
using Testing::CPoint;

TEST(DataStreamAttributeTest, HolderWritesAndReadsTheNamedEntry)
{
    CMemDataObject record;
    CWriteDataStreamAttribute writer(&record, "gain");
    ASSERT_TRUE(writer.WriteDouble(-6.0));
    EXPECT_TRUE(record.FindEntry("gain")->EqualsDouble(-6.0));
    // Writing an object under the name that already holds a double replaces that double, so the
    // record still has one entry.
    ASSERT_TRUE(writer.WriteObject(CPoint(1, 2)));
    EXPECT_EQ(record.GetEntryCount(), 1u);

    CReadDataStreamAttribute reader(&record, "gain");
    CPoint point;
    EXPECT_TRUE(reader.ReadObject(point));
    EXPECT_EQ(point.y, 2);
    double value = 0.0;
    // The entry now holds the point, so a read as double fails although -6.0 was written there
    // earlier.
    EXPECT_FALSE(reader.ReadDouble(value));
    EXPECT_FALSE(reader.IsIncremental());

    CIncrementalView incremental(record);
    // The holder has no flag of its own to set here: it reports the flag of the stream it wraps,
    // which is false for the plain record and true for the view.
    EXPECT_TRUE(CReadDataStreamAttribute(&incremental, "gain").IsIncremental());
}

TEST(DataStreamAttributeTest, EmptyNameStandsForTheWholeStream)
{
    CMemDataObject record;
    // With an empty name the point is serialized straight into the record, so its "x" becomes an
    // entry of the record itself rather than of a nested object.
    ASSERT_TRUE(CWriteDataStreamAttribute(&record, "").WriteObject(CPoint(3, 4)));
    EXPECT_TRUE(record.FindEntry("x")->EqualsInt32(3));

    CPoint point;
    // A null name acts like the empty one.
    EXPECT_TRUE(CReadDataStreamAttribute(&record, nullptr).ReadObject(point));
    EXPECT_EQ(point.x, 3);
    EXPECT_EQ(point.y, 4);
}

TEST(DataStreamAttributeTest, EmptyDataObjectAnswersOnlyItsFlagAndAttributes)
{
    int marker = 0;
    // The test only compares this address to show that the same pointer comes back, so no real
    // attributes object is needed.
    const auto* attributes = reinterpret_cast<const Containers::IConstNamedAttributes*>(&marker);
    CEmptyDataObject empty(attributes, true);
    EXPECT_TRUE(empty.IsIncremental());
    EXPECT_EQ(empty.GetAttributes(), attributes);
    EXPECT_FALSE(CEmptyDataObject(nullptr, false).IsIncremental());

    // Values other than zero make it visible if a failed read were to overwrite the point.
    CPoint point(5, 6);
    EXPECT_FALSE(point.DeSerialize(empty));
    EXPECT_EQ(point.x, 5);
    EXPECT_FALSE(point.Serialize(empty));
    char* text = nullptr;
    EXPECT_FALSE(empty.ReadString("x", text));
    EXPECT_EQ(text, nullptr);
}

} // namespace
} // namespace Mirren::Serialization
