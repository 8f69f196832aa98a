// BMP files read into bitmaps: the reader of our own behind LoadImage of a bitmap file.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstddef>
#include <cstdint>

namespace Platform
{

// Image::Bitmap with Image::LoadFromFile: the BMP file at the UTF-8 path (module, sizes and the
// other flags are not needed). Null for any other kind, or a file ReadBmp refuses.
[[nodiscard]] GdiHandle LoadImage(ModuleHandle module, const char* path, unsigned type,
    int width, int height, unsigned flags);
// A bitmap of the file's depth (1, 4, 8, 16, 24 or 32 bits, uncompressed, or 32 bits with the
// usual masks), orientation, colour table and pixels as they are (32-bit alpha not
// premultiplied). Every size, offset and count of the file is checked against the bytes there
// are before anything is allocated or copied; a file that lies, or whose sides pass 16384
// pixels, gives null.
[[nodiscard]] GdiHandle ReadBmp(const std::uint8_t* bytes, std::size_t size);

} // namespace Platform
