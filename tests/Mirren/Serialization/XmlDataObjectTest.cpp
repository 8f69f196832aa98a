// XML documents: new documents, the printed form of each storage mode, every entry type through
// text and files, malformed and oversized input, copies, and records stored inside a document.
#include "Mirren/Serialization/XmlDataObject.h"

#include "Mirren/Serialization/DataBuffer.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "SerializationTestSupport.h"
#include "XmlTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

namespace Mirren::Serialization
{
namespace
{

using Testing::Bytes;
using Testing::CPoint;
using Testing::DescribeRecord;
using Testing::GetImage;
using Testing::kXmlDeclaration;
using Testing::PrintBody;
using Testing::PrintDocument;
using Testing::WriteSample;

// The path is joined without a separator because TempDir already ends with one.
std::string TempPath(const char* fileName)
{
    return ::testing::TempDir() + fileName;
}

// Reads in binary mode so that the tests compare line ends byte for byte. A file that cannot be
// opened gives an empty string, which then fails the comparison in the caller.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The stream closes when the function returns, so the content is in the file before a caller loads
// it or changes its size.
void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

// One entry of every type, a nested object among them; equal after a round trip only when
// every value came back exactly.
struct CAllTypes : public virtual ISerializable
{
    bool flag = false;
    int32_t int32 = 0;
    int64_t int64 = 0;
    float real32 = 0.0f;
    double real64 = 0.0;
    std::string text;
    Bytes block;
    CPoint point;

    // The chain stops at the first write that fails. Entry names and types have to match those in
    // DeSerialize, so a new field needs a line in both, in operator== and in MakeAllTypes.
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        return stream.WriteBool("flag", flag) && stream.WriteInt32("int32", int32) &&
               stream.WriteInt64("int64", int64) && stream.WriteFloat("real32", real32) &&
               stream.WriteDouble("real64", real64) && stream.WriteString("text", text.c_str()) &&
               stream.WriteBytes("block", block.data(), block.size()) &&
               stream.WriteObject("point", point);
    }

    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        // These start as null and zero because the chain below can stop before it reaches
        // ReadString or ReadBytes. The code after it then sees no text and an empty range instead
        // of indeterminate values.
        char* readText = nullptr;
        void* readBlock = nullptr;
        uint64_t readSize = 0;
        const bool isRead =
            stream.ReadBool("flag", flag) && stream.ReadInt32("int32", int32) &&
            stream.ReadInt64("int64", int64) && stream.ReadFloat("real32", real32) &&
            stream.ReadDouble("real64", real64) && stream.ReadString("text", readText) &&
            stream.ReadBytes("block", readBlock, readSize) && stream.ReadObject("point", point);
        // Ownership is taken before the result is returned, so a text that was read is also
        // released when a later entry fails. The array form matches buffers that the reader hands
        // over to be freed with delete[].
        const std::unique_ptr<char[]> textOwner(readText);
        const std::unique_ptr<uint8_t[]> blockOwner(static_cast<uint8_t*>(readBlock));
        text = readText == nullptr ? "" : readText;
        block.assign(blockOwner.get(), blockOwner.get() + readSize);
        return isRead;
    }

    // The floating-point values are compared by their bytes, which is stricter than ==: 0.0 and
    // -0.0 differ, and a value that lost its last bit in decimal text is noticed.
    bool operator==(const CAllTypes& other) const
    {
        return flag == other.flag && int32 == other.int32 && int64 == other.int64 &&
               std::memcmp(&real32, &other.real32, sizeof(real32)) == 0 &&
               std::memcmp(&real64, &other.real64, sizeof(real64)) == 0 && text == other.text &&
               block == other.block && point.x == other.point.x && point.y == other.point.y;
    }
};

