// Single-pixel reads and writes on bitmaps.
#include "Mirren/Graphics/PixelAccess.h"

#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"

#include <cstring>

namespace Mirren::Graphics
{
namespace
{

// Turns a point into an address in pixel memory, or into a device context call, and reads or
// writes one colour there. CreateDIBPixelAccess chooses by depth the iterator that fixes the pixel
// layout, and TDIBPixelAccess passes its bits, stride and height to that iterator on every call.
// CPixelAccess works through a context instead, which CSysBitmapPixelAccess opens in its
// constructor and closes in its destructor. Strides are counted in pixels for 32 and 16 bits but
// in bytes for 24 and 8, so each iterator scales its own before calling Row.
std::uint8_t* Row(std::uint8_t* bits, std::ptrdiff_t rowBytes, int y)
{
    return bits + rowBytes * y;
}

const std::uint8_t* Row(const std::uint8_t* bits, std::ptrdiff_t rowBytes, int y)
{
    return bits + rowBytes * y;
}

} // namespace

CRGBColor CDIB32BGRIterator::Read(const std::uint8_t* bits, int stride, int, Core::C2DPoint point)
{
    std::uint32_t word = 0;
    // memcpy reads the word without asking the byte pointer for alignment. With a stride of 10,
    // point (3, 2) lies at byte 4 * 10 * 2 + 4 * 3 = 92.
    std::memcpy(&word, Row(bits, 4 * stride, point.y) + 4 * point.x, 4);
    return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word)};
}

void CDIB32BGRIterator::Write(std::uint8_t* bits, int stride, int, Core::C2DPoint point,
                              CRGBColor color)
{
    // The colour has no alpha of its own, so the top byte is set to 0xFF.
    const std::uint32_t word = 0xFF000000u | static_cast<std::uint32_t>(color.red) << 16 |
        static_cast<std::uint32_t>(color.green) << 8 | color.blue;
    std::memcpy(Row(bits, 4 * stride, point.y) + 4 * point.x, &word, 4);
}

CRGBColor CDIB24BGRIterator::Read(const std::uint8_t* bits, int stride, int, Core::C2DPoint point)
{
    // The stride already includes the row padding: a width of 5 gives 16 bytes, so point (2, 1)
    // starts at byte 16 + 6 = 22.
    const std::uint8_t* const pixel = Row(bits, stride, point.y) + 3 * point.x;
    return {pixel[2], pixel[1], pixel[0]};
}

void CDIB24BGRIterator::Write(std::uint8_t* bits, int stride, int, Core::C2DPoint point,
                              CRGBColor color)
{
    std::uint8_t* const pixel = Row(bits, stride, point.y) + 3 * point.x;
    pixel[0] = color.blue;
    pixel[1] = color.green;
    pixel[2] = color.red;
}

CRGBColor CDIB16BGRIterator::Read(const std::uint8_t* bits, int stride, int height,
                                  Core::C2DPoint point)
{
    std::uint16_t word = 0;
    // Rows are stored bottom-up: with a height of 10, y = 0 is row 9 in memory.
    std::memcpy(&word, Row(bits, 2 * stride, height - 1 - point.y) + 2 * point.x, 2);
    return {static_cast<std::uint8_t>((word >> 10) & 0x1F),
            static_cast<std::uint8_t>((word >> 5) & 0x1F), static_cast<std::uint8_t>(word & 0x1F)};
}

void CDIB16BGRIterator::Write(std::uint8_t* bits, int stride, int height, Core::C2DPoint point,
                              CRGBColor color)
{
    // The low three bits of each colour are dropped and the rest moved to bits 10, 5 and 0. White
    // gives 0x7C00 | 0x3E0 | 0x1F = 0x7FFF.
    const std::uint16_t word = static_cast<std::uint16_t>(
        (color.red & 0xF8) << 7 | (color.green & 0xF8) << 2 | color.blue >> 3);
    std::memcpy(Row(bits, 2 * stride, height - 1 - point.y) + 2 * point.x, &word, 2);
}

CRGBColor CDIB8MonoIterator::Read(const std::uint8_t* bits, int stride, int, Core::C2DPoint point)
{
    const std::uint8_t grey = Row(bits, stride, point.y)[point.x];
    return {grey, grey, grey};
}

void CDIB8MonoIterator::Write(std::uint8_t* bits, int stride, int, Core::C2DPoint point,
                              CRGBColor color)
{
    // The sum is formed in int, so it cannot overflow a byte before the shift. The weights add up
    // to 4: white stays 255, and pure green becomes 510 >> 2 = 127.
    Row(bits, stride, point.y)[point.x] =
        static_cast<std::uint8_t>((color.red + 2 * color.green + color.blue) >> 2);
}

CRGBColor CPixelAccess::GetPixel(Core::C2DPoint point, CRGBColor& color)
{
    const Platform::ColorRef value = Platform::GetPixel(dc, point.x, point.y);
    color = {static_cast<std::uint8_t>(Platform::GetRedValue(value)),
             static_cast<std::uint8_t>(Platform::GetGreenValue(value)),
             static_cast<std::uint8_t>(Platform::GetBlueValue(value))};
    return color;
}

void CPixelAccess::SetPixel(Core::C2DPoint point, CRGBColor color)
{
    Platform::SetPixel(dc, point.x, point.y, Platform::MakeRgb(color.red, color.green, color.blue));
}

CSysBitmapPixelAccess::CSysBitmapPixelAccess(const IBitmap& bitmap)
{
    // Without a handle dc stays kNoDc, which tells the destructor that there is nothing to undo.
    const Platform::GdiHandle handle = bitmap.GetNativeHandle();
    if (handle == Platform::kNoGdiObject)
        return;
    dc = Platform::CreateCompatibleDC(Platform::kNoDc);
    previous = Platform::SelectObject(dc, handle);
}

CSysBitmapPixelAccess::~CSysBitmapPixelAccess()
{
    if (dc == Platform::kNoDc)
        return;
    // The bitmap is taken out of the context before the context goes, by selecting back the object
    // that was there first.
    Platform::SelectObject(dc, previous);
    Platform::DeleteDC(dc);
}

IRGBPixelAccess* CreateDIBPixelAccess(void* bits, Core::C2DSize size, int bitsPerPixel)
{
    if (bits == nullptr)
        return nullptr;
    // The iterator derives its stride from the width alone, so the bits must have exactly that row
    // padding.
    switch (bitsPerPixel)
    {
    case 8:
        return new TDIBPixelAccess<CDIB8MonoIterator>(bits, size.width, size.height);
    case 16:
        return new TDIBPixelAccess<CDIB16BGRIterator>(bits, size.width, size.height);
    case 24:
        return new TDIBPixelAccess<CDIB24BGRIterator>(bits, size.width, size.height);
    case 32:
        return new TDIBPixelAccess<CDIB32BGRIterator>(bits, size.width, size.height);
    default:
        return nullptr;
    }
}

} // namespace Mirren::Graphics
