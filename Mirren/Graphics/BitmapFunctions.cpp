// Window-system bitmaps for drawing.
#include "Mirren/Graphics/BitmapFunctions.h"

#include "Mirren/Graphics/CairoBridge.h"
#include "Platform/Bitmap.h"
#include "Platform/BmpFile.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiTypes.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

// GetObject answers the number of bytes it filled in, so anything but the full size means a dead
// handle or another kind of object. The description may be read only after true.
bool Describe(Platform::GdiHandle bitmap, Platform::CBitmapDescription& description)
{
    return bitmap != Platform::kNoGdiObject &&
        Platform::GetObject(bitmap, sizeof(description), &description) ==
        static_cast<int>(sizeof(description));
}

// A bitmap info of the header and, for 1 and 8 bits, a colour table of 2^bitCount entries.
std::vector<std::uint8_t> MakeBitmapInfo(Core::C2DSize size, int bitCount)
{
    // 1 bit gives 2 entries and 8 bits give 256; the other depths hold their colours in the pixels
    // and need no table.
    const int colors = bitCount == 1 || bitCount == 8 ? 1 << bitCount : 0;
    // One entry is reserved even without a table, so the buffer is never shorter than a header
    // followed by one colour.
    std::vector<std::uint8_t> bytes(sizeof(Platform::CBitmapInfoHeader) +
                                    sizeof(Platform::CRgbQuad) * (colors > 0 ? colors : 1));
    Platform::CBitmapInfo* const info = reinterpret_cast<Platform::CBitmapInfo*>(bytes.data());
    info->header = Platform::CBitmapInfoHeader();
    info->header.width = size.width;
    // A negative height makes the DIB top-down: the first row in memory is the top row of the
    // picture.
    info->header.height = -size.height;
    info->header.bitCount = static_cast<std::uint16_t>(bitCount);
    info->header.compression = Platform::Dib::Rgb;
    Platform::CRgbQuad* const table = info->colors;
    for (int i = 0; i < colors; ++i)
    {
        // 1 bit: black and white; 8 bits: a grey ramp.
        const std::uint8_t level = static_cast<std::uint8_t>(bitCount == 1 ? i * 255 : i);
        table[i] = {level, level, level, 0};
    }
    return bytes;
}

// Blue, green and red of every pixel times its alpha / 255, fraction dropped.
void Premultiply(void* bits, Core::C2DSize size)
{
    // Works in place on 4-byte pixels, which leave no padding between rows. It must run once per
    // image, since a second pass would darken translucent pixels again.
    std::uint8_t* pixel = static_cast<std::uint8_t*>(bits);
    const std::size_t count = static_cast<std::size_t>(size.width) * size.height;
    for (std::size_t i = 0; i < count; ++i, pixel += 4)
    {
        const unsigned alpha = pixel[3];
        // With alpha 128 a channel of 200 becomes 200 * 128 / 255 = 100. Alpha 255 changes nothing
        // and alpha 0 clears the colour. The product is at most 65025, so it cannot overflow.
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] = static_cast<std::uint8_t>(pixel[channel] * alpha / 255u);
    }
}

} // namespace

Platform::GdiHandle CreateDIBSectionBitmap(Core::C2DSize size, int bitCount)
{
    // Tested before the info is built, because negating a negative height there would ask for a
    // bottom-up bitmap instead of failing.
    if (size.width <= 0 || size.height <= 0)
        return Platform::kNoGdiObject;
    const std::vector<std::uint8_t> info = MakeBitmapInfo(size, bitCount);
    void* bits = nullptr;
    // The pixel address received in bits is dropped here; GetBitmapBits asks the handle for it
    // again. The colour table holds plain RGB values, so no device context is needed for a
    // palette.
    return Platform::CreateDIBSection(Platform::kNoDc,
                                      reinterpret_cast<const Platform::CBitmapInfo*>(info.data()),
                                      Platform::Dib::RgbColors, &bits, nullptr, 0);
}