// Chooses values that are hard to carry as text: the ends of the integer ranges, and fractions
// such as 0.1f and 1.0 / 3.0 that have no exact binary form and need enough printed digits to come
// back bit for bit.
CAllTypes MakeAllTypes()
{
    CAllTypes values;
    values.flag = true;
    values.int32 = std::numeric_limits<int32_t>::min();
    values.int64 = std::numeric_limits<int64_t>::max();
    values.real32 = 0.1f;
    values.real64 = 1.0 / 3.0;
    // Holds the characters XML must escape, both kinds of quote, a two-byte UTF-8 letter and two
    // trailing spaces, which a reader that trims white space would lose.
    values.text = "<a href=\"x\">'caf\xC3\xA9' & more</a>  ";
    // Every byte value occurs once, zero included, so the block cannot pass through as a plain
    // null-terminated string.
    for (int byte = 0; byte < 256; ++byte)
        values.block.push_back(static_cast<uint8_t>(byte));
    values.point = CPoint(-3, 40000);
    return values;
}

constexpr XmlStorageMode kXmlDataObjectModes[] = {
    XmlStorageMode::Attributes, XmlStorageMode::Elements, XmlStorageMode::TypedElements};

TEST(XmlDataObjectTest, NewDocumentIsTheDeclarationAndAnEmptyRoot)
{
    const CXmlDataObject preset("Preset");
    EXPECT_EQ(PrintDocument(preset), std::string(kXmlDeclaration) + "<Preset/>");
    EXPECT_EQ(preset.GetMode(), XmlStorageMode::Attributes);
    EXPECT_FALSE(preset.IsIncremental());
    EXPECT_EQ(preset.GetAttributes(), nullptr);

    // A root name that is no XML name still gives a document that reads back.
    const CXmlDataObject odd("1 root");
    // The name gets the prefix "_-" because it starts with a digit, and the space, byte 0x20,
    // becomes "-20"; the digit itself stays as it is.
    EXPECT_EQ(PrintBody(odd), "<_-1-20root/>");
    CXmlDataObject reread("Root");
    EXPECT_TRUE(reread.Parse(PrintDocument(odd).c_str()));
}

