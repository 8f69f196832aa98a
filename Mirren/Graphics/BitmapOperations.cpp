// Whole-bitmap operations: scaled copies, painting one bitmap into another, masks and pixels.
#include "Mirren/Graphics/BitmapOperations.h"

#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Mirren::Graphics
{

namespace BitmapOperations
{
namespace
{

// Builds new bitmaps from existing ones, either by drawing through a surface opened on the target
// or by looping over raw pixels. The pixel loops need 32-bit words of a known size, so input that
// does not fit is first painted into a cleared 32-bit copy with CopyBitmapInto. New bitmaps are
// returned as raw pointers that the caller must release, and they are returned even when a surface
// or pixel address is unavailable. Draw surfaces and temporary copies end with the call that made
// them.
constexpr int kWordBits = 32;
constexpr int kGreyBits = 8;

// Depth alone is not enough: the loops read through the raw pointer, so the pixels must be
// addressable as well.
bool HasWordPixels(const IBitmap& bitmap)
{
    return bitmap.GetBitsPerPixel() == kWordBits && bitmap.GetBits() != nullptr;
}

// The bitmap itself when its 32-bit pixels can be read as they are over size; otherwise a new
// 32-bit copy of that size (kept in copy), the bitmap painted at its top-left corner.
const IBitmap& AsWordPixels(const IBitmap& bitmap, Core::C2DSize size,
                            std::unique_ptr<CDIBBitmap>& copy)
{
    // The size must match exactly because the caller indexes the words without bounds checks. The
    // returned reference may point into copy, so copy has to outlive its use.
    if (HasWordPixels(bitmap) && bitmap.GetSize() == size)
        return bitmap;
    copy = std::make_unique<CDIBBitmap>(size, kWordBits);
    // Clearing comes before painting so that words the bitmap does not cover read as 0.
    copy->Clear();
    CopyBitmapInto(bitmap, *copy);
    return *copy;
}

// (b + 2 g + r) / 4 of a 0xAARRGGBB word.
std::uint32_t GreyOf(std::uint32_t word)
{
    // Green counts twice, so the weights add up to 4 and the result stays within 0 to 255. For
    // 0x00FF8040 the sum is 64 + 256 + 255 = 575, which gives 143.
    return ((word & 0xFFu) + 2 * ((word >> 8) & 0xFFu) + ((word >> 16) & 0xFFu)) >> 2;
}

std::uint32_t ScaleChannel(std::uint32_t word, int shift, std::uint32_t grey)
{
    // A channel of 200 with grey 128 becomes 25600 / 255 = 100, rounded down. The result never
    // exceeds grey, as premultiplied colour requires once grey is the alpha.
    return (((word >> shift) & 0xFFu) * grey / 255) << shift;
}

// Bytes of one row of an 8-bit DIB: rows are padded to 4 bytes.
std::size_t GreyRowBytes(int width)
{
    // Width 5 needs 40 bits: (40 + 31) >> 5 is 2 words, so 8 bytes. Width 4 fills one word exactly
    // and gives 4.
    return ((static_cast<std::size_t>(width) * kGreyBits + 31) >> 5) * 4;
}

} // namespace
} // namespace BitmapOperations

ISharedBitmap* CreateScaledBitmap(const IBitmap& source, double scale)
{
    const Core::C2DSize size = source.GetSize();
    const Core::C2DSize scaled(static_cast<int>(std::lround(size.width * scale)),
                               static_cast<int>(std::lround(size.height * scale)));
    auto* const result = new CDIBBitmap(scaled, source.GetBitsPerPixel());
    result->Clear();
    const std::unique_ptr<IDrawSurface> surface(result->OpenDrawSurface());
    if (!surface)
        return result;
    // The factors come from the rounded size, not from scale, so the source fills the target
    // exactly. A 5 x 3 source at 0.5 becomes 3 x 2, with factors 0.6 and 0.667.
    surface->GetTransform().Scale(static_cast<double>(scaled.width) / size.width,
                                  static_cast<double>(scaled.height) / size.height);
    surface->GetSource().SetBitmap(source, 0.0, 0.0, kExtendPad, kFilterBilinear);
    IDrawPath& path = surface->GetPath();
    path.Clear();
    // The rectangle is in source units because the scale is already set; it maps onto the whole
    // target.
    path.Rectangle(0.0, 0.0, size.width, size.height);
    surface->ClipWithPath();
    surface->Paint();
    return result;
}

void CopyBitmapInto(const IBitmap& source, IBitmap& target)
{
    const std::unique_ptr<IDrawSurface> surface(target.OpenDrawSurface());
    if (!surface)
        return;
    // No extension keeps the source's edge pixels from being smeared over a larger target. Callers
    // that need known values out there clear the target first.
    surface->GetSource().SetBitmap(source, 0.0, 0.0, kExtendNone, kFilterBilinear);
    surface->Paint();
}

ISharedBitmap* CombineColorAndMask(const IBitmap& color, const IBitmap& mask)
{
    const Core::C2DSize size = color.GetSize();
    std::unique_ptr<CDIBBitmap> colorCopy;
    std::unique_ptr<CDIBBitmap> maskCopy;
    const IBitmap& colorWords = BitmapOperations::AsWordPixels(color, size, colorCopy);
    // A mask of another size is copied too: its pixels are read over the colour's size.
    const IBitmap& maskWords = BitmapOperations::AsWordPixels(mask, size, maskCopy);
    auto* const result = new CDIBBitmap(size, BitmapOperations::kWordBits);
    const auto* const colorBits = static_cast<const std::uint32_t*>(colorWords.GetBits());
    const auto* const maskBits = static_cast<const std::uint32_t*>(maskWords.GetBits());
    auto* const resultBits = static_cast<std::uint32_t*>(result->GetBits());
    if (colorBits == nullptr || maskBits == nullptr || resultBits == nullptr)
        return result;
    // One running index serves the three bitmaps because they share a size and 32-bit rows have no
    // padding.
    const std::size_t count = static_cast<std::size_t>(size.width) * size.height;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint32_t grey = BitmapOperations::GreyOf(maskBits[i]);
        const std::uint32_t word = colorBits[i];
        // A mask word 0x00808080 gives grey 128; the colour 0xFF00C800 then becomes 0x80006400.
        resultBits[i] = (grey << 24) | BitmapOperations::ScaleChannel(word, 16, grey) |
                        BitmapOperations::ScaleChannel(word, 8, grey) |
                        BitmapOperations::ScaleChannel(word, 0, grey);
    }
    return result;
}

