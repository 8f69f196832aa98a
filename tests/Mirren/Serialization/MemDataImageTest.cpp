// The binary image of a record: byte-exact layouts, round trips, a record inside a larger frame,
// and images from a peer that is not trusted (malformed, cut short, overcounted, deeply nested,
// mutated), which are refused whole.
#include "Mirren/Serialization/MemDataObject.h"

#include "SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace Mirren::Serialization
{
namespace
{

using Testing::Bytes;
using Testing::DescribeRecord;
using Testing::GetImage;

// Pieces of hand-written images.
const Bytes kMagic = {0x4D, 0x6E, 0x4D, 0x6D};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

Bytes U64(uint64_t value)
{
    Bytes bytes(8);
    for (int index = 0; index < 8; ++index)
        bytes[index] = static_cast<uint8_t>(value >> (8 * index));
    return bytes;
}

Bytes Header(uint64_t count)
{
    return Concat({kMagic, U64(count)});
}

Bytes Name(const char* name)
{
    return Bytes(name, name + std::strlen(name) + 1);
}

// Writes a chain of records nested depth deep, the outer one included; the innermost holds
// the Int32 "v".
struct CChain : public virtual ISerialize
{
    int depth;
    explicit CChain(int depth) : depth(depth) {}
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        if (depth == 1)
            return stream.WriteInt32("v", 1);
        return stream.WriteObject("o", CChain(depth - 1));
    }
};

CMemDataObject MakeRichRecord()
{
    CMemDataObject record;
    const uint8_t block[] = {0, 1, 2, 0xFF, 0};
    EXPECT_TRUE(record.WriteBool("flag", true));
    EXPECT_TRUE(record.WriteInt32("int", INT32_MIN));
    EXPECT_TRUE(record.WriteInt64("long", INT64_MAX));
    EXPECT_TRUE(record.WriteFloat("float", -1.5f));
    EXPECT_TRUE(record.WriteDouble("double", 6.02214076e23));
    EXPECT_TRUE(record.WriteString("text", "h\xC3\xA9llo"));
    EXPECT_TRUE(record.WriteString("emptyText", ""));
    EXPECT_TRUE(record.WriteString("nullText", nullptr));
    EXPECT_TRUE(record.WriteBytes("block", block, sizeof(block)));
    EXPECT_TRUE(record.WriteBytes("emptyBlock", nullptr, 0));
    EXPECT_TRUE(record.WriteObject("point", Testing::CPoint(3, -4)));
    EXPECT_TRUE(record.WriteObject("chain", CChain(3)));
    return record;
}

TEST(MemDataImageTest, EmptyRecordIsTwelveBytes)
{
    const CMemDataObject record;
    const Bytes expected = {0x4D, 0x6E, 0x4D, 0x6D, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(record.GetBinaryImageSize(), 12u);
    EXPECT_EQ(GetImage(record), expected);

    CMemDataObject read;
    ASSERT_TRUE(read.WriteInt32("stale", 1));
    uint64_t size = expected.size();
    ASSERT_TRUE(read.ReadBinaryImage(expected.data(), size));
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(read.GetEntryCount(), 0u);
}

TEST(MemDataImageTest, ExactImagesOfSingleEntries)
{
    CMemDataObject int32Record;
    ASSERT_TRUE(int32Record.WriteInt32("v", 2));
    CMemDataObject textRecord;
    ASSERT_TRUE(textRecord.WriteString("s", "abc"));
    CMemDataObject nestedRecord;
    ASSERT_TRUE(nestedRecord.WriteObject("o", CChain(1)));

    const struct
    {
        const char* name;
        const CMemDataObject& record;
        Bytes expected;
    } kCases[] = {
        {"Int32 v = 2", int32Record, {0x4D, 0x6E, 0x4D, 0x6D, 0x01, 0, 0, 0,
                                      0,    0,    0,    0,                   // magic, count 1
                                      0x76, 0x00,                            // "v"
                                      0x03,                                  // Int32
                                      0x04, 0,    0,    0,    0,    0, 0, 0, // length 4
                                      0x02, 0x00, 0x00, 0x00}},
        // The text's NUL is part of the payload: "abc" has length 4.
        {"String s = abc", textRecord, {0x4D, 0x6E, 0x4D, 0x6D, 0x01, 0,    0,    0,    0,
                                        0,    0,    0,    0x73, 0x00, 0x06, 0x04, 0,    0,
                                        0,    0,    0,    0,    0,    0x61, 0x62, 0x63, 0x00}},
        // A nested record has no length in front: the code byte is followed by its magic.
        {"Object o = {v = 1}",
         nestedRecord,
         {0x4D, 0x6E, 0x4D, 0x6D, 0x01, 0,    0, 0, 0, 0, 0,    0, 0x6F, 0x00,
          0x01, 0x4D, 0x6E, 0x4D, 0x6D, 0x01, 0, 0, 0, 0, 0,    0, 0,    0x76,
          0x00, 0x03, 0x04, 0,    0,    0,    0, 0, 0, 0, 0x01, 0, 0,    0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.record.GetBinaryImageSize(), c.expected.size());
        EXPECT_EQ(GetImage(c.record), c.expected);
        CMemDataObject read;
        uint64_t size = c.expected.size();
        ASSERT_TRUE(read.ReadBinaryImage(c.expected.data(), size));
        EXPECT_EQ(size, c.expected.size());
        EXPECT_EQ(DescribeRecord(read), DescribeRecord(c.record));
    }
    EXPECT_EQ(kCases[0].expected.size(), 27u);
}

TEST(MemDataImageTest, EveryTypeAndNestedRecordsRoundTrip)
{
    const CMemDataObject record = MakeRichRecord();
    const Bytes image = GetImage(record);

    CMemDataObject read;
    uint64_t size = image.size();
    ASSERT_TRUE(read.ReadBinaryImage(image.data(), size));
    EXPECT_EQ(size, image.size());
    EXPECT_EQ(DescribeRecord(read), DescribeRecord(record));

    int32_t number = 0;
    EXPECT_TRUE(read.ReadInt32("int", number));
    EXPECT_EQ(number, INT32_MIN);
    Testing::CPoint point;
    EXPECT_TRUE(read.ReadObject("point", point));
    EXPECT_EQ(point.x, 3);
    EXPECT_EQ(point.y, -4);
    char* text = nullptr;
    EXPECT_TRUE(read.ReadString("nullText", text));
    EXPECT_EQ(text, nullptr);
}

TEST(MemDataImageTest, RecordInsideLargerFrameReportsItsOwnSize)
{
    const CMemDataObject record = MakeRichRecord();
    const Bytes image = GetImage(record);
    const Bytes frame = Concat({image, GetImage(CMemDataObject()), Bytes{0xDE, 0xAD}});

    CMemDataObject read;
    uint64_t size = frame.size();
    ASSERT_TRUE(read.ReadBinaryImage(frame.data(), size));
    EXPECT_EQ(size, image.size());
    EXPECT_EQ(DescribeRecord(read), DescribeRecord(record));

    // The next record of the frame starts where the first one ended.
    uint64_t nextSize = frame.size() - size;
    ASSERT_TRUE(read.ReadBinaryImage(frame.data() + size, nextSize));
    EXPECT_EQ(nextSize, 12u);
}

TEST(MemDataImageTest, LenientImagesThatRead)
{
    const Bytes int32Entry = Concat({Name("v"), {0x03}, U64(4), {2, 0, 0, 0}});
    const struct
    {
        const char* name;
        Bytes image;
        uint64_t size;
        size_t entryCount;
        bool isInt32Readable; // "v" reads as the Int32 2
    } kCases[] = {
        // Bytes after the last counted entry belong to whatever follows the record.
        {"count 0 with bytes after the header", Concat({Header(0), int32Entry}), 12, 0, false},
        // The first value of a name wins.
        {"same name twice",
         Concat({Header(2), int32Entry, Name("v"), {0x03}, U64(4), {3, 0, 0, 0}}), 42, 1, true},
        // The reader does not check widths; the typed read does.
        {"Int32 with a 2-byte payload", Concat({Header(1), Name("v"), {0x03}, U64(2), {2, 0}}), 25,
         1, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject read;
        uint64_t size = c.image.size();
        ASSERT_TRUE(read.ReadBinaryImage(c.image.data(), size));
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(read.GetEntryCount(), c.entryCount);
        int32_t value = -1;
        EXPECT_EQ(read.ReadInt32("v", value), c.isInt32Readable);
        EXPECT_EQ(value, c.isInt32Readable ? 2 : -1);
        if (c.entryCount == 1)
        {
            EXPECT_EQ(read.FindEntry("v")->GetType(), DataBufferType::Int32);
        }
    }
}

// A refused image leaves nothing behind: neither the entries read before the fault nor the
// record's earlier content.
void ExpectRefused(const Bytes& image)
{
    CMemDataObject read;
    ASSERT_TRUE(read.WriteInt32("stale", 1));
    uint64_t size = image.size();
    EXPECT_FALSE(read.ReadBinaryImage(image.data(), size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(read.GetEntryCount(), 0u);
}

TEST(MemDataImageTest, MalformedImagesAreRefusedWithSizeZero)
{
    const Bytes int32Entry = Concat({Name("v"), {0x03}, U64(4), {2, 0, 0, 0}});
    const Bytes nested = Concat({Header(1), int32Entry});
    const struct
    {
        const char* name;
        Bytes image;
    } kCases[] = {
        {"no bytes", {}},
        {"shorter than the header", Concat({kMagic, Bytes(7, 0)})},
        {"wrong magic", Concat({{0x4D, 0x6E, 0x4D, 0x6E}, U64(0)})},
        {"type code 9", Concat({Header(1), Name("v"), {0x09}, U64(0)})},
        {"type code 255", Concat({Header(1), Name("v"), {0xFF}, U64(0)})},
        {"empty name", Concat({Header(1), {0x00, 0x03}, U64(4), {2, 0, 0, 0}})},
        {"name without NUL", Concat({Header(1), {'v', 'w'}})},
        {"name ends the data", Concat({Header(1), Name("v")})},
        {"length field cut short", Concat({Header(1), Name("v"), {0x03, 4, 0, 0, 0}})},
        {"payload runs past the end", Concat({Header(1), Name("v"), {0x03}, U64(5), {2, 0, 0, 0}})},
        {"length that wraps a position", Concat({Header(1), Name("v"), {0x07}, U64(~0ULL), {1}})},
        {"text without its NUL", Concat({Header(1), Name("s"), {0x06}, U64(3), {'a', 'b', 'c'}})},
        {"Object code ends the data", Concat({Header(1), Name("o"), {0x01}})},
        {"nested record with wrong magic", Concat({Header(1), Name("o"), {0x01, 0x4D}, U64(0)})},
        {"nested record cut short", Concat({Header(1), Name("o"), {0x01}, Header(1), Name("v")})},
        {"bad entry after a good one", Concat({Header(2), int32Entry, Name("w"), {0x0A}})},
        {"bad entry inside a nested record",
         Concat({Header(1), Name("o"), {0x01}, Header(2), int32Entry, {0x00}})},
        {"good nested record, outer entry missing", Concat({Header(2), Name("o"), {0x01}, nested})},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.image);
    }
    CMemDataObject read;
    uint64_t size = 12;
    EXPECT_FALSE(read.ReadBinaryImage(nullptr, size));
    EXPECT_EQ(size, 0u);
}

// A frame cut anywhere, between two entries included, must not read as a smaller record.
TEST(MemDataImageTest, EveryCutOfAnImageIsRefused)
{
    CMemDataObject nestedLast;
    ASSERT_TRUE(nestedLast.WriteObject("chain", CChain(3)));
    const struct
    {
        const char* name;
        Bytes image;
    } kCases[] = {
        {"every type", GetImage(MakeRichRecord())},
        // The innermost record ends the image: a cut there ends three records at once.
        {"nested record last", GetImage(nestedLast)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        for (size_t length = 0; length < c.image.size(); ++length)
        {
            SCOPED_TRACE(length);
            // An exactly sized copy, so that a read past the cut shows under the sanitizers.
            ExpectRefused(Bytes(c.image.begin(), c.image.begin() + length));
        }
        CMemDataObject read;
        uint64_t size = c.image.size();
        ASSERT_TRUE(read.ReadBinaryImage(c.image.data(), size));
        EXPECT_EQ(size, c.image.size());
    }
}

// A count above the entries present must neither read as complete nor take the bytes that
// follow the record for its own entries.
TEST(MemDataImageTest, CountsAboveTheEntriesPresentAreRefused)
{
    const Bytes int32Entry = Concat({Name("v"), {0x03}, U64(4), {2, 0, 0, 0}});
    const Bytes otherEntry = Concat({Name("w"), {0x03}, U64(4), {3, 0, 0, 0}});
    const struct
    {
        const char* name;
        Bytes image;
    } kCases[] = {
        {"count 2, one entry", Concat({Header(2), int32Entry})},
        {"count 1, no entry", Header(1)},
        {"largest count", Concat({Header(~0ULL), int32Entry})},
        // The nested record claims the outer record's second entry, which is then missing.
        {"nested count swallows the next outer entry",
         Concat({Header(2), Name("o"), {0x01}, Header(2), int32Entry, otherEntry})},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.image);
    }
}

// Only an Object is followed by something other than a payload length; a type code that ends
// the data is a value cut short, whatever its type.
TEST(MemDataImageTest, TypeCodeAtTheEndIsRefused)
{
    for (uint8_t code = 0; code <= kLastDataBufferTypeCode; ++code)
    {
        SCOPED_TRACE(static_cast<int>(code));
        ExpectRefused(Concat({Header(1), Name("v"), {code}}));
        ExpectRefused(
            Concat({Header(2), Name("u"), {0x03}, U64(4), {2, 0, 0, 0}, Name("v"), {code}}));
    }
}

TEST(MemDataImageTest, NestingDepthIsBounded)
{
    const int kDepths[] = {2, CMemDataObject::kMaxImageNestingDepth,
                           CMemDataObject::kMaxImageNestingDepth + 1, 1000};
    for (const int depth : kDepths)
    {
        SCOPED_TRACE(depth);
        CMemDataObject record;
        ASSERT_TRUE(CChain(depth).Serialize(record));
        const Bytes image = GetImage(record);
        CMemDataObject read;
        uint64_t size = image.size();
        const bool isAccepted = depth <= CMemDataObject::kMaxImageNestingDepth;
        EXPECT_EQ(read.ReadBinaryImage(image.data(), size), isAccepted);
        EXPECT_EQ(size, isAccepted ? image.size() : 0u);
    }
}

TEST(MemDataImageTest, WritingIntoTooSmallBufferWritesNothing)
{
    const CMemDataObject record = MakeRichRecord();
    Bytes buffer(record.GetBinaryImageSize() - 1, 0xAA);
    uint64_t written = 99;
    EXPECT_FALSE(record.WriteBinaryImage(buffer.data(), buffer.size(), written));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(buffer, Bytes(buffer.size(), 0xAA));
}

// Random damage to a valid image: every result either reads (within the bytes given, and
// writes back to an image that reads the same) or is refused with size 0. Run under the address
// sanitizer, an over-read of the exactly sized copies shows as a fault.
TEST(MemDataImageTest, MutatedImagesNeverCrash)
{
    const Bytes original = GetImage(MakeRichRecord());
    std::mt19937 random(20240611);
    constexpr int kRounds = 4000;
    int acceptedCount = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        Bytes image = original;
        const int mutations = 1 + static_cast<int>(random() % 4);
        for (int step = 0; step < mutations && !image.empty(); ++step)
        {
            const size_t at = random() % image.size();
            switch (random() % 5)
            {
            case 0:
                image[at] = static_cast<uint8_t>(random());
                break;
            case 1:
                image.resize(at);
                break;
            case 2:
                image.insert(image.begin() + static_cast<std::ptrdiff_t>(at),
                             static_cast<uint8_t>(random()));
                break;
            case 3:
                image.erase(image.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            default:
                for (size_t index = at; index < image.size() && index < at + 8; ++index)
                    image[index] = static_cast<uint8_t>(random());
                break;
            }
        }
        SCOPED_TRACE(round);
        const Bytes exact = image;
        CMemDataObject read;
        uint64_t size = exact.size();
        if (!read.ReadBinaryImage(exact.data(), size))
        {
            ASSERT_EQ(size, 0u);
            continue;
        }
        ++acceptedCount;
        ASSERT_LE(size, exact.size());
        const Bytes rewritten = GetImage(read);
        CMemDataObject again;
        uint64_t againSize = rewritten.size();
        ASSERT_TRUE(again.ReadBinaryImage(rewritten.data(), againSize));
        EXPECT_EQ(againSize, rewritten.size());
        EXPECT_EQ(DescribeRecord(again), DescribeRecord(read));
    }
    // Both outcomes occur, so the mutations reach past the header checks.
    EXPECT_GT(acceptedCount, 0);
    EXPECT_LT(acceptedCount, kRounds);
}

} // namespace
} // namespace Mirren::Serialization
