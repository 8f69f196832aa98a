// Entries of an XML element: number and Base64 texts, lenient reads, byte reads of malformed
// texts, replacing and removing entries, names that are no XML names, nesting limits, and the
// incremental flag and attributes that nested streams inherit.
#include "Mirren/Serialization/XmlBaseDataObject.h"

#include "Mirren/Serialization/DataBuffer.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "SerializationTestSupport.h"
#include "XmlTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace Mirren::Serialization
{
namespace
{

using Testing::CPoint;
using Testing::PrintBody;
using Testing::PrintDocument;
using Testing::ReadText;

// Attributes stores values as attributes and nested objects as children, Elements stores each
// entry as a child named after it, and TypedElements names the child after the type and keeps the
// entry name in a "name" attribute. Rules that must hold in each form are tested in a loop over
// this list.
constexpr XmlStorageMode kModes[] = {XmlStorageMode::Attributes, XmlStorageMode::Elements,
                                     XmlStorageMode::TypedElements};

// A document in Attribute mode parsed from its body.
std::unique_ptr<CXmlDataObject> ParseBody(const char* body)
{
    auto document = std::make_unique<CXmlDataObject>("Root");
    // ASSERT_TRUE needs a function that returns void, so a parse failure is only recorded here and
    // the test continues with the document.
    EXPECT_TRUE(document->Parse(body));
    return document;
}

TEST(XmlBaseDataObjectTest, NumberTexts)
{
    using Write = std::function<bool(IWriteDataStream&)>;
    const struct
    {
        const char* what;
        Write write;
        const char* text;
    } kCases[] = {
        {"float 0.1", [](IWriteDataStream& s) { return s.WriteFloat("v", 0.1f); }, "0.10000000149"},
        {"float 1", [](IWriteDataStream& s) { return s.WriteFloat("v", 1.0f); }, "1"},
        {"float -2.5e-20", [](IWriteDataStream& s) { return s.WriteFloat("v", -2.5e-20f); },
         "-2.4999999207e-20"},
        {"double 0.1", [](IWriteDataStream& s) { return s.WriteDouble("v", 0.1); },
         "0.10000000000000000555"},
        {"double 1", [](IWriteDataStream& s) { return s.WriteDouble("v", 1.0); }, "1"},
        {"double 1e-7", [](IWriteDataStream& s) { return s.WriteDouble("v", 1e-7); },
         "9.9999999999999995475e-08"},
        {"double 123456.789", [](IWriteDataStream& s) { return s.WriteDouble("v", 123456.789); },
         "123456.78900000000431"},
        {"double inf",
         [](IWriteDataStream& s)
         { return s.WriteDouble("v", -std::numeric_limits<double>::infinity()); },
         "-inf"},
        {"int32 min",
         [](IWriteDataStream& s) { return s.WriteInt32("v", std::numeric_limits<int32_t>::min()); },
         "-2147483648"},
        {"int64 max",
         [](IWriteDataStream& s) { return s.WriteInt64("v", std::numeric_limits<int64_t>::max()); },
         "9223372036854775807"},
        {"bool true", [](IWriteDataStream& s) { return s.WriteBool("v", true); }, "1"},
        {"bool false", [](IWriteDataStream& s) { return s.WriteBool("v", false); }, "0"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        CXmlDataObject document("Root");
        ASSERT_TRUE(c.write(document));
        // The whole element is compared, so a stray extra entry would fail the case as well as a
        // wrong text.
        EXPECT_EQ(PrintBody(document), std::string("<Root v=\"") + c.text + "\"/>");
    }
}

TEST(XmlBaseDataObjectTest, NumbersReadBackExactly)
{
    // Includes a fraction without a finite binary form, the smallest positive double and infinity.
    const double kDoubles[] = {0.1,   1e-7,   -1.0 / 3.0,
                               1e300, 5e-324, std::numeric_limits<double>::infinity()};
    // Includes the largest finite float and the smallest positive one, where a lost digit could
    // turn into infinity or zero.
    const float kFloats[] = {0.1f, 3.4028235e38f, 1.4e-45f, -7.25f};
    for (const double value : kDoubles)
    {
        SCOPED_TRACE(value);
        CXmlDataObject document("Root");
        ASSERT_TRUE(document.WriteDouble("v", value));
        double read = 0.0;
        ASSERT_TRUE(document.ReadDouble("v", read));
        // Exact comparison is intended: the text has enough digits to restore the very same value.
        EXPECT_EQ(read, value);
    }
    for (const float value : kFloats)
    {
        SCOPED_TRACE(value);
        CXmlDataObject document("Root");
        ASSERT_TRUE(document.WriteFloat("v", value));
        float read = 0.0f;
        ASSERT_TRUE(document.ReadFloat("v", read));
        EXPECT_EQ(read, value);
    }
    CXmlDataObject document("Root");
    ASSERT_TRUE(document.WriteDouble("v", std::numeric_limits<double>::quiet_NaN()));
    double read = 0.0;
    ASSERT_TRUE(document.ReadDouble("v", read));
    // NaN is unequal to itself, so it needs its own check and cannot join the list above.
    EXPECT_TRUE(std::isnan(read));
}

TEST(XmlBaseDataObjectTest, BytesAreStandardBase64)
{
    // The size is stored separately because the last block contains a zero byte. Its four bytes
    // give one full group, "+/8A", and one byte left over, "AQ==".
    const struct
    {
        const char* bytes;
        size_t size;
        const char* text;
    } kCases[] = {
        {"abc", 3, "YWJj"},
        {"ab", 2, "YWI="},
        {"a", 1, "YQ=="},
        {"", 0, ""},
        {"\xFB\xFF\x00\x01", 4, "+/8AAQ=="},
    };
    for (const XmlStorageMode mode : kModes)
    {
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(c.text);
            CXmlDataObject document("Root", mode);
            ASSERT_TRUE(document.WriteBytes("b", c.bytes, c.size));
            EXPECT_EQ(ReadText(document, "b"), c.text);

            // Reading from a second document parsed from the printed text checks the XML form and
            // not just the tree in memory.
            CXmlDataObject parsed("Root", mode);
            ASSERT_TRUE(parsed.Parse(PrintDocument(document).c_str()));
            // A non-null marker, so the empty block passes only if the read sets the pointer to
            // null.
            void* data = reinterpret_cast<void*>(1);
            uint64_t size = 99;
            ASSERT_TRUE(parsed.ReadBytes("b", data, size));
            const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(data));
            ASSERT_EQ(size, c.size);
            EXPECT_TRUE(c.size == 0 ? data == nullptr : std::memcmp(data, c.bytes, c.size) == 0);
        }
    }
    CXmlDataObject document("Root");
    // A null pointer is accepted for an empty block only. With a length of 4 the write fails and
    // must not leave an entry behind.
    EXPECT_TRUE(document.WriteBytes("b", nullptr, 0));
    EXPECT_FALSE(document.WriteBytes("c", nullptr, 4));
    EXPECT_FALSE(document.HasEntry("c"));
}

TEST(XmlBaseDataObjectTest, ReadsAreLenient)
{
    const double kInf = std::numeric_limits<double>::infinity();
    // Each read takes the longest number at the start of the text and ignores the rest. Integer
    // reads stop at '.', 'e' and 'x', so "1e3" is 1 as an integer and 1000 as a real, and "0x1A"
    // is 0 and 26. Integers too large for their type stop at its limit, and reals become infinite.
    const struct
    {
        const char* text;
        int32_t int32;
        int64_t int64;
        float real32;
        double real64;
        // Follows the integer reading and not the real one: "0.5" is false because its integer
        // part is 0, and the word "true" is false because it holds no number.
        bool flag;
    } kCases[] = {
        {"3.7", 3, 3, 3.7f, 3.7, true},
        {"abc", 0, 0, 0.0f, 0.0, false},
        {"", 0, 0, 0.0f, 0.0, false},
        {"  42 ", 42, 42, 42.0f, 42.0, true},
        {"+5", 5, 5, 5.0f, 5.0, true},
        {"-17kg", -17, -17, -17.0f, -17.0, true},
        {"1e3", 1, 1, 1000.0f, 1000.0, true},
        {"1,5", 1, 1, 1.0f, 1.0, true}, // the decimal separator is '.', whatever the locale
        {"0.5", 0, 0, 0.5f, 0.5, false},
        {"2", 2, 2, 2.0f, 2.0, true},
        {"-1", -1, -1, -1.0f, -1.0, true},
        {"true", 0, 0, 0.0f, 0.0, false},
        {"0x1A", 0, 0, 26.0f, 26.0, false},
        {"99999999999", INT32_MAX, 99999999999, 99999997952.0f, 99999999999.0, true},
        {"-99999999999999999999", INT32_MIN, INT64_MIN, -1e20f, -1e20, true},
        {"inf", 0, 0, static_cast<float>(kInf), kInf, false},
        {"1e999", 1, 1, static_cast<float>(kInf), kInf, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        CXmlDataObject document("Root");
        ASSERT_TRUE(document.WriteString("v", c.text));
        // The outputs start at values that no case expects, and the flag at the opposite of its
        // result, so an output left untouched fails the comparison.
        int32_t int32 = 77;
        int64_t int64 = 77;
        float real32 = 77.0f;
        double real64 = 77.0;
        bool flag = !c.flag;
        // The reads succeed even for "abc" and the empty text. The result therefore tells that the
        // entry has a text, not that the text was a number.
        EXPECT_TRUE(document.ReadInt32("v", int32));
        EXPECT_TRUE(document.ReadInt64("v", int64));
        EXPECT_TRUE(document.ReadFloat("v", real32));
        EXPECT_TRUE(document.ReadDouble("v", real64));
        EXPECT_TRUE(document.ReadBool("v", flag));
        EXPECT_EQ(int32, c.int32);
        EXPECT_EQ(int64, c.int64);
        EXPECT_EQ(real32, c.real32);
        EXPECT_EQ(real64, c.real64);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST(XmlBaseDataObjectTest, TypedElementReadsIgnoreTheTypeName)
{
    const auto document = ParseBody("<Root><FLOAT name=\"v\">3.7</FLOAT><BOOL name=\"b\">1</BOOL>"
                                    "<OBJECT name=\"o\"/></Root>");
    // A second stream on the same tree, in another mode than the document. It is given a pointer
    // into the document, which therefore has to stay alive while the stream is used.
    CXmlBaseDataObject stream(document->GetElement(), XmlStorageMode::TypedElements, nullptr,
                              false);
    int32_t int32 = 0;
    EXPECT_TRUE(stream.ReadInt32("v", int32));
    // The element is named FLOAT and holds 3.7; an Int32 read ignores the name and takes the
    // integer part.
    EXPECT_EQ(int32, 3);
    EXPECT_EQ(ReadText(stream, "b"), "1");
    EXPECT_TRUE(stream.HasEntry("o"));
    // A nested object is a visible entry but has no text to convert, so number reads fail where a
    // text read gives an empty string.
    EXPECT_FALSE(stream.ReadInt32("o", int32));
    EXPECT_EQ(ReadText(stream, "o"), "");
}

TEST(XmlBaseDataObjectTest, MissingEntriesFailAndLeaveTheOutputs)
{
    for (const XmlStorageMode mode : kModes)
    {
        SCOPED_TRACE(static_cast<int>(mode));
        CXmlDataObject document("Root", mode);
        int32_t int32 = 5;
        int64_t int64 = 5;
        float real32 = 5.0f;
        double real64 = 5.0;
        bool flag = true;
        char* text = nullptr;
        void* data = nullptr;
        uint64_t size = 5;
        int32_t size32 = 5;
        CPoint point(5, 5);
        // A null name behaves like a missing entry. The cast gives both list items the type const
        // char*; a plain nullptr would not let the compiler deduce it.
        for (const char* name : {"missing", static_cast<const char*>(nullptr)})
        {
            EXPECT_FALSE(document.HasEntry(name));
            EXPECT_FALSE(document.ReadInt32(name, int32));
            EXPECT_FALSE(document.ReadInt64(name, int64));
            EXPECT_FALSE(document.ReadFloat(name, real32));
            EXPECT_FALSE(document.ReadDouble(name, real64));
            EXPECT_FALSE(document.ReadBool(name, flag));
            EXPECT_FALSE(document.ReadString(name, text));
            EXPECT_FALSE(document.ReadBytes(name, data, size));
            EXPECT_FALSE(document.ReadBytes(name, data, size32));
            // A null buffer only asks for the size, and even that question fails for a missing
            // entry and leaves the size alone.
            EXPECT_FALSE(document.ReadBytesInto(name, nullptr, size));
            EXPECT_FALSE(document.ReadObject(name, point));
        }
        EXPECT_EQ(int32, 5);
        EXPECT_EQ(int64, 5);
        EXPECT_EQ(real32, 5.0f);
        EXPECT_EQ(real64, 5.0);
        EXPECT_TRUE(flag);
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 5u);
        EXPECT_EQ(size32, 5);
        EXPECT_EQ(point.x, 5);
        // Writes need a name too; the empty element printed at the end shows that the refused ones
        // left nothing behind.
        EXPECT_FALSE(document.WriteInt32(nullptr, 1));
        EXPECT_FALSE(document.WriteString(nullptr, "x"));
        EXPECT_FALSE(document.WriteObject(nullptr, point));
        EXPECT_EQ(PrintBody(document), "<Root/>");
    }
}

TEST(XmlBaseDataObjectTest, ByteReadsOfTextsThatAreNoBase64Fail)
{
    // "YWJjZ" has five characters, which is no multiple of four, and "YW!j" has the right length
    // but a character outside the alphabet.
    const auto document = ParseBody("<Root five=\"YWJjZ\" bad=\"YW!j\" empty=\"\" good=\"YWJj\">"
                                    "<object/></Root>");
    const char* const kMalformed[] = {"five", "bad"};
    for (const char* name : kMalformed)
    {
        SCOPED_TRACE(name);
        // Malformed text must leave the pointer and both sizes untouched, unlike the empty texts
        // below, which set them to null and 0.
        void* data = reinterpret_cast<void*>(1);
        uint64_t size = 99;
        int32_t size32 = 99;
        EXPECT_FALSE(document->ReadBytes(name, data, size));
        EXPECT_FALSE(document->ReadBytes(name, data, size32));
        EXPECT_EQ(data, reinterpret_cast<void*>(1));
        EXPECT_EQ(size, 99u);
        EXPECT_EQ(size32, 99);
        EXPECT_FALSE(document->ReadBytesInto(name, nullptr, size));
        EXPECT_EQ(size, 99u);
    }
    // An empty text, or a nested object without any, is an empty block.
    for (const char* name : {"empty", "object"})
    {
        SCOPED_TRACE(name);
        void* data = reinterpret_cast<void*>(1);
        uint64_t size = 99;
        int32_t size32 = 99;
        // Bytes are more lenient than numbers here: the nested object reads as an empty block,
        // while ReadInt32 fails on such an entry.
        EXPECT_TRUE(document->ReadBytes(name, data, size));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
        // Set again because the first read has just made it null, which would let the second
        // overload pass without doing anything.
        data = reinterpret_cast<void*>(1);
        EXPECT_TRUE(document->ReadBytes(name, data, size32));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size32, 0);
    }
}

TEST(XmlBaseDataObjectTest, ReadBytesIntoCallersBuffer)
{
    const auto document = ParseBody("<Root good=\"YWJj\" empty=\"\"/>");
    uint64_t size = 0;
    // With a null buffer the call succeeds and only reports how many bytes are stored, so a caller
    // can allocate first and read afterwards.
    EXPECT_TRUE(document->ReadBytesInto("good", nullptr, size));
    EXPECT_EQ(size, 3u);

    char buffer[4] = {'x', 'x', 'x', 'x'};
    // The size goes in as the capacity of the buffer and comes out as the size of the block. It is
    // too small here, so the call fails but still reports the 3 bytes needed, and no part of the
    // block is copied.
    size = 2;
    EXPECT_FALSE(document->ReadBytesInto("good", buffer, size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::string(buffer, 4), "xxxx");

    // Has to be set again before each call, since the previous one replaced the capacity with the
    // block size.
    size = sizeof(buffer);
    EXPECT_TRUE(document->ReadBytesInto("good", buffer, size));
    EXPECT_EQ(size, 3u);
    // Exactly three bytes are written and no terminator is added, so the fourth keeps its 'x'.
    EXPECT_EQ(std::string(buffer, 4), "abcx");

    size = sizeof(buffer);
    EXPECT_TRUE(document->ReadBytesInto("empty", buffer, size));
    EXPECT_EQ(size, 0u);
}

// Writing an existing name removes the old entry and adds the new one last: "n", "a", "n" ends as
// "a", "n" in each mode. Code that compares printed documents depends on this order.
TEST(XmlBaseDataObjectTest, RewrittenEntryMovesToTheEnd)
{
    const struct
    {
        XmlStorageMode mode;
        const char* body;
    } kCases[] = {
        {XmlStorageMode::Attributes, "<Root a=\"x\" n=\"2\"/>"},
        {XmlStorageMode::Elements, "<Root><a>x</a><n>2</n></Root>"},
        {XmlStorageMode::TypedElements,
         "<Root><STRING name=\"a\">x</STRING><INTEGER name=\"n\">2</INTEGER></Root>"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        CXmlDataObject document("Root", c.mode);
        ASSERT_TRUE(document.WriteInt32("n", 1));
        ASSERT_TRUE(document.WriteString("a", "x"));
        ASSERT_TRUE(document.WriteInt32("n", 2));
        EXPECT_EQ(PrintBody(document), c.body);
    }
}

TEST(XmlBaseDataObjectTest, AnEntryChangesItsKindWhenWrittenAsAnotherKind)
{
    CXmlDataObject document("Root");
    ASSERT_TRUE(document.WriteObject("p", CPoint(1, 2)));
    // In this mode a number is an attribute and an object is a child. Writing one kind has to
    // remove the other, or two entries would share the name "p".
    ASSERT_TRUE(document.WriteInt32("p", 3));
    EXPECT_EQ(PrintBody(document), "<Root p=\"3\"/>");
    ASSERT_TRUE(document.WriteObject("p", CPoint(1, 2)));
    EXPECT_EQ(PrintBody(document), "<Root><p x=\"1\" y=\"2\"/></Root>");
}

TEST(XmlBaseDataObjectTest, NestedObjectInAttributeModeIsAChildWithoutText)
{
    CXmlDataObject document("Root");
    ASSERT_TRUE(document.WriteObject("inner", CPoint(1, 2)));
    EXPECT_TRUE(document.HasEntry("inner"));
    // The text read yields an empty string, while the number read below fails and keeps the 9.
    EXPECT_EQ(ReadText(document, "inner"), "");
    int32_t value = 9;
    EXPECT_FALSE(document.ReadInt32("inner", value));
    EXPECT_EQ(value, 9);
    CPoint point;
    ASSERT_TRUE(document.ReadObject("inner", point));
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 2);
}

TEST(XmlBaseDataObjectTest, RemoveEntryRemovesAttributeAndChild)
{
    const auto document = ParseBody("<Root x=\"1\" y=\"2\"><x/><y/><x/></Root>");
    // One call removes both the attribute and the first child of that name. The second "x" child
    // stays, so one call does not clear repeated children.
    EXPECT_TRUE(document->RemoveEntry("x"));
    EXPECT_EQ(PrintBody(*document), "<Root y=\"2\"><y/><x/></Root>");
    // The goal is that the entry is gone, so a missing or null name counts as success and changes
    // nothing.
    EXPECT_TRUE(document->RemoveEntry("missing"));
    EXPECT_TRUE(document->RemoveEntry(nullptr));
    EXPECT_EQ(PrintBody(*document), "<Root y=\"2\"><y/><x/></Root>");
}

TEST(XmlBaseDataObjectTest, ClearKeepsTheElementsOwnNameInTypedElementMode)
{
    const auto document = ParseBody("<Root a=\"1\"><b/>text</Root>");
    // Removes the attributes, the children and the loose text, but keeps the element itself, which
    // the document still needs as its root.
    document->Clear();
    EXPECT_EQ(PrintBody(*document), "<Root/>");

    const auto typed = ParseBody("<Root><OBJECT name=\"o\"><INTEGER name=\"n\">1</INTEGER>"
                                 "</OBJECT></Root>");
    // Opens a stream directly on the nested object, whose "name" attribute is the key under which
    // its parent finds it and not an entry of its own.
    CXmlBaseDataObject nested(typed->GetElement()->FirstChildElement(),
                              XmlStorageMode::TypedElements, nullptr, false);
    EXPECT_TRUE(nested.HasEntry("n"));
    nested.Clear();
    EXPECT_FALSE(nested.HasEntry("n"));
    // Had Clear removed each attribute, the parent could no longer find "o".
    EXPECT_EQ(PrintBody(*typed), "<Root><OBJECT name=\"o\"/></Root>");
}

TEST(XmlBaseDataObjectTest, EntryNamesThatAreNoXmlNamesRoundTrip)
{
    // Mixes plain XML names with ones XML forbids, and adds names that look like stored forms.
    // Both "a[0]" and its stored form are in the list, so a mapping that did not keep them apart
    // would make one overwrite the other.
    const char* const kNames[] = {
        "gain",
        "dsp.gain",
        "a[0]",
        "1st",
        "a b",
        "x:y",
        "\xC3\xA9t\xC3\xA9",
        "\xE5\x90\x8D\xE5\x89\x8D",
        "",
        "-",
        "_-",
        "_-a-5B0-5D", // the stored form of "a[0]"
        "_-1st",      // the stored form of "1st"
        "q\"<&>'",
        "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}",
    };
    for (const XmlStorageMode mode : kModes)
    {
        SCOPED_TRACE(static_cast<int>(mode));
        CXmlDataObject document("Root", mode);
        int32_t number = 0;
        // Each name gets its own number, so two names that share a stored form show up as a wrong
        // value when read.
        for (const char* name : kNames)
            ASSERT_TRUE(document.WriteInt32(name, ++number));
        // Names of nested objects need the same mapping as names of values.
        ASSERT_TRUE(document.WriteObject("obj[1]", CPoint(4, 5)));

        CXmlDataObject parsed("Root", mode);
        ASSERT_TRUE(parsed.Parse(PrintDocument(document).c_str()));
        number = 0;
        for (const char* name : kNames)
        {
            SCOPED_TRACE(name);
            int32_t value = 0;
            EXPECT_TRUE(parsed.ReadInt32(name, value));
            EXPECT_EQ(value, ++number);
            // Removing each entry right after reading it shows that removal maps names as reading
            // does, and that it leaves the names still to come alone.
            EXPECT_TRUE(parsed.RemoveEntry(name));
            EXPECT_FALSE(parsed.HasEntry(name));
        }
        CPoint point;
        ASSERT_TRUE(parsed.ReadObject("obj[1]", point));
        EXPECT_EQ(point.y, 5);
    }
}

TEST(XmlBaseDataObjectTest, StoredNamesKeepXmlNamesAsTheyAre)
{
    CXmlDataObject document("Root");
    ASSERT_TRUE(document.WriteInt32("dsp.gain", 1));
    ASSERT_TRUE(document.WriteInt32("a[0]", 2));
    ASSERT_TRUE(document.WriteObject("1st", CPoint(3, 4)));
    // "dsp.gain" is a legal name and stays readable. A name that is not gets the prefix "_-", and
    // each forbidden character becomes '-' and its hexadecimal code: '[' is 5B and ']' is 5D. In
    // "1st" only the position of the digit is wrong, so the prefix is enough.
    EXPECT_EQ(PrintBody(document),
              "<Root dsp.gain=\"1\" _-a-5B0-5D=\"2\"><_-1st x=\"3\" y=\"4\"/></Root>");

    // Documents written with names as they are read as before.
    const auto old =
        ParseBody("<Root dsp.gain=\"7\" x:y=\"8\"><\xC3\xA9t\xC3\xA9 v=\"9\"/></Root>");
    // The literal names must still be found in such documents, even "x:y", whose colon has a
    // special meaning in XML namespaces.
    int32_t value = 0;
    EXPECT_TRUE(old->ReadInt32("dsp.gain", value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(old->ReadInt32("x:y", value));
    EXPECT_EQ(value, 8);
    EXPECT_TRUE(old->HasEntry("\xC3\xA9t\xC3\xA9"));
}

TEST(XmlBaseDataObjectTest, WhiteSpaceTextsRoundTripInEveryMode)
{
    const char* const kTexts[] = {" ", "\t\n ", "  leading", "trailing  ", ""};
    for (const XmlStorageMode mode : kModes)
    {
        SCOPED_TRACE(static_cast<int>(mode));
        CXmlDataObject document("Root", mode);
        // Each text serves as its own entry name, so names of white space only and the empty name
        // are covered as well.
        for (const char* text : kTexts)
            ASSERT_TRUE(document.WriteString(text, text));
        // A null text is stored as an empty one and reads back as such, so the difference between
        // the two is lost.
        ASSERT_TRUE(document.WriteString("null", nullptr));
        CXmlDataObject parsed("Root", mode);
        // The detour through printed text is the point of the test: XML lets a parser turn literal
        // tabs and line feeds in attributes into spaces, which a check of the tree in memory would
        // not show.
        ASSERT_TRUE(parsed.Parse(PrintDocument(document).c_str()));
        for (const char* text : kTexts)
        {
            SCOPED_TRACE(text);
            EXPECT_EQ(ReadText(parsed, text), text);
        }
        EXPECT_EQ(ReadText(parsed, "null"), "");
    }
}

// A chain of objects "c" nested levels deep, ending in an Int32 "end"; reading counts the
// levels it reached.
struct CXmlBaseDataObjectChain : public virtual ISerializable
{
    // Objects still to be nested below this one; only writing uses it, since reading follows
    // whatever the stream holds.
    int levels;
    // One counter shared by the whole chain and owned by the test. It may be null for a chain that
    // is only written, but reading increments it without a check.
    int* reached;

    CXmlBaseDataObjectChain(int levels, int* reached) : levels(levels), reached(reached) {}

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        // The innermost object ends the recursion. With 2 levels the result is a "c" inside a "c"
        // that holds "end".
        if (levels == 0)
            return stream.WriteInt32("end", 1);
        const CXmlBaseDataObjectChain next(levels - 1, nullptr);
        return stream.WriteObject("c", next);
    }
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        // Counted before anything is read, so the outermost call counts too and a chain of n
        // nested objects gives n + 1.
        ++*reached;
        int32_t end = 0;
        // Finding "end" marks the bottom; otherwise the read goes one object deeper, and a refused
        // ReadObject passes false back through all levels.
        if (stream.ReadInt32("end", end))
            return true;
        CXmlBaseDataObjectChain next(0, reached);
        return stream.ReadObject("c", next);
    }
};

TEST(XmlBaseDataObjectTest, NestingIsBoundedForWritesAndReads)
{
    // The root takes up one level itself, which leaves one less than the limit for nested objects.
    constexpr int kDeepest = CXmlBaseDataObject::kMaxNestingDepth - 1;
    for (const XmlStorageMode mode : kModes)
    {
        SCOPED_TRACE(static_cast<int>(mode));
        CXmlDataObject document("Root", mode);
        const CXmlBaseDataObjectChain deepest(kDeepest, nullptr);
        ASSERT_TRUE(deepest.Serialize(document));
        const CXmlBaseDataObjectChain tooDeep(kDeepest + 1, nullptr);
        // A single level more is refused. The good chain is then written again, so that the
        // printed text comes from a write that succeeded.
        EXPECT_FALSE(tooDeep.Serialize(document));

        // Whatever could be written reads back from its text.
        ASSERT_TRUE(deepest.Serialize(document));
        CXmlDataObject parsed("Root", mode);
        ASSERT_TRUE(parsed.Parse(PrintDocument(document).c_str()));
        int reached = 0;
        CXmlBaseDataObjectChain reader(0, &reached);
        EXPECT_TRUE(reader.DeSerialize(parsed));
        // One call for the root and one for each nested object, which together make exactly
        // kMaxNestingDepth.
        EXPECT_EQ(reached, kDeepest + 1);
    }

    // A tree built deeper than any document that parses is still read only to the limit.
    CXmlDataObject document("Root");
    tinyxml2::XMLElement* element = document.GetElement();
    // Adds the elements through tinyxml2 directly, because WriteObject would stop at the limit.
    for (int level = 0; level < 3 * CXmlBaseDataObject::kMaxNestingDepth; ++level)
        element = element->InsertNewChildElement("c");
    // Placed at the very bottom, so reading could succeed only by going past the limit.
    element->SetAttribute("end", 1);
    int reached = 0;
    CXmlBaseDataObjectChain reader(0, &reached);
    EXPECT_FALSE(reader.DeSerialize(document));
    // The root and the nested objects up to the limit were visited, and the next ReadObject
    // failed, so the depth of the recursion does not depend on the tree.
    EXPECT_EQ(reached, CXmlBaseDataObject::kMaxNestingDepth);
}

// Records what a nested stream reports about itself.
struct CStreamProbe : public virtual IDeSerialize, public virtual ISerialize
{
    mutable bool isIncremental = false;
    // Mutable because Serialize is const but still has to record what it saw. Only the pointer is
    // kept, for comparison.
    mutable const Containers::IConstNamedAttributes* attributes = nullptr;

    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        isIncremental = stream.IsIncremental();
        attributes = stream.GetAttributes();
        return true;
    }
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        // Writes no entry and still succeeds, so the written object is empty but exists.
        attributes = stream.GetAttributes();
        return true;
    }
};

TEST(XmlBaseDataObjectTest, NestedStreamsInheritIncrementalFlagAndAttributes)
{
    // Supplies two distinct addresses to stand for attribute sets. They are only passed on and
    // compared; using them as real objects would be undefined.
    const int markers[2] = {};
    const auto* first = reinterpret_cast<const Containers::IConstNamedAttributes*>(&markers[0]);
    const auto* second = reinterpret_cast<const Containers::IConstNamedAttributes*>(&markers[1]);
    CXmlDataObject document("Root");
    // The entry has to exist, or ReadObject would fail without calling the probe. The write at the
    // end of each pass replaces it with an empty object, which is enough for the next pass.
    ASSERT_TRUE(document.WriteObject("o", CPoint()));
    for (const bool isIncremental : {false, true})
    {
        SCOPED_TRACE(isIncremental);
        CXmlBaseDataObject stream(document.GetElement(), XmlStorageMode::Attributes, first,
                                  isIncremental);
        EXPECT_EQ(stream.IsIncremental(), isIncremental);
        CStreamProbe probe;
        ASSERT_TRUE(stream.ReadObject("o", probe));
        EXPECT_EQ(probe.isIncremental, isIncremental);
        EXPECT_EQ(probe.attributes, first);

        // The new attributes apply to nested streams opened from now on, so the following write
        // has to report them and not those given to the constructor.
        stream.SetAttributes(second);
        EXPECT_EQ(stream.GetAttributes(), second);
        ASSERT_TRUE(stream.WriteObject("o", probe));
        EXPECT_EQ(probe.attributes, second);
    }
}

TEST(XmlBaseDataObjectTest, IncrementalStreamKeepsWhatItDoesNotHold)
{
    // The serialized form of a value without its "type".
    const auto document = ParseBody("<Root><v value=\"5\"/></Root>");

    // Both streams use the same element and differ only in the incremental flag, so the different
    // results come from that flag alone.
    CXmlBaseDataObject complete(document->GetElement(), XmlStorageMode::Attributes, nullptr, false);
    CDataBuffer fromComplete;
    // The buffer holds an Int32 beforehand, which gives the incremental read a type to keep.
    ASSERT_TRUE(fromComplete.WriteInt32(1));
    // A complete record has to carry the type, so the value alone is not enough.
    EXPECT_FALSE(complete.ReadObject("v", fromComplete));

    CXmlBaseDataObject incremental(document->GetElement(), XmlStorageMode::Attributes, nullptr,
                                   true);
    CDataBuffer fromIncremental;
    ASSERT_TRUE(fromIncremental.WriteInt32(1));
    EXPECT_TRUE(incremental.ReadObject("v", fromIncremental));
    // The missing type is taken from what the buffer already held, and the stored text then
    // replaces the 1 with 5.
    EXPECT_TRUE(fromIncremental.EqualsInt32(5));
}

TEST(XmlBaseDataObjectTest, StreamWithoutElementFailsEverything)
{
    // Without an element each operation reports failure, with no crash and no silent success.
    CXmlBaseDataObject stream(nullptr, XmlStorageMode::Attributes, nullptr, false);
    EXPECT_FALSE(stream.WriteInt32("n", 1));
    EXPECT_FALSE(stream.WriteBytes("b", "x", 1));
    EXPECT_FALSE(stream.WriteObject("o", CPoint()));
    EXPECT_FALSE(stream.HasEntry("n"));
    // Fails here, although removing a missing entry from a real element succeeds.
    EXPECT_FALSE(stream.RemoveEntry("n"));
    // Returns nothing, so this checks only that the call gets by without an element.
    stream.Clear();
    CPoint point;
    EXPECT_FALSE(stream.ReadObject("o", point));
}

} // namespace
} // namespace Mirren::Serialization
