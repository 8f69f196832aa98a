// Window-system bitmaps through IBitmap: pixel access by depth, clearing, shared records, BMP
// loading, and regions.
#include "Mirren/Graphics/GdiBitmap.h"

#include "Mirren/Graphics/BitmapFunctions.h"
#include "Mirren/Graphics/CairoBridge.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/Offscreen.h"
#include "Mirren/Graphics/Simple2DRegion.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Headless/Desktop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

// Each test starts from a freshly reset headless desktop, so the bitmaps and device contexts below
// need no real window system.
class BitmapsTest : public ::testing::Test
{
protected:
    void SetUp() override { Platform::Headless::Reset(); }
};

// Writes one pixel through the access object, compares the raw bytes in the bitmap's memory, then
// reads the pixel back. Checking both sides catches a layout error that a matching write and read
// would hide from a plain round trip.
TEST_F(BitmapsTest, PixelAccessStoresEachDepthsLayout)
{
    const struct
    {
        int bitsPerPixel;
        Core::C2DPoint point;
        CRGBColor written;
        // Byte offset of the pixel in a 4 x 5 bitmap, its bytes, and what a read gives.
        std::size_t offset;
        // For 16 bits each channel drops to five bits: 255, 128 and 8 become 31, 16 and 1, packed
        // as 31 x 1024 + 16 x 32 + 1 = 0x7E01, low byte first. A read gives those five-bit values
        // back without scaling them up to 255. At 8 bits one byte is kept, and a read repeats it
        // in all three channels.
        std::vector<std::uint8_t> stored;
        CRGBColor read;
    } kCases[] = {
        // The word 0xFF0A141E at index 3 x 4 + 2.
        {32, {2, 3}, {10, 20, 30}, 4 * (3 * 4 + 2), {0x1E, 0x14, 0x0A, 0xFF}, {10, 20, 30}},
        {24, {2, 3}, {10, 20, 30}, 3 * 12 + 3 * 2 - 0, {30, 20, 10}, {10, 20, 30}},
        // Rows bottom-up: y 0 is the last row; the word 0x7E01.
        {16, {1, 0}, {255, 128, 8}, 2 * (4 * 4 + 1), {0x01, 0x7E}, {31, 16, 1}},
        {8, {1, 2}, {100, 50, 0}, 4 * 2 + 1, {50}, {50, 50, 50}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.bitsPerPixel);
        CDIBBitmap bitmap(Core::C2DSize(4, 5), c.bitsPerPixel);
        ASSERT_EQ(bitmap.GetBitsPerPixel(), c.bitsPerPixel);
        // The caller owns the access object. Declared after the bitmap, it is destroyed before the
        // pixels it works on.
        std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
        ASSERT_NE(access, nullptr);
        access->SetPixel(c.point, c.written);
        const std::uint8_t* const bits = static_cast<const std::uint8_t*>(bitmap.GetBits());
        for (std::size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_EQ(bits[c.offset + i], c.stored[i]) << "byte " << i;
        // GetPixel hands its result back twice, through the reference and as the return value, and
        // the two must agree.
        CRGBColor read;
        const CRGBColor answer = access->GetPixel(c.point, read);
        EXPECT_EQ(read.red, c.read.red);
        EXPECT_EQ(read.green, c.read.green);
        EXPECT_EQ(read.blue, c.read.blue);
        EXPECT_EQ(answer.red, read.red);
    }
}

// The byte count includes row padding to 32 bits. Three 24-bit pixels take 9 bytes but a row takes
// 12, and three 16-bit pixels take 6 but a row takes 8. A depth of 1 bit gives 0.
TEST_F(BitmapsTest, ClearCountsTheBytesOfEachDepth)
{
    const struct
    {
        int bitsPerPixel;
        std::size_t bytes;
    } kCases[] = {{32, 3 * 2 * 4}, {24, 2 * 12}, {16, 2 * 4 * 2}, {8, 2 * 4}, {1, 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.bitsPerPixel);
        EXPECT_EQ(GetClearBytes(Core::C2DSize(3, 2), c.bitsPerPixel), c.bytes);
    }
    CDIBBitmap bitmap(Core::C2DSize(3, 2), 32);
    // Filling all 3 x 2 x 4 = 24 bytes with a non-zero value first makes sure the zeros found
    // later come from Clear and not from a fresh allocation.
    std::memset(bitmap.GetBits(), 0xAB, 24);
    bitmap.Clear();
    const std::uint8_t* const bits = static_cast<const std::uint8_t*>(bitmap.GetBits());
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(bits[i], 0) << i;
}

// A zero width leaves the object usable but without a handle or pixels, so callers have to expect
// null from the surface and pixel access factories.
TEST_F(BitmapsTest, EmptyDIBHasNothing)
{
    CDIBBitmap bitmap(Core::C2DSize(0, 10), 32);
    EXPECT_EQ(bitmap.GetNativeHandle(), Platform::kNoGdiObject);
    EXPECT_EQ(bitmap.GetBits(), nullptr);
    EXPECT_EQ(bitmap.OpenDrawSurface(), nullptr);
    EXPECT_EQ(bitmap.CreatePixelAccess(), nullptr);
    EXPECT_EQ(bitmap.GetSize().width, 0);
    // Nothing is checked after this call: the test passes if clearing without pixels simply
    // returns.
    bitmap.Clear();
}

TEST_F(BitmapsTest, ClonesShareTheHandleUntilTheLast)
{
    auto bitmap = std::make_unique<CDIBBitmap>(Core::C2DSize(2, 2), 32);
    // The raw handle is kept as a plain value, so that its object can still be looked up after its
    // owners are gone.
    const Platform::GdiHandle handle = bitmap->GetNativeHandle();
    EXPECT_EQ(bitmap->GetShareCount(), 1);
    std::unique_ptr<ISharedBitmap> clone(bitmap->Clone());
    EXPECT_EQ(bitmap->GetShareCount(), 2);
    EXPECT_EQ(clone->GetNativeHandle(), handle);
    clone.reset();
    EXPECT_EQ(bitmap->GetShareCount(), 1);
    clone.reset(bitmap->Clone());
    // The original goes first here, showing that a clone alone keeps the bitmap alive. An object
    // type of 0 then means that the last release deleted it.
    bitmap.reset();
    EXPECT_EQ(Platform::GetObjectType(handle), Platform::ObjectType::Bitmap);
    clone.reset();
    EXPECT_EQ(Platform::GetObjectType(handle), 0);
}

// Asking for the current size keeps the handle, while a new size deletes the old bitmap. Handles
// and pixel pointers taken before a Resize must therefore be fetched again, and a zero dimension
// leaves no bitmap at all.
TEST_F(BitmapsTest, ResizeMakesNewPixelsAndKeepsTheSameSize)
{
    CDIBBitmap bitmap(Core::C2DSize(2, 2), 32);
    const Platform::GdiHandle first = bitmap.GetNativeHandle();
    bitmap.Resize(Core::C2DSize(2, 2));
    EXPECT_EQ(bitmap.GetNativeHandle(), first);
    bitmap.Resize(Core::C2DSize(5, 3));
    EXPECT_EQ(bitmap.GetSize().width, 5);
    EXPECT_EQ(Platform::GetObjectType(first), 0);
    bitmap.Resize(Core::C2DSize(0, 3));
    EXPECT_EQ(bitmap.GetNativeHandle(), Platform::kNoGdiObject);
}

// Two ways for a handle to outlive its adapter: SetNotOwner leaves it in place but undeleted, and
// DetachHandle returns it and empties the adapter. Either way the caller must delete it, as the
// last line does.
TEST_F(BitmapsTest, AdapterHandsOverOrLeavesItsHandle)
{
    const Platform::GdiHandle handle = CreateDIBSectionBitmap(Core::C2DSize(2, 2), 32);
    {
        CBitmapAdapter adapter(handle);
        adapter.SetNotOwner();
    }
    EXPECT_EQ(Platform::GetObjectType(handle), Platform::ObjectType::Bitmap);
    Platform::GdiHandle detached = Platform::kNoGdiObject;
    {
        CBitmapAdapter adapter(handle);
        detached = adapter.DetachHandle();
        EXPECT_EQ(adapter.GetNativeHandle(), Platform::kNoGdiObject);
    }
    EXPECT_EQ(detached, handle);
    EXPECT_TRUE(Platform::DeleteObject(handle));
}

// A one-pixel-wide, one-row BMP file of 24 or 32 bits holding pixel (blue, green, red[, alpha]).
std::vector<std::uint8_t> MakeBmp(int bitCount, std::vector<std::uint8_t> pixel)
{
    pixel.resize(4, 0);  // rows pad to 32 bits
    // A 14-byte file header and a 40-byte info header put the pixels at byte 54, and the single
    // padded row makes 58 bytes in all.
    const std::uint32_t offset = 14 + 40;
    const std::uint32_t size = offset + 4;
    std::vector<std::uint8_t> bytes(size, 0);
    // Fields such as the one at byte 2 are not aligned for their type, so they are copied
    // bytewise. Fields not written stay 0, which for the compression field means uncompressed
    // pixels.
    auto put32 = [&bytes](std::size_t at, std::uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    auto put16 = [&bytes](std::size_t at, std::uint16_t v) { std::memcpy(&bytes[at], &v, 2); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, size);
    put32(10, offset);
    put32(14, 40);
    put32(18, 1);
    put32(22, 1);
    put16(26, 1);
    put16(28, static_cast<std::uint16_t>(bitCount));
    std::memcpy(&bytes[offset], pixel.data(), 4);
    return bytes;
}

TEST_F(BitmapsTest, BmpFilesLoadAs32BitsPremultiplied)
{
    const struct
    {
        int bitCount;
        std::vector<std::uint8_t> pixel;
        std::uint32_t word;
        bool hasAlpha;
    } kCases[] = {
        {24, {200, 100, 50}, 0xFF3264C8u, false},
        // Blue 200 at alpha 128: 200 x 128 / 255 = 100, fraction dropped.
        {32, {200, 0, 255, 128}, 0x80800064u, true},
    };
    const std::filesystem::path path = std::filesystem::current_path() / "graphics-test.bmp";
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.bitCount);
        const std::vector<std::uint8_t> bytes = MakeBmp(c.bitCount, c.pixel);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. Opening it again for the next case replaces the old contents.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        // Starting from the opposite of the expected answer proves that the loader sets the flag
        // in both cases.
        bool hasAlpha = !c.hasAlpha;
        const Platform::GdiHandle bitmap = LoadBitmapFile(path.c_str(), &hasAlpha);
        ASSERT_NE(bitmap, Platform::kNoGdiObject);
        EXPECT_EQ(hasAlpha, c.hasAlpha);
        EXPECT_EQ(GetBitmapBitsPerPixel(bitmap), 32);
        std::uint32_t word = 0;
        std::memcpy(&word, GetBitmapBits(bitmap), 4);
        EXPECT_EQ(word, c.word);
        Platform::DeleteObject(bitmap);
    }
    std::filesystem::remove(path);
    EXPECT_EQ(LoadBitmapFile(""), Platform::kNoGdiObject);
    EXPECT_EQ(LoadBitmapFile(nullptr), Platform::kNoGdiObject);
}

