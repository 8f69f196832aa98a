// FLAC in Ogg through the decoder: other logical streams, garbage between pages and damaged pages
// are passed over, and a malformed first page is refused.
#include "Mirren/Audio/IO/OggPageReader.h"

#include "FlacTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

namespace
{

// Must match the -b 1024 given to flac in MakeOggFixture: the damage test counts lost samples in
// whole blocks of 1024 * 2 = 2048.
constexpr uint32_t kOggPageReaderBlockFrames = 1024;
constexpr unsigned kOggPageReaderChannels = 2;
constexpr uint32_t kOtherSerialNumber = 0x5EED;

// Offsets count from the start of the stream. bytes covers header and body, so the header's length
// is bodyOffset - offset.
struct CPage
{
    size_t offset = 0;
    size_t bytes = 0;
    size_t bodyOffset = 0;
};

// Walks the pages by the lengths in their headers, without checking a checksum, and stops at the
// first place that doesn't start with OggS. Lacing values 255 and 10 give a body of 265 bytes, a
// page of 27 + 2 + 265 = 294 and a body starting 29 bytes in.
[[nodiscard]] std::vector<CPage> SplitPages(const std::vector<uint8_t>& stream)
{
    std::vector<CPage> pages;
    size_t at = 0;
    while (at + 27 <= stream.size() && std::memcmp(stream.data() + at, "OggS", 4) == 0)
    {
        const size_t segments = stream[at + 26];
        size_t body = 0;
        for (size_t index = 0; index < segments; ++index)
            body += stream[at + 27 + index];
        pages.push_back({at, 27 + segments + body, at + 27 + segments});
        at += 27 + segments + body;
    }
    return pages;
}

// Takes the highest bit first, starts at 0 and inverts nothing at the end. The page's own checksum
// field must still be zero when this runs.
[[nodiscard]] uint32_t OggCrc(const std::vector<uint8_t>& page)
{
    uint32_t crc = 0;
    for (const uint8_t byte : page)
    {
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// A page of another logical stream, with a correct checksum; the body is under 255 bytes.
[[nodiscard]] std::vector<uint8_t> OtherStreamPage(uint8_t headerType, uint32_t sequence,
                                                   const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> page = {'O', 'g', 'g', 'S', 0, headerType};
    page.resize(27, 0);
    // Both numbers are stored lowest byte first: 0x5EED becomes ED 5E 00 00.
    for (int index = 0; index < 4; ++index)
    {
        page[14 + index] = static_cast<uint8_t>(kOtherSerialNumber >> (8 * index));
        page[18 + index] = static_cast<uint8_t>(sequence >> (8 * index));
    }
    // One segment holds the whole body, and its length below 255 also ends the packet.
    page[26] = 1;
    page.push_back(static_cast<uint8_t>(body.size()));
    page.insert(page.end(), body.begin(), body.end());
    // Computed once all other bytes are in place and while bytes 22 to 25 are still zero; a later
    // change to the page would make it stale.
    const uint32_t crc = OggCrc(page);
    for (int index = 0; index < 4; ++index)
        page[22 + index] = static_cast<uint8_t>(crc >> (8 * index));
    return page;
}

struct COggFixture
{
    std::vector<uint8_t> bytes;
    std::vector<CPage> pages;
    std::vector<float> samples;
};

// When either tool fails the fixture comes back empty, so callers check pages before indexing
// them. The expected samples come from the flac tool's own decoding, not from the reader under
// test.
[[nodiscard]] COggFixture MakeOggFixture(const CScratchFolder& folder)
{
    COggFixture fixture;
    const std::string wavPath = folder.File("ogg.wav");
    const std::string flacPath = folder.File("ogg.flac");
    // flac runs only if sox succeeded, as it needs the WAV. One second is 44100 frames: 43 full
    // blocks and a last one of 68.
    if (!RunQuietly("sox -R -n -r 44100 -b 16 -c 2 -e signed-integer '" + wavPath +
                    "' synth 1 sine 100-5000 pinknoise vol 0.5") ||
        !RunQuietly("flac -s -f --ogg -b 1024 '" + wavPath + "' -o '" + flacPath + "'"))
        return fixture;
    fixture.bytes = ReadFileBytes(flacPath);
    fixture.pages = SplitPages(fixture.bytes);
    fixture.samples = ToExpectedFloats(DecodeWithFlacTool(flacPath, 16, true), 16);
    return fixture;
}

[[nodiscard]] std::vector<uint8_t> Splice(const std::vector<uint8_t>& bytes, size_t at,
                                          const std::vector<uint8_t>& inserted)
{
    std::vector<uint8_t> result(bytes.begin(), bytes.begin() + static_cast<long>(at));
    result.insert(result.end(), inserted.begin(), inserted.end());
    result.insert(result.end(), bytes.begin() + static_cast<long>(at), bytes.end());
    return result;
}

} // namespace

TEST(OggPageReaderTest, OtherStreamsAndGarbageArePassedOver)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const COggFixture fixture = MakeOggFixture(folder);
    // Also stops on an empty fixture, before pages[5] is read.
    ASSERT_GE(fixture.pages.size(), 8u);
    const std::vector<uint8_t> otherFirst =
        OtherStreamPage(0x02, 0, std::vector<uint8_t>(30, 0x01));
    const std::vector<uint8_t> otherLater =
        OtherStreamPage(0x00, 1, std::vector<uint8_t>(200, 0x4F));
    // Holds broken-off beginnings of the page marker and the two bytes a FLAC frame can start
    // with, so a search that settles for a partial match would go wrong here.
    const std::vector<uint8_t> garbage = {'O', 'g', 'g', 0, 'x', 0xFF, 0xF8, 'O', 'g', 1, 2, 3};
    const size_t middle = fixture.pages[5].offset;
    // In the second case the middle page goes in first: putting the 58 bytes of otherFirst in
    // front would shift the offset held in middle.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } kCases[] = {
        {"another codec's beginning page first", Splice(fixture.bytes, 0, otherFirst)},
        {"another stream's page between FLAC pages",
         Splice(Splice(fixture.bytes, middle, otherLater), 0, otherFirst)},
        {"garbage between pages", Splice(fixture.bytes, middle, garbage)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const CFlacDecoded decoded = DecodeFlacBytes(c.bytes);
        ASSERT_TRUE(decoded.isOpened);
        EXPECT_TRUE(decoded.samples == fixture.samples);
    }
}

// A page whose body fails its CRC is dropped whole; the frames it cut into fail their own CRC
// and decoding resumes at the next frame, so one run of whole frames is missing, no more.
TEST(OggPageReaderTest, DamagedPageLosesOnlyTheFramesItHeld)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const COggFixture fixture = MakeOggFixture(folder);
    ASSERT_GE(fixture.pages.size(), 8u);
    std::vector<uint8_t> bytes = fixture.bytes;
    // A page from the middle leaves whole frames on both sides of the gap, and keeps the short
    // last block out of the count.
    const CPage& page = fixture.pages[fixture.pages.size() / 2];
    // Flips one bit halfway through the body. The header and all lengths stay as they were, so the
    // next page is still found where this one ends.
    bytes[page.bodyOffset + (page.bytes - (page.bodyOffset - page.offset)) / 2] ^= 0x10;
    const CFlacDecoded decoded = DecodeFlacBytes(bytes);
    ASSERT_TRUE(decoded.isOpened);
    const size_t all = fixture.samples.size();
    const size_t got = decoded.samples.size();
    // Some samples must be lost; this also keeps the unsigned all - got below from wrapping.
    ASSERT_LT(got, all);
    EXPECT_EQ((all - got) % (kOggPageReaderBlockFrames * kOggPageReaderChannels), 0u);
    // Counts the samples before the gap, up to the first one that differs.
    size_t same = 0;
    while (same < got && decoded.samples[same] == fixture.samples[same])
        ++same;
    EXPECT_EQ(same % (kOggPageReaderBlockFrames * kOggPageReaderChannels), 0u);
    EXPECT_GT(same, 0u);
    // Everything after the gap is the end of the stream as it should be.
    EXPECT_TRUE(std::equal(decoded.samples.begin() + static_cast<long>(same), decoded.samples.end(),
                           fixture.samples.end() - static_cast<long>(got - same)));
    // Without samples after the gap the comparison above would be of two empty ranges, and pass.
    EXPECT_GT(got, same);
}