// Takes over the handle: the caller must go on with the returned one, since after a conversion the
// old one is dead. Each early return hands the given bitmap back undeleted.
Platform::GdiHandle ConvertTo32BitDIB(Platform::GdiHandle bitmap)
{
    Platform::CBitmapDescription description;
    if (!Describe(bitmap, description) || description.bitsPixel != 24)
        return bitmap;
    const Core::C2DSize size(description.width, std::abs(description.height));
    if (size.width <= 0 || size.height <= 0)
        return bitmap;
    const Platform::GdiHandle converted = CreateDIBSectionBitmap(size, 32);
    if (converted == Platform::kNoGdiObject)
        return bitmap;
    // A blit runs between device contexts, so each bitmap is selected into a memory context of its
    // own.
    const Platform::DcHandle from = Platform::CreateCompatibleDC(Platform::kNoDc);
    const Platform::DcHandle to = Platform::CreateCompatibleDC(Platform::kNoDc);
    const Platform::GdiHandle previousFrom = Platform::SelectObject(from, bitmap);
    const Platform::GdiHandle previousTo = Platform::SelectObject(to, converted);
    Platform::BitBlt(to, 0, 0, size.width, size.height, from, 0, 0, Platform::Rop::SrcCopy);
    // The earlier bitmaps go back in before the contexts are deleted; a bitmap still selected into
    // a context cannot be deleted, and the source is deleted below.
    Platform::SelectObject(from, previousFrom);
    Platform::SelectObject(to, previousTo);
    Platform::DeleteDC(from);
    Platform::DeleteDC(to);
    Platform::DeleteObject(bitmap);
    // A 24-bit source has no alpha to copy, so the fourth byte of each pixel is set here; pixel 2
    // has its alpha at byte 4 * 2 + 3 = 11. Left at 0, it would make the picture transparent to
    // alpha-aware drawing.
    if (std::uint8_t* const bits = static_cast<std::uint8_t*>(GetBitmapBits(converted)))
    {
        const std::size_t count = static_cast<std::size_t>(size.width) * size.height;
        for (std::size_t i = 0; i < count; ++i)
            bits[4 * i + 3] = 0xFF;
    }
    return converted;
}

Platform::GdiHandle LoadBitmapFile(const char* path, bool* hasAlpha)
{
    // Cleared before anything can fail, so every early return leaves a defined value.
    if (hasAlpha != nullptr)
        *hasAlpha = false;
    if (path == nullptr || path[0] == '\0')
        return Platform::kNoGdiObject;
    // Loading as a DIB section keeps the file's own depth and gives addressable pixels, which the
    // depth test and Premultiply below depend on.
    constexpr unsigned kLoadFlags = Platform::Image::CreateDibSection |
        Platform::Image::DefaultSize | Platform::Image::LoadFromFile;
    const Platform::GdiHandle loaded =
        Platform::LoadImage(nullptr, path, Platform::Image::Bitmap, 0, 0, kLoadFlags);
    if (loaded == Platform::kNoGdiObject)
        return loaded;
    Platform::CBitmapDescription description;
    if (Describe(loaded, description) && description.bitsPixel == 32 &&
        description.bits != nullptr)
    {
        // Cairo's 32-bit alpha format expects colours already multiplied by alpha; the file's
        // pixels are changed in place, so the loaded handle itself is returned.
        Premultiply(description.bits,
                    Core::C2DSize(description.width, std::abs(description.height)));
        if (hasAlpha != nullptr)
            *hasAlpha = true;
        return loaded;
    }
    // The loaded handle is given away here, and only the result may be used afterwards.
    return ConvertTo32BitDIB(loaded);
}

void DrawBitmap(Platform::DcHandle dc, Platform::GdiHandle bitmap, Core::C2DPoint source,
                Core::C2DPoint destination, Core::C2DSize size)
{
    const Platform::DcHandle memory = Platform::CreateCompatibleDC(dc);
    const Platform::GdiHandle previous = Platform::SelectObject(memory, bitmap);
    // A plain copy: alpha is not blended, and the destination pixels are overwritten.
    Platform::BitBlt(dc, destination.x, destination.y, size.width, size.height, memory, source.x,
                     source.y, Platform::Rop::SrcCopy);
    // Selecting the earlier bitmap back releases the caller's one, which can then be selected
    // elsewhere or deleted.
    Platform::SelectObject(memory, previous);
    Platform::DeleteDC(memory);
}

Platform::GdiHandle GetDCDIBSection(Platform::DcHandle dc)
{
    // The handle still belongs to whoever selected it into dc, so the caller must not delete it.
    const Platform::GdiHandle bitmap = Platform::GetCurrentObject(dc, Platform::ObjectType::Bitmap);
    Platform::CBitmapDescription description;
    if (!Describe(bitmap, description) || description.bits == nullptr)
        return Platform::kNoGdiObject;
    return bitmap;
}

int GetBitmapBitsPerPixel(Platform::GdiHandle bitmap)
{
    Platform::CBitmapDescription description;
    return Describe(bitmap, description) ? description.bitsPixel : 0;
}

void* GetBitmapBits(Platform::GdiHandle bitmap)
{
    Platform::CBitmapDescription description;
    // The address points into the bitmap's own memory and is valid only until the bitmap is
    // deleted.
    return Describe(bitmap, description) ? description.bits : nullptr;
}

Core::C2DSize GetBitmapSize(Platform::GdiHandle bitmap)
{
    Platform::CBitmapDescription description;
    if (!Describe(bitmap, description))
        return Core::C2DSize();
    // The sign of a height only tells the row order, so -40 and 40 both give 40 rows.
    return Core::C2DSize(description.width, std::abs(description.height));
}

bool SaveBitmapAsPNG(const IBitmap& bitmap, const char* path)
{
    cairo_surface_t* const surface = CreateCairoSourceSurface(bitmap);
    if (surface == nullptr)
        return false;
    // The result is kept in a variable so that the surface is destroyed after a failed write too.
    const bool isWritten = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return isWritten;
}

} // namespace Mirren::Graphics
