// The BMP reader: 24-bit bottom-up, 32-bit top-down and 8-bit palette files read right; files
// that are cut short, too large or lie in their headers are refused.
#include "Platform/BmpFile.h"

#include "Platform/Drawing.h"
#include "Platform/GdiFlags.h"
#include "tests/Platform/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace
{

using namespace Platform;
using Platform::Testing::CMemoryDc;

// Builds small BMP files in memory, hands them to ReadBmp, and checks the resulting bitmaps
// through their description, their raw bits or single pixels. MakeBmp lays out a valid file with
// Put16 and Put32, and the refusal cases then overwrite header fields at the same fixed offsets.
// The last test writes such a file to disk to reach the reader through LoadImage.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Lowest byte first, as BMP headers store numbers: 40 becomes 40, 0, 0, 0. The four bytes must
// already exist, since nothing here grows the vector.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A file with a 40-byte header, the colour table and the rows as given.
std::vector<std::uint8_t> MakeBmp(int width, int height, int bitCount,
    const std::vector<CRgbQuad>& colors, const std::vector<std::uint8_t>& pixels)
{
    // The file header takes 14 bytes, the info header 40 and each colour 4, so three colours put
    // the pixels at 54 + 12 = 66.
    const std::size_t pixelsOffset = 14 + 40 + 4 * colors.size();
    // Zero-filled, so fields not written below, such as the compression at offset 30, read as 0,
    // which means uncompressed.
    std::vector<std::uint8_t> bytes(pixelsOffset);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<std::uint32_t>(pixelsOffset + pixels.size()));
    Put32(bytes, 10, static_cast<std::uint32_t>(pixelsOffset));
    Put32(bytes, 14, 40);
    Put32(bytes, 18, static_cast<std::uint32_t>(width));
    // A negative height marks rows stored top-down; the cast keeps its two's complement bits, so
    // -1 is written as 0xFFFFFFFF.
    Put32(bytes, 22, static_cast<std::uint32_t>(height));
    Put16(bytes, 26, 1);
    Put16(bytes, 28, static_cast<std::uint32_t>(bitCount));
    Put32(bytes, 46, static_cast<std::uint32_t>(colors.size()));
    // Copied as they lie in memory, which relies on CRgbQuad having the file's order of blue,
    // green, red and a reserved byte.
    for (std::size_t i = 0; i < colors.size(); ++i)
        std::memcpy(&bytes[54 + 4 * i], &colors[i], 4);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

// 2 x 2, 24 bits, bottom-up: the file's first row is the picture's bottom row.
std::vector<std::uint8_t> MakeBottomUp24()
{
    return MakeBmp(2, 2, 24, {},
        {1, 2, 3, 4, 5, 6, 0, 0,  // bottom row: (3, 2, 1), (6, 5, 4)
            7, 8, 9, 10, 11, 12, 0, 0});  // top row
}

// A failed lookup is reported but does not stop the test, as EXPECT is not fatal. The bits pointer
// in the result belongs to the bitmap, so it is of use only until that is deleted.
CBitmapDescription Describe(GdiHandle bitmap)
{
    CBitmapDescription description;
    EXPECT_NE(GetObject(bitmap, sizeof(description), &description), 0);
    return description;
}

TEST(BmpFileTest, Reads24BitBottomUp)
{
    const std::vector<std::uint8_t> file = MakeBottomUp24();
    const GdiHandle bitmap = ReadBmp(file.data(), file.size());
    ASSERT_NE(bitmap, kNoGdiObject);
    const CBitmapDescription description = Describe(bitmap);
    EXPECT_EQ(description.width, 2);
    EXPECT_EQ(description.height, 2);
    EXPECT_EQ(description.bitsPixel, 24);
    const CMemoryDc memory(bitmap);
    // The top row comes from the file's second row, 7, 8, 9, stored as blue, green, red; hence red
    // 9, green 8, blue 7.
    EXPECT_EQ(GetPixel(memory.Get(), 0, 0), MakeRgb(9, 8, 7));
    EXPECT_EQ(GetPixel(memory.Get(), 1, 0), MakeRgb(12, 11, 10));
    EXPECT_EQ(GetPixel(memory.Get(), 0, 1), MakeRgb(3, 2, 1));
    EXPECT_EQ(GetPixel(memory.Get(), 1, 1), MakeRgb(6, 5, 4));
}

TEST(BmpFileTest, Reads32BitTopDownWithItsAlpha)
{
    // Two 4-byte pixels fill the row exactly, so there is no padding. Alpha 128 is kept, and the
    // colours are not multiplied by it.
    const std::vector<std::uint8_t> file =
        MakeBmp(2, -1, 32, {}, {200, 100, 50, 128, 1, 2, 3, 255});
    const GdiHandle bitmap = ReadBmp(file.data(), file.size());
    ASSERT_NE(bitmap, kNoGdiObject);
    const CBitmapDescription description = Describe(bitmap);
    EXPECT_EQ(description.bitsPixel, 32);
    ASSERT_NE(description.bits, nullptr);
    const auto* const bits = static_cast<const std::uint8_t*>(description.bits);
    EXPECT_EQ(std::vector<std::uint8_t>(bits, bits + 8),
        (std::vector<std::uint8_t>{200, 100, 50, 128, 1, 2, 3, 255}));
    DeleteObject(bitmap);
}

TEST(BmpFileTest, Reads8BitPalette)
{
    const std::vector<CRgbQuad> colors = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 128, 255, 0}};
    // 3 x 1: indexes 2, 1, 0, padded to 4 bytes.
    const std::vector<std::uint8_t> file = MakeBmp(3, 1, 8, colors, {2, 1, 0, 0});
    const GdiHandle bitmap = ReadBmp(file.data(), file.size());
    ASSERT_NE(bitmap, kNoGdiObject);
    EXPECT_EQ(Describe(bitmap).bitsPixel, 8);
    const CMemoryDc memory(bitmap);
    // The first pixel is index 2, whose entry has blue 0, green 128 and red 255.
    EXPECT_EQ(GetPixel(memory.Get(), 0, 0), MakeRgb(255, 128, 0));
    EXPECT_EQ(GetPixel(memory.Get(), 1, 0), MakeRgb(0, 0, 255));
    EXPECT_EQ(GetPixel(memory.Get(), 2, 0), MakeRgb(0, 0, 0));
}