// The header claims a width of 1,048,576 pixels, about 3 MB for one 24-bit row, while the file
// holds 4 pixel bytes. The loader must refuse it instead of reading past the data.
TEST_F(BitmapsTest, LyingBmpIsRefused)
{
    std::vector<std::uint8_t> bytes = MakeBmp(24, {1, 2, 3});
    const std::uint32_t hugeWidth = 1u << 20;
    std::memcpy(&bytes[18], &hugeWidth, 4);
    const std::filesystem::path path = std::filesystem::current_path() / "graphics-lying.bmp";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    EXPECT_EQ(LoadBitmapFile(path.c_str()), Platform::kNoGdiObject);
    std::filesystem::remove(path);
}

TEST_F(BitmapsTest, DIBSectionsOfEachDepth)
{
    EXPECT_EQ(CreateDIBSectionBitmap(Core::C2DSize(4, 0), 32), Platform::kNoGdiObject);
    const Platform::GdiHandle grey = CreateDIBSectionBitmap(Core::C2DSize(4, 4), 8);
    ASSERT_NE(grey, Platform::kNoGdiObject);
    EXPECT_EQ(GetBitmapBitsPerPixel(grey), 8);
    EXPECT_EQ(GetBitmapSize(grey).height, 4);
    Platform::DeleteObject(grey);
}

