// Window-system bitmaps for drawing: DIB sections made, converted to 32 bits and loaded from BMP
// files, their size, depth and pixels, blits into device contexts, and PNG export.
#pragma once

#include "Mirren/Core/Geometry.h"

#include <cstdint>

namespace Platform
{
enum class DcHandle : std::uint64_t;
enum class GdiHandle : std::uint64_t;
}

namespace Mirren::Graphics
{

class IBitmap;

// A new top-down DIB section of 1, 8 (grey ramp), 16, 24 or 32 bits; the caller deletes it.
// Null when a side is not positive.
[[nodiscard]] Platform::GdiHandle CreateDIBSectionBitmap(Core::C2DSize size, int bitCount);
// A 24-bit bitmap becomes a new 32-bit copy with opaque alpha (the given one is deleted); any
// other bitmap, or one that cannot be converted, is returned unchanged.
[[nodiscard]] Platform::GdiHandle ConvertTo32BitDIB(Platform::GdiHandle bitmap);
// The BMP file as a 32-bit DIB section, owned by the caller: 32-bit files premultiplied
// (hasAlpha true), others converted with opaque alpha (hasAlpha false). Null for a null or empty
// path, or a file the reader refuses.
[[nodiscard]] Platform::GdiHandle LoadBitmapFile(const char* path, bool* hasAlpha = nullptr);
// Copies size pixels of the bitmap from source to destination in dc.
void DrawBitmap(Platform::DcHandle dc, Platform::GdiHandle bitmap, Core::C2DPoint source,
                Core::C2DPoint destination, Core::C2DSize size);
// The DIB section selected into dc; null when none (or a bitmap without addressable pixels).
[[nodiscard]] Platform::GdiHandle GetDCDIBSection(Platform::DcHandle dc);
// 0, null and (0, 0) for a dead handle; bits are null for a device-dependent bitmap.
[[nodiscard]] int GetBitmapBitsPerPixel(Platform::GdiHandle bitmap);
[[nodiscard]] void* GetBitmapBits(Platform::GdiHandle bitmap);
[[nodiscard]] Core::C2DSize GetBitmapSize(Platform::GdiHandle bitmap);
// False when the bitmap gives no cairo surface or cairo cannot write the file.
bool SaveBitmapAsPNG(const IBitmap& bitmap, const char* path);

} // namespace Mirren::Graphics
