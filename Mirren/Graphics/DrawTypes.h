// The enumerations of the draw surface and the ids of the native objects a surface hands out.
// Every enumeration keeps cairo's numbering, so that a value passes to the rasteriser unchanged;
// numbers without a name here pass through the same way.
#pragma once

namespace Mirren::Graphics
{

enum PatternExtend : int
{
    kExtendNone = 0,
    kExtendRepeat = 1,
    kExtendReflect = 2,
    kExtendPad = 3,
};

enum PatternFilter : int
{
    kFilterFast = 0,
    kFilterGood = 1,
    kFilterBest = 2,
    kFilterNearest = 3,
    kFilterBilinear = 4,
    kFilterGaussian = 5,
};

// 2 is oblique.
enum FontSlant : int
{
    kFontSlantNormal = 0,
    kFontSlantItalic = 1,
};

enum FontWeight : int
{
    kFontWeightNormal = 0,
    kFontWeightBold = 1,
};

// How text is measured: by the ink of its glyphs, or vertically by the font's line (ascent and
// descent), so that texts of one font line up whatever their letters.
enum TextExtentMode : int
{
    kTextBoundaries = 0,
    kTextAsTypographicLine = 1,
};

// The compositing operator. The unnamed ones are accepted as numbers: 0 clear, 1 source, 3 in,
// 4 out, 5 atop, 6 destination, 7 destination over, 8 destination in, 9 destination out,
// 10 destination atop, 13 saturate, 15 screen, 16 overlay, 17 darken, 18 lighten, 19 colour dodge,
// 20 colour burn, 21 hard light, 22 soft light, 24 exclusion, 25 hue, 26 saturation, 27 colour,
// 28 luminosity.
enum BlendMode : int
{
    kDrawOpOver = 2,
    kDrawOpXor = 11,
    kDrawOpAdd = 12,
    kDrawOpMultiply = 14,
    kDrawOpDifference = 23,
};

enum AntialiasMode : int
{
    kAntialiasDefault = 0,
    kAntialiasNone = 1,
    kAntialiasGray = 2,
    kAntialiasSubpixel = 3,
    kAntialiasFast = 4,
    kAntialiasGood = 5,
    kAntialiasBest = 6,
};

enum FillRule : int
{
    kFillRuleWinding = 0,
    kFillRuleEvenOdd = 1,
};

enum LineCap : int
{
    kLineCapButt = 0,
    kLineCapRound = 1,
    kLineCapSquare = 2,
};

enum LineJoin : int
{
    kLineJoinMiter = 0,
    kLineJoinRound = 1,
    kLineJoinBevel = 2,
};

// Bit depths of bitmaps.
enum EPixelFormat : int
{
    k8Bits = 8,
    k24Bits = 24,
    k32Bits = 32,
};

// Ids for a surface's GetInterface, compared as exact, case-sensitive strings.
// The cairo_t the surface draws on; no reference is taken for the caller.
inline constexpr const char* kCairoContextTypeId = "{EFF15238-B378-4259-BF2A-958202B7F8A2}";
// The device context of the surface's target, when it has one: the DcHandle's value converted to
// void* (not a pointer to anything).
inline constexpr const char* kDeviceContextTypeId = "{C2CE2AC1-241E-42EF-8AE6-A24463B7B392}";
// An IBitmap viewing the target's pixels, owned by the surface.
inline constexpr const char* kSurfaceBitmapTypeId = "{B7124001-4058-4C35-8760-A88EF7DA49C8}";

} // namespace Mirren::Graphics
