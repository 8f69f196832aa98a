// Bitmaps: row strides and pixel layouts of every depth, compatible bitmaps that keep their
// pixels to themselves, block copies between layouts, and single pixels.
#include "Platform/Bitmap.h"

#include "Platform/Brush.h"
#include "Platform/Drawing.h"
#include "Platform/GdiFlags.h"
#include "tests/Platform/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace Platform;
using Platform::Testing::CMemoryDc;
using Platform::Testing::MakeDib;
using Platform::Testing::MakeGreyTable;
using Platform::Testing::ReadWord;

constexpr int kWidth = 5;
constexpr int kHeight = 3;

TEST(BitmapTest, StridesAndPixelLayoutsByDepth)
{
    // One pixel set at (3, 1) through a memory context lands in the bytes of the depth's layout;
    // bottom-up bitmaps keep row 1 of 3 in memory row 1 as well, so row 0 is checked there too.
    const std::vector<CRgbQuad> twoColors = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    const struct
    {
        int bitsPerPixel;
        bool isTopDown;
        std::vector<CRgbQuad> colors;
        int stride;
        ColorRef set;
        ColorRef readBack;
        std::vector<std::uint8_t> bytes;  // at the pixel's first byte
        int firstByte;  // offset of the pixel from the start of the bits
    } kCases[] = {
        {32, true, {}, 20, MakeRgb(10, 20, 30), MakeRgb(10, 20, 30), {30, 20, 10, 255},
            1 * 20 + 3 * 4},
        {32, false, {}, 20, MakeRgb(10, 20, 30), MakeRgb(10, 20, 30), {30, 20, 10, 255},
            1 * 20 + 3 * 4},
        {24, false, {}, 16, MakeRgb(10, 20, 30), MakeRgb(10, 20, 30), {30, 20, 10},
            1 * 16 + 3 * 3},
        // 0RRRRRGGGGGBBBBB: red 31, green 16, blue 1.
        {16, true, {}, 12, MakeRgb(255, 128, 8), MakeRgb(255, 132, 8), {0x01, 0x7E},
            1 * 12 + 3 * 2},
        {8, true, MakeGreyTable(8), 8, MakeRgb(100, 100, 100), MakeRgb(100, 100, 100), {100},
            1 * 8 + 3},
        // Index 6 (grey 102) is the nearest of the 16 greys to 100, in the low half of byte 1.
        {4, true, MakeGreyTable(4), 4, MakeRgb(100, 100, 100), MakeRgb(102, 102, 102), {0x06},
            1 * 4 + 1},
        // White is index 1: bit 4 of the row's first byte.
        {1, true, twoColors, 4, MakeRgb(250, 250, 250), MakeRgb(255, 255, 255), {0x10}, 1 * 4},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.bitsPerPixel << (c.isTopDown ? " top-down" : ""));
        const auto dib = MakeDib(kWidth, kHeight, c.bitsPerPixel, c.isTopDown, c.colors);
        ASSERT_NE(dib.bits, nullptr);
        CBitmapDescription description;
        ASSERT_EQ(GetObject(dib.handle, sizeof(description), &description),
            static_cast<int>(sizeof(description)));
        EXPECT_EQ(description.width, kWidth);
        EXPECT_EQ(description.height, kHeight);
        EXPECT_EQ(description.bitsPixel, c.bitsPerPixel);
        EXPECT_EQ(description.widthBytes, c.stride);
        EXPECT_EQ(description.bits, dib.bits);
        const CMemoryDc memory(dib.handle);
        EXPECT_EQ(SetPixel(memory.Get(), 3, 1, c.set), c.set);
        EXPECT_EQ(GetPixel(memory.Get(), 3, 1), c.readBack);
        const std::vector<std::uint8_t> stored(
            dib.bits + c.firstByte, dib.bits + c.firstByte + c.bytes.size());
        EXPECT_EQ(stored, c.bytes);
        // The rest of the pixels keep their zero bytes (index 0 for palettes).
        EXPECT_EQ(GetPixel(memory.Get(), 2, 1), 0u);
        EXPECT_EQ(GetPixel(memory.Get(), 3, 0), 0u);
    }
}

TEST(BitmapTest, BottomUpRowsStartAtTheBottom)
{
    const auto dib = MakeDib(2, 3, 24, false);
    const CMemoryDc memory(dib.handle);
    SetPixel(memory.Get(), 0, 0, MakeRgb(1, 2, 3));
    // Row 0 is the last row in memory (stride 8).
    EXPECT_EQ(dib.bits[2 * 8 + 0], 3);
    EXPECT_EQ(dib.bits[2 * 8 + 2], 1);
    EXPECT_EQ(dib.bits[0], 0);
    // And what the caller writes into the bits is what drawing reads.
    dib.bits[0] = 0x44;
    EXPECT_EQ(GetPixel(memory.Get(), 0, 2), MakeRgb(0, 0, 0x44));
}

