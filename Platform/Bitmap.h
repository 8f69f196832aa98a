// Bitmaps: device-independent sections whose pixels the caller reads and writes, and compatible
// bitmaps whose pixels only drawing reaches.
#pragma once

#include "Platform/GdiTypes.h"

namespace Platform
{

// A bitmap of the header's size and depth (1, 4, 8, 16, 24 or 32 bits, Dib::Rgb), top-down when
// the height is negative, rows padded to 32 bits, pixels zeroed; depths up to 8 bits take their
// colour table from info. bits receives the first byte of the pixels (the bottom row of a
// bottom-up bitmap). The context, usage (Dib::RgbColors), section and offset are not needed.
// Null, with bits null, for a size or format it cannot hold.
[[nodiscard]] GdiHandle CreateDIBSection(DcHandle dc, const CBitmapInfo* info, unsigned usage,
    void** bits, void* section, std::uint32_t offset);
// A 32-bit bitmap whose pixels GetObject does not hand out. Null for a size that is not
// positive.
[[nodiscard]] GdiHandle CreateCompatibleBitmap(DcHandle dc, int width, int height);

} // namespace Platform
