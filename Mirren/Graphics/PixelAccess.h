// Single-pixel reads and writes on bitmaps: straight on the pixels of 8-, 16-, 24- and 32-bit
// DIBs, through a device context for any other bitmap.
#pragma once

#include "Mirren/Graphics/Bitmap.h"
#include "Platform/GdiTypes.h"

namespace Mirren::Graphics
{

// 32-bit words 0xAARRGGBB, rows of width words; a written pixel is opaque.
struct CDIB32BGRIterator
{
    static int GetStride(int width) { return width; }
    static CRGBColor Read(const std::uint8_t* bits, int stride, int height, Core::C2DPoint point);
    static void Write(std::uint8_t* bits, int stride, int height, Core::C2DPoint point,
                      CRGBColor color);
};

// Bytes blue, green, red; rows of (3 width + 3) rounded down to 4 bytes.
struct CDIB24BGRIterator
{
    static int GetStride(int width) { return (3 * width + 3) & ~3; }
    static CRGBColor Read(const std::uint8_t* bits, int stride, int height, Core::C2DPoint point);
    static void Write(std::uint8_t* bits, int stride, int height, Core::C2DPoint point,
                      CRGBColor color);
};

// 16-bit words 0RRRRRGGGGGBBBBB, rows bottom-up of width rounded up to even pixels; reads give
// the 5-bit values (0 to 31), not scaled to 8 bits.
struct CDIB16BGRIterator
{
    static int GetStride(int width) { return width + (width & 1); }
    static CRGBColor Read(const std::uint8_t* bits, int stride, int height, Core::C2DPoint point);
    static void Write(std::uint8_t* bits, int stride, int height, Core::C2DPoint point,
                      CRGBColor color);
};

// Grey bytes; rows of (width + 3) rounded down to 4 bytes; a write stores (r + 2 g + b) / 4.
struct CDIB8MonoIterator
{
    static int GetStride(int width) { return (width + 3) & ~3; }
    static CRGBColor Read(const std::uint8_t* bits, int stride, int height, Core::C2DPoint point);
    static void Write(std::uint8_t* bits, int stride, int height, Core::C2DPoint point,
                      CRGBColor color);
};

// Over pixels it does not own; no bounds test (points lie inside the size).
template<class Iterator>
class TDIBPixelAccess : public virtual IRGBPixelAccess
{
public:
    TDIBPixelAccess(void* bits, int width, int height)
        : bits(static_cast<std::uint8_t*>(bits)), height(height),
          stride(Iterator::GetStride(width))
    {
    }

    CRGBColor GetPixel(Core::C2DPoint point, CRGBColor& color) override
    {
        color = Iterator::Read(bits, stride, height, point);
        return color;
    }
    void SetPixel(Core::C2DPoint point, CRGBColor color) override
    {
        Iterator::Write(bits, stride, height, point, color);
    }

private:
    std::uint8_t* bits;
    int height;
    int stride;
};

// Through a device context's pixel calls.
class CPixelAccess : public virtual IRGBPixelAccess
{
public:
    CRGBColor GetPixel(Core::C2DPoint point, CRGBColor& color) override;
    void SetPixel(Core::C2DPoint point, CRGBColor color) override;

protected:
    Platform::DcHandle dc = Platform::kNoDc;
};

// A memory device context with the bitmap selected, for as long as the accessor lives; no
// context for a bitmap without a handle.
class CSysBitmapPixelAccess : public CPixelAccess
{
public:
    explicit CSysBitmapPixelAccess(const IBitmap& bitmap);
    CSysBitmapPixelAccess(const CSysBitmapPixelAccess&) = delete;
    CSysBitmapPixelAccess& operator=(const CSysBitmapPixelAccess&) = delete;
    ~CSysBitmapPixelAccess() override;

private:
    Platform::GdiHandle previous = Platform::kNoGdiObject;
};

// The accessor of the depth (8, 16, 24 or 32) over the bits, owned by the caller; null for other
// depths or no bits.
[[nodiscard]] IRGBPixelAccess* CreateDIBPixelAccess(void* bits, Core::C2DSize size,
                                                    int bitsPerPixel);

} // namespace Mirren::Graphics