TEST(OggPageReaderTest, MalformedFirstPageIsRefused)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const COggFixture fixture = MakeOggFixture(folder);
    ASSERT_FALSE(fixture.pages.empty());
    const size_t body = fixture.pages[0].bodyOffset;
    // Here at counts from the start of the stream: the first case changes the page header, the
    // others the body behind it.
    const struct
    {
        const char* name;
        size_t at;
        uint8_t value;
    } kCases[] = {
        {"not a beginning page", 5, 0x00},         {"mapping major version 2", body + 5, 2},
        {"no fLaC marker", body + 9, 'F'},         {"first block not STREAMINFO", body + 13, 0x04},
        {"STREAMINFO of 33 bytes", body + 16, 33},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one byte alone differs from the good stream.
        std::vector<uint8_t> bytes = fixture.bytes;
        bytes[c.at] = c.value;
        EXPECT_FALSE(DecodeFlacBytes(bytes).isOpened);
    }
    // A beginning page of another codec with nothing after it leaves no FLAC stream to find.
    const std::vector<uint8_t> lone = OtherStreamPage(0x02, 0, std::vector<uint8_t>(51, 0x7F));
    // The body has the length of a FLAC first packet and its leading 0x7F, but not the letters
    // FLAC that must follow.
    EXPECT_FALSE(DecodeFlacBytes(lone).isOpened);
}

} // namespace Mirren::Audio::Test
