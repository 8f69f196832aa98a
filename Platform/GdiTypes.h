// The value types of drawing: device-context and drawing-object handles, colours, and the records
// that bitmaps, regions, fonts, text metrics and painting are described by.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

// A device context: a target (a window's pixels, or the bitmap selected into a memory device
// context) with its drawing state. Handles of deleted contexts stay dead. Null is none.
enum class DcHandle : std::uint64_t
{
};
inline constexpr DcHandle kNoDc{};

// A drawing object: a bitmap, region, font or brush. Handles of deleted objects stay dead; real
// handles are never below 2^32, so that a class background may also be a system colour index + 1.
// Null is none.
enum class GdiHandle : std::uint64_t
{
};
inline constexpr GdiHandle kNoGdiObject{};

// A colour as 0x00BBGGRR.
using ColorRef = std::uint32_t;

[[nodiscard]] inline constexpr ColorRef MakeRgb(int red, int green, int blue) noexcept
{
    return (static_cast<ColorRef>(red) & 0xFFu) | ((static_cast<ColorRef>(green) & 0xFFu) << 8) |
        ((static_cast<ColorRef>(blue) & 0xFFu) << 16);
}
[[nodiscard]] inline constexpr int GetRedValue(ColorRef color) noexcept
{
    return static_cast<int>(color & 0xFFu);
}
[[nodiscard]] inline constexpr int GetGreenValue(ColorRef color) noexcept
{
    return static_cast<int>((color >> 8) & 0xFFu);
}
[[nodiscard]] inline constexpr int GetBlueValue(ColorRef color) noexcept
{
    return static_cast<int>((color >> 16) & 0xFFu);
}
// What GetPixel answers outside the target or its clip.
inline constexpr ColorRef kInvalidColor = 0xFFFFFFFFu;

// The header of a device-independent bitmap, with the field sizes of the file and memory format
// (40 bytes). A negative height means rows top-down.
struct CBitmapInfoHeader
{
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t colorsImportant = 0;
};
static_assert(sizeof(CBitmapInfoHeader) == 40);

// One colour-table entry: blue, green, red, reserved.
struct CRgbQuad
{
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};

// A header followed by its colour table; the table of depths up to 8 bits has colorsUsed entries
// (all 2^bitCount when 0), which a caller allocates beyond the one declared here.
struct CBitmapInfo
{
    CBitmapInfoHeader header;
    CRgbQuad colors[1];
};

// What GetObject tells of a bitmap. bits is null for bitmaps whose pixels are not addressable.
struct CBitmapDescription
{
    std::int32_t type = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t widthBytes = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitsPixel = 0;
    void* bits = nullptr;
};

// The length of a font's face name field, its terminating zero included.
inline constexpr int kFaceNameBytes = 32;

// A font description: height (negative: character height; positive: cell height; 0: the default
// size), weight 0-1000, flags as 0 or 1, quality (FontQuality), and the face in UTF-8.
struct CLogFont
{
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    char faceName[kFaceNameBytes] = {};
};

// Text metrics of a font in a device context, in pixels.
struct CTextMetrics
{
    std::int32_t height = 0;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::int32_t internalLeading = 0;
    std::int32_t externalLeading = 0;
    std::int32_t averageCharWidth = 0;
    std::int32_t maxCharWidth = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underlined = 0;
    std::uint8_t struckOut = 0;
};

// What BeginPaint hands out: the device context, whether the background still needs erasing
// (the erase message was not answered), and the bounds of the painted region in client
// coordinates.
struct CPaintStruct
{
    DcHandle dc = kNoDc;
    bool isEraseNeeded = false;
    CRect paintRect;
};

// The header of GetRegionData's answer, followed by count rectangles (32 bytes, then 16 each).
struct CRegionDataHeader
{
    std::uint32_t size = 32;
    std::uint32_t type = 1;
    std::uint32_t count = 0;
    std::uint32_t regionBytes = 0;
    CRect bounds;
};
static_assert(sizeof(CRegionDataHeader) == 32 && sizeof(CRect) == 16);

// The fonts and sizes of window frames and messages.
struct CNonClientMetrics
{
    std::uint32_t size = sizeof(CNonClientMetrics);
    std::int32_t borderWidth = 1;
    std::int32_t scrollWidth = 17;
    std::int32_t scrollHeight = 17;
    std::int32_t captionWidth = 22;
    std::int32_t captionHeight = 22;
    CLogFont captionFont;
    std::int32_t smallCaptionWidth = 16;
    std::int32_t smallCaptionHeight = 16;
    CLogFont smallCaptionFont;
    std::int32_t menuWidth = 19;
    std::int32_t menuHeight = 19;
    CLogFont menuFont;
    CLogFont statusFont;
    CLogFont messageFont;
};

} // namespace Platform
