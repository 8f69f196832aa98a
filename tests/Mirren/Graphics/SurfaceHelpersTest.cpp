// The surface drawing helpers: the calls each makes on a surface, and the pixels and clips they
// give on a real one.
#include "Mirren/Graphics/SurfaceHelpers.h"

#include "GraphicsTestSupport.h"
#include "RecordingDrawSurface.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/GdiBitmap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::CImageTarget;
using Testing::CRecordingDrawSurface;
using ::testing::ElementsAreArray;

using CalledHelper = std::function<void(IDrawSurface&, const IBitmap&)>;

// The calls the helper makes on a recording surface.
std::vector<std::string> RecordHelperCalls(const CalledHelper& helper)
{
    // Its pixels are never filled, since the recording surface only notes calls. Several cases ask
    // for 5 x 6 pixels of this 4 x 4 bitmap, which shows that the clip follows the size argument
    // and not the bitmap.
    const CDIBBitmap bitmap(C2DSize(4, 4));
    CRecordingDrawSurface surface;
    helper(surface, bitmap);
    return surface.calls;
}

// Opaque 0xAARRGGBB words, one per pixel, distinct per position.
void FillWithPositions(CDIBBitmap& bitmap)
{
    // The words are addressed row by row without padding, which holds because each pixel takes
    // four bytes. The factor 40 keeps a coordinate within its own colour byte only up to 6 (240);
    // 7 would give 280 and spill into the next one.
    auto* const words = static_cast<std::uint32_t*>(bitmap.GetBits());
    const C2DSize size = bitmap.GetSize();
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            words[y * size.width + x] = 0xFF000000u | (x * 40u) << 16 | (y * 40u) << 8 | 0x11u;
}

// Has to stay the same formula as in FillWithPositions, because the tests compare copied pixels
// with it. Position (1, 2) gives 0xFF285011: 40 is 0x28 and 80 is 0x50.
std::uint32_t PositionWord(int x, int y)
{
    return 0xFF000000u | (x * 40u) << 16 | (y * 40u) << 8 | 0x11u;
}

