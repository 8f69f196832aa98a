// The raster and text utilities: image resources drawn at a point or through a region, text
// measured on the shared scratch surface (also from two threads), the rotated text box, scaled
// bitmaps, colour and mask combination, alpha as grey, and pixel reads.
#include "Mirren/Graphics/BitmapOperations.h"
#include "Mirren/Graphics/ImageResourceDrawing.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "Mirren/Graphics/TextMeasure.h"

#include "GraphicsTestSupport.h"
#include "RecordingDrawSurface.h"
#include "Mirren/Graphics/FontDescription.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/OwnedFont.h"
#include "Platform/Headless/Desktop.h"
#include "tests/Support/TestFonts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <latch>
#include <limits>
#include <memory>
#include <string>
#include <thread>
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

// A small image resource over a bitmap: it paints the bitmap at the origin (nearest pixels) and
// may refuse opacities. Counts what it is asked.
class CBitmapTestResource : public ISharedImageResource
{
public:
    // Keeps a reference to the bitmap, which must outlive the resource.
    CBitmapTestResource(const IBitmap& bitmap, bool acceptsOpacity)
        : bitmap(bitmap), acceptsOpacity(acceptsOpacity)
    {
    }

    void Draw(IDrawSurface& surface) override
    {
        ++drawCount;
        // With nearest pixels and no extension, the bitmap's words arrive unchanged and everything
        // beyond its edges stays transparent, so tests can compare exact words.
        surface.GetSource().SetBitmap(bitmap, 0.0, 0.0, kExtendNone, kFilterNearest);
        // Paint covers the whole clip, so limiting the output to a region is left entirely to the
        // function that calls Draw.
        surface.Paint();
    }
    bool HitTest(const C2DPoint&) override { return false; }
    bool SetOpacity(double alpha) override
    {
        // Recorded before the answer is given, so a refused opacity shows up in the list as well.
        opacities.push_back(alpha);
        return acceptsOpacity;
    }
    C2DSize GetSize() const override { return bitmap.GetSize(); }
    ISharedBitmap* GetBitmapForScale(double) override { return nullptr; }
    bool HasTransparency() override { return false; }
    void SetPadEdges(bool) override {}
    const void* GetNativeImage() const override { return &bitmap; }

    const IBitmap& bitmap;
    const bool acceptsOpacity;
    int drawCount = 0;
    std::vector<double> opacities;
};

// An opaque word per pixel that tells the position.
std::uint32_t RasterWordAt(int x, int y)
{
    // Each coordinate must stay at 8 or below: 8 x 30 = 240 fits its byte, while 9 x 30 = 270
    // would spill into the next channel. Pixel (1, 2) gives 0xFF1E3C22. Being opaque, the word is
    // the same premultiplied or not.
    return 0xFF000000u | (x * 30u) << 16 | (y * 30u) << 8 | 0x22u;
}

// A 32-bit bitmap holding RasterWordAt of each pixel.
std::unique_ptr<CDIBBitmap> MakePositionBitmap(C2DSize size)
{
    auto bitmap = std::make_unique<CDIBBitmap>(size);
    // Rows of 32-bit pixels have no padding, so y * width + x addresses a pixel directly.
    auto* const words = static_cast<std::uint32_t*>(bitmap->GetBits());
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            words[y * size.width + x] = RasterWordAt(x, y);
    return bitmap;
}

// A 32-bit bitmap of one word everywhere.
std::unique_ptr<CDIBBitmap> MakeUniformBitmap(C2DSize size, std::uint32_t word)
{
    auto bitmap = std::make_unique<CDIBBitmap>(size);
    auto* const words = static_cast<std::uint32_t*>(bitmap->GetBits());
    for (int i = 0; i < size.width * size.height; ++i)
        words[i] = word;
    return bitmap;
}

// Reads a raw word without any check: the bitmap must have 32 bits a pixel and the point must lie
// inside it. Other depths and outside points go through GetBitmapPixel.
std::uint32_t WordOf(const IBitmap& bitmap, int x, int y)
{
    return static_cast<const std::uint32_t*>(bitmap.GetBits())[y * bitmap.GetSize().width + x];
}

class RasterUtilitiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        // A fatal failure in SetUp skips the test body, so no test here measures text after the
        // test fonts failed to load.
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
    }
};

TEST_F(RasterUtilitiesTest, RotatedTextBoxSize)
{
    // The expected sizes follow from rounding each side, adding 3, and then taking width x |cos| +
    // height x |sin| and the same with the two swapped. So 10 x 20 becomes 13 x 23, a quarter turn
    // either way swaps it, and 10.5 x 19.4 becomes 11 + 3 by 19 + 3.
    const struct
    {
        double width;
        double height;
        double degrees;
        C2DSize size;
    } kCases[] = {
        {10, 20, 0, {13, 23}},
        {10, 20, 90, {23, 13}},
        {10, 20, -90, {23, 13}},
        {10, 20, 180, {13, 23}},
        // 0.7071 x (13 + 23) + 0.5, truncated.
        {10, 20, 45, {25, 25}},
        // Halves away from zero before turning.
        {10.5, 19.4, 0, {14, 22}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at " << c.degrees);
        EXPECT_EQ(GetRotatedTextBoxSize(c.width, c.height, c.degrees), c.size);
    }
}

TEST_F(RasterUtilitiesTest, MeasureTextCallsOnTheSurfaceInsideASavedState)
{
    CRecordingDrawSurface surface;
    CFont font;
    const Geometry::Rectangle<double> extents = MeasureText("Ab", &font, &surface, 2.5);
    // The exact order counts: the scale and the font are set between SaveState and RestoreState,
    // so that neither stays behind on the caller's surface, and both are in place before the text
    // is measured.
    EXPECT_THAT(surface.calls,
                ::testing::ElementsAre("SaveState", "Scale(2.5, 2.5)", "SetFont",
                                       "GetTextExtents(Ab, mode 1)", "RestoreState"));
    // The surface's own extents come back as they are, not multiplied or divided by the scale of
    // 2.5.
    EXPECT_EQ(extents.size.x, surface.textExtents.size.x);
    // Drops the first measurement's calls, so that the exact list below holds the second one
    // alone.
    surface.calls.clear();
    // Without a font the surface's own font measures.
    static_cast<void>(MeasureText("Ab", nullptr, &surface, 1.0));
    EXPECT_THAT(surface.calls,
                ::testing::ElementsAre("SaveState", "Scale(1, 1)", "GetTextExtents(Ab, mode 1)",
                                       "RestoreState"));
}

CFontDescription MeasuredFontDescription(int size)
{
    CFontDescription description;
    description.SetFace("DejaVu Sans");
    description.SetSize(size, kFontSizeCharacterHeight);
    return description;
}

TEST_F(RasterUtilitiesTest, MeasureTextGivesUnscaledExtents)
{
    const CFont font(MeasuredFontDescription(20));
    CImageTarget target;
    // The calls below that pass no font rely on this one, which makes their widths comparable with
    // the direct measurement.
    target.surface->GetFont().SetFont(&font);
    const Geometry::Rectangle<double> direct =
        target.surface->GetFont().GetTextExtents("Hello", kTextAsTypographicLine);
    // Guards the comparisons below, which would also pass if every measurement came out as zero.
    ASSERT_GT(direct.size.x, 20.0);
    for (const double scale : {1.0, 2.0, 0.5, 3.0})
    {
        SCOPED_TRACE(scale);
        const Geometry::Rectangle<double> scratch = MeasureText("Hello", &font, nullptr, scale);
        // The scale may shift glyph widths a little, hence the tolerance of half a unit. A result
        // left in scaled units would be far off: at scale 3, three times the width.
        EXPECT_NEAR(scratch.size.x, direct.size.x, 0.5);
        EXPECT_NEAR(scratch.size.y, direct.size.y, 0.5);
        EXPECT_NEAR(scratch.origin.y, direct.origin.y, 0.5);
        // On the caller's surface, which keeps its transformation and font afterwards.
        const Geometry::Rectangle<double> onSurface =
            MeasureText("Hello", nullptr, target.surface.get(), scale);
        EXPECT_NEAR(onSurface.size.x, direct.size.x, 0.5);
    }
    const Geometry::Rectangle<double> after =
        target.surface->GetFont().GetTextExtents("Hello", kTextAsTypographicLine);
    // Exact equality this time: same surface, same font and same text, so any difference would
    // mean that a measurement had left its state behind.
    EXPECT_EQ(after.size.x, direct.size.x);
    double x = 10.0;
    double y = 10.0;
    target.surface->SnapToDevicePixel(x, y);
    EXPECT_EQ(x, 10.0);
}

TEST_F(RasterUtilitiesTest, AScaleWithoutInverseMeasuresAtOne)
{
    // Cairo puts a context scaled by 0 in error for good: the shared scratch surface, or the
    // caller's, would measure nothing ever after.
    const CFont font(MeasuredFontDescription(16));
    // Measured at scale 1 before any unusable scale is tried, so it is a sound value to compare
    // with.
    const double expected = MeasureText("Scale", &font, nullptr, 1.0).size.x;
    ASSERT_GT(expected, 10.0);
    CImageTarget target;
    // Zero of either sign, NaN and infinity have no usable inverse. Each falls back to scale 1 and
    // repeats the same calculation, so the widths must be exactly equal.
    for (const double scale : {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE(scale);
        EXPECT_EQ(MeasureText("Scale", &font, nullptr, scale).size.x, expected);
        // The second call with a plain scale checks the surface rather than the result: had the
        // bad scale reached it, this measurement would fail too.
        EXPECT_EQ(MeasureText("Scale", &font, nullptr, 1.0).size.x, expected);
        EXPECT_EQ(MeasureText("Scale", &font, target.surface.get(), scale).size.x, expected);
        EXPECT_EQ(MeasureText("Scale", &font, target.surface.get(), 1.0).size.x, expected);
    }
}

TEST_F(RasterUtilitiesTest, TwoThreadsMeasureOnTheScratchSurfaceInTurn)
{
    // Different fonts: a measurement that ran into the other thread's font would be off.
    const int kSizes[] = {12, 30};
    double expected[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        // The reference widths are taken one after the other before any thread starts, so they
        // cannot suffer from interference themselves.
        const CFont font(MeasuredFontDescription(kSizes[i]));
        expected[i] = MeasureText("Measured text", &font, nullptr, 1.0).size.x;
    }
    // If the two widths were close, a measurement made with the wrong font could go unnoticed.
    ASSERT_GT(expected[1], expected[0] + 10.0);
    constexpr int kRounds = 200;
    // Holds each thread until both have built their fonts, so that the measuring loops overlap
    // instead of running one after the other.
    std::latch start(2);
    int wrong[2] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(
            [&, i]
            {
                const CFont font(MeasuredFontDescription(kSizes[i]));
                start.arrive_and_wait();
                for (int round = 0; round < kRounds; ++round)
                {
                    const double width = MeasureText("Measured text", &font, nullptr, 1.0).size.x;
                    // Each thread writes only its own counter and merely reads the expected
                    // widths, so the test needs no lock. Mismatches are counted here and asserted
                    // on the main thread.
                    wrong[i] += width == expected[i] ? 0 : 1;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    // Read only after both joins, which make the threads' last writes visible here.
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}

TEST_F(RasterUtilitiesTest, RefusedOpacityDrawsNothing)
{
    const std::unique_ptr<CDIBBitmap> bitmap = MakePositionBitmap(C2DSize(4, 4));
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The opacities column lists what the resource must have been offered. NaN does not equal 1,
    // so it is handed over like any other value and the refusal stops the drawing.
    const struct
    {
        const char* name;
        double opacity;
        bool accepts;
        bool isDrawn;
        std::vector<double> opacities;
    } kCases[] = {
        {"refused 0.5", 0.5, false, false, {0.5}},
        {"accepted 0.5", 0.5, true, true, {0.5}},
        // An opacity of 1 is not handed over, so a refusing resource still draws.
        {"1 to a refusing resource", 1.0, false, true, {}},
        {"NaN is handed over", kNaN, false, false, {kNaN}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Form 0 draws through a region and form 1 at a point; both must treat opacity alike.
        for (int form = 0; form < 2; ++form)
        {
            // A new resource and surface for each form, so that counts and calls start from
            // nothing.
            CBitmapTestResource resource(*bitmap, c.accepts);
            CRecordingDrawSurface surface;
            const bool isDrawn = form == 0
                                     ? DrawImageRegion(resource, surface, {{0.0, 0.0}, {4.0, 4.0}},
                                                       {1.0, 1.0}, c.opacity)
                                     : DrawImageAt(resource, surface, {1, 1}, c.opacity);
            EXPECT_EQ(isDrawn, c.isDrawn);
            EXPECT_EQ(resource.drawCount, c.isDrawn ? 1 : 0);
            // A refusal must come before any work on the surface: not even a SaveState may be
            // recorded.
            EXPECT_EQ(surface.calls.empty(), !c.isDrawn);
            // Fatal, because the element access below needs the list to be as long as expected.
            ASSERT_EQ(resource.opacities.size(), c.opacities.size());
            if (!c.opacities.empty())
            {
                // NaN compares unequal to itself, so an ordinary equality check would fail on the
                // NaN case.
                EXPECT_THAT(resource.opacities[0], ::testing::NanSensitiveDoubleEq(c.opacities[0]));
            }
        }
    }
}

TEST_F(RasterUtilitiesTest, ImageRegionLandsAtThePointClipped)
{
    const std::unique_ptr<CDIBBitmap> bitmap = MakePositionBitmap(C2DSize(4, 4));
    for (int form = 0; form < 2; ++form)
    {
        SCOPED_TRACE(form == 0 ? "doubles" : "integers");
        CBitmapTestResource resource(*bitmap, true);
        CImageTarget target(16, 16);
        // Region (1, 2, 2, 1) of the image at (10, 5).
        const bool isDrawn = form == 0
                                 ? DrawImageRegion(resource, *target.surface,
                                                   {{1.0, 2.0}, {2.0, 1.0}}, {10.0, 5.0}, 1.0)
                                 : DrawImageRect(resource, *target.surface,
                                                 C2DRectangle(1, 2, 2, 1), C2DPoint(10, 5), 1.0);
        ASSERT_TRUE(isDrawn);
        EXPECT_EQ(target.Pixel(10, 5), RasterWordAt(1, 2));
        EXPECT_EQ(target.Pixel(11, 5), RasterWordAt(2, 2));
        // This and the next three pixels border the region. The moved image covers them all, so
        // only the clip keeps them empty.
        EXPECT_EQ(target.Pixel(12, 5), 0u);
        EXPECT_EQ(target.Pixel(9, 5), 0u);
        EXPECT_EQ(target.Pixel(10, 4), 0u);
        EXPECT_EQ(target.Pixel(10, 6), 0u);
        // The state is restored: the clip is whole again.
        EXPECT_TRUE(target.surface->GetClipping().IsInClip(0.5, 0.5));
    }
    // The whole image, unclipped.
    CBitmapTestResource resource(*bitmap, true);
    CImageTarget target(16, 16);
    ASSERT_TRUE(DrawImageAt(resource, *target.surface, C2DPoint(3, 7), 1.0));
    EXPECT_EQ(target.Pixel(3, 7), RasterWordAt(0, 0));
    // The last image pixel (3, 3) lands at (3 + 3, 7 + 3); the column after it, x = 7, is beyond
    // the image.
    EXPECT_EQ(target.Pixel(6, 10), RasterWordAt(3, 3));
    EXPECT_EQ(target.Pixel(7, 10), 0u);
}

TEST_F(RasterUtilitiesTest, ScaledBitmapRoundsHalvesUpAndPadsTheEdges)
{
    const std::unique_ptr<CDIBBitmap> red = MakeUniformBitmap(C2DSize(10, 10), 0xFFFF0000u);
    // Each side is multiplied and rounded: 10 x 1.25 = 12.5 goes up to 13, while 10 x 0.04 = 0.4
    // goes down to 0.
    const struct
    {
        double scale;
        C2DSize size;
    } kCases[] = {{1.25, {13, 13}}, {0.5, {5, 5}}, {2.0, {20, 20}}, {0.04, {0, 0}}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.scale);
        const std::unique_ptr<ISharedBitmap> scaled(CreateScaledBitmap(*red, c.scale));
        // Holds for the 0 x 0 result as well: a scale that leaves no pixels still gives a bitmap,
        // not null.
        ASSERT_NE(scaled, nullptr);
        ASSERT_EQ(scaled->GetSize(), c.size);
        // An empty bitmap has no pixel to read, and width - 1 would be -1.
        if (c.size.width == 0)
            continue;
        EXPECT_EQ(scaled->GetBitsPerPixel(), 32);
        // Padded edges stay opaque to the last row and column.
        for (const C2DPoint point : {C2DPoint(0, 0), C2DPoint(c.size.width - 1, c.size.height - 1),
                                     C2DPoint(c.size.width / 2, c.size.height - 1)})
        {
            // At 1.25 the source fills only 12.5 of the 13 columns and rows. Without padding, the
            // last ones would mix with transparency and lose their full alpha.
            EXPECT_EQ(WordOf(*scaled, point.x, point.y), 0xFFFF0000u) << point.x << ", " << point.y;
        }
    }
}

TEST_F(RasterUtilitiesTest, CopyBitmapIntoPaintsAtTheTopLeft)
{
    const std::unique_ptr<CDIBBitmap> source = MakePositionBitmap(C2DSize(2, 2));
    const std::unique_ptr<CDIBBitmap> target = MakeUniformBitmap(C2DSize(4, 3), 0xFF0000FFu);
    // The source keeps its size: it covers the 2 x 2 corner of the 4 x 3 target, and the blue
    // pixels beyond it must survive.
    CopyBitmapInto(*source, *target);
    EXPECT_EQ(WordOf(*target, 0, 0), RasterWordAt(0, 0));
    EXPECT_EQ(WordOf(*target, 1, 1), RasterWordAt(1, 1));
    EXPECT_EQ(WordOf(*target, 2, 0), 0xFF0000FFu);
    EXPECT_EQ(WordOf(*target, 0, 2), 0xFF0000FFu);
}

TEST_F(RasterUtilitiesTest, ColorAndMaskCombine)
{
    // The mask's grey, (red + 2 x green + blue) / 4, becomes the alpha of the result, and the
    // colour bytes are multiplied by it to give a premultiplied word.
    const struct
    {
        const char* name;
        std::uint32_t maskWord;
        std::uint32_t result;
    } kCases[] = {
        // The colour's own alpha (0x80) is not used.
        {"white keeps the colour opaque", 0xFFFFFFFFu, 0xFFC86432u},
        {"black gives nothing", 0xFF000000u, 0u},
        // Grey (0x40 + 2 x 0x80 + 0xC0) / 4 = 0x80; 200 x 128 / 255 = 100, 100 -> 50, 50 -> 25.
        {"grey weighs green twice", 0xFFC08040u, 0x80643219u},
        // Only the colour bytes count, not the mask's alpha.
        {"transparent white", 0x00FFFFFFu, 0xFFC86432u},
    };
    // Colour bytes 200, 100 and 50 under an alpha of 128. They are taken as plain colour, so a
    // white mask returns them unchanged at full alpha.
    const std::unique_ptr<CDIBBitmap> color = MakeUniformBitmap(C2DSize(3, 2), 0x80C86432u);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CDIBBitmap> mask = MakeUniformBitmap(C2DSize(3, 2), c.maskWord);
        const std::unique_ptr<ISharedBitmap> combined(CombineColorAndMask(*color, *mask));
        ASSERT_NE(combined, nullptr);
        ASSERT_EQ(combined->GetSize(), C2DSize(3, 2));
        ASSERT_EQ(combined->GetBitsPerPixel(), 32);
        EXPECT_EQ(WordOf(*combined, 0, 0), c.result);
        // The opposite corner too, so that a result covering only the first row or column would
        // not pass.
        EXPECT_EQ(WordOf(*combined, 2, 1), c.result);
    }
}

TEST_F(RasterUtilitiesTest, SmallerMaskIsNotScaledAndHidesTheRest)
{
    const std::unique_ptr<CDIBBitmap> color = MakeUniformBitmap(C2DSize(8, 6), 0xFF204060u);
    // A mask stretched over the 8 x 6 colour would be white everywhere and hide nothing.
    const std::unique_ptr<CDIBBitmap> mask = MakeUniformBitmap(C2DSize(2, 3), 0xFFFFFFFFu);
    const std::unique_ptr<ISharedBitmap> combined(CombineColorAndMask(*color, *mask));
    ASSERT_NE(combined, nullptr);
    // (1, 2) is the mask's last pixel. The points below are the first column past it, the first
    // row past it and the far corner; all are treated as masked out.
    EXPECT_EQ(WordOf(*combined, 1, 2), 0xFF204060u);
    EXPECT_EQ(WordOf(*combined, 2, 0), 0u);
    EXPECT_EQ(WordOf(*combined, 0, 3), 0u);
    EXPECT_EQ(WordOf(*combined, 7, 5), 0u);
}

TEST_F(RasterUtilitiesTest, AlphaBecomesGrey)
{
    CDIBBitmap bitmap(C2DSize(3, 2));
    auto* const words = static_cast<std::uint32_t*>(bitmap.GetBits());
    // Premultiplied: alpha 128 with colour, opaque, transparent, then alpha 1.
    const std::uint32_t kWords[] = {0x80402010u, 0xFF123456u, 0u,
                                    0x01010101u, 0x80000000u, 0xFFFFFFFFu};
    // The top byte of each word above: 0x80402010 gives 128 whatever its colour bytes hold, and
    // 0xFF123456 gives 255.
    const std::uint8_t kGreys[] = {128, 255, 0, 1, 128, 255};
    for (int i = 0; i < 6; ++i)
        words[i] = kWords[i];
    const std::unique_ptr<ISharedBitmap> grey(ExtractAlphaAsGrey(bitmap));
    ASSERT_NE(grey, nullptr);
    ASSERT_EQ(grey->GetBitsPerPixel(), 8);
    ASSERT_EQ(grey->GetSize(), C2DSize(3, 2));
    for (int i = 0; i < 6; ++i)
    {
        // The result has 8 bits a pixel, so it is read through GetBitmapPixel, not WordOf. Index i
        // runs row by row: 4 is the point (1, 1).
        const CRGBColor pixel = GetBitmapPixel(*grey, C2DPoint(i % 3, i / 3));
        EXPECT_EQ(pixel.red, kGreys[i]) << i;
        EXPECT_EQ(pixel.green, kGreys[i]) << i;
        EXPECT_EQ(pixel.blue, kGreys[i]) << i;
    }
}

TEST_F(RasterUtilitiesTest, PixelsOutsideTheBitmapAreBlack)
{
    // Three different channels, 10, 20 and 30, so that swapped colours would show, and none is 0,
    // so that an inside pixel cannot pass for black.
    const std::unique_ptr<CDIBBitmap> bitmap = MakeUniformBitmap(C2DSize(3, 2), 0xFF0A141Eu);
    // One point just past each of the four sides, then the first and last pixels inside: for a
    // width of 3, x = 2 is in and x = 3 is out.
    const struct
    {
        C2DPoint point;
        bool isInside;
    } kCases[] = {{{-1, 0}, false}, {{0, -1}, false}, {{3, 0}, false},
                  {{0, 2}, false},  {{0, 0}, true},   {{2, 1}, true}};
    for (const auto& c : kCases)
    {
        const CRGBColor pixel = GetBitmapPixel(*bitmap, c.point);
        SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(pixel.red, c.isInside ? 10 : 0);
        EXPECT_EQ(pixel.green, c.isInside ? 20 : 0);
        EXPECT_EQ(pixel.blue, c.isInside ? 30 : 0);
    }
    // A bitmap without pixels reads black too.
    const CDIBBitmap empty(C2DSize(0, 0));
    // Even (0, 0) is outside a 0 x 0 bitmap, so the bounds must be tested before any pixel is
    // read.
    const CRGBColor none = GetBitmapPixel(empty, C2DPoint(0, 0));
    EXPECT_EQ(none.red + none.green + none.blue, 0);
}

} // namespace
} // namespace Mirren::Graphics
