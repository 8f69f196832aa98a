// The dictionary streams: every entry kind round-trips (nested objects included), numbers convert
// between the stored forms and from texts in the "C" locale, metadata attributes reach nested
// readers, and failing serializers, short buffers, bad Base64 and self-containing dictionaries are
// refused.
#include "Mirren/AngelScriptEngine/ASDictionaryDataStream.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Serialization/Serialize.h"
#include "tests/Mirren/AngelScriptEngine/ScriptTestEngine.h"
#include "tests/Mirren/Core/CommaLocale.h"

#include <angelscript.h>
#include <angelscript/scriptdictionary.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AngelScriptEngine
{
namespace
{

using AngelScript::CScriptDictionary;
using Testing::CScriptTestEngine;

// A record with one entry of every kind and, optionally, a nested record of its own.
struct CStreamRecord : public virtual Serialization::ISerializable
{
    // The defaults are what a freshly made record compares as, so a field whose entry was not
    // carried across stays at zero or empty and operator== shows the difference.
    std::string text;
    double real = 0.0;
    float single = 0.0f;
    int64_t wide = 0;
    int32_t narrow = 0;
    bool flag = false;
    std::vector<uint8_t> bytes;
    // Owned, and null when there is no nested record. Serialize then writes no "child" entry at
    // all, and DeSerialize takes the missing entry as null again.
    std::unique_ptr<CStreamRecord> child;

    // The && chain stops at the first write that fails, and the child is written only after the
    // record's own entries succeeded. WriteObject comes back into this method for the child, so
    // the depth of the output follows the depth of the chain of children.
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool isOk = stream.WriteString("text", text.c_str()) && stream.WriteDouble("real", real)
                    && stream.WriteFloat("single", single) && stream.WriteInt64("wide", wide)
                    && stream.WriteInt32("narrow", narrow) && stream.WriteBool("flag", flag)
                    && stream.WriteBytes("bytes", bytes.data(), bytes.size());
        if (child != nullptr)
            isOk = isOk && stream.WriteObject("child", *child);
        return isOk;
    }

    // Fails if the text, the bytes or one of the numbers cannot be read. A missing child is no
    // failure: its result is kept out of isOk.
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        char* readText = nullptr;
        void* data = nullptr;
        uint64_t size = 0;
        if (!stream.ReadString("text", readText) || !stream.ReadBytes("bytes", data, size))
            return false;
        // ReadString hands over an array allocated with new[]. The text is copied into the string
        // first and the array freed with delete[] after it.
        text = readText;
        delete[] readText;
        // ReadBytes also passes ownership of its buffer to the caller. The unique_ptr to an array
        // frees it with delete[] once assign has copied the bytes.
        const std::unique_ptr<uint8_t[]> owned(static_cast<uint8_t*>(data));
        bytes.assign(owned.get(), owned.get() + size);
        bool isOk = stream.ReadDouble("real", real) && stream.ReadFloat("single", single)
                    && stream.ReadInt64("wide", wide) && stream.ReadInt32("narrow", narrow)
                    && stream.ReadBool("flag", flag);
        // Each level tries to read one level more, and the recursion ends at the record that has
        // no "child" entry. Reading into a local keeps the member null unless the nested read
        // succeeded.
        CStreamRecord nested;
        if (stream.ReadObject("child", nested))
            child = std::make_unique<CStreamRecord>(std::move(nested));
        return isOk;
    }

    bool operator==(const CStreamRecord& other) const
    {
        // The first comparison asks that both children exist or both are null. Only then is
        // *other.child reached, so neither side is dereferenced while null; the children
        // themselves are compared by value, down the chain.
        const bool areChildrenEqual = (child == nullptr) == (other.child == nullptr)
                                      && (child == nullptr || *child == *other.child);
        return text == other.text && real == other.real && single == other.single
               && wide == other.wide && narrow == other.narrow && flag == other.flag
               && bytes == other.bytes && areChildrenEqual;
    }
};

// Writes one entry and then reports failure, so a stream that put the nested dictionary in place
// before it knew the result would leave a trace.
struct CFailingRecord : public virtual Serialization::ISerialize
{
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        static_cast<void>(stream.WriteString("partial", "written"));
        return false;
    }
};

// Follows "self" as deep as the stream lets it.
struct CNestingReader : public virtual Serialization::IDeSerialize
{
    // Counts the calls of DeSerialize, that is, how many nested objects the stream agreed to open.
    int levels = 0;
    // Passes itself as the object to read, so nothing here ends the recursion. It stops when the
    // stream refuses "self", and that false is handed back through the levels.
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        ++levels;
        return stream.ReadObject("self", *this);
    }
};