TEST(BitmapTest, CompatibleBitmapsHideTheirBitsButDraw)
{
    const GdiHandle bitmap = CreateCompatibleBitmap(kNoDc, 6, 4);
    CBitmapDescription description;
    ASSERT_NE(GetObject(bitmap, sizeof(description), &description), 0);
    EXPECT_EQ(description.bits, nullptr);
    EXPECT_EQ(description.bitsPixel, 32);
    EXPECT_EQ(description.width, 6);
    EXPECT_EQ(description.height, 4);
    const CMemoryDc memory(bitmap);
    const GdiHandle brush = CreateSolidBrush(MakeRgb(0, 200, 0));
    FillRect(memory.Get(), {1, 1, 3, 3}, static_cast<std::uintptr_t>(brush));
    DeleteObject(brush);
    EXPECT_EQ(GetPixel(memory.Get(), 2, 2), MakeRgb(0, 200, 0));
    EXPECT_EQ(GetPixel(memory.Get(), 3, 3), 0u);
    EXPECT_EQ(CreateCompatibleBitmap(kNoDc, 0, 4), kNoGdiObject);
}

TEST(BitmapTest, RefusedSizesAndFormats)
{
    EXPECT_EQ(MakeDib(0, 10, 32, true).handle, kNoGdiObject);
    EXPECT_EQ(MakeDib(10, 0, 32, true).handle, kNoGdiObject);
    EXPECT_EQ(MakeDib(-3, 10, 32, true).handle, kNoGdiObject);
    EXPECT_EQ(MakeDib(10, 10, 12, true).handle, kNoGdiObject);
    EXPECT_EQ(MakeDib(1 << 20, 1 << 20, 32, true).handle, kNoGdiObject);
}

TEST(BitmapTest, BitBltConvertsBetween24And32Bits)
{
    const auto source = MakeDib(4, 3, 24, false);
    const auto middle = MakeDib(4, 3, 32, true);
    const auto back = MakeDib(4, 3, 24, true);
    const CMemoryDc from(source.handle);
    const CMemoryDc via(middle.handle);
    const CMemoryDc to(back.handle);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(from.Get(), x, y, MakeRgb(10 * x, 20 * y, 5 * x + y));
    ASSERT_TRUE(BitBlt(via.Get(), 0, 0, 4, 3, from.Get(), 0, 0, Rop::SrcCopy));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const std::uint32_t expected = 0xFF000000u | (10u * x) << 16 | (20u * y) << 8 |
                static_cast<std::uint32_t>(5 * x + y);
            EXPECT_EQ(ReadWord(middle.bits + 4 * (4 * y + x)), expected);
        }
    ASSERT_TRUE(BitBlt(to.Get(), 0, 0, 4, 3, via.Get(), 0, 0, Rop::SrcCopy));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetPixel(to.Get(), x, y), GetPixel(from.Get(), x, y));
    EXPECT_FALSE(BitBlt(to.Get(), 0, 0, 4, 3, via.Get(), 0, 0, 0x00EE0086));
}

TEST(BitmapTest, BitBltCopiesBitsWrittenByTheCallerWhateverTheirFourthByte)
{
    // Callers fill 32-bit sections through the bits pointer and leave the unused byte as they
    // like; the copy must carry the colours, not read that byte as transparency.
    for (const std::uint8_t fourth : {std::uint8_t{0}, std::uint8_t{0x80}, std::uint8_t{0xFF}})
    {
        SCOPED_TRACE(testing::Message() << "fourth byte " << int{fourth});
        const auto source = MakeDib(3, 2, 32, true);
        const auto target = MakeDib(3, 2, 24, true);
        for (int pixel = 0; pixel < 6; ++pixel)
        {
            std::uint8_t* const bytes = source.bits + 4 * pixel;
            bytes[0] = static_cast<std::uint8_t>(40 * pixel + 10);  // blue
            bytes[1] = static_cast<std::uint8_t>(200 - 30 * pixel);  // green
            bytes[2] = static_cast<std::uint8_t>(250 - pixel);  // red
            bytes[3] = fourth;
        }
        const CMemoryDc from(source.handle);
        const CMemoryDc to(target.handle);
        ASSERT_TRUE(BitBlt(to.Get(), 0, 0, 3, 2, from.Get(), 0, 0, Rop::SrcCopy));
        for (int pixel = 0; pixel < 6; ++pixel)
            EXPECT_EQ(GetPixel(to.Get(), pixel % 3, pixel / 3),
                MakeRgb(250 - pixel, 200 - 30 * pixel, 40 * pixel + 10))
                << "pixel " << pixel;
    }
}