TEST(BmpFileTest, RefusesFilesThatLie)
{
    // Starts from a valid file of 54 + 16 = 70 bytes, and each entry breaks one rule. A height of
    // 16000 would need 16000 rows of 8 bytes where only 16 bytes follow. The last entry changes
    // two fields, since 3 colours are too many only for a depth of 1 bit, which has 2.
    const struct
    {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    } kCases[] = {
        {"cut in the pixels", [](auto& b) { b.resize(b.size() - 1); }},
        {"cut in the header", [](auto& b) { b.resize(30); }},
        {"only a file header", [](auto& b) { b.resize(14); }},
        {"not a bitmap file", [](auto& b) { b[1] = 'X'; }},
        {"pixels said to start past the end", [](auto& b) { Put32(b, 10, 0x7FFFFFF0u); }},
        {"pixels said to start inside the header", [](auto& b) { Put32(b, 10, 20); }},
        {"unknown header size", [](auto& b) { Put32(b, 14, 41); }},
        {"header larger than the file", [](auto& b) { Put32(b, 14, 124); }},
        {"wider than the cap", [](auto& b) { Put32(b, 18, 20000); }},
        {"taller than the file", [](auto& b) { Put32(b, 22, 16000); }},
        {"taller than the cap, top-down",
            [](auto& b) { Put32(b, 22, static_cast<std::uint32_t>(-20000)); }},
        {"no width", [](auto& b) { Put32(b, 18, 0); }},
        {"negative width", [](auto& b) { Put32(b, 18, static_cast<std::uint32_t>(-2)); }},
        {"no height", [](auto& b) { Put32(b, 22, 0); }},
        {"two planes", [](auto& b) { Put16(b, 26, 2); }},
        {"an unknown depth", [](auto& b) { Put16(b, 28, 12); }},
        {"run-length compression", [](auto& b) { Put32(b, 30, 1); }},
        {"more colours than the depth has", [](auto& b) { Put16(b, 28, 1); Put32(b, 46, 3); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A fresh file for each case, so that one case's damage cannot cause the next one's
        // refusal.
        std::vector<std::uint8_t> file = MakeBottomUp24();
        c.spoil(file);
        EXPECT_EQ(ReadBmp(file.data(), file.size()), kNoGdiObject);
    }
    // A palette that would run into the pixels.
    std::vector<std::uint8_t> file = MakeBmp(3, 1, 8, {{}, {}, {}}, {2, 1, 0, 0});
    // 200 colours would take 800 bytes from offset 54 up to 854, far past the pixels at 66 and the
    // file's 70 bytes.
    Put32(file, 46, 200);
    EXPECT_EQ(ReadBmp(file.data(), file.size()), kNoGdiObject);
    EXPECT_EQ(ReadBmp(nullptr, 0), kNoGdiObject);
}

TEST(BmpFileTest, LoadImageReadsAFile)
{
    namespace fs = std::filesystem;
    const fs::path path = fs::current_path() / "bmp-file-test.bmp";
    const std::vector<std::uint8_t> bytes = MakeBottomUp24();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before LoadImage opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    constexpr unsigned kFlags = Image::CreateDibSection | Image::DefaultSize | Image::LoadFromFile;
    static_assert(kFlags == 0x2050);
    // Width and height 0 together with DefaultSize leave the picture at the file's own size, 2
    // wide.
    const GdiHandle bitmap = LoadImage(nullptr, path.c_str(), Image::Bitmap, 0, 0, kFlags);
    ASSERT_NE(bitmap, kNoGdiObject);
    EXPECT_EQ(Describe(bitmap).width, 2);
    DeleteObject(bitmap);
    // The file is still there and valid; the image type alone, 1 instead of Image::Bitmap, causes
    // the refusal.
    EXPECT_EQ(LoadImage(nullptr, path.c_str(), 1, 0, 0, kFlags), kNoGdiObject);
    const std::string missing = path.string() + ".missing";
    EXPECT_EQ(LoadImage(nullptr, missing.c_str(), Image::Bitmap, 0, 0, kFlags), kNoGdiObject);
    fs::remove(path);
}

} // namespace