TEST_F(BitmapsTest, SurfacesOverBitmapHandles)
{
    // 24-bit pixels are no cairo format.
    const Platform::GdiHandle rgb = CreateDIBSectionBitmap(Core::C2DSize(2, 2), 24);
    EXPECT_EQ(CreateCairoSurfaceForHBitmap(rgb), nullptr);
    Platform::DeleteObject(rgb);

    CDDBOffscreen offscreen(Core::C2DSize(8, 4), nullptr);
    ASSERT_NE(offscreen.GetNativeHandle(), Platform::kNoGdiObject);
    EXPECT_EQ(offscreen.GetSize(), Core::C2DSize(8, 4));
    std::unique_ptr<IDrawSurface> surface(offscreen.OpenDrawSurface(nullptr));
    ASSERT_NE(surface, nullptr);
    surface->GetSource().SetRGB(1.0, 1.0, 1.0);
    surface->Paint();
    // The surface is closed before the bitmap is read through a device context. There is no Flush
    // here, so the check relies on closing to finish the drawing.
    surface.reset();
    const Platform::DcHandle dc = Platform::CreateCompatibleDC(Platform::kNoDc);
    const Platform::GdiHandle previous = Platform::SelectObject(dc, offscreen.GetNativeHandle());
    // (7, 3) is the last pixel of the 8 x 4 bitmap, so white here shows that the paint reached the
    // far corner.
    EXPECT_EQ(Platform::GetPixel(dc, 7, 3), Platform::MakeRgb(255, 255, 255));
    // The earlier bitmap is selected back first, so the offscreen's bitmap is in no device context
    // when its owner goes away.
    Platform::SelectObject(dc, previous);
    Platform::DeleteDC(dc);

    CDDBOffscreen empty(Core::C2DSize(0, 4), nullptr);
    EXPECT_EQ(empty.GetNativeHandle(), Platform::kNoGdiObject);
    EXPECT_EQ(empty.OpenDrawSurface(nullptr), nullptr);
}

