// The typed value: strict reads, equality without conversion, reuse and replacement on writes,
// the serialized form with its complete and incremental reading rules, and its registration.
#include "Mirren/Serialization/DataBuffer.h"

#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace Mirren::Serialization
{
namespace
{

using Testing::CIncrementalView;
using Testing::CPoint;

// Writes values of eight kinds into a typed buffer and checks what comes back through reads,
// comparisons, copies and the serialized form. WriteKind and ReadKind work as a pair: the first
// stores one fixed value per kind, the second expects exactly that value or an untouched output,
// so tests can combine kinds freely. The serialization tests pass values through in-memory
// records, read either as complete streams or through an incremental view of the same record. The
// last test creates values by id through the object factory.
enum class Kind
{
    Bool,
    Int32,
    Float32,
    Float64,
    Int64,
    String,
    Bytes,
    Object,
};
// The loops over kinds run on this list, so a new Kind is tested only when it is added here and to
// the switches of WriteKind and ReadKind.
constexpr Kind kKinds[] = {Kind::Bool,  Kind::Int32,  Kind::Float32, Kind::Float64,
                           Kind::Int64, Kind::String, Kind::Bytes,   Kind::Object};

void WriteKind(CDataBuffer& value, Kind kind)
{
    const uint8_t block[] = {1, 2, 3};
    // Stays false for a kind without a case, so the assertion below reports it.
    bool isWritten = false;
    switch (kind)
    {
    case Kind::Bool:
        isWritten = value.WriteBool(true);
        break;
    case Kind::Int32:
        isWritten = value.WriteInt32(7);
        break;
    case Kind::Float32:
        isWritten = value.WriteFloat(7.5f);
        break;
    case Kind::Float64:
        isWritten = value.WriteDouble(7.25);
        break;
    case Kind::Int64:
        // 7 << 40 is 7696581394432, whose low 32 bits are all zero: a value cut to 32 bits would
        // read back as 0.
        isWritten = value.WriteInt64(7LL << 40);
        break;
    case Kind::String:
        isWritten = value.WriteString("seven");
        break;
    case Kind::Bytes:
        isWritten = value.WriteBytes(block, sizeof(block));
        break;
    case Kind::Object:
        isWritten = value.WriteObject(CPoint(7, 8));
        break;
    }
    // A fatal failure leaves only this function; the calling test goes on.
    ASSERT_TRUE(isWritten);
}

// Reads kind from value; a failed read must leave its output exactly as it was.
bool ReadKind(CDataBuffer& value, Kind kind)
{
    switch (kind)
    {
    case Kind::Bool:
    {
        bool out = false;
        const bool isRead = value.ReadBool(out);
        // The written value is true and out starts false, so out must equal the result in both
        // outcomes.
        EXPECT_EQ(out, isRead);
        return isRead;
    }
    case Kind::Int32:
    {
        int32_t out = -1;
        const bool isRead = value.ReadInt32(out);
        EXPECT_EQ(out, isRead ? 7 : -1);
        return isRead;
    }
    case Kind::Float32:
    {
        float out = -1.0f;
        const bool isRead = value.ReadFloat(out);
        EXPECT_EQ(out, isRead ? 7.5f : -1.0f);
        return isRead;
    }
    case Kind::Float64:
    {
        double out = -1.0;
        const bool isRead = value.ReadDouble(out);
        EXPECT_EQ(out, isRead ? 7.25 : -1.0);
        return isRead;
    }
    case Kind::Int64:
    {
        int64_t out = -1;
        const bool isRead = value.ReadInt64(out);
        EXPECT_EQ(out, isRead ? (7LL << 40) : -1);
        return isRead;
    }
    case Kind::String:
    {
        char* out = nullptr;
        const bool isRead = value.ReadString(out);
        // A successful read hands over a new array that the caller must free with delete[]; after
        // a failed read the owner holds null and frees nothing.
        const std::unique_ptr<char[]> owner(out);
        EXPECT_STREQ(out, isRead ? "seven" : nullptr);
        return isRead;
    }
    case Kind::Bytes:
    {
        void* out = nullptr;
        // 99 differs from the written length 3, so a failed read that changed the size would show.
        uint64_t size = 99;
        const bool isRead = value.ReadBytes(out, size);
        const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(out));
        EXPECT_EQ(size, isRead ? 3u : 99u);
        // The bytes are compared only after a successful read, because out is still null
        // otherwise.
        EXPECT_TRUE(!isRead || std::memcmp(out, "\x01\x02\x03", 3) == 0);
        return isRead;
    }
    case Kind::Object:
    {
        CPoint out(-1, -1);
        const bool isRead = value.ReadObject(out);
        EXPECT_EQ(out.x, isRead ? 7 : -1);
        return isRead;
    }
    }
    return false;
}

TEST(DataBufferTest, ReadsSucceedOnlyForTheWrittenType)
{
    for (const Kind written : kKinds)
    {
        CDataBuffer value;
        WriteKind(value, written);
        // All 64 pairs of kinds are tried. The eight reads share one value, so this also needs
        // reads to leave the stored content in place.
        for (const Kind read : kKinds)
        {
            // The trace shows two digits, the written kind and then the read kind: 57 is a String
            // read as an Object. This stays unambiguous while there are at most ten kinds.
            SCOPED_TRACE(static_cast<int>(written) * 10 + static_cast<int>(read));
            EXPECT_EQ(ReadKind(value, read), read == written);
        }
    }
}

TEST(DataBufferTest, NewValueIsNoneAndEveryReadFails)
{
    CDataBuffer value;
    EXPECT_EQ(value.GetType(), DataBufferType::None);
    EXPECT_FALSE(value.HasContent());
    for (const Kind kind : kKinds)
    {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_FALSE(ReadKind(value, kind));
    }
}

TEST(DataBufferTest, WritesReplaceTheContentAndItsType)
{
    CDataBuffer value;
    ASSERT_TRUE(value.WriteObject(CPoint(1, 2)));
    ASSERT_TRUE(value.WriteString("abc"));
    EXPECT_EQ(value.GetType(), DataBufferType::String);
    EXPECT_EQ(value.GetSize(), 4u); // the NUL is part of the payload
    // The nested record is no longer reachable once the value holds text.
    EXPECT_EQ(value.GetObject(), nullptr);
    ASSERT_TRUE(value.WriteInt32(5));
    EXPECT_TRUE(value.EqualsInt32(5));
    EXPECT_FALSE(value.EqualsString("abc"));

    // A null text is a String without data.
    ASSERT_TRUE(value.WriteString(nullptr));
    EXPECT_EQ(value.GetType(), DataBufferType::String);
    EXPECT_EQ(value.GetSize(), 0u);
    EXPECT_FALSE(value.HasContent());
    // A non-null start value shows that the read itself stored the null. The read succeeds
    // although HasContent is false, because the type matches.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_TRUE(value.ReadString(text));
    EXPECT_EQ(text, nullptr);

    // A length without bytes behind it stores nothing.
    EXPECT_FALSE(value.WriteBytes(nullptr, 4));
    // The refused write must not have switched the type to Bytes.
    EXPECT_EQ(value.GetType(), DataBufferType::String);
}

TEST(DataBufferTest, WriteObjectAddsToAnExistingNestedRecord)
{
    CDataBuffer value;
    ASSERT_TRUE(value.WriteObject(CPoint(1, 2)));
    // Kept to show below that the second write goes into this same record instead of a new one.
    const CMemDataObject* record = value.GetObject();
    struct CZ : public virtual ISerialize
    {
        [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
        {
            // Adds a new entry z and overwrites the point's x, while y is not mentioned: {x 1, y
            // 2} becomes {x 9, y 2, z 3}.
            return stream.WriteInt32("z", 3) && stream.WriteInt32("x", 9);
        }
    };
    ASSERT_TRUE(value.WriteObject(CZ()));
    EXPECT_EQ(value.GetObject(), record);
    EXPECT_EQ(Testing::DescribeRecord(*record), Testing::DescribeRecord(
                                                    []
                                                    {
                                                        CMemDataObject expected;
                                                        // EXPECT is needed here, as ASSERT returns without a
                                                        // value and this lambda returns a record.
                                                        EXPECT_TRUE(expected.WriteInt32("x", 9));
                                                        EXPECT_TRUE(expected.WriteInt32("y", 2));
                                                        EXPECT_TRUE(expected.WriteInt32("z", 3));
                                                        return expected;
                                                    }()));
}

TEST(DataBufferTest, WriteObjectReportsTheObjectsFailureAndKeepsWhatItWrote)
{
    CDataBuffer value;
    EXPECT_FALSE(value.WriteObject(Testing::CFailingWriter()));
    // Fatal, because the next line dereferences the record, which exists only for the type Object.
    ASSERT_EQ(value.GetType(), DataBufferType::Object);
    // A failed write is not rolled back: entries made before the failure stay, so a false result
    // does not mean that the value is unchanged.
    EXPECT_TRUE(value.GetObject()->HasEntry("written"));
}

TEST(DataBufferTest, Equality)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const uint8_t block[] = {1, 2, 3};
    // Doubles do not follow the language's == here: a NaN on either side is expected to equal 1.0,
    // while 1.0 and 1.5 still differ. The type counts before the content: Int32 4 is not Int64 4,
    // and "ab" stored as text does not equal the same three bytes, NUL included. A null block
    // equals an empty one whatever length is passed, as the 7 shows.
    const struct
    {
        const char* name;
        // std::function is used because some cases capture nan or block, which a plain function
        // pointer cannot hold. The lambdas return void, as ASSERT_TRUE requires.
        std::function<void(CDataBuffer&)> write;
        std::function<bool(const CDataBuffer&)> compare;
        bool isEqual;
    } kCases[] = {
        {"0.0 equals -0.0", [](CDataBuffer& v) { ASSERT_TRUE(v.WriteDouble(0.0)); },
         [](const CDataBuffer& v) { return v.EqualsDouble(-0.0); }, true},
        {"stored NaN equals 1", [nan](CDataBuffer& v) { ASSERT_TRUE(v.WriteDouble(nan)); },
         [](const CDataBuffer& v) { return v.EqualsDouble(1.0); }, true},
        {"NaN argument equals 1", [](CDataBuffer& v) { ASSERT_TRUE(v.WriteDouble(1.0)); },
         [nan](const CDataBuffer& v) { return v.EqualsDouble(nan); }, true},
        {"1.0 differs from 1.5", [](CDataBuffer& v) { ASSERT_TRUE(v.WriteDouble(1.0)); },
         [](const CDataBuffer& v) { return v.EqualsDouble(1.5); }, false},
        {"float is not double", [](CDataBuffer& v) { ASSERT_TRUE(v.WriteFloat(1.0f)); },
         [](const CDataBuffer& v) { return v.EqualsDouble(1.0); }, false},
        {"Int32 is not Int64", [](CDataBuffer& v) { ASSERT_TRUE(v.WriteInt32(4)); },
         [](const CDataBuffer& v) { return v.EqualsInt64(4); }, false},
        {"Int64 exact", [](CDataBuffer& v) { ASSERT_TRUE(v.WriteInt64(-4)); },
         [](const CDataBuffer& v) { return v.EqualsInt64(-4); }, true},
        {"Bool", [](CDataBuffer& v) { ASSERT_TRUE(v.WriteBool(false)); },
         [](const CDataBuffer& v) { return v.EqualsBool(false); }, true},
        {"text", [](CDataBuffer& v) { ASSERT_TRUE(v.WriteString("ab")); },
         [](const CDataBuffer& v) { return v.EqualsString("ab"); }, true},
        {"text prefix", [](CDataBuffer& v) { ASSERT_TRUE(v.WriteString("ab")); },
         [](const CDataBuffer& v) { return v.EqualsString("a"); }, false},
        {"null text equals text without data",
         [](CDataBuffer& v) { ASSERT_TRUE(v.WriteString(nullptr)); },
         [](const CDataBuffer& v) { return v.EqualsString(nullptr); }, true},
        {"null text differs from empty text",
         [](CDataBuffer& v) { ASSERT_TRUE(v.WriteString("")); },
         [](const CDataBuffer& v) { return v.EqualsString(nullptr); }, false},
        {"bytes", [&block](CDataBuffer& v) { ASSERT_TRUE(v.WriteBytes(block, 3)); },
         [&block](const CDataBuffer& v) { return v.EqualsBytes(block, 3); }, true},
        {"bytes of another length",
         [&block](CDataBuffer& v) { ASSERT_TRUE(v.WriteBytes(block, 3)); },
         [&block](const CDataBuffer& v) { return v.EqualsBytes(block, 2); }, false},
        {"null block equals empty block",
         [](CDataBuffer& v) { ASSERT_TRUE(v.WriteBytes(nullptr, 0)); },
         [](const CDataBuffer& v) { return v.EqualsBytes(nullptr, 7); }, true},
        {"text is not bytes", [](CDataBuffer& v) { ASSERT_TRUE(v.WriteString("ab")); },
         [](const CDataBuffer& v) { return v.EqualsBytes("ab", 3); }, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CDataBuffer value;
        c.write(value);
        EXPECT_EQ(c.compare(value), c.isEqual);
    }
}

TEST(DataBufferTest, ReadBytesIntoCallersBuffer)
{
    CDataBuffer value;
    const uint8_t block[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(value.WriteBytes(block, sizeof(block)));

    uint64_t size = 0;
    // A null buffer asks for the size only: the call succeeds and sets size to 5.
    EXPECT_TRUE(value.ReadBytesInto(nullptr, size));
    EXPECT_EQ(size, 5u);

    uint8_t small[3] = {9, 9, 9};
    // The size goes in as the buffer's capacity and comes out as the stored length. With room for
    // 3 of 5 bytes the read fails, reports the 5 needed and leaves the buffer alone.
    size = sizeof(small);
    EXPECT_FALSE(value.ReadBytesInto(small, size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(small[0], 9);

    uint8_t large[8] = {};
    size = sizeof(large);
    // A larger buffer is accepted, and size drops from 8 to the 5 bytes stored.
    EXPECT_TRUE(value.ReadBytesInto(large, size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(large, block, 5), 0);

    void* copy = nullptr;
    int32_t size32 = 0;
    // The type of size32 selects the overload with a 32-bit length. Unlike ReadBytesInto, it
    // allocates the copy, which the caller then owns.
    EXPECT_TRUE(value.ReadBytes(copy, size32));
    const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(copy));
    EXPECT_EQ(size32, 5);
    EXPECT_EQ(std::memcmp(copy, block, 5), 0);
}

TEST(DataBufferTest, WriteToCopiesDeeplyAndSkipsValuesWithoutContent)
{
    CDataBuffer value;
    ASSERT_TRUE(value.WriteObject(CPoint(1, 2)));
    CMemDataObject target;
    ASSERT_TRUE(value.WriteTo(target, "p"));
    // Changing the source after the copy shows that the target has a record of its own: it still
    // reads x as 1, not 5.
    ASSERT_TRUE(value.WriteObject(CPoint(5, 6)));
    CPoint copied;
    ASSERT_TRUE(target.ReadObject("p", copied));
    EXPECT_EQ(copied.x, 1);

    CDataBuffer none;
    EXPECT_FALSE(none.WriteTo(target, "n"));
    CDataBuffer nullText;
    ASSERT_TRUE(nullText.WriteString(nullptr));
    // The type is String, but without data there is nothing to write, so the call fails just as
    // for None and adds no entry.
    EXPECT_FALSE(nullText.WriteTo(target, "t"));
    EXPECT_FALSE(target.HasEntry("n"));
    EXPECT_FALSE(target.HasEntry("t"));
}

TEST(DataBufferTest, SerializedFormRoundTripsEveryType)
{
    const struct
    {
        Kind kind;
        const char* typeName;
    } kCases[] = {
        {Kind::Bool, "Bool"},       {Kind::Int32, "Int32"},   {Kind::Float32, "Float32"},
        {Kind::Float64, "Float64"}, {Kind::Int64, "Int64"},   {Kind::String, "String"},
        {Kind::Bytes, "Bytes"},     {Kind::Object, "Object"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.typeName);
        CDataBuffer value;
        WriteKind(value, c.kind);
        CMemDataObject stream;
        ASSERT_TRUE(value.Serialize(stream));
        char* typeName = nullptr;
        ASSERT_TRUE(stream.ReadString("type", typeName));
        const std::unique_ptr<char[]> owner(typeName);
        // These names are part of the serialized form, so renaming a type would break the reading
        // of records already stored.
        EXPECT_STREQ(typeName, c.typeName);

        CDataBuffer read;
        ASSERT_TRUE(read.DeSerialize(stream));
        // ReadKind also compares the content, so a matching type with a damaged value would fail
        // here.
        EXPECT_TRUE(ReadKind(read, c.kind));
    }

    CDataBuffer none;
    CMemDataObject stream;
    ASSERT_TRUE(none.Serialize(stream));
    // None writes its "type" entry and no "value".
    EXPECT_EQ(stream.GetEntryCount(), 1u);
    CDataBuffer read;
    // Filled beforehand, so that ending as None proves the read cleared the old content.
    ASSERT_TRUE(read.WriteInt32(3));
    EXPECT_TRUE(read.DeSerialize(stream));
    EXPECT_EQ(read.GetType(), DataBufferType::None);
}

TEST(DataBufferTest, ValueOfWrongWidthWritesTypeOnlyAndFails)
{
    // Only an image can give a value a payload that does not fit its type.
    const uint8_t image[] = {0x4D, 0x6E, 0x4D, 0x6D, 1, 0, 0, 0, 0, 0, 0, 0, 'v',
                             0,    0x03, 2,    0,    0, 0, 0, 0, 0, 0, 7, 0};
    CMemDataObject record;
    uint64_t size = sizeof(image);
    // Fatal, because the entry "v" is dereferenced below and exists only if the image was read.
    ASSERT_TRUE(record.ReadBinaryImage(image, size));
    CMemDataObject stream;
    EXPECT_FALSE(record.FindEntry("v")->Serialize(stream));
    // The type is written before the value's width is refused, so a failed Serialize leaves a
    // partial record behind.
    EXPECT_TRUE(stream.HasEntry("type"));
    EXPECT_FALSE(stream.HasEntry("value"));
}

// How a value reads the serialized form when entries are missing, from complete and incremental
// streams. Every value starts as the Int32 7.
TEST(DataBufferTest, DeSerializeMissingEntries)
{
    // A complete stream must name a known type, and "int32" fails because case counts; the old 7
    // then survives. Once a valid type is read, a missing value clears the buffer to None. An
    // incremental stream may leave out the type, so the value 9 is read as the current Int32. With
    // neither entry, or with the same type and no value, it fails but keeps 7. Changing to Float64
    // without a value cannot keep the 7 and ends as None.
    const struct
    {
        const char* name;
        bool isIncremental;
        const char* type;   // null: no "type" entry
        bool hasInt32Value; // "value" = Int32 9
        bool result;
        DataBufferType typeAfter;
        // 0 goes with None: the read at the end then fails and leaves its start value.
        int32_t int32After;
    } kCases[] = {
        {"complete, no type", false, nullptr, true, false, DataBufferType::Int32, 7},
        {"complete, unknown type", false, "int32", true, false, DataBufferType::Int32, 7},
        {"complete, no value", false, "Int32", false, false, DataBufferType::None, 0},
        {"complete, both", false, "Int32", true, true, DataBufferType::Int32, 9},
        {"incremental, no type, value", true, nullptr, true, true, DataBufferType::Int32, 9},
        {"incremental, no type, no value", true, nullptr, false, false, DataBufferType::Int32, 7},
        {"incremental, same type, no value", true, "Int32", false, false, DataBufferType::Int32, 7},
        {"incremental, other type, no value", true, "Float64", false, false, DataBufferType::None,
         0},
        {"incremental, None", true, "None", false, true, DataBufferType::None, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject record;
        if (c.type != nullptr)
        {
            ASSERT_TRUE(record.WriteString("type", c.type));
        }
        if (c.hasInt32Value)
        {
            ASSERT_TRUE(record.WriteInt32("value", 9));
        }
        CIncrementalView incremental(record);
        // Both streams show the same record, so only the reading mode differs. The casts give the
        // two branches a common type, and the reference binds without a copy.
        IReadDataStream& stream = c.isIncremental ? static_cast<IReadDataStream&>(incremental)
                                                  : static_cast<IReadDataStream&>(record);
        CDataBuffer value;
        ASSERT_TRUE(value.WriteInt32(7));
        EXPECT_EQ(value.DeSerialize(stream), c.result);
        EXPECT_EQ(value.GetType(), c.typeAfter);
        int32_t number = 0;
        // The result is ignored on purpose: a failed read leaves number at 0, which the table
        // expects for None.
        static_cast<void>(value.ReadInt32(number));
        EXPECT_EQ(number, c.int32After);
    }
}

TEST(DataBufferTest, DeSerializeKeepsTextAndRecordOfAnIncrementalStream)
{
    CMemDataObject record;
    ASSERT_TRUE(record.WriteString("type", "String"));
    CIncrementalView incremental(record);
    CDataBuffer text;
    ASSERT_TRUE(text.WriteString("old"));
    // The record has a type but no value. For text an incremental read takes this as "unchanged"
    // and succeeds, whereas the Int32 case in the table above fails.
    EXPECT_TRUE(text.DeSerialize(incremental));
    EXPECT_TRUE(text.EqualsString("old"));
    // The same record read as a complete stream fails and drops the old text.
    EXPECT_FALSE(text.DeSerialize(record));
    EXPECT_EQ(text.GetType(), DataBufferType::None);

    // Replaces the "type" entry, and the view made earlier must show the new one.
    ASSERT_TRUE(record.WriteString("type", "Object"));
    CDataBuffer object;
    ASSERT_TRUE(object.WriteObject(CPoint(1, 2)));
    const CMemDataObject* nested = object.GetObject();
    EXPECT_TRUE(object.DeSerialize(incremental));
    // The same pointer means that the nested record was kept, not rebuilt.
    EXPECT_EQ(object.GetObject(), nested);
    EXPECT_TRUE(nested->HasEntry("x"));
    // This read turns the value into None, so nested must not be used from here on.
    EXPECT_FALSE(object.DeSerialize(record));
    EXPECT_EQ(object.GetType(), DataBufferType::None);
}

// A plain value created by id is one zero, freed by the factory that made it.
template<class T>
void CheckPlainValueFactory(const char* id)
{
    // The one id serves as both class id and interface id, so the returned void* points to a T
    // itself.
    void* object = Runtime::CreateObject(id, id);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(*static_cast<T*>(object), T{});
    // The cast gives null if the id was registered with a factory of another type, which the
    // assertion catches before the call.
    auto* factory = dynamic_cast<Runtime::TObjectFactory<T, T>*>(Runtime::GetObjectFactory(id, id));
    ASSERT_NE(factory, nullptr);
    // Deleting through the void* would be undefined, so the value goes back as a T* to the factory
    // that made it.
    EXPECT_TRUE(factory->DestroyObject(id, static_cast<T*>(object)));
}

TEST(DataBufferTest, CreatableThroughTheObjectFactory)
{
    // The inner parentheses keep the macro from splitting its argument at the template's comma.
    EXPECT_TRUE((Runtime::TStaticFactory<CDataBuffer, CDataBuffer>::registered));
    const std::unique_ptr<CDataBuffer> value(static_cast<CDataBuffer*>(
        Runtime::CreateObject(CDataBuffer::kClassId, CDataBuffer::kClassId)));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetType(), DataBufferType::None);
    // The comparison is case-sensitive, so the lower-case letter in the id matters.
    EXPECT_STREQ(value->GetClassId(), "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}");

    CheckPlainValueFactory<char>(Runtime::kCharTypeId);
    CheckPlainValueFactory<float>(Runtime::kFloatTypeId);
    CheckPlainValueFactory<double>(Runtime::kDoubleTypeId);
}

} // namespace
} // namespace Mirren::Serialization