TEST(BitmapTest, BitBltMovesByBothViewportsAndKeepsInsideTheSource)
{
    const auto source = MakeDib(4, 4, 32, true);
    const auto target = MakeDib(8, 8, 32, true);
    const CMemoryDc from(source.handle);
    const CMemoryDc to(target.handle);
    const GdiHandle brush = CreateSolidBrush(MakeRgb(0, 0, 255));
    FillRect(from.Get(), {0, 0, 4, 4}, static_cast<std::uintptr_t>(brush));
    DeleteObject(brush);
    SetPixel(from.Get(), 3, 3, MakeRgb(255, 0, 0));
    SetViewportOrgEx(from.Get(), 1, 1, nullptr);
    SetViewportOrgEx(to.Get(), 2, 0, nullptr);
    // Logical (2, 2) of the source is its pixel (3, 3); it lands on device (2 + 2, 0 + 3).
    ASSERT_TRUE(BitBlt(to.Get(), 2, 3, 6, 6, from.Get(), 2, 2, Rop::SrcCopy));
    SetViewportOrgEx(to.Get(), 0, 0, nullptr);
    EXPECT_EQ(GetPixel(to.Get(), 4, 3), MakeRgb(255, 0, 0));
    // The block reaches past the source's edge: only the one pixel inside is copied.
    EXPECT_EQ(GetPixel(to.Get(), 5, 3), 0u);
    EXPECT_EQ(GetPixel(to.Get(), 4, 4), 0u);
    EXPECT_EQ(GetPixel(to.Get(), 3, 2), 0u);
}

TEST(BitmapTest, BitBltWithinOneBitmapReadsTheOriginal)
{
    const auto dib = MakeDib(4, 1, 32, true);
    const CMemoryDc memory(dib.handle);
    for (int x = 0; x < 4; ++x)
        SetPixel(memory.Get(), x, 0, MakeRgb(x + 1, 0, 0));
    ASSERT_TRUE(BitBlt(memory.Get(), 1, 0, 3, 1, memory.Get(), 0, 0, Rop::SrcCopy));
    EXPECT_EQ(GetPixel(memory.Get(), 0, 0), MakeRgb(1, 0, 0));
    EXPECT_EQ(GetPixel(memory.Get(), 1, 0), MakeRgb(1, 0, 0));
    EXPECT_EQ(GetPixel(memory.Get(), 2, 0), MakeRgb(2, 0, 0));
    EXPECT_EQ(GetPixel(memory.Get(), 3, 0), MakeRgb(3, 0, 0));
}

TEST(BitmapTest, SystemColorsAndTheirBrushes)
{
    EXPECT_EQ(GetSysColor(SysColor::Window), MakeRgb(255, 255, 255));
    EXPECT_EQ(GetSysColor(SysColor::WindowText), MakeRgb(0, 0, 0));
    EXPECT_EQ(GetSysColor(SysColor::ButtonFace), MakeRgb(240, 240, 240));
    const auto dib = MakeDib(2, 1, 32, true);
    const CMemoryDc memory(dib.handle);
    const GdiHandle face = GetSysColorBrush(SysColor::ButtonFace);
    FillRect(memory.Get(), {0, 0, 1, 1}, static_cast<std::uintptr_t>(face));
    // A class background names a system colour as its index + 1.
    FillRect(memory.Get(), {1, 0, 2, 1}, SysColor::Window + 1);
    EXPECT_EQ(GetPixel(memory.Get(), 0, 0), MakeRgb(240, 240, 240));
    EXPECT_EQ(GetPixel(memory.Get(), 1, 0), MakeRgb(255, 255, 255));
    // Stock brushes stay.
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetObjectType(face), ObjectType::Brush);
}

// An application sets colours of the scheme: they are read back, and the stock brush and a class
// background of that colour paint them; a list naming an unknown index sets none of its colours.
TEST(BitmapTest, SetColorsOfTheSchemeAreWhatItsBrushesPaint)
{
    const ColorRef earlier[2] = {GetSysColor(SysColor::Menu), GetSysColor(SysColor::MenuText)};
    const int indexes[2] = {SysColor::Menu, SysColor::MenuText};
    const ColorRef dark[2] = {MakeRgb(31, 36, 42), MakeRgb(214, 220, 227)};
    ASSERT_TRUE(SetSysColors(2, indexes, dark));
    EXPECT_EQ(GetSysColor(SysColor::Menu), dark[0]);
    EXPECT_EQ(GetSysColor(SysColor::MenuText), dark[1]);
    const auto dib = MakeDib(2, 1, 32, true);
    const CMemoryDc memory(dib.handle);
    FillRect(memory.Get(), {0, 0, 1, 1},
             static_cast<std::uintptr_t>(GetSysColorBrush(SysColor::Menu)));
    FillRect(memory.Get(), {1, 0, 2, 1}, SysColor::MenuText + 1);
    EXPECT_EQ(GetPixel(memory.Get(), 0, 0), dark[0]);
    EXPECT_EQ(GetPixel(memory.Get(), 1, 0), dark[1]);

    const int withUnknown[2] = {SysColor::Menu, SysColor::Count};
    const ColorRef light[2] = {MakeRgb(250, 250, 250), MakeRgb(1, 2, 3)};
    EXPECT_FALSE(SetSysColors(2, withUnknown, light));
    EXPECT_EQ(GetSysColor(SysColor::Menu), dark[0]);

    ASSERT_TRUE(SetSysColors(2, indexes, earlier));
    EXPECT_EQ(GetSysColor(SysColor::Menu), earlier[0]);
}

} // namespace