TEST_F(BitmapsTest, Regions)
{
    EXPECT_TRUE(CSimple2DRegion(Core::C2DRectangle(5, 5, 0, 10)).IsEmpty());

    CSimple2DRegion region(Core::C2DRectangle(0, 0, 10, 10));
    // Rectangles that do not meet give the default rectangle, and the region itself is left
    // unchanged by the query.
    EXPECT_EQ(region.GetIntersectionBounds(Core::C2DRectangle(20, 20, 5, 5)), Core::C2DRectangle());
    EXPECT_EQ(region.GetBounds(), Core::C2DRectangle(0, 0, 10, 10));
    // Arguments are x, y, width and height: x runs over 5 to 10 and y over 0 to 5, which leaves
    // (5, 0, 5, 5).
    EXPECT_EQ(region.GetIntersectionBounds(Core::C2DRectangle(5, -5, 10, 10)),
              Core::C2DRectangle(5, 0, 5, 5));

    // The clone is taken before the region changes and must keep the old bounds. The original
    // shrinks to (2, 2, 3, 3) and then moves by (1, 1).
    std::unique_ptr<ISimple2DRegion> copy(region.Clone());
    region.IntersectWith(Core::C2DRectangle(2, 2, 3, 3));
    region.Offset(Core::C2DPoint(1, 1));
    EXPECT_EQ(region.GetBounds(), Core::C2DRectangle(3, 3, 3, 3));
    EXPECT_EQ(copy->GetBounds(), Core::C2DRectangle(0, 0, 10, 10));
}

} // namespace
} // namespace Mirren::Graphics
