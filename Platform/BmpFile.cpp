// The BMP reader: file header, the info header in its known sizes, colour table and rows, each
// checked against the file before use.
#include "Platform/BmpFile.h"

#include "Platform/FileBytes.h"
#include "Platform/GdiObjects.h"

#include <cstring>
#include <limits>
#include <vector>

namespace Platform
{

namespace
{

// Sizes of the file format.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kMaskBytes = 12;
// Larger sides are refused before any allocation: no skin image comes near them.
constexpr std::int64_t kMaxSide = 16384;
constexpr std::size_t kMaxFileBytes = std::size_t{512} << 20;

bool IsKnownHeaderSize(std::uint32_t size)
{
    return size == kCoreHeaderBytes || size == kInfoHeaderBytes || size == 52 || size == 56 ||
        size == 108 || size == 124;
}

struct CBmpLayout
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool isTopDown = false;
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    // Where the colour table starts and how large one entry is.
    std::size_t colorsOffset = 0;
    std::size_t colorEntryBytes = 4;
    std::size_t pixelsOffset = 0;
};

// The info header's fields; false for an unknown or truncated header.
bool ReadHeader(const std::uint8_t* bytes, std::size_t size, CBmpLayout& layout)
{
    const std::uint32_t headerBytes = ReadLittleEndian32(bytes + kFileHeaderBytes);
    if (!IsKnownHeaderSize(headerBytes) || size < kFileHeaderBytes + headerBytes)
        return false;
    const std::uint8_t* const header = bytes + kFileHeaderBytes;
    layout.colorsOffset = kFileHeaderBytes + headerBytes;
    if (headerBytes == kCoreHeaderBytes)
    {
        layout.width = ReadLittleEndian16(header + 4);
        layout.height = ReadLittleEndian16(header + 6);
        layout.bitCount = ReadLittleEndian16(header + 10);
        layout.colorEntryBytes = 3;
        return ReadLittleEndian16(header + 8) == 1;
    }
    layout.width = static_cast<std::int32_t>(ReadLittleEndian32(header + 4));
    const auto height = static_cast<std::int32_t>(ReadLittleEndian32(header + 8));
    layout.isTopDown = height < 0;
    layout.height = layout.isTopDown ? -static_cast<std::int64_t>(height) : height;
    layout.bitCount = ReadLittleEndian16(header + 14);
    layout.compression = ReadLittleEndian32(header + 16);
    layout.colorsUsed = ReadLittleEndian32(header + 32);
    if (layout.compression == Dib::BitFields)
    {
        // Masks follow a 40-byte header, or sit inside a larger one.
        const std::size_t masks = kFileHeaderBytes + kInfoHeaderBytes;
        if (size < masks + kMaskBytes)
            return false;
        if (headerBytes == kInfoHeaderBytes)
            layout.colorsOffset += kMaskBytes;
        if (layout.bitCount != 32 || ReadLittleEndian32(bytes + masks) != 0x00FF0000u ||
            ReadLittleEndian32(bytes + masks + 4) != 0x0000FF00u ||
            ReadLittleEndian32(bytes + masks + 8) != 0x000000FFu)
            return false;
    }
    else if (layout.compression != Dib::Rgb)
    {
        return false;
    }
    return ReadLittleEndian16(header + 12) == 1;
}

// The number of colour-table entries; false when the file claims more than the depth has.
bool CountColors(const CBmpLayout& layout, std::size_t& count)
{
    count = 0;
    if (layout.bitCount > 8)
        return true;
    const std::size_t full = std::size_t{1} << layout.bitCount;
    if (layout.colorsUsed > full)
        return false;
    count = layout.colorsUsed == 0 ? full : layout.colorsUsed;
    return true;
}

} // namespace

GdiHandle ReadBmp(const std::uint8_t* bytes, std::size_t size)
{
    CBmpLayout layout;
    if (bytes == nullptr || size < kFileHeaderBytes + 4 || bytes[0] != 'B' || bytes[1] != 'M' ||
        !ReadHeader(bytes, size, layout))
        return kNoGdiObject;
    std::size_t colorCount = 0;
    if (layout.width <= 0 || layout.height <= 0 || layout.width > kMaxSide ||
        layout.height > kMaxSide || !IsSupportedBitmapDepth(layout.bitCount) ||
        !CountColors(layout, colorCount))
        return kNoGdiObject;
    const std::size_t colorsEnd = layout.colorsOffset + colorCount * layout.colorEntryBytes;
    const std::size_t pixelsOffset = ReadLittleEndian32(bytes + 10);
    const auto stride = static_cast<std::size_t>((layout.width * layout.bitCount + 31) / 32 * 4);
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(layout.height);
    // The table must lie before the pixels, and the pixels inside the file.
    if (colorsEnd > size || pixelsOffset < colorsEnd || pixelsOffset > size ||
        pixelBytes > size - pixelsOffset)
        return kNoGdiObject;
    auto bitmap = MakeBitmap(static_cast<int>(layout.width), static_cast<int>(layout.height),
        layout.bitCount, layout.isTopDown);
    if (bitmap == nullptr || static_cast<std::size_t>(bitmap->stride) != stride)
        return kNoGdiObject;
    for (std::size_t i = 0; i < colorCount; ++i)
    {
        const std::uint8_t* const entry = bytes + layout.colorsOffset + i * layout.colorEntryBytes;
        bitmap->colors.push_back({entry[0], entry[1], entry[2], 0});
    }
    std::memcpy(bitmap->GetBits(), bytes + pixelsOffset, pixelBytes);
    if (bitmap->surface != nullptr)
        cairo_surface_mark_dirty(bitmap->surface);
    return AddGdiObject(std::move(bitmap));
}

GdiHandle LoadImage(ModuleHandle, const char* path, unsigned type, int, int, unsigned flags)
{
    if (type != Image::Bitmap || (flags & Image::LoadFromFile) == 0)
        return kNoGdiObject;
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, kMaxFileBytes, bytes))
        return kNoGdiObject;
    return ReadBmp(bytes.data(), bytes.size());
}

} // namespace Platform