ISharedBitmap* ExtractAlphaAsGrey(const IBitmap& bitmap)
{
    const Core::C2DSize size = bitmap.GetSize();
    CDIBBitmap words(size, BitmapOperations::kWordBits);
    words.Clear();
    // Painting into a 32-bit copy puts the alpha in the top byte whatever depth the bitmap has.
    CopyBitmapInto(bitmap, words);
    auto* const result = new CDIBBitmap(size, BitmapOperations::kGreyBits);
    const auto* const wordBits = static_cast<const std::uint32_t*>(words.GetBits());
    auto* const greyBits = static_cast<std::uint8_t*>(result->GetBits());
    if (wordBits == nullptr || greyBits == nullptr)
        return result;
    // Written directly: cairo draws into no 8-bit grey target.
    const std::size_t rowBytes = BitmapOperations::GreyRowBytes(size.width);
    for (int y = 0; y < size.height; ++y)
    {
        // The two rows advance differently: source rows are width words long, grey rows are
        // rowBytes long including their padding.
        const std::uint32_t* const row = wordBits + static_cast<std::size_t>(y) * size.width;
        std::uint8_t* const greyRow = greyBits + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < size.width; ++x)
            greyRow[x] = static_cast<std::uint8_t>(row[x] >> 24);
    }
    return result;
}

CRGBColor GetBitmapPixel(const IBitmap& bitmap, const Core::C2DPoint& point)
{
    const Core::C2DSize size = bitmap.GetSize();
    // Valid coordinates run from 0 to size - 1, so an empty bitmap rejects every point before an
    // accessor is made.
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return {};
    const std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    if (!access)
        return {};
    CRGBColor color;
    return access->GetPixel(point, color);
}

} // namespace Mirren::Graphics