// Records what a nested reader's stream reports as the applicative context.
struct CAttributeReader : public virtual Serialization::IDeSerialize
{
    // Stays as it is when the stream has no attributes or no such value, which keeps a missing
    // context apart from an empty one.
    std::string context = "<none>";
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        // GetAttributes is null for a stream without metadata, and GetValue is null for an unknown
        // name; both are checked before the text is assigned.
        const Containers::IConstNamedAttributes* attributes = stream.GetAttributes();
        if (attributes != nullptr && attributes->GetValue("ApplicativeContext") != nullptr)
            context = attributes->GetValue("ApplicativeContext");
        return true;
    }
};

// Gives each test a new script engine and one empty dictionary, with the type ids needed to store
// texts and nested dictionaries in it.
class ASDictionaryDataStreamTest : public testing::Test
{
protected:
    // The assertion leaves SetUp before the engine is used if it did not start. GoogleTest then
    // skips the test body but still calls TearDown, which finds the dictionary null.
    void SetUp() override
    {
        ASSERT_TRUE(script.isReady) << script.Messages();
        engine = script.engine.GetScriptEngine();
        dictionary = CScriptDictionary::Create(engine);
        stringTypeId = engine->GetTypeIdByDecl("string");
        // The "@" makes this the id of a handle. With it Set and Get take the address of a
        // dictionary pointer, not of a dictionary.
        handleTypeId = engine->GetTypeIdByDecl("dictionary@");
    }

    // Runs before the fixture's members are destroyed, so the dictionary is released while its
    // script engine still exists.
    void TearDown() override
    {
        if (dictionary != nullptr)
            dictionary->Release();
    }

    // Set takes the address of a string object together with its type id and stores a copy, so the
    // local value may end with this call.
    void SetText(CScriptDictionary* target, const char* key, const char* text)
    {
        std::string value(text);
        target->Set(key, &value, stringTypeId);
    }

    CScriptTestEngine script;
    AngelScript::asIScriptEngine* engine = nullptr;
    CScriptDictionary* dictionary = nullptr;
    int stringTypeId = 0;
    int handleTypeId = 0;
};

TEST_F(ASDictionaryDataStreamTest, EveryEntryKindRoundTripsWithNestedObjects)
{
    CStreamRecord written;
    // The two escaped bytes are the UTF-8 form of one accented letter. The second escape ends
    // before "l", which is no hexadecimal digit.
    written.text = "h\xC3\xA9llo";
    // Far outside the range of a float, so a detour through single precision would show. INT64_MIN
    // below does the same for a detour through 32 bits.
    written.real = -2.75e300;
    written.single = 1.5f;
    written.wide = INT64_MIN;
    written.narrow = -7;
    written.flag = true;
    // Zero comes first and two values lie above 0x7F, so neither handling as a C string nor signed
    // characters would go unnoticed. Five bytes are no multiple of three, which brings Base64
    // padding into play.
    written.bytes = {0, 1, 2, 0xFF, 0x80};
    written.child = std::make_unique<CStreamRecord>();
    written.child->text = "inner";
    written.child->narrow = 42;
    // The third level. The record between leaves its bytes empty, so a block of length zero makes
    // the round trip too.
    written.child->child = std::make_unique<CStreamRecord>();
    written.child->child->bytes = {9};

    CASDictionaryWriteDataStream writer(engine, dictionary, nullptr);
    ASSERT_TRUE(writer.WriteObject("record", written));

    CASDictionaryReadDataStream reader(engine, dictionary, nullptr);
    CStreamRecord read;
    ASSERT_TRUE(reader.ReadObject("record", read));
    EXPECT_TRUE(read == written);
    // The comparison above only records a failure and goes on. These assertions stop the test
    // before a null child is dereferenced.
    ASSERT_NE(read.child, nullptr);
    ASSERT_NE(read.child->child, nullptr);
    EXPECT_EQ(read.child->child->bytes, std::vector<uint8_t>{9});

    // The stored forms: numbers as double and 64-bit integer values, bytes as standard Base64.
    CScriptDictionary* stored = nullptr;
    // Get with a handle type stores the pointer and adds a reference for the caller, which the
    // Release at the end gives back.
    ASSERT_TRUE(dictionary->Get("record", &stored, handleTypeId));
    EXPECT_EQ(stored->GetTypeId("narrow"), AngelScript::asTYPEID_INT64);
    EXPECT_EQ(stored->GetTypeId("single"), AngelScript::asTYPEID_DOUBLE);
    EXPECT_EQ(stored->GetTypeId("flag"), AngelScript::asTYPEID_BOOL);
    std::string base64;
    EXPECT_TRUE(stored->Get("bytes", &base64, stringTypeId));
    // The bytes 00 01 02 give "AAEC". The remaining FF 80 split into the six-bit groups 63, 56 and
    // 0, which are "/", "4" and "A", and one "=" fills the last group of four.
    EXPECT_EQ(base64, "AAEC/4A=");
    stored->Release();
}

