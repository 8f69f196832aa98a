// Making device-independent and compatible bitmaps.
#include "Platform/Bitmap.h"

#include "Platform/GdiObjects.h"

#include <limits>

namespace Platform
{

namespace
{

// The entries a colour table of that depth holds.
std::size_t CountColors(const CBitmapInfoHeader& header)
{
    // Deeper pixels hold their colour themselves and need no table.
    if (header.bitCount > 8)
        return 0;
    const std::size_t full = std::size_t{1} << header.bitCount;
    // For 4 bits full is 16: a colorsUsed of 0 or 200 gives 16, and 10 gives 10. The cap also
    // bounds how much is read from info.
    return header.colorsUsed == 0 || header.colorsUsed > full ? full : header.colorsUsed;
}

} // namespace

GdiHandle CreateDIBSection(DcHandle, const CBitmapInfo* info, unsigned, void** bits, void*,
    std::uint32_t)
{
    // Cleared before the first check, so that each failing return leaves the caller a null
    // pointer.
    if (bits != nullptr)
        *bits = nullptr;
    // The smallest 32-bit height has no positive counterpart, and negating it below would
    // overflow.
    if (info == nullptr || info->header.compression != Dib::Rgb || info->header.planes != 1 ||
        info->header.height == std::numeric_limits<std::int32_t>::min())
        return kNoGdiObject;
    const CBitmapInfoHeader& header = info->header;
    const bool isTopDown = header.height < 0;
    auto bitmap =
        MakeBitmap(header.width, isTopDown ? -header.height : header.height, header.bitCount,
            isTopDown);
    if (bitmap == nullptr)
        return kNoGdiObject;
    const std::size_t colorCount = CountColors(header);
    // The caller must have colorCount entries in memory behind the header.
    bitmap->colors.assign(info->colors, info->colors + colorCount);
    // Fetched before the move below, after which bitmap is empty.
    if (bits != nullptr)
        *bits = bitmap->GetBits();
    return AddGdiObject(std::move(bitmap));
}

GdiHandle CreateCompatibleBitmap(DcHandle, int width, int height)
{
    auto bitmap = MakeBitmap(width, height, 32, true);
    if (bitmap == nullptr)
        return kNoGdiObject;
    bitmap->isAddressable = false;
    return AddGdiObject(std::move(bitmap));
}

} // namespace Platform