TEST(XmlDataObjectTest, CompactTextOfEachStorageMode)
{
    // The same record in three forms. Plain values become attributes, elements named after the
    // entry, or elements named after the type with the entry in a name attribute. The nested
    // object is a child element in each of them.
    const struct
    {
        XmlStorageMode mode;
        const char* body;
    } kCases[] = {
        {XmlStorageMode::Attributes, "<Root count=\"2\" gain=\"0.5\"><inner label=\"a\"/></Root>"},
        {XmlStorageMode::Elements,
         "<Root><count>2</count><gain>0.5</gain><inner><label>a</label></inner></Root>"},
        {XmlStorageMode::TypedElements,
         "<Root><INTEGER name=\"count\">2</INTEGER><DOUBLE name=\"gain\">0.5</DOUBLE>"
         "<OBJECT name=\"inner\"><STRING name=\"label\">a</STRING></OBJECT></Root>"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        CXmlDataObject document("Root", c.mode);
        ASSERT_TRUE(WriteSample(document));
        EXPECT_EQ(PrintDocument(document), std::string(kXmlDeclaration) + c.body);
    }
}

TEST(XmlDataObjectTest, EveryEntryTypeRoundTripsThroughText)
{
    const CAllTypes written = MakeAllTypes();
    for (const XmlStorageMode mode : kXmlDataObjectModes)
    {
        SCOPED_TRACE(static_cast<int>(mode));
        CXmlDataObject document("Root", mode);
        ASSERT_TRUE(written.Serialize(document));

        // The root is named differently on purpose: the printed bodies below can only match if
        // Parse replaces the whole root, its name included. The mode is given to both documents
        // alike.
        CXmlDataObject parsed("Other", mode);
        ASSERT_TRUE(parsed.Parse(PrintDocument(document).c_str()));
        CAllTypes read;
        ASSERT_TRUE(read.DeSerialize(parsed));
        EXPECT_TRUE(read == written);
        EXPECT_EQ(PrintBody(parsed), PrintBody(document));
    }
}

TEST(XmlDataObjectTest, SaveFileWritesIndentedTextThatLoadFileReadsBack)
{
    const std::string path = TempPath("XmlDataObjectTest-save.xml");
    CXmlDataObject document("Root");
    ASSERT_TRUE(WriteSample(document));
    ASSERT_TRUE(document.SaveFile(path.c_str()));
    // Unlike the compact text from ToText, the file has a line per element, four spaces per level
    // and a final line end.
    EXPECT_EQ(ReadFile(path), std::string(kXmlDeclaration) + "\n<Root count=\"2\" gain=\"0.5\">\n"
                                                             "    <inner label=\"a\"/>\n"
                                                             "</Root>\n");

    CXmlDataObject loaded("Other");
    ASSERT_TRUE(loaded.LoadFile(path.c_str()));
    // Equal compact forms show that the indentation in the file did not come back as content.
    EXPECT_EQ(PrintBody(loaded), PrintBody(document));

    // The new entries join the sample already in the document, as no names collide. Saving to the
    // same path has to replace the old file, and loading has to replace what the object held
    // before.
    const CAllTypes written = MakeAllTypes();
    ASSERT_TRUE(written.Serialize(document));
    ASSERT_TRUE(document.SaveFile(path.c_str()));
    ASSERT_TRUE(loaded.LoadFile(path.c_str()));
    CAllTypes read;
    ASSERT_TRUE(read.DeSerialize(loaded));
    EXPECT_TRUE(read == written);
    std::remove(path.c_str());
}

TEST(XmlDataObjectTest, SaveFileIntoAMissingFolderFails)
{
    const CXmlDataObject document("Root");
    EXPECT_FALSE(document.SaveFile(TempPath("no-such-folder/file.xml").c_str()));
    EXPECT_FALSE(document.SaveFile(nullptr));
}

TEST(XmlDataObjectTest, SaveFileReportsAFullDisk)
{
    // Writes to /dev/full fail with "no space left on device".
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full is not available";
    // Opening /dev/full succeeds and only writing to it fails, so a successful open is not enough
    // for SaveFile to report success.
    CXmlDataObject document("Root");
    ASSERT_TRUE(document.WriteString("text", "content"));
    EXPECT_FALSE(document.SaveFile("/dev/full"));
}

// Builds well-formed text, for example "<a><a></a></a>" for two levels, so that depth is the only
// reason left to refuse it.
std::string NestedElements(int levels)
{
    std::string text;
    for (int level = 0; level < levels; ++level)
        text += "<a>";
    for (int level = 0; level < levels; ++level)
        text += "</a>";
    return text;
}

// After a failed load the document is empty: every entry operation fails until a load succeeds.
void ExpectEmptyDocument(CXmlDataObject& document)
{
    // Printing still succeeds on an empty document: PrintDocument expects ToText to return true,
    // and the result is an empty text, not a null one.
    EXPECT_EQ(document.GetElement(), nullptr);
    EXPECT_EQ(PrintDocument(document), "");
    EXPECT_FALSE(document.WriteInt32("n", 1));
    EXPECT_FALSE(document.HasEntry("n"));
    int32_t value = 0;
    EXPECT_FALSE(document.ReadInt32("n", value));
    EXPECT_FALSE(document.RemoveEntry("n"));
}

TEST(XmlDataObjectTest, LoadFileFailsOnFilesThatAreNoDocument)
{
    const std::string emptyPath = TempPath("XmlDataObjectTest-empty.xml");
    const std::string malformedPath = TempPath("XmlDataObjectTest-malformed.xml");
    const std::string noRootPath = TempPath("XmlDataObjectTest-noroot.xml");
    const std::string hugePath = TempPath("XmlDataObjectTest-huge.xml");
    WriteFile(emptyPath, "");
    // The closing Root tag arrives while inner is still open.
    WriteFile(malformedPath, "<Root><inner></Root>");
    WriteFile(noRootPath, std::string(kXmlDeclaration) + "<!-- nothing -->");
    // A sparse file one byte beyond the limit: refused by its size, before anything is read.
    WriteFile(hugePath, "<Root/>");
    ASSERT_EQ(truncate(hugePath.c_str(), CXmlDataObject::kMaxDocumentBytes + 1), 0);

    // Besides the prepared files, the list has a path that does not exist and the temporary folder
    // itself, which is no regular file.
    const std::string kPaths[] = {TempPath("XmlDataObjectTest-missing.xml"),
                                  emptyPath,
                                  malformedPath,
                                  noRootPath,
                                  hugePath,
                                  ::testing::TempDir()};
    for (const std::string& path : kPaths)
    {
        SCOPED_TRACE(path);
        // Each path gets a fresh document that already holds an entry, so the check shows that a
        // failed load discards earlier content instead of leaving it in place.
        CXmlDataObject document("Root");
        ASSERT_TRUE(document.WriteInt32("n", 1));
        EXPECT_FALSE(document.LoadFile(path.c_str()));
        ExpectEmptyDocument(document);
    }
    CXmlDataObject document("Root");
    EXPECT_FALSE(document.LoadFile(nullptr));
    ExpectEmptyDocument(document);

    for (const std::string& path : {emptyPath, malformedPath, noRootPath, hugePath})
        std::remove(path.c_str());
}

TEST(XmlDataObjectTest, ParseFailsOnTextsThatAreNoDocument)
{
    // Deeper than the XML reader allows.
    const std::string tooDeep = NestedElements(120);
    // The texts fail for different reasons: no element, a tag left open or closed by the wrong
    // name, a repeated attribute, a value without quotes, content after the root, and nesting that
    // is too deep.
    const std::string kTexts[] = {
        "",
        "   ",
        "plain text",
        "<Root>",
        "<Root></Other>",
        "<Root a=\"1\" a=\"2\"/>",
        "<Root a=1/>",
        "<!-- only a comment -->",
        "<Root/>trailing text",
        tooDeep,
    };
    for (const std::string& text : kTexts)
    {
        // The trace is cut to 40 characters because the nested text alone is 840 characters long.
        SCOPED_TRACE(text.substr(0, 40));
        CXmlDataObject document("Root");
        EXPECT_FALSE(document.Parse(text.c_str()));
        ExpectEmptyDocument(document);
        // A later document that parses makes the object usable again.
        EXPECT_TRUE(document.Parse("<Root n=\"5\"/>"));
        int32_t value = 0;
        EXPECT_TRUE(document.ReadInt32("n", value));
        EXPECT_EQ(value, 5);
    }
    CXmlDataObject document("Root");
    EXPECT_FALSE(document.Parse(nullptr));
    // A null text is refused even when a length comes with it.
    EXPECT_FALSE(document.Parse(nullptr, 10));
}

TEST(XmlDataObjectTest, ParseReadsOnlyTheGivenLength)
{
    // The text continues beyond the document without a terminator in between, as a clipboard
    // or file buffer does.
    const char kBuffer[] = "<Root n=\"7\"/>garbage";
    CXmlDataObject document("Root");
    // The length covers the 13 characters up to "/>", so the parser must stop there and never see
    // "garbage".
    ASSERT_TRUE(document.Parse(kBuffer, std::strlen("<Root n=\"7\"/>")));
    int32_t value = 0;
    EXPECT_TRUE(document.ReadInt32("n", value));
    EXPECT_EQ(value, 7);
    // Zero means an empty text, not an unknown length. Five characters leave just "<Root", and
    // without a length the text runs to the terminator, where the trailing characters make it
    // fail.
    EXPECT_FALSE(document.Parse(kBuffer, 0));
    EXPECT_FALSE(document.Parse(kBuffer, 5));
    EXPECT_FALSE(document.Parse(kBuffer));
}

TEST(XmlDataObjectTest, ParseTakesTheFirstElementAsRoot)
{
    CXmlDataObject document("Root");
    ASSERT_TRUE(document.Parse("<?xml version=\"1.0\"?><!-- saved --><Preset name=\"x\"/>"));
    EXPECT_EQ(Testing::ReadText(document, "name"), "x");
}

TEST(XmlDataObjectTest, CopyIsDeepAndKeepsModeAndAttributes)
{
    const int marker = 0;
    // The address of an int serves as the attributes pointer. It is only compared here, so this
    // works as long as the document stores the pointer without following it.
    const auto* attributes = reinterpret_cast<const Containers::IConstNamedAttributes*>(&marker);
    CXmlDataObject source("Root", XmlStorageMode::Elements);
    source.SetAttributes(attributes);
    ASSERT_TRUE(WriteSample(source));

    CXmlDataObject copy(source);
    EXPECT_EQ(copy.GetMode(), XmlStorageMode::Elements);
    EXPECT_EQ(copy.GetAttributes(), attributes);
    EXPECT_FALSE(copy.IsIncremental());
    EXPECT_EQ(PrintDocument(copy), PrintDocument(source));
    EXPECT_NE(copy.GetElement(), source.GetElement());

    // Overwrites count in the copy alone; the source must still read 2, which would not hold if
    // both shared elements.
    ASSERT_TRUE(copy.WriteInt32("count", 3));
    int32_t count = 0;
    ASSERT_TRUE(source.ReadInt32("count", count));
    EXPECT_EQ(count, 2);

    // A failed parse leaves no root element, and copying such a document has to give another empty
    // one.
    CXmlDataObject failed("Root");
    EXPECT_FALSE(failed.Parse("<broken"));
    const CXmlDataObject emptyCopy(failed);
    EXPECT_EQ(emptyCopy.GetElement(), nullptr);
}

// The record travels in two ways, as one binary image in a bytes entry and entry by entry as a
// nested object, and both must give the same description.
TEST(XmlDataObjectTest, BinaryRecordsTravelInsideADocument)
{
    CMemDataObject record;
    ASSERT_TRUE(record.WriteInt32("n", 7));
    ASSERT_TRUE(record.WriteDouble("gain", -0.25));
    ASSERT_TRUE(record.WriteString("label", "x < y"));
    // The size is passed explicitly because the first byte is zero.
    ASSERT_TRUE(record.WriteBytes("raw", "\x00\xFF\x10", 3));
    ASSERT_TRUE(record.WriteObject("point", CPoint(1, 2)));
    // The brackets are not allowed in an XML name, so this entry is stored under an escaped name
    // and has to come back as "a[0]".
    ASSERT_TRUE(record.WriteInt32("a[0]", 9));
    const Bytes image = GetImage(record);

    CXmlDataObject document("State");
    ASSERT_TRUE(document.WriteBytes("image", image.data(), image.size()));
    ASSERT_TRUE(document.WriteObject("record", record));
    CDataBuffer value;
    ASSERT_TRUE(value.WriteDouble(0.1));
    ASSERT_TRUE(document.WriteObject("value", value));

    CXmlDataObject parsed("State");
    ASSERT_TRUE(parsed.Parse(PrintDocument(document).c_str()));

    void* data = nullptr;
    uint64_t size = 0;
    ASSERT_TRUE(parsed.ReadBytes("image", data, size));
    const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(data));
    // Stops here if the image differs, so that ReadBinaryImage is only given bytes known to match
    // the original.
    ASSERT_EQ(Bytes(owner.get(), owner.get() + size), image);
    CMemDataObject fromImage;
    ASSERT_TRUE(fromImage.ReadBinaryImage(owner.get(), size));
    EXPECT_EQ(DescribeRecord(fromImage), DescribeRecord(record));

    CMemDataObject fromEntries;
    // This entry must be gone after ReadObject; if reading merged into the old content, the
    // descriptions would differ.
    ASSERT_TRUE(fromEntries.WriteInt32("stale", 1));
    ASSERT_TRUE(parsed.ReadObject("record", fromEntries));
    EXPECT_EQ(DescribeRecord(fromEntries), DescribeRecord(record));

    CDataBuffer readValue;
    ASSERT_TRUE(parsed.ReadObject("value", readValue));
    EXPECT_TRUE(readValue.EqualsDouble(0.1));
}

} // namespace
} // namespace Mirren::Serialization
