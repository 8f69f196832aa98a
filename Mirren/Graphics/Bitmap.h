// Raster images as the drawing code sees them: window-system bitmaps and cairo image surfaces
// behind one interface (size, depth, pixels, a surface painting into them, a pixel accessor), and
// the shared form whose handle several holders keep.
#pragma once

#include "Mirren/Core/Geometry.h"

#include <cstdint>

namespace Platform
{
enum class GdiHandle : std::uint64_t;
}

namespace Mirren::Graphics
{

class IDrawSurface;
class IRGBPixelAccess;
class ISharedImage;

// A colour as its red, green and blue bytes.
struct CRGBColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

class IBitmap
{
public:
    // The window-system bitmap, or the null handle (a cairo image has none).
    [[nodiscard]] virtual Platform::GdiHandle GetNativeHandle() const = 0;
    [[nodiscard]] virtual Core::C2DSize GetSize() const = 0;
    // 1, 8, 16, 24 or 32; 0 for any other format.
    [[nodiscard]] virtual int GetBitsPerPixel() const = 0;
    // The first pixel row; null when the pixels are not addressable.
    [[nodiscard]] virtual const void* GetBits() const = 0;
    [[nodiscard]] virtual void* GetBits() = 0;
    // A new surface painting into the pixels, owned by the caller; null on failure.
    [[nodiscard]] virtual IDrawSurface* OpenDrawSurface() const = 0;
    [[nodiscard]] virtual IDrawSurface* OpenDrawSurface() = 0;
    // Sets the pixel data to zero.
    virtual void Clear() = 0;
    // A new image sharing this bitmap's handle, owned by the caller; null for a cairo image.
    [[nodiscard]] virtual ISharedImage* CreateSharedImage() const = 0;
    // A new pixel accessor, owned by the caller; null when none fits the format.
    [[nodiscard]] virtual IRGBPixelAccess* CreatePixelAccess() const = 0;
    [[nodiscard]] virtual IRGBPixelAccess* CreatePixelAccess() = 0;
    virtual ~IBitmap() {}
};

// A bitmap whose handle is shared through a counted record.
class ISharedBitmap : public virtual IBitmap
{
public:
    // A new bitmap sharing this one's record (a new record with no handle when this one has
    // none), owned by the caller.
    [[nodiscard]] virtual ISharedBitmap* Clone() const = 0;
    [[nodiscard]] virtual ISharedBitmap* Clone() = 0;
    // How many holders share the record.
    [[nodiscard]] virtual int GetShareCount() const = 0;
};

// Reads and writes single pixels. No bounds test is made: points lie inside the bitmap's size.
// (0, 0) is the top-left pixel, except for 16-bit bitmaps, whose rows count from the bottom.
class IRGBPixelAccess
{
public:
    virtual CRGBColor GetPixel(Core::C2DPoint point, CRGBColor& color) = 0;
    virtual void SetPixel(Core::C2DPoint point, CRGBColor color) = 0;
    virtual ~IRGBPixelAccess() {}
};

} // namespace Mirren::Graphics
