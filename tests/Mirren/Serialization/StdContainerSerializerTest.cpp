// The list convention ("Count" and numbered items): writing, and the rules for reading into an
// existing list from complete and incremental streams.
#include "Mirren/Serialization/StdContainerSerializer.h"

#include "Mirren/Serialization/MemDataObject.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Serialization
{
namespace
{

using Core::CCharString;
using Testing::CIncrementalView;
using Testing::DescribeRecord;

// Standard strings let one EXPECT_EQ compare length, order and text with the expected list, and a
// failure prints both lists.
std::vector<std::string> ToStrings(const std::vector<CCharString>& names)
{
    std::vector<std::string> strings;
    for (const CCharString& name : names)
        strings.emplace_back(name.c_str());
    return strings;
}

// The expected record is written entry by entry with literal names, so the test pins the stored
// names themselves and does not depend on the helpers that build them.
TEST(StdContainerSerializerTest, WritesCountAndNumberedItems)
{
    const std::vector<CCharString> names = {"first", "second", "third"};
    CMemDataObject stream;
    ASSERT_TRUE(TStdContainerSerializer<CCharString>(names, "id").Serialize(stream));

    CMemDataObject expected;
    ASSERT_TRUE(expected.WriteInt32("idCount", 3));
    ASSERT_TRUE(expected.WriteString("id0", "first"));
    ASSERT_TRUE(expected.WriteString("id1", "second"));
    ASSERT_TRUE(expected.WriteString("id2", "third"));
    EXPECT_EQ(DescribeRecord(stream), DescribeRecord(expected));
}

TEST(StdContainerSerializerTest, ItemNamesAreDecimalWithoutPadding)
{
    // The same string receives every result, so each call has to replace the earlier text: after
    // "item1234567890123" the next result is just "10".
    CCharString name;
    FormatContainerItemName("item", 0, name);
    EXPECT_STREQ(name.c_str(), "item0");
    // This index needs more than 32 bits, so a narrower index type would produce other digits.
    FormatContainerItemName("item", 1234567890123ULL, name);
    EXPECT_STREQ(name.c_str(), "item1234567890123");
    // A null prefix counts as an empty one and leaves the number alone.
    FormatContainerItemName(nullptr, 10, name);
    EXPECT_STREQ(name.c_str(), "10");
    FormatContainerCountName("setting", name);
    EXPECT_STREQ(name.c_str(), "settingCount");
}

TEST(StdContainerSerializerTest, IntegersRoundTrip)
{
    const std::vector<int32_t> written = {5, -1, INT32_MAX};
    CMemDataObject stream;
    ASSERT_TRUE(TStdContainerSerializer<int32_t>(written, "n").Serialize(stream));
    // The list starts with more elements than the three stored, so it equals the written one only
    // if the old values are replaced and the two surplus elements removed.
    std::vector<int32_t> read = {9, 9, 9, 9, 9};
    EXPECT_TRUE(TStdContainerDeSerializer<int32_t>(read, "n").DeSerialize(stream));
    EXPECT_EQ(read, written);
}

// Reading into the list {"old0", "old1"}.
TEST(StdContainerSerializerTest, ReadingIntoAnExistingList)
{
    const struct
    {
        const char* name;
        bool isIncremental;
        int32_t count; // -1: no count entry
        // Chosen independently of the count, so a record can have gaps: count 2 with only item 1
        // leaves "id0" missing.
        std::vector<int> presentItems;
        bool result;
        // Compared for failing reads too, because a failed read may still have changed the list:
        // in the case of the failed item, element 1 becomes "new1" although the result is false.
        std::vector<std::string> listAfter;
    } kCases[] = {
        {"complete, no count", false, -1, {0, 1}, false, {"old0", "old1"}},
        {"incremental, no count", true, -1, {1}, true, {"old0", "new1"}},
        {"complete, items in place", false, 2, {0, 1}, true, {"new0", "new1"}},
        {"complete, failed item keeps element", false, 2, {1}, false, {"old0", "new1"}},
        {"complete, surplus removed", false, 1, {0}, true, {"new0"}},
        {"complete, count 0 empties", false, 0, {}, true, {}},
        {"complete, appends", false, 4, {0, 1, 2, 3}, true, {"new0", "new1", "new2", "new3"}},
        // A complete stream stops appending at the first item it cannot read...
        {"complete, stops at missing item", false, 4, {0, 1, 3}, false, {"new0", "new1"}},
        // ...or once any read failed.
        {"complete, no append after failure", false, 3, {1, 2}, false, {"old0", "new1"}},
        // An incremental stream appends regardless; an unread item stays empty.
        {"incremental, appends empty", true, 4, {0, 3}, true, {"new0", "old1", "", "new3"}},
        {"negative count", false, -5, {0, 1}, false, {"old0", "old1"}},
        {"count above the limit", true, kMaxContainerItems + 1, {}, false, {"old0", "old1"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject record;
        // Leaving the entry out is a different case from storing a negative count: -5 is written
        // to the record and has to be refused by the reader.
        if (c.count != -1)
        {
            ASSERT_TRUE(record.WriteInt32("idCount", c.count));
        }
        for (const int item : c.presentItems)
        {
            // Name and value share the index, so the resulting list shows which entry each element
            // was read from and which elements kept their old text.
            const std::string name = "id" + std::to_string(item);
            const std::string value = "new" + std::to_string(item);
            ASSERT_TRUE(record.WriteString(name.c_str(), value.c_str()));
        }
        CIncrementalView incremental(record);
        // The two arms have different types; casting both to the interface lets the conditional
        // yield one reference, without a copy of either stream.
        IReadDataStream& stream = c.isIncremental ? static_cast<IReadDataStream&>(incremental)
                                                  : static_cast<IReadDataStream&>(record);
        std::vector<CCharString> list = {"old0", "old1"};
        EXPECT_EQ(TStdContainerDeSerializer<CCharString>(list, "id").DeSerialize(stream), c.result);
        EXPECT_EQ(ToStrings(list), c.listAfter);
    }
}

TEST(StdContainerSerializerTest, InitializerPreparesNewElementsBeforeTheyAreRead)
{
    // Counts its calls and marks each element with -7, a value that neither the record nor the
    // starting list contains, so a prepared but unread element can be recognised.
    struct CPrepare : public virtual Core::TIArgCommand<int32_t&>
    {
        int calls = 0;
        void Execute(int32_t& item) override
        {
            ++calls;
            item = -7;
        }
    } prepare;
    CMemDataObject record;
    ASSERT_TRUE(record.WriteInt32("nCount", 3));
    // Only the last of three items is stored. The stream is incremental, so the missing "n0" and
    // "n1" are no failure.
    ASSERT_TRUE(record.WriteInt32("n2", 42));
    CIncrementalView incremental(record);
    std::vector<int32_t> list = {1};
    EXPECT_TRUE(TStdContainerDeSerializer<int32_t>(list, "n", &prepare).DeSerialize(incremental));
    // Element 0 existed and keeps 1, element 1 is new and keeps the prepared -7, and element 2 is
    // prepared first and then overwritten with 42. Preparing after reading would have lost the 42.
    EXPECT_EQ(list, (std::vector<int32_t>{1, -7, 42}));
    // Two calls for three elements: the one that was already in the list is not prepared.
    EXPECT_EQ(prepare.calls, 2);
}

} // namespace
} // namespace Mirren::Serialization