// Conversions to whole numbers cut off the fraction: 3.75 gives 3 and "2.5" gives 2. A text needs
// only to begin with a number, so "12abc" gives 12, while "abc" is refused.
TEST_F(ASDictionaryDataStreamTest, NumbersConvertBetweenStoredFormsAndFromTexts)
{
    CASDictionaryWriteDataStream writer(engine, dictionary, nullptr);
    ASSERT_TRUE(writer.WriteInt32("int", 12));
    ASSERT_TRUE(writer.WriteDouble("real", 3.75));
    ASSERT_TRUE(writer.WriteBool("yes", true));
    SetText(dictionary, "half", "2.5");
    SetText(dictionary, "trailing", "12abc");
    SetText(dictionary, "zero", "0");
    SetText(dictionary, "word", "abc");
    CASDictionaryReadDataStream reader(engine, dictionary, nullptr);

    const struct
    {
        const char* name;
        bool isDouble;  // else read as int32
        bool isRead;
        // For a refused read this is -1, the value both outputs start with, so the row also checks
        // that a failed read leaves its output alone.
        double expected;
    } kCases[] = {
        {"int", true, true, 12.0},
        {"real", false, true, 3.0},
        {"half", true, true, 2.5},
        {"half", false, true, 2.0},
        {"trailing", false, true, 12.0},
        {"word", true, false, -1.0},
        {"word", false, false, -1.0},
        {"missing", true, false, -1.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.isDouble ? " as double" : " as int32"));
        double value = -1.0;
        int32_t integer = -1;
        // Only the output of the chosen kind is passed to the reader. An int32 fits a double
        // exactly, so one expected column serves both kinds.
        const bool isRead = c.isDouble ? reader.ReadDouble(c.name, value)
                                       : reader.ReadInt32(c.name, integer);
        EXPECT_EQ(isRead, c.isRead);
        EXPECT_EQ(c.isDouble ? value : static_cast<double>(integer), c.expected);
    }

    // A text "0" is false, not "an object, so true".
    bool flag = true;
    // The flag starts as true, so only a real read of "0" can turn it to false.
    EXPECT_TRUE(reader.ReadBool("zero", flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(reader.ReadBool("yes", flag));
    EXPECT_TRUE(flag);
    char* text = nullptr;
    // Conversion does not go from number to text: the stored integer is refused as a string, and
    // the pointer stays null with nothing to free.
    EXPECT_FALSE(reader.ReadString("int", text));
    EXPECT_EQ(text, nullptr);
}

// Takes its set-up from the comma-locale fixture and not from the dictionary fixture above, so its
// test makes the engine and the dictionary itself.
class ASDictionaryDataStreamCommaLocaleTest : public Core::CCommaLocaleTest
{
};

TEST_F(ASDictionaryDataStreamCommaLocaleTest, TextsAreParsedInTheCLocale)
{
    CScriptTestEngine script;
    ASSERT_TRUE(script.isReady) << script.Messages();
    AngelScript::asIScriptEngine* engine = script.engine.GetScriptEngine();
    CScriptDictionary* dictionary = CScriptDictionary::Create(engine);
    // A parser that follows a locale with a decimal comma would stop at the point and give 2.
    // Reading 2.5 shows that the locale is not consulted.
    std::string value("2.5");
    dictionary->Set("half", &value, engine->GetTypeIdByDecl("string"));
    CASDictionaryReadDataStream reader(engine, dictionary, nullptr);
    double real = 0.0;
    float single = 0.0f;
    EXPECT_TRUE(reader.ReadDouble("half", real));
    EXPECT_EQ(real, 2.5);
    EXPECT_TRUE(reader.ReadFloat("half", single));
    EXPECT_EQ(single, 2.5f);
    dictionary->Release();
}

TEST_F(ASDictionaryDataStreamTest, MetadataAttributesReachNestedReaders)
{
    // Asked while the dictionary has no metadata entry yet, which gives a null pointer and not an
    // empty set of attributes.
    CASDictionaryReadDataStream bare(engine, dictionary, nullptr);
    EXPECT_EQ(bare.GetAttributes(), nullptr);

    CScriptDictionary* metadata = CScriptDictionary::Create(engine);
    SetText(metadata, "ApplicativeContext", "Undo");
    // Set with a handle type takes a reference of its own. The Release after it gives up the one
    // from Create, leaving the outer dictionary as the holder.
    dictionary->Set(CASDictionaryStreamBase::kMetadataKey, &metadata, handleTypeId);
    metadata->Release();
    CScriptDictionary* inner = CScriptDictionary::Create(engine);
    dictionary->Set("inner", &inner, handleTypeId);
    inner->Release();

    CASDictionaryReadDataStream reader(engine, dictionary, nullptr);
    ASSERT_NE(reader.GetAttributes(), nullptr);
    EXPECT_TRUE(reader.GetAttributes()->IsValue("ApplicativeContext", "Undo"));
    CAttributeReader nested;
    // The inner dictionary holds no metadata itself, so "Undo" can only have come down from the
    // outer reader.
    ASSERT_TRUE(reader.ReadObject("inner", nested));
    EXPECT_EQ(nested.context, "Undo");

    // A nested writer reports its own new dictionary's metadata: none.
    struct CWriterProbe : public virtual Serialization::ISerialize
    {
        // Mutable because Serialize is const. It starts as true, so a false at the end also proves
        // that Serialize was called.
        mutable bool hasAttributes = true;
        bool Serialize(Serialization::IWriteDataStream& stream) const override
        {
            hasAttributes = stream.GetAttributes() != nullptr;
            return true;
        }
    } probe;
    CASDictionaryWriteDataStream writer(engine, dictionary, nullptr);
    ASSERT_NE(writer.GetAttributes(), nullptr);
    ASSERT_TRUE(writer.WriteObject("probe", probe));
    EXPECT_FALSE(probe.hasAttributes);
}

TEST_F(ASDictionaryDataStreamTest, AFailingSerializerStoresNothing)
{
    CASDictionaryWriteDataStream writer(engine, dictionary, nullptr);
    EXPECT_FALSE(writer.WriteObject("failed", CFailingRecord()));
    EXPECT_FALSE(dictionary->Exists("failed"));
    // The size shows more than the missing name does: the "partial" entry has not slipped into the
    // outer dictionary either.
    EXPECT_EQ(dictionary->GetSize(), 0u);
}

TEST_F(ASDictionaryDataStreamTest, BytesIntoACallerBuffer)
{
    const uint8_t kBytes[] = {1, 2, 3, 4, 5};
    CASDictionaryWriteDataStream writer(engine, dictionary, nullptr);
    ASSERT_TRUE(writer.WriteBytes("block", kBytes, sizeof(kBytes)));
    CASDictionaryReadDataStream reader(engine, dictionary, nullptr);

    uint64_t size = 0;
    // A null buffer turns the call into a question for the size: it succeeds and sets size to 5.
    EXPECT_TRUE(reader.ReadBytesInto("block", nullptr, size));
    EXPECT_EQ(size, sizeof(kBytes));

    uint8_t small[3] = {0xAA, 0xAA, 0xAA};
    size = sizeof(small);
    // Three bytes are too few for five. The call fails and still reports the size needed, and the
    // 0xAA marks show that no part of the block was copied.
    EXPECT_FALSE(reader.ReadBytesInto("block", small, size));
    EXPECT_EQ(size, sizeof(kBytes));
    EXPECT_EQ(small[0], 0xAA);
    EXPECT_EQ(small[2], 0xAA);

    uint8_t large[8] = {};
    // On the way in size is the room in the buffer, here 8; on the way out it is the length of the
    // block, here 5.
    size = sizeof(large);
    EXPECT_TRUE(reader.ReadBytesInto("block", large, size));
    EXPECT_EQ(size, sizeof(kBytes));
    EXPECT_EQ(std::memcmp(large, kBytes, sizeof(kBytes)), 0);
}

TEST_F(ASDictionaryDataStreamTest, InvalidBase64AndSelfContainingDictionariesAreRefused)
{
    // Padding may stand only at the end of Base64, so the "C" after "=" makes the text invalid.
    SetText(dictionary, "bad", "AB=C");
    CASDictionaryReadDataStream reader(engine, dictionary, nullptr);
    // Only a mark to compare with and never dereferenced. Like the 77s, it must still be there
    // after the refusals, whichever width of size is passed.
    void* data = reinterpret_cast<void*>(0x1);
    uint64_t size = 77;
    int32_t size32 = 77;
    EXPECT_FALSE(reader.ReadBytes("bad", data, size));
    EXPECT_FALSE(reader.ReadBytes("bad", data, size32));
    EXPECT_FALSE(reader.ReadBytesInto("bad", nullptr, size));
    EXPECT_EQ(data, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(size, 77u);
    EXPECT_EQ(size32, 77);

    // The dictionary now holds a reference to itself, so the Release in TearDown alone cannot
    // bring its count to zero.
    dictionary->Set("self", &dictionary, handleTypeId);
    CNestingReader nesting;
    EXPECT_FALSE(reader.ReadObject("self", nesting));
    // The stream's own limit ended the descent, after exactly that many levels. Without a limit
    // this reader would recurse until the stack ran out.
    EXPECT_EQ(nesting.levels, CASDictionaryReadDataStream::kMaxNestingDepth);
    // The cycle is the garbage collector's when the engine goes.
}

} // namespace
} // namespace Mirren::AngelScriptEngine
