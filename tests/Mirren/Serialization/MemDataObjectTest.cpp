// The memory record as a stream: replacing and removing entries, names that cannot be stored,
// deep copies, and the "ids"/"data" form with its complete and incremental reading rules.
#include "Mirren/Serialization/MemDataObject.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Mirren::Serialization
{
namespace
{

using Testing::CFailingWriter;
using Testing::CIncrementalView;
using Testing::CPoint;
using Testing::CWriteFunction;
using Testing::DescribeRecord;

// The serialized form of one value, written by hand: "type" and an Int32 or String "value".
CWriteFunction Int32Value(int32_t value)
{
    // The lambda owns a copy of the number, so it can still run after this function has returned.
    // The && passes a failed write of "type" on to the caller and then skips "value".
    return CWriteFunction(
        [value](IWriteDataStream& stream)
        { return stream.WriteString("type", "Int32") && stream.WriteInt32("value", value); });
}

// The lambda captures the pointer and not the characters, so the text must outlive the returned
// writer. The callers pass string literals, which do.
CWriteFunction StringValue(const char* value)
{
    return CWriteFunction(
        [value](IWriteDataStream& stream)
        { return stream.WriteString("type", "String") && stream.WriteString("value", value); });
}

TEST(MemDataObjectTest, WritesReplaceEntriesAndRemovalDestroysThem)
{
    // A write under an existing name replaces the entry even when the type differs: after the
    // Int32 and then the text there is one entry, and "a" no longer reads as an Int32.
    CMemDataObject record;
    ASSERT_TRUE(record.WriteInt32("a", 1));
    ASSERT_TRUE(record.WriteString("a", "text"));
    EXPECT_EQ(record.GetEntryCount(), 1u);
    // The sentinel -1 shows that a refused read leaves the caller's variable as it was, so a
    // default set beforehand survives.
    int32_t number = -1;
    EXPECT_FALSE(record.ReadInt32("a", number));
    EXPECT_EQ(number, -1);

    ASSERT_TRUE(record.WriteInt32("b", 2));
    // Reads do not convert between types: the Int32 2 is refused as a double although a double
    // could hold it exactly.
    double real = -1.0;
    EXPECT_FALSE(record.ReadDouble("b", real));
    EXPECT_EQ(real, -1.0);
    EXPECT_FALSE(record.ReadInt32("missing", number));
    // A null name is an ordinary failed read, whereas the typed writes in the next test return
    // true for it.
    EXPECT_FALSE(record.ReadInt32(nullptr, number));

    EXPECT_TRUE(record.RemoveEntry("a"));
    EXPECT_FALSE(record.HasEntry("a"));
    // Removing a name that is already gone still returns true, so the result does not tell whether
    // an entry existed; HasEntry does.
    EXPECT_TRUE(record.RemoveEntry("a"));
    EXPECT_TRUE(record.HasEntry("b"));
    record.Clear();
    EXPECT_EQ(record.GetEntryCount(), 0u);
}

TEST(MemDataObjectTest, NullOrEmptyNameStoresNothing)
{
    // One wrapper for each typed write lets both bad names run through all eight, each on a fresh
    // record. A write method added to the record needs a line here to be covered.
    const std::function<bool(CMemDataObject&, const char*)> kWrites[] = {
        [](CMemDataObject& r, const char* n) { return r.WriteBool(n, true); },
        [](CMemDataObject& r, const char* n) { return r.WriteInt32(n, 1); },
        [](CMemDataObject& r, const char* n) { return r.WriteInt64(n, 1); },
        [](CMemDataObject& r, const char* n) { return r.WriteFloat(n, 1.0f); },
        [](CMemDataObject& r, const char* n) { return r.WriteDouble(n, 1.0); },
        [](CMemDataObject& r, const char* n) { return r.WriteString(n, "x"); },
        [](CMemDataObject& r, const char* n) { return r.WriteBytes(n, "x", 1); },
        [](CMemDataObject& r, const char* n) { return r.WriteObject(n, CPoint()); },
    };
    // The cast gives both list elements the type const char*; a bare nullptr beside "" would leave
    // the list without a single deducible type.
    for (const char* name : {static_cast<const char*>(nullptr), ""})
    {
        for (const auto& write : kWrites)
        {
            CMemDataObject record;
            // True here means only that nothing failed, not that a value was stored, so a caller
            // who needs the entry has to check for it.
            EXPECT_TRUE(write(record, name));
            EXPECT_EQ(record.GetEntryCount(), 0u);
        }
    }
    CMemDataObject record;
    // The object's own failure comes back even though the name rules out storing it, in contrast
    // to the CPoint write above, which returns true.
    EXPECT_FALSE(record.WriteObject("", CFailingWriter()));
    EXPECT_EQ(record.GetEntryCount(), 0u);
}

TEST(MemDataObjectTest, WriteObjectReplacesTheWholeNestedRecord)
{
    CMemDataObject record;
    ASSERT_TRUE(record.WriteObject("p", CPoint(1, 2)));
    // The second object writes only "z". If the write merged into the old nested record instead of
    // replacing it, the point's "x" would still be there.
    ASSERT_TRUE(record.WriteObject(
        "p", CWriteFunction([](IWriteDataStream& stream) { return stream.WriteInt32("z", 3); })));
    const CMemDataObject* nested = record.FindEntry("p")->GetObject();
    ASSERT_NE(nested, nullptr);
    EXPECT_FALSE(nested->HasEntry("x"));
    EXPECT_TRUE(nested->HasEntry("z"));
}

TEST(MemDataObjectTest, FailedObjectIsStoredAndItsFailureReported)
{
    CMemDataObject record;
    // An older value of another type sits under the name first, so the test also shows that a
    // failing object still displaces what was there.
    ASSERT_TRUE(record.WriteInt32("o", 1));
    EXPECT_FALSE(record.WriteObject("o", CFailingWriter()));
    ASSERT_TRUE(record.HasEntry("o"));
    // What the object wrote before it failed stays readable, so a false result does not mean the
    // record is unchanged.
    EXPECT_TRUE(record.FindEntry("o")->GetObject()->HasEntry("written"));
}

TEST(MemDataObjectTest, NestedRecordCanBeRewrittenUnderItsOwnName)
{
    CMemDataObject record;
    ASSERT_TRUE(record.WriteObject("p", CPoint(1, 2)));
    // The source of this write is the very nested record it replaces. The new content has to be
    // complete before the old entry is destroyed, or the writer would read from a dead record.
    ASSERT_TRUE(record.WriteObject("p", CMemDataObjectWriter(*record.FindEntry("p")->GetObject())));
    CPoint point;
    ASSERT_TRUE(record.ReadObject("p", point));
    EXPECT_EQ(point.y, 2);
}

TEST(MemDataObjectTest, CopyIsDeepAndLeavesOutValuesWithoutContent)
{
    int marker = 0;
    // Only the address matters: it is compared and must not be called through, since an int lies
    // behind it.
    const auto* attributes = reinterpret_cast<const Containers::IConstNamedAttributes*>(&marker);
    // Values without content only come from images or serialized forms.
    const uint8_t image[] = {
        0x4D, 0x6E, 0x4D, 0x6D, 3,    0,    0,    0, 0, 0, 0, 0, // 3 entries
        'n',  0,    0x00, 0,    0,    0,    0,    0, 0, 0, 0,    // n: None
        't',  0,    0x06, 0,    0,    0,    0,    0, 0, 0, 0,    // t: null text
        'o',  0,    0x01, 0x4D, 0x6E, 0x4D, 0x6D, 2, 0, 0, 0, 0, 0, 0, 0,
        'n',  0,    0x00, 0,    0,    0,    0,    0, 0, 0, 0,              // o.n: None
        'v',  0,    0x03, 4,    0,    0,    0,    0, 0, 0, 0, 5, 0, 0, 0}; // o.v: 5
    CMemDataObject source(attributes);
    // In: the 75 bytes available, which are 12 for the header, 11 for n, 11 for t, and 41 for o
    // with its two entries.
    uint64_t size = sizeof(image);
    ASSERT_TRUE(source.ReadBinaryImage(image, size));
    // This has to follow the image read, because reading an image discards the record's earlier
    // entries.
    ASSERT_TRUE(source.WriteObject("p", CPoint(1, 2)));

    const CMemDataObject copy(source);
    EXPECT_EQ(copy.GetAttributes(), attributes);
    EXPECT_FALSE(copy.HasEntry("n"));
    EXPECT_FALSE(copy.HasEntry("t"));
    ASSERT_TRUE(copy.HasEntry("o"));
    const CMemDataObject* nested = copy.FindEntry("o")->GetObject();
    // The omission applies at every level tested: "o" itself is kept, but its copy holds only "v".
    EXPECT_FALSE(nested->HasEntry("n"));
    EXPECT_TRUE(nested->FindEntry("v")->EqualsInt32(5));
    EXPECT_EQ(nested->GetAttributes(), attributes);

    // Replacing the point in the source after the copy must not show in the copy, whose x stays 1
    // and does not become 7.
    ASSERT_TRUE(source.WriteObject("p", CPoint(7, 7)));
    EXPECT_TRUE(copy.FindEntry("p")->GetObject()->FindEntry("x")->EqualsInt32(1));
}

TEST(MemDataObjectTest, SerializedFormListsSortedIdsAndTypedData)
{
    CMemDataObject record;
    // "b" is written before "a" on purpose, so that id0 = "a" can only come from sorting and not
    // from the order of the writes.
    ASSERT_TRUE(record.WriteString("b", "x"));
    ASSERT_TRUE(record.WriteInt32("a", 5));
    CMemDataObject stream;
    ASSERT_TRUE(record.Serialize(stream));

    CMemDataObject expected;
    ASSERT_TRUE(expected.WriteObject("ids", CWriteFunction(
                                                [](IWriteDataStream& ids)
                                                {
                                                    return ids.WriteInt32("idCount", 2) &&
                                                           ids.WriteString("id0", "a") &&
                                                           ids.WriteString("id1", "b");
                                                })));
    ASSERT_TRUE(expected.WriteObject("data", CWriteFunction(
                                                 [](IWriteDataStream& data) {
                                                     // Each value is wrapped in a small record under its
                                                     // entry's name: the Int32 5 becomes a = {type
                                                     // "Int32", value 5}.
                                                     return data.WriteObject("a", Int32Value(5)) &&
                                                            data.WriteObject("b", StringValue("x"));
                                                 })));
    EXPECT_EQ(DescribeRecord(stream), DescribeRecord(expected));
}

TEST(MemDataObjectTest, SerializedFormRoundTripsNestedRecords)
{
    CMemDataObject record;
    // The leading zero byte would cut the block to nothing if it were handled as NUL-terminated
    // text.
    const uint8_t block[] = {0, 255, 7};
    ASSERT_TRUE(record.WriteBool("flag", true));
    ASSERT_TRUE(record.WriteDouble("gain", -3.5));
    // 1LL << 40 does not fit in 32 bits, so a narrowed value would be noticed.
    ASSERT_TRUE(record.WriteInt64("frames", 1LL << 40));
    ASSERT_TRUE(record.WriteBytes("block", block, sizeof(block)));
    ASSERT_TRUE(record.WriteString("nullText", nullptr));
    ASSERT_TRUE(record.WriteObject("point", CPoint(3, 4)));
    ASSERT_TRUE(record.WriteObject("outer", CWriteFunction(
                                                [](IWriteDataStream& outer) {
                                                    return outer.WriteObject("inner",
                                                                             CPoint(5, 6)) &&
                                                           outer.WriteFloat("f", 0.25f);
                                                })));
    CMemDataObject stream;
    ASSERT_TRUE(record.Serialize(stream));

    CMemDataObject read;
    ASSERT_TRUE(read.WriteInt32("stale", 1));
    EXPECT_TRUE(read.DeSerialize(stream));
    EXPECT_EQ(DescribeRecord(read), DescribeRecord(record));
}

TEST(MemDataObjectTest, CompleteStreamLeavesExactlyTheListedEntries)
{
    CMemDataObject source;
    ASSERT_TRUE(source.WriteInt32("a", 5));
    ASSERT_TRUE(source.WriteInt32("b", 6));
    CMemDataObject stream;
    ASSERT_TRUE(source.Serialize(stream));

    CMemDataObject target;
    // Starting from a = 1, z = 3, the read overwrites "a" with 5, adds "b" = 6 and drops the
    // unlisted "z".
    ASSERT_TRUE(target.WriteInt32("a", 1));
    ASSERT_TRUE(target.WriteInt32("z", 3));
    EXPECT_TRUE(target.DeSerialize(stream));
    EXPECT_EQ(DescribeRecord(target), DescribeRecord(source));

    // Without "ids" a complete stream fails, and no entry is listed to keep.
    CMemDataObject noIds;
    // The target still holds "a" and "b" from the read above, so the zero count shows that a
    // failed complete read empties the record and does not restore it.
    EXPECT_FALSE(target.DeSerialize(noIds));
    EXPECT_EQ(target.GetEntryCount(), 0u);
}

TEST(MemDataObjectTest, IncrementalStreamKeepsEntriesItDoesNotName)
{
    const struct
    {
        const char* name;
        std::function<bool(IWriteDataStream&)> ids;
        std::function<bool(IWriteDataStream&)> data;
        // Builds the wanted record. It returns void because ASSERT_TRUE needs that; a failure
        // there leaves only the lambda, and the comparison below still runs.
        std::function<void(CMemDataObject&)> expected;
    } kCases[] = {
        {"ids without count", [](IWriteDataStream&) { return true; },
         [](IWriteDataStream& data) { return data.WriteObject("a", Int32Value(5)); },
         [](CMemDataObject& r) { ASSERT_TRUE(r.WriteInt32("a", 5) && r.WriteInt32("z", 3)); }},
        // A name the stream supplies beyond the current ones is added.
        {"new name after an unsupplied one",
         [](IWriteDataStream& ids)
         { return ids.WriteInt32("idCount", 3) && ids.WriteString("id2", "b"); },
         [](IWriteDataStream& data) { return data.WriteObject("b", StringValue("new")); },
         [](CMemDataObject& r) {
             // The current names fill the positions the stream leaves out: id0 stays "a", id1
             // stays "z", and id2 adds "b". With no data for "a" and "z", their values 1 and 3
             // remain.
             ASSERT_TRUE(r.WriteInt32("a", 1) && r.WriteInt32("z", 3) && r.WriteString("b", "new"));
         }},
        // A shorter list drops the current names past its end.
        {"count shorter than the entries",
         [](IWriteDataStream& ids) { return ids.WriteInt32("idCount", 1); },
         [](IWriteDataStream&) { return true; },
         [](CMemDataObject& r) { ASSERT_TRUE(r.WriteInt32("a", 1)); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject stream;
        ASSERT_TRUE(stream.WriteObject("ids", CWriteFunction(c.ids)));
        ASSERT_TRUE(stream.WriteObject("data", CWriteFunction(c.data)));
        CMemDataObject target;
        // Every case starts from a = 1, z = 3. With count 1 and no names, position 0 keeps "a" and
        // "z" falls past the end.
        ASSERT_TRUE(target.WriteInt32("a", 1));
        ASSERT_TRUE(target.WriteInt32("z", 3));
        // Passed directly, the record would be read as a complete stream, as in the previous test;
        // the view makes the same content follow the incremental rules.
        CIncrementalView incremental(stream);
        EXPECT_TRUE(target.DeSerialize(incremental));
        CMemDataObject expected;
        c.expected(expected);
        EXPECT_EQ(DescribeRecord(target), DescribeRecord(expected));
    }
}

} // namespace
} // namespace Mirren::Serialization
