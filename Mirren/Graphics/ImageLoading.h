// Image files of skins (PNG, SVG, BMP) turned into 32-bit premultiplied bitmaps (bytes blue, green,
// red, alpha; the layout cairo's ARGB32 uses) that the caller owns, with whether any pixel is not
// fully opaque.
#pragma once

#include <cstdint>

namespace Platform
{
enum class GdiHandle : std::uint64_t;
}

namespace Mirren::Graphics
{

// Image files are outside input: a side longer than this is refused before any bitmap is made
// (the BMP reader keeps the same cap).
inline constexpr int kMaxImageSidePixels = 16384;

// Chooses the reader by the extension, in any case: ".png" the PNG reader, ".svg" the SVG
// rasteriser at scale 1, anything else (no extension included) the BMP reader. Null for a null or
// empty path (hasAlpha untouched) or a file the reader refuses. Any thread.
[[nodiscard]] Platform::GdiHandle LoadImageFile(const char* path, bool* hasAlpha = nullptr);

// The PNG file (UTF-8 path) of any colour type and depth, interlaced or not. hasAlpha is true when
// any pixel's alpha is below 255. Null for a file that cannot be opened, is not a valid PNG, is
// cut short or is larger than the cap; hasAlpha then carries no meaning. Any thread.
[[nodiscard]] Platform::GdiHandle LoadPNGFile(const char* path, bool* hasAlpha = nullptr);

} // namespace Mirren::Graphics
