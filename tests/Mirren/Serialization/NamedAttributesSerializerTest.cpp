// Attribute sets in data streams: the sorted stored form, round trips, and reading complete and
// incremental streams into a set that already holds attributes.
#include "Mirren/Serialization/NamedAttributesSerializer.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Mirren::Serialization
{
namespace
{

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;
using Testing::CIncrementalView;
using Testing::CWriteFunction;
using Testing::DescribeRecord;
using Content = std::map<std::string, std::optional<std::string>>;

// Keeps a null text apart from an empty one: nullptr becomes std::nullopt and "" an optional
// holding "", so comparing two Contents tells the two apart.
std::optional<std::string> ToOptional(const char* text)
{
    return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}

// Copies every visited attribute into a std::map, so comparing results does not depend on the
// order in which ForEachAttribute visits them. Names and values are copied, and the result does
// not refer to the set.
Content GetContent(const IConstNamedAttributes& attributes)
{
    Content content;
    const auto add = [&content](const char* name, const char* value)
    { content.emplace(name, ToOptional(value)); };
    Containers::ForEachAttribute(attributes, add);
    return content;
}

// The inverse of GetContent: std::nullopt is passed to SetValue as a null pointer. The round-trip
// tests need that call to keep the name with a null value rather than drop it.
CNamedAttributes MakeSet(const Content& content)
{
    CNamedAttributes attributes;
    for (const auto& [name, value] : content)
        attributes.SetValue(name.c_str(), value ? value->c_str() : nullptr);
    return attributes;
}

// Writes the object "namedValues" as a stream would carry it. A missing value text writes no
// "value" entry; a count below 0 writes no "itemCount".
struct CStoredItem
{
    // Null writes no "name" entry at all.
    const char* name;
    const char* value;
    // False omits the "value" entry, while true with a null value still writes the entry, holding
    // a null string. The first makes a complete list unreadable; the second is a valid attribute
    // without text.
    bool hasValue = true;
};

// Each item brings its own index, so a list can have gaps: {{1, {"b", "20"}}} writes "item1" and
// no "item0". The count is independent of the number of items for the same reason.
void WriteStoredForm(IWriteDataStream& stream, int32_t count,
                     const std::vector<std::pair<int, CStoredItem>>& items)
{
    const CWriteFunction namedValues(
        [count, &items](IWriteDataStream& list)
        {
            bool isWritten = count < 0 || list.WriteInt32("itemCount", count);
            for (const auto& [index, item] : items)
            {
                const CWriteFunction entries(
                    [&item](IWriteDataStream& object)
                    {
                        bool isItemWritten =
                            item.name == nullptr || object.WriteString("name", item.name);
                        // WriteString stands before the && so that the value is written even if
                        // writing the name failed; the item loop treats its objects the same way.
                        if (item.hasValue)
                            isItemWritten =
                                object.WriteString("value", item.value) && isItemWritten;
                        return isItemWritten;
                    });
                isWritten = list.WriteObject(("item" + std::to_string(index)).c_str(), entries) &&
                            isWritten;
            }
            return isWritten;
        });
    // A failed ASSERT leaves only this function, not the test that called it.
    ASSERT_TRUE(stream.WriteObject("namedValues", namedValues));
}

TEST(NamedAttributesSerializerTest, StoredFormListsItemsSortedByName)
{
    const CNamedAttributes attributes = MakeSet({{"b", "2"}, {"a", "1"}});
    CMemDataObject stream;
    ASSERT_TRUE(CNamedAttributesSerializer(&attributes).Serialize(stream));

    CMemDataObject expected;
    WriteStoredForm(expected, 2, {{0, {"a", "1"}}, {1, {"b", "2"}}});
    EXPECT_EQ(DescribeRecord(stream), DescribeRecord(expected));
}

// The byte 0xC3 is negative as a signed char, so a signed comparison would put the UTF-8 name
// ahead of "B"; the expected list has it last.
TEST(NamedAttributesSerializerTest, NamesAreSortedAsUnsignedBytes)
{
    // Upper case before lower case, a prefix before its extensions, UTF-8 after ASCII.
    const std::vector<std::string> kSorted = {"B", "a", "ab", "b", "z", "\xC3\xA9t\xC3\xA9"};
    Content content;
    for (const std::string& name : kSorted)
        content.emplace(name, "v");
    const CNamedAttributes attributes = MakeSet(content);
    CMemDataObject stream;
    ASSERT_TRUE(CNamedAttributesSerializer(&attributes).Serialize(stream));

    CMemDataObject expected;
    std::vector<std::pair<int, CStoredItem>> items;
    // The items hold pointers into the strings of kSorted, which must therefore outlive them and
    // stay unchanged until WriteStoredForm has run.
    for (size_t i = 0; i < kSorted.size(); ++i)
        items.push_back({static_cast<int>(i), {kSorted[i].c_str(), "v"}});
    WriteStoredForm(expected, static_cast<int32_t>(kSorted.size()), items);
    EXPECT_EQ(DescribeRecord(stream), DescribeRecord(expected));
}

TEST(NamedAttributesSerializerTest, RoundTripReplacesTheTarget)
{
    const Content kContent = {
        {"ApplicativeContext", "preset"}, {"empty", ""}, {"none", std::nullopt},
        {"path", "/a b/\xC3\xA9"},        {"x", "1"},
    };
    const CNamedAttributes source = MakeSet(kContent);
    CMemDataObject stream;
    ASSERT_TRUE(CNamedAttributesSerializer(&source).Serialize(stream));

    // "old" is missing from the source and "x" has another value there, so equality with kContent
    // shows both that leftovers are removed and that shared names take the stored value.
    CNamedAttributes target = MakeSet({{"old", "gone"}, {"x", "9"}});
    EXPECT_TRUE(CNamedAttributesDeSerializer(&target).DeSerialize(stream));
    EXPECT_EQ(GetContent(target), kContent);
}

// Reading a stream without "namedValues" as complete fails, as the case table below shows, so an
// empty set has to write its empty list for this to succeed.
TEST(NamedAttributesSerializerTest, AnEmptySetRoundTrips)
{
    const CNamedAttributes source;
    CMemDataObject stream;
    ASSERT_TRUE(CNamedAttributesSerializer(&source).Serialize(stream));
    CNamedAttributes target = MakeSet({{"old", "gone"}});
    EXPECT_TRUE(CNamedAttributesDeSerializer(&target).DeSerialize(stream));
    EXPECT_EQ(target.GetCount(), 0);
}

TEST(NamedAttributesSerializerTest, RoundTripThroughTheBinaryImage)
{
    const Content kContent = {{"a", "1"}, {"b", "two"}, {"c", ""}, {"d", std::nullopt}};
    const CNamedAttributes source = MakeSet(kContent);
    CMemDataObject written;
    ASSERT_TRUE(CNamedAttributesSerializer(&source).Serialize(written));
    // Only the bytes pass from one data object to the other, so the difference between the empty
    // "c" and the null "d" must survive in the image itself.
    const Testing::Bytes image = Testing::GetImage(written);

    CMemDataObject read;
    uint64_t size = image.size();
    ASSERT_TRUE(read.ReadBinaryImage(image.data(), size));
    CNamedAttributes target;
    EXPECT_TRUE(CNamedAttributesDeSerializer(&target).DeSerialize(read));
    EXPECT_EQ(GetContent(target), kContent);
}

// A complete stream that lacks something leaves the set empty; the same stream read as
// incremental changes only what it carries.
TEST(NamedAttributesSerializerTest, CompleteAndIncrementalReading)
{
    const Content kCurrent = {{"a", "1"}, {"b", "2"}};
    const struct
    {
        const char* name;
        // False leaves the stream without any entry; count and items are then not used.
        bool hasObject;
        int32_t count; // -1: no count entry
        std::vector<std::pair<int, CStoredItem>> items;
        bool completeResult;
        Content completeAfter;
        // Incremental items are matched by position, not by name. With {a=1, b=2}, a lone value
        // "10" in item0 gives a=10, and a lone name "c" in item0 with count 1 gives c=1: the
        // second item goes, the first is renamed and keeps its value.
        Content incrementalAfter;
    } kCases[] = {
        {"no namedValues", false, -1, {}, false, {}, kCurrent},
        {"empty list", true, 0, {}, true, {}, {}},
        {"full list",
         true,
         2,
         {{0, {"c", "3"}}, {1, {"d", nullptr}}},
         true,
         {{"c", "3"}, {"d", std::nullopt}},
         {{"c", "3"}, {"d", std::nullopt}}},
        {"no count, first value only",
         true,
         -1,
         {{0, {nullptr, "10"}}},
         false,
         {},
         {{"a", "10"}, {"b", "2"}}},
        {"missing item", true, 2, {{1, {"b", "20"}}}, false, {}, {{"a", "1"}, {"b", "20"}}},
        {"item without value", true, 1, {{0, {"c", nullptr, false}}}, false, {}, {{"c", "1"}}},
        {"shorter list", true, 1, {{0, {"c", "3"}}}, true, {{"c", "3"}}, {{"c", "3"}}},
        {"longer list",
         true,
         3,
         {{2, {"c", "3"}}},
         false,
         {},
         {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"hostile count", true, INT32_MAX, {}, false, {}, kCurrent},
    };
    // In the case with INT32_MAX and no items, the incremental reading must keep both attributes
    // without adding one for each counted index, and the complete reading must fail.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject stream;
        if (c.hasObject)
            WriteStoredForm(stream, c.count, c.items);

        CNamedAttributes complete = MakeSet(kCurrent);
        EXPECT_EQ(CNamedAttributesDeSerializer(&complete).DeSerialize(stream), c.completeResult);
        EXPECT_EQ(GetContent(complete), c.completeAfter);

        // The second reading starts from a fresh copy of the current set and uses the same stream,
        // so the first reading must not have consumed it.
        CNamedAttributes incremental = MakeSet(kCurrent);
        CIncrementalView view(stream);
        EXPECT_TRUE(CNamedAttributesDeSerializer(&incremental).DeSerialize(view));
        EXPECT_EQ(GetContent(incremental), c.incrementalAfter);
    }
}

TEST(NamedAttributesSerializerTest, NullSetsAreRefused)
{
    CMemDataObject stream;
    EXPECT_FALSE(CNamedAttributesSerializer(nullptr).Serialize(stream));
    // Refusal comes before any writing: not even an empty "namedValues" is left in the stream.
    EXPECT_EQ(stream.GetEntryCount(), 0u);
    const CNamedAttributes source = MakeSet({{"a", "1"}});
    ASSERT_TRUE(CNamedAttributesSerializer(&source).Serialize(stream));
    EXPECT_FALSE(CNamedAttributesDeSerializer(nullptr).DeSerialize(stream));
}

// The attribute set a stream is made with is a named-attributes set that objects being written
// can consult.
TEST(NamedAttributesSerializerTest, StreamsCarryAnAttributeSet)
{
    const CNamedAttributes context = MakeSet({{"ApplicativeContext", "preset"}});
    CMemDataObject stream(&context);
    const CWriteFunction object(
        [](IWriteDataStream& nested)
        {
            const IConstNamedAttributes* attributes = nested.GetAttributes();
            // The checks reach the test through the returned value: if the nested stream lacks the
            // attribute, nothing is written and the lambda returns false, which WriteObject is
            // expected to report.
            return attributes != nullptr && attributes->IsValue("ApplicativeContext", "preset") &&
                   nested.WriteInt32("seen", 1);
        });
    EXPECT_TRUE(stream.WriteObject("object", object));
    EXPECT_EQ(stream.GetAttributes(), &context);
}

} // namespace
} // namespace Mirren::Serialization
