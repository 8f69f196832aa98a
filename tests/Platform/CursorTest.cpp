// Cursors: the shared standard cursors, the cursor shown, and the reader of cursor files (a
// monochrome DIB image and a PNG image made here byte by byte, and files cut short or lying).
#include "WindowTestSupport.h"

#include "Platform/Cursor.h"

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace Platform;
using Bytes = std::vector<std::uint8_t>;

// Builds cursor files in memory, has the platform decode them and checks the resulting pixels, hot
// spots and refusals. The image makers produce a payload, MakeCursorFile wraps payloads in a
// directory, and Load hands the bytes to the reader. The refusal tests start from a file that
// loads and damage a copy, so a refusal can be put down to the damage. The remaining tests cover
// reading from a path, the shared standard cursors, the cursor currently shown, and the record of
// whether the pointer has moved since it was placed.
void CursorPut16(Bytes& bytes, unsigned value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low byte first, as the format wants: 40 becomes 28 00 00 00 in hexadecimal.
void CursorPut32(Bytes& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Overwrites four bytes in place, low byte first. The bytes up to at + 3 must already exist, as
// nothing here checks or grows the vector.
void Set32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The width and height are what the directory claims, held apart from the payload so that a test
// can make the two disagree. Each is written as one byte.
struct CImageEntry
{
    int width = 0;
    int height = 0;
    CPoint hotSpot;
    Bytes payload;
};

// The container: directory, entries, then the payloads in order.
Bytes MakeCursorFile(const std::vector<CImageEntry>& entries)
{
    Bytes file;
    CursorPut16(file, 0);
    // Type 2 marks a cursor file; 1 would be an icon.
    CursorPut16(file, 2);
    CursorPut16(file, static_cast<unsigned>(entries.size()));
    // Payloads start after the 6-byte header and 16 bytes for each entry: at 22 for one image, at
    // 54 for three.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const CImageEntry& entry : entries)
    {
        file.push_back(static_cast<std::uint8_t>(entry.width));
        file.push_back(static_cast<std::uint8_t>(entry.height));
        file.push_back(0);
        file.push_back(0);
        // Cursor entries hold the hot spot in the two words that an icon uses for its planes and
        // bit depth.
        CursorPut16(file, static_cast<unsigned>(entry.hotSpot.x));
        CursorPut16(file, static_cast<unsigned>(entry.hotSpot.y));
        CursorPut32(file, static_cast<std::uint32_t>(entry.payload.size()));
        CursorPut32(file, offset);
        // This running sum holds only while the loop below writes the payloads in the same order
        // and with nothing between them.
        offset += static_cast<std::uint32_t>(entry.payload.size());
    }
    for (const CImageEntry& entry : entries)
        file.insert(file.end(), entry.payload.begin(), entry.payload.end());
    return file;
}

// A one-bit image with black and white in its colour table: the left 8 columns masked out, the
// rest white above row 16 and black below.
Bytes MakeMonochromeDib(int side)
{
    Bytes dib;
    CursorPut32(dib, 40);
    CursorPut32(dib, static_cast<std::uint32_t>(side));
    // The header's height counts the colour rows and the mask rows together, so a cursor of 32
    // rows says 64.
    CursorPut32(dib, static_cast<std::uint32_t>(2 * side));
    CursorPut16(dib, 1);
    CursorPut16(dib, 1);
    // These six fields complete the 40-byte header. Zero means, among others, no compression and a
    // colour table of the full size for the depth, here two entries.
    for (int i = 0; i < 6; ++i)
        CursorPut32(dib, 0);
    CursorPut32(dib, 0x000000);
    CursorPut32(dib, 0xFFFFFF);
    // Rows are padded to whole 32-bit words: a side of 16 or 32 gives 4 bytes, 48 gives 8.
    const int stride = ((side + 31) / 32) * 4;
    Bytes colors(static_cast<std::size_t>(stride * side), 0);
    Bytes mask(colors.size(), 0);
    for (int y = 0; y < side; ++y)
    {
        // For a side of 32, the top row y = 0 lands at byte 31 * 4 = 124, the last row stored.
        const int row = (side - 1 - y) * stride;  // bottom-up
        for (int x = 0; x < side; ++x)
        {
            // The leftmost pixel is the highest bit of its byte, so x = 10 is bit 0x20 of byte 1.
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            // A masked pixel keeps colour 0, which makes it transparent; masked white would mean
            // inverting the screen.
            if (x < 8)
                mask[row + x / 8] |= bit;
            else if (y < side / 2)
                colors[row + x / 8] |= bit;
        }
    }
    // The reader expects the colour rows first and the mask straight after them.
    dib.insert(dib.end(), colors.begin(), colors.end());
    dib.insert(dib.end(), mask.begin(), mask.end());
    return dib;
}

// Cairo may deliver the PNG in several pieces, so each is added to the end. The closure must point
// to a Bytes.
cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length)
{
    auto* const bytes = static_cast<Bytes*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A PNG filled with half-transparent red.
Bytes MakePng(int side)
{
    cairo_surface_t* const surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* const context = cairo_create(surface);
    cairo_set_source_rgba(context, 1.0, 0.0, 0.0, 0.5);
    cairo_paint(context);
    // The context can go before the file is written, because the surface holds the pixels and has
    // its own reference until it is destroyed below.
    cairo_destroy(context);
    Bytes png;
    cairo_surface_write_to_png_stream(surface, &AppendPng, &png);
    cairo_surface_destroy(surface);
    return png;
}

CursorHandle Load(const Bytes& bytes)
{
    return LoadCursorFromMemory(bytes.data(), bytes.size());
}

// Rows follow one another from the top without padding. The caller must keep x and y inside the
// image.
std::uint32_t PixelAt(const CCursorImage& image, int x, int y)
{
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

class CursorTest : public Testing::CWindowTest
{
};

TEST_F(CursorTest, MonochromeCursorKeepsItsHotSpotSizeAndMask)
{
    const Bytes file = MakeCursorFile({{32, 32, {15, 15}, MakeMonochromeDib(32)}});
    // The sum is 6 for the header, 16 for the entry, 40 for the DIB header, 8 for the colour
    // table, and 128 each for colours and mask.
    EXPECT_EQ(file.size(), 326u);
    const CursorHandle cursor = Load(file);
    ASSERT_NE(cursor, kNoCursor);
    CCursorImage image;
    ASSERT_TRUE(GetCursorImage(cursor, image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.hotSpot, (CPoint{15, 15}));
    ASSERT_EQ(image.pixels.size(), 32u * 32u);
    // The points checked sit on the borders of the pattern: columns 7 and 8 on either side of the
    // mask, rows 15 and 16 on either side of the change from white to black.
    EXPECT_EQ(PixelAt(image, 0, 0), 0u);
    EXPECT_EQ(PixelAt(image, 7, 31), 0u);
    EXPECT_EQ(PixelAt(image, 8, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(image, 31, 15), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(image, 20, 16), 0xFF000000u);
    EXPECT_TRUE(DestroyCursor(cursor));
    // Once destroyed, the handle is dead both for reading and for a second destruction.
    EXPECT_FALSE(GetCursorImage(cursor, image));
    EXPECT_FALSE(DestroyCursor(cursor));
}

TEST_F(CursorTest, ThePngImageNearestTheCursorSizeIsChosen)
{
    // Each image has a hot spot of its own, so the one reported also tells which image was picked.
    const Bytes file = MakeCursorFile({{16, 16, {1, 2}, MakeMonochromeDib(16)},
        {32, 32, {3, 4}, MakePng(32)}, {48, 48, {5, 6}, MakePng(48)}});
    const CursorHandle cursor = Load(file);
    ASSERT_NE(cursor, kNoCursor);
    CCursorImage image;
    ASSERT_TRUE(GetCursorImage(cursor, image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.hotSpot, (CPoint{3, 4}));
    // Premultiplied half-transparent red.
    EXPECT_EQ(PixelAt(image, 10, 10) >> 24, 0x80u);
    // Full red multiplied by the alpha comes out near 0x80, where unmultiplied red would be 0xFF.
    // One step is allowed for rounding.
    EXPECT_NEAR(static_cast<int>((PixelAt(image, 10, 10) >> 16) & 0xFF), 0x80, 1);
    EXPECT_EQ(PixelAt(image, 10, 10) & 0xFFFF, 0u);
}

TEST_F(CursorTest, FilesCutShortOrLyingAreRefused)
{
    const Bytes good = MakeCursorFile({{32, 32, {15, 15}, MakeMonochromeDib(32)}});
    ASSERT_NE(Load(good), kNoCursor);
    // The entry at 6; the DIB header at 22, its colour table at 62, its rows at 70.
    const struct
    {
        // In the entry, the width is at 6, the hot spot at 10, the payload size at 14 and its
        // offset at 18. In the DIB header, the height is at 30, planes at 34, depth at 36,
        // compression at 38 and the number of colours at 54. The good file has 326 bytes with a
        // payload of 304, so an offset of 300 would run to 604.
        const char* name;
        std::size_t at;  // the byte changed (or where the file ends, for cuts)
        std::uint32_t value;
        int width;  // 1, 2 or 4 bytes written; 0 cuts the file at 'at'
    } kCases[] = {
        {"empty", 0, 0, 0},
        {"directory cut", 5, 0, 0},
        {"entry cut", 21, 0, 0},
        {"no payload", 22, 0, 0},
        {"header cut", 61, 0, 0},
        {"pixels cut", 200, 0, 0},
        {"mask one byte short", 325, 0, 0},
        {"icon, not cursor", 2, 1, 2},
        {"no images", 4, 0, 2},
        {"more images than bytes", 4, 200, 2},
        {"payload inside the directory", 18, 6, 4},
        {"payload past the end", 18, 300, 4},
        {"payload size past the end", 14, 1000, 4},
        {"empty payload", 14, 0, 4},
        {"rows past the payload's size", 14, 100, 4},
        {"hot spot outside", 10, 32, 2},
        {"directory width differs", 6, 16, 1},
        {"height not doubled", 30, 32, 4},
        {"two planes", 34, 2, 2},
        {"unknown depth", 36, 2, 2},
        {"compressed", 38, 1, 4},
        {"more colours than the depth has", 54, 3, 4},
        {"unknown header size", 22, 12, 4},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Every case damages a fresh copy, so no earlier change is carried along.
        Bytes bad = good;
        if (c.width == 0)
            bad.resize(c.at);
        else if (c.width == 4)
            Set32(bad, c.at, c.value);
        else
            for (int i = 0; i < c.width; ++i)
                bad[c.at + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
        EXPECT_EQ(Load(bad), kNoCursor);
    }
    // A PNG whose size is not the directory's, and an animated cursor.
    EXPECT_EQ(Load(MakeCursorFile({{32, 32, {0, 0}, MakePng(16)}})), kNoCursor);
    const std::string riff = "RIFF\x20\0\0\0ACONanih";
    EXPECT_EQ(Load(Bytes(riff.begin(), riff.end())), kNoCursor);
    EXPECT_EQ(LoadCursorFromMemory(nullptr, 100), kNoCursor);
}

TEST_F(CursorTest, EveryShorterPrefixOfAGoodFileIsRefused)
{
    for (const Bytes& good : {MakeCursorFile({{32, 32, {15, 15}, MakeMonochromeDib(32)}}),
             MakeCursorFile({{32, 32, {1, 1}, MakePng(32)}})})
    {
        ASSERT_NE(Load(good), kNoCursor);
        // Stops one short of the full size, so even the loss of the last byte must be noticed, in
        // both a DIB and a PNG payload.
        for (std::size_t size = 0; size < good.size(); ++size)
        {
            SCOPED_TRACE(size);
            // A vector of exactly this length, rather than a shorter count over the whole file,
            // lets memory checkers catch a read past the end.
            const Bytes prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_EQ(Load(prefix), kNoCursor);
        }
    }
}

TEST_F(CursorTest, CursorFilesAreReadFromTheirPath)
{
    const Bytes file = MakeCursorFile({{32, 32, {15, 15}, MakeMonochromeDib(32)}});
    const std::string path = ::testing::TempDir() + "/cursor-test.cur";
    {
        // The enclosing block closes the stream, so the bytes are on disk before the file is
        // loaded.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()),
            static_cast<std::streamsize>(file.size()));
    }
    const CursorHandle cursor = LoadCursorFromFile(path.c_str());
    // Removed before the assertion, so a failed load leaves no file behind. The same path then
    // serves as the missing file further down.
    std::remove(path.c_str());
    ASSERT_NE(cursor, kNoCursor);
    CCursorImage image;
    ASSERT_TRUE(GetCursorImage(cursor, image));
    EXPECT_EQ(image.hotSpot, (CPoint{15, 15}));
    EXPECT_EQ(LoadCursorFromFile(path.c_str()), kNoCursor);
    EXPECT_EQ(LoadCursorFromFile(nullptr), kNoCursor);
}

TEST_F(CursorTest, StandardCursorsAreSharedAndOutliveDestruction)
{
    const std::uintptr_t kIds[] = {Idc::Arrow, Idc::Hand, Idc::Cross, Idc::Wait, Idc::UpArrow,
        Idc::SizeAll, Idc::SizeWe, Idc::SizeNs, Idc::SizeNwse, Idc::SizeNesw, Idc::No,
        Idc::AppStarting, Idc::IBeam};
    std::vector<CursorHandle> seen;
    for (const std::uintptr_t id : kIds)
    {
        SCOPED_TRACE(id);
        const CursorHandle cursor = LoadCursor(nullptr, id);
        ASSERT_NE(cursor, kNoCursor);
        EXPECT_EQ(LoadCursor(nullptr, id), cursor);
        // Different ids must give different cursors, while asking twice for one id gives the same
        // handle.
        EXPECT_EQ(std::find(seen.begin(), seen.end(), cursor), seen.end());
        seen.push_back(cursor);
        // Destroying a shared cursor reports success but changes nothing: its image can still be
        // read and its id still gives the same handle.
        EXPECT_TRUE(DestroyCursor(cursor));
        CCursorImage image;
        EXPECT_TRUE(GetCursorImage(cursor, image));
        EXPECT_EQ(LoadCursor(nullptr, id), cursor);
    }
    EXPECT_EQ(LoadCursor(nullptr, 32517), kNoCursor);
    // The standard cursors are reached with a null module; naming a real one does not find them.
    EXPECT_EQ(LoadCursor(GetThisModule(), Idc::Arrow), kNoCursor);
}

TEST_F(CursorTest, SetCursorAnswersTheOneShownBefore)
{
    const CursorHandle arrow = LoadCursor(nullptr, Idc::Arrow);
    const CursorHandle hand = LoadCursor(nullptr, Idc::Hand);
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(SetCursor(hand), arrow);
    EXPECT_EQ(GetCursor(), hand);
    // Showing no cursor is a state like the others: it answers the hand, and GetCursor then gives
    // kNoCursor.
    EXPECT_EQ(SetCursor(kNoCursor), hand);
    EXPECT_EQ(GetCursor(), kNoCursor);
    // A reset brings the arrow back, whatever was shown before.
    Headless::Reset();
    EXPECT_EQ(GetCursor(), arrow);
}

} // namespace

namespace
{

// The pointer placed by the window system rests there until input takes it elsewhere; a crossing
// that tells the same place is no move, and a pointer that came back to the spot has moved.
TEST_F(CursorTest, APlacedPointerStaysPlacedUntilItMovesAwayEvenIfItComesBack)
{
    const CPoint spot{300, 200};
    PlacePointer(spot);
    // Counted from here, so moves made earlier do not matter to the checks below.
    const std::uint64_t moves = GetPointerMoveCount();
    EXPECT_TRUE(IsPointerWherePlaced());
    SetPointerPosition(spot);
    EXPECT_TRUE(IsPointerWherePlaced());
    EXPECT_EQ(GetPointerMoveCount(), moves);
    SetPointerPosition({310, 200});
    EXPECT_FALSE(IsPointerWherePlaced());
    SetPointerPosition(spot);
    // Being on the spot is not enough: the trip to 310 and back are two moves, and the first
    // already ended the placed state.
    EXPECT_FALSE(IsPointerWherePlaced()) << "a pointer back on the spot counted as never moved";
    EXPECT_EQ(GetPointerMoveCount(), moves + 2);
    // Placing starts the state afresh and is not itself counted, so the total stays at two.
    PlacePointer({40, 40});
    EXPECT_TRUE(IsPointerWherePlaced());
    EXPECT_EQ(GetPointerMoveCount(), moves + 2);
}

} // namespace
