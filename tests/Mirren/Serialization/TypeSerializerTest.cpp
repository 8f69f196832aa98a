// The typed-value record: entries for no value, a value without type id and a typed value, and
// the name of the content entry.
#include "Mirren/Serialization/TypeSerializer.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Serialization/EmptyDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Mirren::Serialization
{
namespace
{

using Testing::CWriteFunction;
using Testing::DescribeRecord;

// A point that also reports a type id, so the same content can be written with or without one; a
// null id stands for a value that has none.
struct CTypedPoint : public Testing::CPoint, public virtual ITypeSerializable
{
    // Borrowed and not copied: the text has to outlive the object, which the literals in these
    // tests do.
    const char* typeId;
    CTypedPoint(int32_t x, int32_t y, const char* typeId) : CPoint(x, y), typeId(typeId) {}
    [[nodiscard]] const char* GetTypeId() const override { return typeId; }
};

TEST(TypeSerializerTest, ContentEntryNameIsNameSafeBase64)
{
    Core::CCharString name;
    CTypeSerializer::GetContentEntryName("abc", name);
    // The Base64 form of "contentabc", that is, the word "content" followed by the type id.
    // Changing this scheme would make stored content entries impossible to find.
    EXPECT_STREQ(name.c_str(), "Y29udGVudGFiYw");
    CTypeSerializer::GetContentEntryName("{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}", name);
    // Needed because an empty name would pass the character check that follows.
    EXPECT_STRNE(name.c_str(), "");
    EXPECT_EQ(
        std::string(name.c_str())
            .find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._"),
        std::string::npos);
}

TEST(TypeSerializerTest, RecordEntries)
{
    const CTypedPoint typed(3, 4, "abc");
    const CTypedPoint untyped(3, 4, nullptr);
    const struct
    {
        const char* name;
        const ITypeSerializable* value;
        // Builds the record the case should produce, with direct writes. A value without a type id
        // gets "isNull" alone: its coordinates are not stored, so the expected record has no
        // content entry.
        std::function<bool(IWriteDataStream&)> expected;
    } kCases[] = {
        {"no value", nullptr, [](IWriteDataStream& s) { return s.WriteBool("isNull", true); }},
        {"value without type id", &untyped,
         [](IWriteDataStream& s) { return s.WriteBool("isNull", false); }},
        {"typed value", &typed,
         [](IWriteDataStream& s)
         {
             return s.WriteBool("isNull", false) && s.WriteString("type", "abc") &&
                    s.WriteObject("Y29udGVudGFiYw", Testing::CPoint(3, 4));
         }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject stream;
        EXPECT_TRUE(CTypeSerializer(c.value).Serialize(stream));
        CMemDataObject expected;
        ASSERT_TRUE(c.expected(expected));
        EXPECT_EQ(DescribeRecord(stream), DescribeRecord(expected));
    }
}

TEST(TypeSerializerTest, FirstFailingWriteIsTheResult)
{
    const CTypedPoint typed(3, 4, "abc");
    // A stream set up to refuse its writes, so the failure comes from the stream and not from the
    // value.
    CEmptyDataObject refusing(nullptr, false);
    EXPECT_FALSE(CTypeSerializer(&typed).Serialize(refusing));

    // The opposite case: the stream accepts entries, but the content of the value fails to write.
    struct CFailingTyped : public Testing::CFailingWriter, public virtual ITypeSerializable
    {
        [[nodiscard]] bool DeSerialize(IReadDataStream&) override { return false; }
        [[nodiscard]] const char* GetTypeId() const override { return "t"; }
    } failing;
    CMemDataObject stream;
    EXPECT_FALSE(CTypeSerializer(&failing).Serialize(stream));
    // The type is written before the content and stays when the content fails, so a caller must
    // not use the record after a false result.
    EXPECT_TRUE(stream.HasEntry("type"));
}

} // namespace
} // namespace Mirren::Serialization