// The order of the calls matters. The translation comes first, so the bitmap and the clip
// rectangle are both placed relative to the destination. The clip has to precede the paint, which
// would otherwise cover more than the requested size. The bracket gives the caller its transform,
// source and clip back. Byte alphas are divided by 255, so 51 becomes 0.2.
TEST(SurfaceHelpersTest, BitmapHelpersSaveClipPaintAndRestore)
{
    const struct
    {
        const char* name;
        CalledHelper helper;
        std::vector<std::string> calls;
    } kCases[] = {
        // Alpha 255 still paints through PaintWithAlpha, never Paint.
        {"alpha 255",
         [](IDrawSurface& s, const IBitmap& b)
         { PaintBitmapWithAlpha(s, b, C2DPoint(1, 2), C2DPoint(30, 40), C2DSize(5, 6), 255); },
         {"SaveState", "Translate(30, 40)", "SetBitmap(1, 2, extend 0, filter 4)", "Clear",
          "Rectangle(0, 0, 5, 6)", "ClipWithPath", "PaintWithAlpha(1)", "RestoreState"}},
        // Alpha 0 shows nothing but keeps the bracket.
        {"alpha 0",
         [](IDrawSurface& s, const IBitmap& b)
         { PaintBitmapWithAlpha(s, b, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(5, 6), 0); },
         {"SaveState", "Translate(0, 0)", "SetBitmap(0, 0, extend 0, filter 4)", "Clear",
          "Rectangle(0, 0, 5, 6)", "ClipWithPath", "PaintWithAlpha(0)", "RestoreState"}},
        {"alpha 51",
         [](IDrawSurface& s, const IBitmap& b)
         { PaintBitmapWithAlpha(s, b, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(1, 1), 51); },
         {"SaveState", "Translate(0, 0)", "SetBitmap(0, 0, extend 0, filter 4)", "Clear",
          "Rectangle(0, 0, 1, 1)", "ClipWithPath", "PaintWithAlpha(0.2)", "RestoreState"}},
        {"opaque",
         [](IDrawSurface& s, const IBitmap& b)
         { PaintBitmap(s, b, C2DPoint(3, 4), C2DPoint(-1, 7), C2DSize(2, 3)); },
         {"SaveState", "Translate(-1, 7)", "SetBitmap(3, 4, extend 0, filter 4)", "Clear",
          "Rectangle(0, 0, 2, 3)", "ClipWithPath", "Paint", "RestoreState"}},
        // A source without width or height makes no call at all.
        {"scaled, source width 0",
         [](IDrawSurface& s, const IBitmap& b)
         {
             // The scale is destination size over source size, here 10 / 0, so the helper has to
             // leave before it computes or saves anything.
             PaintScaledBitmap(s, b, C2DRectangle(1, 1, 0, 5), C2DRectangle(0, 0, 10, 10),
                               kFilterBilinear, 1.0, false);
         },
         {}},
        {"scaled, source height 0",
         [](IDrawSurface& s, const IBitmap& b)
         {
             // The same for the other factor, 10 / 0 vertically: one missing dimension is enough
             // to refuse.
             PaintScaledBitmap(s, b, C2DRectangle(1, 1, 5, 0), C2DRectangle(0, 0, 10, 10),
                               kFilterBilinear, 1.0, false);
         },
         {}},
        // Bitmap pixel (10, 20) at the origin, scaled (2, 1), clipped in the scaled space.
        {"scaled, alpha 1",
         [](IDrawSurface& s, const IBitmap& b)
         {
             // The factors are 100 / 50 = 2 and 40 / 40 = 1. The clip rectangle keeps the source
             // size 50 x 40 because it is added after Scale, and so covers 100 x 40 on the
             // surface.
             PaintScaledBitmap(s, b, C2DRectangle(10, 20, 50, 40), C2DRectangle(0, 0, 100, 40),
                               kFilterBilinear, 1.0, false);
         },
         {"SaveState", "Translate(0, 0)", "Scale(2, 1)", "SetBitmap(10, 20, extend 0, filter 4)",
          "Clear", "Rectangle(0, 0, 50, 40)", "ClipWithPath", "Paint", "RestoreState"}},
        {"scaled, alpha 0.999, padded",
         [](IDrawSurface& s, const IBitmap& b)
         {
             // The factors are 1 / 3 and 8 / 4 = 2. The last argument turns extend 0 into 3.
             // Unlike PaintBitmapWithAlpha, this helper uses plain Paint at alpha 1, but 0.999 is
             // not rounded up to it.
             PaintScaledBitmap(s, b, C2DRectangle(0, 0, 3, 4), C2DRectangle(5, 6, 1, 8),
                               kFilterNearest, 0.999, true);
         },
         {"SaveState", "Translate(5, 6)", "Scale(0.33333333333333331, 2)",
          "SetBitmap(0, 0, extend 3, filter 3)", "Clear", "Rectangle(0, 0, 3, 4)", "ClipWithPath",
          "PaintWithAlpha(0.999)", "RestoreState"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Compares order and number of calls as well, so an empty list passes only if the helper
        // made no call.
        EXPECT_THAT(RecordHelperCalls(c.helper), ElementsAreArray(c.calls));
    }
}

// A path left over from earlier drawing would be stroked, filled or clipped along with the new
// figure, hence the leading Clear. None of these helpers sets a colour or line width; that stays
// with the caller. StrokeRectangle moves the corner by half a pixel and takes one off each
// dimension, so a 1 x 1 rectangle becomes a figure of size 0 x 0 at the pixel's centre.
TEST(SurfaceHelpersTest, FigureHelpersClearThePathFirst)
{
    const struct
    {
        const char* name;
        CalledHelper helper;
        std::vector<std::string> calls;
    } kCases[] = {
        {"line, unchanged",
         [](IDrawSurface& s, const IBitmap&) {
             // Coordinates are passed on as given, without the half-pixel shift of
             // StrokePixelLine.
             StrokeLine(s, {1.25, 2.0}, {3.0, 4.5});
         },
         {"Clear", "MoveTo(1.25, 2)", "LineTo(3, 4.5)", "StrokePath"}},
        // A horizontal pixel line starts on its first pixel's left edge.
        {"pixel line, horizontal",
         [](IDrawSurface& s, const IBitmap&) {
             StrokePixelLine(s, {2, 5}, {8, 5});
         },
         {"Clear", "MoveTo(2, 5.5)", "LineTo(8.5, 5.5)", "StrokePath"}},
        {"pixel line, vertical",
         [](IDrawSurface& s, const IBitmap&) {
             // Here both ends lie on pixel centres, 5.5 and 9.5, while the horizontal line above
             // begins at 2 and not at 2.5.
             StrokePixelLine(s, {2, 5}, {2, 9});
         },
         {"Clear", "MoveTo(2.5, 5.5)", "LineTo(2.5, 9.5)", "StrokePath"}},
        {"rectangle of one pixel",
         [](IDrawSurface& s, const IBitmap&) { StrokeRectangle(s, C2DRectangle(3, 4, 1, 1)); },
         {"Clear", "Rectangle(3.5, 4.5, 0, 0)", "StrokePath"}},
        // Refused rectangles leave even the path alone.
        {"rectangle of width 0",
         [](IDrawSurface& s, const IBitmap&) { StrokeRectangle(s, C2DRectangle(3, 4, 0, 5)); },
         {}},
        {"rectangle of negative height",
         [](IDrawSurface& s, const IBitmap&) { StrokeRectangle(s, C2DRectangle(3, 4, 5, -1)); },
         {}},
        {"fill, no size test",
         [](IDrawSurface& s, const IBitmap&) { FillRectangle(s, C2DRectangle(1, 2, -3, 4)); },
         {"Clear", "Rectangle(1, 2, -3, 4)", "FillPath"}},
        {"clip",
         [](IDrawSurface& s, const IBitmap&) { ClipToRectangle(s, C2DRectangle(1, 2, 3, 4)); },
         {"Clear", "Rectangle(1, 2, 3, 4)", "ClipWithPath"}},
        // The clip's extents (0, 0, 100, 100), then the rectangle traced backwards.
        {"exclude",
         [](IDrawSurface& s, const IBitmap&) { ExcludeFromClip(s, C2DRectangle(10, 20, 30, 40)); },
         {"SetFillRule(0)", "Clear", "GetClipExtents", "Rectangle(0, 0, 100, 100)",
          "Rectangle(40, 20, -30, 40)", "ClipWithPath"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(RecordHelperCalls(c.helper), ElementsAreArray(c.calls));
    }
}

TEST(SurfaceHelpersTest, IsClipEmptyCountsOnlyExactZeros)
{
    CRecordingDrawSurface surface;
    const struct
    {
        // Position first, then size.
        Geometry::Rectangle<double> extents;
        bool isEmpty;
    } kCases[] = {
        {{{5.0, 5.0}, {0.0, 3.0}}, true},
        {{{-7.0, 2.0}, {3.0, 0.0}}, true},
        {{{0.0, 0.0}, {0.001, 3.0}}, false},
        // The position is not looked at.
        {{{1e9, -1e9}, {1.0, 1.0}}, false},
    };
    for (const auto& c : kCases)
    {
        // The recording surface reports this field as its clip extents, so one surface can serve
        // all rows.
        surface.clipExtents = c.extents;
        EXPECT_EQ(IsClipEmpty(surface), c.isEmpty) << c.extents.size.x << " x " << c.extents.size.y;
    }
}

TEST(SurfaceHelpersTest, ClipHelpersOnARealSurface)
{
    CImageTarget target(20, 20);
    IDrawSurface& surface = *target.surface;
    ClipToRectangle(surface, C2DRectangle(0, 0, 5, 5));
    EXPECT_FALSE(IsClipEmpty(surface));
    // A new clip is intersected with the current one and never replaces it. The two squares share
    // no pixel, so nothing is left.
    ClipToRectangle(surface, C2DRectangle(10, 10, 5, 5));
    EXPECT_TRUE(IsClipEmpty(surface));
}

// The hole (5, 6, 4, 3) takes the columns 5 to 8 and the rows 6 to 8. The pixels checked are its
// first and last, (5, 6) and (8, 8), and direct neighbours on the left, on the right and below, so
// a hole one pixel too large on those sides would show.
TEST(SurfaceHelpersTest, ExcludeFromClipCutsAHole)
{
    const struct
    {
        const char* name;
        C2DRectangle excluded;
        // Pixels expected painted (true) or left (false) by a paint after the exclusion.
        std::vector<std::pair<C2DPoint, bool>> pixels;
    } kCases[] = {
        {"width 0 leaves the clip",
         C2DRectangle(5, 5, 0, 10),
         {{{5, 5}, true}, {{0, 0}, true}, {{19, 19}, true}}},
        {"a hole",
         C2DRectangle(5, 6, 4, 3),
         {{{5, 6}, false}, {{8, 8}, false}, {{4, 6}, true}, {{9, 6}, true}, {{5, 9}, true}}},
        // Cairo keeps the old extents of such a clip, so IsClipEmpty still answers false: only
        // the pixels and the inside test show that it is empty.
        {"covering everything",
         C2DRectangle(-5, -5, 40, 40),
         {{{0, 0}, false}, {{10, 10}, false}, {{19, 19}, false}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh target, because an exclusion stays in the surface's clip and
        // would add to the next one.
        CImageTarget target(20, 20);
        IDrawSurface& surface = *target.surface;
        ExcludeFromClip(surface, c.excluded);
        surface.GetSource().SetRGB(1.0, 0.0, 0.0);
        surface.Paint();
        for (const auto& [point, isPainted] : c.pixels)
        {
            SCOPED_TRACE(::testing::Message() << point.x << ", " << point.y);
            EXPECT_EQ(target.Pixel(point.x, point.y), isPainted ? 0xFFFF0000u : 0u);
            // The clip is asked about a point, not a pixel, so the pixel's centre is used; whole
            // coordinates would fall on the edge of the hole.
            EXPECT_EQ(surface.GetClipping().IsInClip(point.x + 0.5, point.y + 0.5), isPainted);
        }
    }
}

TEST(SurfaceHelpersTest, StrokeRectangleCoversTheOutermostPixels)
{
    CImageTarget target(12, 12);
    IDrawSurface& surface = *target.surface;
    surface.GetSource().SetRGB(0.0, 0.0, 1.0);
    // StrokeRectangle strokes with the width it finds, and only a width of 1 fills whole pixels
    // around the half-pixel path.
    surface.GetSettings().SetLineWidth(1.0);
    StrokeRectangle(surface, C2DRectangle(2, 3, 5, 4));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
        {
            // The right and bottom bounds are exclusive: 2 + 5 = 7 and 3 + 4 = 7, so the last
            // column and the last row are both 6. Every pixel is checked, which also shows that
            // the inside stays unfilled.
            const bool isInside = x >= 2 && x < 7 && y >= 3 && y < 7;
            const bool isEdge = isInside && (x == 2 || x == 6 || y == 3 || y == 6);
            EXPECT_EQ(target.Pixel(x, y), isEdge ? 0xFF0000FFu : 0u) << x << ", " << y;
        }
}

TEST(SurfaceHelpersTest, BitmapPixelsLandWhereAsked)
{
    CDIBBitmap bitmap(C2DSize(4, 4));
    FillWithPositions(bitmap);
    CImageTarget target(16, 16);
    IDrawSurface& surface = *target.surface;
    // Source (1, 2) at (10, 5), 2 x 2 pixels; the state is restored, so the second call is not
    // clipped by the first.
    PaintBitmap(surface, bitmap, C2DPoint(1, 2), C2DPoint(10, 5), C2DSize(2, 2));
    // Two source pixels in one row are stretched to 8 x 2, by 4 across and 2 down. The nearest
    // filter keeps their words exact; blending would give values that PositionWord cannot predict.
    PaintScaledBitmap(surface, bitmap, C2DRectangle(2, 0, 2, 1), C2DRectangle(0, 10, 8, 2),
                      kFilterNearest, 1.0, false);
    EXPECT_EQ(target.Pixel(10, 5), PositionWord(1, 2));
    // One step right and one down in both pictures: (11, 6) shows source (2, 3), so the rows are
    // not flipped.
    EXPECT_EQ(target.Pixel(11, 6), PositionWord(2, 3));
    // The first column past the copy, 10 + 2. The bitmap still has a pixel for it, (3, 2), so only
    // the clip keeps it out; (9, 5) and (10, 7) test the left and lower sides likewise.
    EXPECT_EQ(target.Pixel(12, 5), 0u);
    EXPECT_EQ(target.Pixel(9, 5), 0u);
    EXPECT_EQ(target.Pixel(10, 7), 0u);
    // Each of the two source pixels becomes 4 x 2.
    EXPECT_EQ(target.Pixel(0, 10), PositionWord(2, 0));
    EXPECT_EQ(target.Pixel(3, 11), PositionWord(2, 0));
    EXPECT_EQ(target.Pixel(4, 10), PositionWord(3, 0));
    EXPECT_EQ(target.Pixel(7, 11), PositionWord(3, 0));
    // Just past the right edge, 0 + 8, and on the next line just below the bottom edge, 10 + 2.
    EXPECT_EQ(target.Pixel(8, 10), 0u);
    EXPECT_EQ(target.Pixel(0, 12), 0u);
}

} // namespace
} // namespace Mirren::Graphics
