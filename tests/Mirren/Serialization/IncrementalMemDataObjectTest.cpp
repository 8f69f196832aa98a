// Undo snapshots and their values: strict typed values, sharing of unchanged values with the
// reference, nested snapshots shared whole, failed writes, and differences of neighbours.
#include "Mirren/Serialization/IncrementalMemDataObject.h"

#include "Mirren/Serialization/IncrementalDataBuffer.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Serialization
{
namespace
{

using Testing::CPoint;
using Testing::CWriteFunction;

using CWrite = std::function<bool(IWriteDataStream&)>;

// A point nested under "inner" next to a flag: two levels of nesting.
CWriteFunction Nested(int32_t x, int32_t y, bool flag)
{
    // The lambda copies its three arguments, so the returned writer stays usable after this
    // function ends. The writes are joined with &&, so a failed "inner" stops before "flag" and
    // fails the whole object.
    return CWriteFunction(
        [x, y, flag](IWriteDataStream& stream)
        { return stream.WriteObject("inner", CPoint(x, y)) && stream.WriteBool("flag", flag); });
}

TEST(IncrementalDataBufferTest, ReadsAreStrictAndWritesReplaceTheType)
{
    CIncrementalDataBuffer value;
    EXPECT_EQ(value.GetType(), DataBufferType::None);
    // The outputs start at -1, a value never written to the buffer, so a failed read that touched
    // them would show.
    int32_t number = -1;
    EXPECT_FALSE(value.ReadInt32(number));

    ASSERT_TRUE(value.WriteInt32(7));
    float real = -1.0f;
    int64_t wide = -1;
    // Nothing is converted between types: the stored Int32 7 is refused both as a float and as an
    // Int64, even though both could represent it.
    EXPECT_FALSE(value.ReadFloat(real));
    EXPECT_FALSE(value.ReadInt64(wide));
    EXPECT_EQ(real, -1.0f);
    EXPECT_TRUE(value.ReadInt32(number));
    EXPECT_EQ(number, 7);

    ASSERT_TRUE(value.WriteString("abc"));
    // The size counts the terminating zero: three characters plus one give 4.
    EXPECT_EQ(value.GetSize(), 4u);
    EXPECT_FALSE(value.ReadInt32(number));
    char* text = nullptr;
    ASSERT_TRUE(value.ReadString(text));
    // A string read hands out an array that the caller owns, so it is put under an owner that
    // releases it with delete[].
    const std::unique_ptr<char[]> textOwner(text);
    EXPECT_STREQ(text, "abc");

    ASSERT_TRUE(value.WriteString(nullptr));
    // The pointer starts at a real address, so the null seen afterwards must have been set by the
    // read. A stored null string is thus a value that reads successfully, unlike the empty buffer
    // at the start, whose read failed.
    char sentinel = 0;
    char* empty = &sentinel;
    ASSERT_TRUE(value.ReadString(empty));
    EXPECT_EQ(empty, nullptr);

    // A length without bytes behind it changes nothing.
    EXPECT_FALSE(value.WriteBytes(nullptr, 3));
    EXPECT_EQ(value.GetType(), DataBufferType::String);
}

TEST(IncrementalDataBufferTest, BlocksAreCopiedOutWithTheirSize)
{
    CIncrementalDataBuffer value;
    const uint8_t kBlock[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(value.WriteBytes(kBlock, sizeof(kBlock)));

    void* data = nullptr;
    int32_t size32 = 0;
    ASSERT_TRUE(value.ReadBytes(data, size32));
    // The block comes back as an array owned by the caller, with its size in the second argument.
    const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(data));
    ASSERT_EQ(size32, 5);
    EXPECT_EQ(std::memcmp(data, kBlock, sizeof(kBlock)), 0);

    uint64_t size = 0;
    // A null destination with a size of 0 asks only for the size: the call succeeds and reports
    // the 5 bytes held.
    EXPECT_TRUE(value.ReadBytesInto(nullptr, size));
    EXPECT_EQ(size, 5u);
    uint8_t small[2] = {9, 9};
    // The size is the capacity on the way in and the size of the stored block on the way out. Here
    // 2 is less than 5, so the call fails, reports 5 and leaves the destination as it was, which
    // lets a caller retry with enough room.
    size = sizeof(small);
    EXPECT_FALSE(value.ReadBytesInto(small, size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(small[0], 9);
    uint8_t large[8] = {};
    // A capacity of 8 is more than enough; the size comes back as 5, the number of bytes stored,
    // not the room offered.
    size = sizeof(large);
    ASSERT_TRUE(value.ReadBytesInto(large, size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(large, kBlock, sizeof(kBlock)), 0);
}

TEST(IncrementalDataBufferTest, EqualityIsTypedAndFloatsCompareByOrder)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Each case stores one value and compares it through one typed call. Floating-point values
    // count as different only when one is less or greater than the other, so 0.0 equals -0.0, and
    // a stored NaN equals even 1.0 because it is neither below nor above it. A null string and an
    // empty one stay distinct.
    const struct
    {
        const char* label;
        // The fixed parameter types here let the table use generic lambdas: the auto in each of
        // them becomes the buffer type.
        std::function<bool(CIncrementalDataBuffer&)> write;
        std::function<bool(const CIncrementalDataBuffer&)> equals;
        bool isEqual;
    } kCases[] = {
        {"int32 same", [](auto& v) { return v.WriteInt32(5); },
         [](const auto& v) { return v.EqualsInt32(5); }, true},
        {"int32 other", [](auto& v) { return v.WriteInt32(5); },
         [](const auto& v) { return v.EqualsInt32(6); }, false},
        {"int32 as int64", [](auto& v) { return v.WriteInt32(5); },
         [](const auto& v) { return v.EqualsInt64(5); }, false},
        {"zero signs", [](auto& v) { return v.WriteDouble(0.0); },
         [](const auto& v) { return v.EqualsDouble(-0.0); }, true},
        {"NaN", [kNaN](auto& v) { return v.WriteDouble(kNaN); },
         [](const auto& v) { return v.EqualsDouble(1.0); }, true},
        {"float other", [](auto& v) { return v.WriteFloat(1.5f); },
         [](const auto& v) { return v.EqualsFloat(2.5f); }, false},
        {"float as double", [](auto& v) { return v.WriteFloat(1.5f); },
         [](const auto& v) { return v.EqualsDouble(1.5); }, false},
        {"bool", [](auto& v) { return v.WriteBool(true); },
         [](const auto& v) { return v.EqualsBool(true); }, true},
        {"text", [](auto& v) { return v.WriteString("ab"); },
         [](const auto& v) { return v.EqualsString("ab"); }, true},
        {"text prefix", [](auto& v) { return v.WriteString("ab"); },
         [](const auto& v) { return v.EqualsString("a"); }, false},
        {"null text", [](auto& v) { return v.WriteString(nullptr); },
         [](const auto& v) { return v.EqualsString(nullptr); }, true},
        {"null text and empty", [](auto& v) { return v.WriteString(nullptr); },
         [](const auto& v) { return v.EqualsString(""); }, false},
        {"bytes", [](auto& v) { return v.WriteBytes("xyz", 3); },
         [](const auto& v) { return v.EqualsBytes("xyz", 3); }, true},
        {"bytes shorter", [](auto& v) { return v.WriteBytes("xyz", 3); },
         [](const auto& v) { return v.EqualsBytes("xy", 2); }, false},
        {"empty bytes", [](auto& v) { return v.WriteBytes(nullptr, 0); },
         [](const auto& v) { return v.EqualsBytes(nullptr, 0); }, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // Every case gets its own buffer, so no type or value is left over from the case before.
        CIncrementalDataBuffer value;
        ASSERT_TRUE(c.write(value));
        EXPECT_EQ(c.equals(value), c.isEqual);
    }
}

TEST(IncrementalDataBufferTest, EqualsComparesPayloadsAndObjectsByIdentity)
{
    CIncrementalDataBuffer a;
    CIncrementalDataBuffer b;
    ASSERT_TRUE(a.WriteInt32(3));
    ASSERT_TRUE(b.WriteInt32(3));
    EXPECT_TRUE(a.Equals(b));
    // The float is built from the same four bytes as the Int32 3, so the payloads match bit for
    // bit and only the type can make the two buffers differ.
    ASSERT_TRUE(b.WriteFloat(std::bit_cast<float>(3)));
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(CIncrementalDataBuffer(4).Equals(CIncrementalDataBuffer(4)));
    EXPECT_FALSE(CIncrementalDataBuffer(4).Equals(CIncrementalDataBuffer(0)));

    // Starting from true shows that the write itself sets the flag to false: with a null reference
    // there is nothing the object could be unchanged from.
    bool isUnchanged = true;
    ASSERT_TRUE(a.WriteObject(CPoint(1, 2), nullptr, isUnchanged));
    EXPECT_FALSE(isUnchanged);
    ASSERT_TRUE(b.WriteObject(CPoint(1, 2), nullptr, isUnchanged));
    EXPECT_TRUE(a.Equals(a));
    // Both buffers hold a point (1, 2), but each write built its own nested object, and equal
    // contents do not make two objects equal here.
    EXPECT_FALSE(a.Equals(b));

    CPoint read;
    ASSERT_TRUE(a.ReadObject(read));
    EXPECT_EQ(read.x, 1);
    EXPECT_EQ(read.y, 2);
}

TEST(IncrementalMemDataObjectTest, UnchangedValuesAreSharedWithTheReference)
{
    CIncrementalMemDataObject first;
    ASSERT_TRUE(first.WriteInt32("gain", 1));
    ASSERT_TRUE(first.WriteString("name", "strip"));
    ASSERT_TRUE(first.WriteBytes("blob", "abc", 3));
    EXPECT_FALSE(first.IsUnchanged());

    // The new snapshot takes the first one as its reference. Each write compares the value with
    // the entry of the same name there and, when they match, holds that entry instead of a new
    // one.
    CIncrementalMemDataObject same(&first, false, nullptr);
    ASSERT_TRUE(same.WriteInt32("gain", 1));
    ASSERT_TRUE(same.WriteString("name", "strip"));
    ASSERT_TRUE(same.WriteBytes("blob", "abc", 3));
    EXPECT_TRUE(same.IsUnchanged());
    for (const char* name : {"gain", "name", "blob"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(same.SharesEntry(name, first));
        // The two holders are the first snapshot and this one.
        EXPECT_EQ(first.GetEntryUseCount(name), 2);
    }

    CIncrementalMemDataObject changed(&first, false, nullptr);
    ASSERT_TRUE(changed.WriteInt32("gain", 2));
    ASSERT_TRUE(changed.WriteString("name", "strip"));
    ASSERT_TRUE(changed.WriteBytes("blob", "abc", 3));
    EXPECT_FALSE(changed.IsUnchanged());
    EXPECT_FALSE(changed.SharesEntry("gain", first));
    EXPECT_TRUE(changed.SharesEntry("name", first));
    // The count follows the snapshots that are alive: "name" is held by all three, while "gain" is
    // held by the first and the unchanged one, because this snapshot stored its own 2.
    EXPECT_EQ(first.GetEntryUseCount("name"), 3);
    EXPECT_EQ(first.GetEntryUseCount("gain"), 2);

    // The same number under another type is a change.
    CIncrementalMemDataObject retyped(&first, false, nullptr);
    ASSERT_TRUE(retyped.WriteInt64("gain", 1));
    EXPECT_FALSE(retyped.SharesEntry("gain", first));
    EXPECT_FALSE(retyped.IsUnchanged());
}

TEST(IncrementalMemDataObjectTest, AStateThatLostAnEntryIsAChange)
{
    CIncrementalMemDataObject first;
    ASSERT_TRUE(first.WriteInt32("a", 1));
    ASSERT_TRUE(first.WriteInt32("b", 2));

    CIncrementalMemDataObject subset(&first, false, nullptr);
    ASSERT_TRUE(subset.WriteInt32("a", 1));
    EXPECT_TRUE(subset.SharesEntry("a", first));
    // The one value written so far matches, but the reference also has "b", so the snapshot still
    // counts as changed. Writing "b" as well completes it, which means the answer is meaningful
    // only once the whole state has been written.
    EXPECT_FALSE(subset.IsUnchanged());
    ASSERT_TRUE(subset.WriteInt32("b", 2));
    EXPECT_TRUE(subset.IsUnchanged());
}

TEST(IncrementalMemDataObjectTest, FlagFollowsReferenceClearAndReset)
{
    CIncrementalMemDataObject first;
    ASSERT_TRUE(first.WriteInt32("a", 1));
    // The second argument is the incremental flag. It is independent of the unchanged flag, which
    // depends on what is written.
    CIncrementalMemDataObject second(&first, true, nullptr);
    EXPECT_TRUE(second.IsIncremental());
    ASSERT_TRUE(second.WriteInt32("a", 1));
    EXPECT_TRUE(second.IsUnchanged());

    // Clearing leaves the snapshot reported as changed but keeps its reference, so after the flag
    // is reset the same write is again recognised as unchanged.
    second.Clear();
    EXPECT_EQ(second.GetEntryCount(), 0u);
    EXPECT_FALSE(second.IsUnchanged());
    second.ResetUnchangedFlag();
    ASSERT_TRUE(second.WriteInt32("a", 1));
    EXPECT_TRUE(second.IsUnchanged());

    second.SetReference(nullptr);
    EXPECT_FALSE(second.IsUnchanged());
    // A reset cannot make a snapshot unchanged when it has no reference to be compared with.
    second.ResetUnchangedFlag();
    EXPECT_FALSE(second.IsUnchanged());
    EXPECT_EQ(second.GetReference(), nullptr);
}

TEST(IncrementalMemDataObjectTest, FailedWriteLeavesNoEntry)
{
    CIncrementalMemDataObject first;
    ASSERT_TRUE(first.WriteBytes("blob", "abc", 3));
    ASSERT_TRUE(first.WriteObject("point", CPoint(1, 2)));

    CIncrementalMemDataObject second(&first, false, nullptr);
    ASSERT_TRUE(second.WriteBytes("blob", "abc", 3));
    // The name already held a good value from the line before. The failed write removes it rather
    // than keeping it, so a snapshot does not present an old value as the result of a write that
    // failed.
    EXPECT_FALSE(second.WriteBytes("blob", nullptr, 3));
    EXPECT_FALSE(second.HasEntry("blob"));
    // The same holds for an object whose own serialization fails: no half-written object stays
    // behind, and the point in the reference does not show through.
    EXPECT_FALSE(second.WriteObject("point", Testing::CFailingWriter()));
    EXPECT_FALSE(second.HasEntry("point"));
    EXPECT_FALSE(second.IsUnchanged());

    int32_t number = -1;
    EXPECT_FALSE(second.ReadInt32("missing", number));
    EXPECT_FALSE(second.ReadInt32(nullptr, number));
    EXPECT_EQ(number, -1);
    // Removing a name that is not there counts as success, since the entry is absent afterwards
    // either way.
    EXPECT_TRUE(second.RemoveEntry("missing"));
}

TEST(IncrementalMemDataObjectTest, UnusableNamesStoreNothing)
{
    CIncrementalMemDataObject first;
    ASSERT_TRUE(first.WriteInt32("a", 1));
    CIncrementalMemDataObject second(&first, false, nullptr);
    ASSERT_TRUE(second.WriteInt32("a", 1));
    // The cast gives both list elements the type const char*; a bare nullptr beside a string
    // literal would leave the element type of the loop undeducible.
    for (const char* name : {static_cast<const char*>(nullptr), ""})
    {
        // A write without a usable name reports success and stores nothing, so it does not make a
        // chain of writes fail.
        EXPECT_TRUE(second.WriteInt32(name, 2));
        EXPECT_TRUE(second.WriteObject(name, CPoint(1, 2)));
        // The arguments are still checked: one byte announced with a null pointer fails even
        // though there is no name to store it under.
        EXPECT_FALSE(second.WriteBytes(name, nullptr, 1));
    }
    EXPECT_EQ(second.GetEntryCount(), 1u);
    // The ignored writes leave the flag alone too; otherwise an unusable name would make an equal
    // state look changed.
    EXPECT_TRUE(second.IsUnchanged());
}

TEST(IncrementalMemDataObjectTest, NestedObjectsAreSharedWholeOrByInnerValue)
{
    CIncrementalMemDataObject first;
    ASSERT_TRUE(first.WriteObject("outer", Nested(1, 2, true)));

    CIncrementalMemDataObject same(&first, false, nullptr);
    // The nested object is written against the one held under "outer" in the reference. As all its
    // inner values match, at both levels, the reference's object is taken over whole.
    ASSERT_TRUE(same.WriteObject("outer", Nested(1, 2, true)));
    EXPECT_TRUE(same.IsUnchanged());
    EXPECT_TRUE(same.SharesEntry("outer", first));

    CIncrementalMemDataObject changed(&first, false, nullptr);
    // Only y goes from 2 to 3. Every object on the way to it must be new, so "outer", "inner" and
    // "y" are not shared, while "flag" and "x" beside that path still are.
    ASSERT_TRUE(changed.WriteObject("outer", Nested(1, 3, true)));
    EXPECT_FALSE(changed.IsUnchanged());
    EXPECT_FALSE(changed.SharesEntry("outer", first));
    const CIncrementalMemDataObject* firstOuter = first.FindValue("outer")->GetObject();
    const CIncrementalMemDataObject* changedOuter = changed.FindValue("outer")->GetObject();
    ASSERT_NE(changedOuter, nullptr);
    EXPECT_TRUE(changedOuter->SharesEntry("flag", *firstOuter));
    EXPECT_FALSE(changedOuter->SharesEntry("inner", *firstOuter));
    const CIncrementalMemDataObject* firstInner = firstOuter->FindValue("inner")->GetObject();
    const CIncrementalMemDataObject* changedInner = changedOuter->FindValue("inner")->GetObject();
    EXPECT_TRUE(changedInner->SharesEntry("x", *firstInner));
    EXPECT_FALSE(changedInner->SharesEntry("y", *firstInner));

    CPoint read;
    // The point lies one level below "outer", so this reader descends into "inner". It fills the
    // point declared outside through a reference, and the values 1 and 3 show that shared and new
    // entries read alike.
    struct CReadInner : public virtual IDeSerialize
    {
        CPoint& point;
        explicit CReadInner(CPoint& point) : point(point) {}
        [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
        {
            return stream.ReadObject("inner", point);
        }
    } reader(read);
    ASSERT_TRUE(changed.ReadObject("outer", reader));
    EXPECT_EQ(read.x, 1);
    EXPECT_EQ(read.y, 3);
}

TEST(IncrementalMemDataObjectTest, SharedValuesOutliveTheSnapshotTheyCameFrom)
{
    auto first = std::make_unique<CIncrementalMemDataObject>();
    ASSERT_TRUE(first->WriteString("name", "kept"));
    ASSERT_TRUE(first->WriteObject("point", CPoint(4, 5)));
    CIncrementalMemDataObject second(first.get(), false, nullptr);
    ASSERT_TRUE(second.WriteString("name", "kept"));
    ASSERT_TRUE(second.WriteObject("point", CPoint(4, 5)));
    ASSERT_TRUE(second.SharesEntry("point", *first));
    // The reference was passed as a plain pointer, so it is taken away before the snapshot behind
    // it is destroyed. The shared values have owners of their own and survive.
    second.SetReference(nullptr);
    first.reset();

    // The count was 2 while both snapshots lived and falls to 1 when the first one goes.
    EXPECT_EQ(second.GetEntryUseCount("name"), 1);
    char* text = nullptr;
    ASSERT_TRUE(second.ReadString("name", text));
    const std::unique_ptr<char[]> owner(text);
    EXPECT_STREQ(text, "kept");
    CPoint point;
    ASSERT_TRUE(second.ReadObject("point", point));
    EXPECT_EQ(point.y, 5);
}

// A state of "a", "b", "c" and a nested point, then a second state changed as the case says.
struct CDifferenceCase
{
    const char* label;
    // Fills the second state, which has the first one, (1, 2, "c", 2), as its reference.
    CWrite writeSecond;
    // Names the difference holds, and whether it is incremental.
    std::vector<std::string> names;
    // True when the difference leaves out entries that the reader has to keep. It is false when
    // the difference holds the second state whole, either because everything changed or because an
    // entry was lost.
    bool isIncremental;
};

CWrite WriteState(int32_t a, int32_t b, const char* c, int32_t y)
{
    // The capture copies the pointer to the text, not its characters, so the string must outlive
    // the returned function; the literals passed here do. The number y serves as both coordinates
    // of the point.
    return [=](IWriteDataStream& stream)
    {
        return stream.WriteInt32("a", a) && stream.WriteInt32("b", b) &&
               stream.WriteString("c", c) && stream.WriteObject("point", CPoint(y, y));
    };
}

TEST(IncrementalMemDataObjectTest, DifferenceHoldsExactlyTheChangedEntries)
{
    const CDifferenceCase kCases[] = {
        {"one value", WriteState(1, 9, "c", 2), {"b"}, true},
        {"nested value", WriteState(1, 2, "c", 7), {"point"}, true},
        {"everything", WriteState(5, 6, "d", 7), {"a", "b", "c", "point"}, false},
        {"new entry",
         [](IWriteDataStream& s) { return WriteState(1, 2, "c", 2)(s) && s.WriteInt32("n", 1); },
         {"n"},
         true},
        // A reader of an incremental stream could not learn that "c" went away.
        {"lost entry",
         [](IWriteDataStream& s) {
             return s.WriteInt32("a", 1) && s.WriteInt32("b", 2) &&
                    s.WriteObject("point", CPoint(2, 2));
         },
         {"a", "b", "point"},
         false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        CIncrementalMemDataObject first;
        ASSERT_TRUE(WriteState(1, 2, "c", 2)(first));
        CIncrementalMemDataObject second(&first, false, nullptr);
        ASSERT_TRUE(c.writeSecond(second));

        CIncrementalMemDataObject difference;
        // The call is made on the state one starts from, and the difference receives the values of
        // the state passed in: with b going from 2 to 9 it holds only "b".
        ASSERT_TRUE(first.ComputeDifference(second, difference));
        std::vector<std::string> names;
        // The names are probed in a fixed order, and the lists in the cases follow it because the
        // vectors are compared element by element.
        for (const char* name : {"a", "b", "c", "n", "point"})
        {
            if (difference.HasEntry(name))
                names.emplace_back(name);
        }
        EXPECT_EQ(names, c.names);
        // The count catches an entry whose name is not among those probed.
        EXPECT_EQ(difference.GetEntryCount(), c.names.size());
        EXPECT_EQ(difference.IsIncremental(), c.isIncremental);
        EXPECT_EQ(difference.GetReference(), nullptr);
    }
}

TEST(IncrementalMemDataObjectTest, NestedDifferenceHoldsOnlyTheChangedInnerValues)
{
    CIncrementalMemDataObject first;
    ASSERT_TRUE(first.WriteObject("point", CPoint(1, 2)));
    CIncrementalMemDataObject second(&first, false, nullptr);
    ASSERT_TRUE(second.WriteObject("point", CPoint(1, 3)));

    // Both directions: redo reads second's values, undo reads first's.
    const struct
    {
        const CIncrementalMemDataObject* from;
        const CIncrementalMemDataObject* to;
        int32_t y;
    } kDirections[] = {{&first, &second, 3}, {&second, &first, 2}};
    for (const auto& d : kDirections)
    {
        SCOPED_TRACE(d.y);
        CIncrementalMemDataObject difference;
        // Only the second snapshot refers to the first, yet the difference works from either side.
        // Going forward it holds y = 3, going back y = 2, and x = 1 is left out both times.
        ASSERT_TRUE(d.from->ComputeDifference(*d.to, difference));
        const CIncrementalDataBuffer* point = difference.FindValue("point");
        ASSERT_NE(point, nullptr);
        ASSERT_NE(point->GetObject(), nullptr);
        EXPECT_FALSE(point->GetObject()->HasEntry("x"));
        // The nested part carries the flag itself, so an object reading it can tell that the
        // absent "x" is to be kept and is not an error.
        EXPECT_TRUE(point->GetObject()->IsIncremental());

        int32_t y = 0;
        // This reader asks for "y" alone, as that is the only value the nested difference holds.
        struct CReadY : public virtual IDeSerialize
        {
            int32_t& y;
            explicit CReadY(int32_t& y) : y(y) {}
            [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
            {
                return stream.ReadInt32("y", y);
            }
        } reader(y);
        ASSERT_TRUE(difference.ReadObject("point", reader));
        EXPECT_EQ(y, d.y);
    }
}

TEST(IncrementalMemDataObjectTest, DifferenceOfSnapshotsThatAreNotNeighboursFails)
{
    CIncrementalMemDataObject first;
    ASSERT_TRUE(first.WriteInt32("a", 1));
    CIncrementalMemDataObject second(&first, false, nullptr);
    ASSERT_TRUE(second.WriteInt32("a", 2));
    // The third snapshot refers to the second, so the first and the third are two steps apart with
    // no direct reference between them.
    CIncrementalMemDataObject third(&second, false, nullptr);
    ASSERT_TRUE(third.WriteInt32("a", 3));

    CIncrementalMemDataObject difference;
    // This entry shows what happens to the output: a refused call leaves it as it was, while a
    // successful one discards the earlier contents before filling it.
    ASSERT_TRUE(difference.WriteInt32("kept", 1));
    EXPECT_FALSE(first.ComputeDifference(third, difference));
    EXPECT_FALSE(third.ComputeDifference(first, difference));
    EXPECT_TRUE(difference.HasEntry("kept"));
    EXPECT_TRUE(third.ComputeDifference(second, difference));
    EXPECT_FALSE(difference.HasEntry("kept"));
}

} // namespace
} // namespace Mirren::Serialization
