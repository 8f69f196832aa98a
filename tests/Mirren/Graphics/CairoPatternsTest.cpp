// What the cairo draw surface paints with: bitmap placement, masks, groups, clips, and a scene of
// paths, gradients and text against its reference picture.
#include "Mirren/Graphics/CairoDrawSurface.h"

#include "Mirren/Graphics/CairoBitmap.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/TestFonts.h"

#include <memory>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

using Testing::CImageTarget;

// A 16 x 16 bitmap: each pixel's red is 16 x, its green 16 y, opaque.
class CGradientBitmap
{
public:
    // Writes the pixels straight into the image's memory and then wraps the image in a bitmap.
    // Since each colour encodes its own position, a test can tell from one painted pixel which
    // bitmap pixel landed there.
    CGradientBitmap() : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16))
    {
        unsigned char* const data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < 16; ++y)
        {
            for (int x = 0; x < 16; ++x)
            {
                // Pixel (10, 8) becomes 0xFFA08000: red 160 and green 128. The largest value, 16 *
                // 15 = 240, still fits its byte.
                const std::uint32_t word = 0xFF000000u | (16u * x) << 16 | (16u * y) << 8;
                // Rows are found by the stride, which cairo chooses and which may exceed the 64
                // bytes of pixels.
                std::memcpy(data + y * stride + 4 * x, &word, 4);
            }
        }
        // Cairo has to be told about pixels written behind its back, or it may go on using what it
        // had cached.
        cairo_surface_mark_dirty(image);
        bitmap = std::make_unique<CCairoBitmap>(image);
    }
    // Gives up only the constructor's reference. The bitmap member is destroyed after this body
    // and so must hold its own. The unique_ptr member prevents copies, which would release the
    // image twice.
    ~CGradientBitmap() { cairo_surface_destroy(image); }

    cairo_surface_t* image;
    std::unique_ptr<CCairoBitmap> bitmap;
};

TEST(CairoPatternsTest, SetBitmapAndNewBitmapPatternPlaceAlike)
{
    const CGradientBitmap source;
    CImageTarget bySelector(32, 32);
    bySelector.surface->GetTransform().Translate(12.0, 12.0);
    // The selector takes the bitmap point that lies at the user origin, while NewBitmapPattern
    // below takes the place of the bitmap's corner. That is why the same placement needs opposite
    // signs.
    bySelector.surface->GetSource().SetBitmap(*source.bitmap, 10.0, 20.0, kExtendNone,
                                              kFilterNearest);
    bySelector.surface->Paint();

    CImageTarget byPattern(32, 32);
    byPattern.surface->GetTransform().Translate(12.0, 12.0);
    std::unique_ptr<IDrawPattern> pattern(
        byPattern.surface->GetPatterns().NewBitmapPattern(*source.bitmap, -10.0, -20.0));
    ASSERT_NE(pattern, nullptr);
    // Both sides need the same filter for the pixels to match exactly.
    pattern->SetFilter(kFilterNearest);
    pattern->SelectAsSource();
    byPattern.surface->Paint();

    EXPECT_TRUE(Testing::SamePixels(bySelector.image, byPattern.image));
    // The bitmap's pixel (10, 0) lands at user (0, -20), that is device (12, -8): outside. Its
    // pixel (10, 20) would lie at the origin; the rows inside come from y >= 8.
    EXPECT_EQ(bySelector.Pixel(2, 0), 0xFF000000u | 0u << 16 | (16u * 8) << 8);
    // Device x = 20 is bitmap x = 20 - 12 + 10 = 18, past the last column 15, and without
    // extension nothing is painted there.
    EXPECT_EQ(bySelector.Pixel(20, 0) >> 24, 0u);
}

TEST(CairoPatternsTest, BitmapWithoutPixelsGivesNoPattern)
{
    cairo_surface_t* const empty = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    const CCairoBitmap bitmap(empty);
    // The bitmap is used after this, so it must keep the surface alive by itself.
    cairo_surface_destroy(empty);
    CImageTarget target(8, 8);
    EXPECT_EQ(target.surface->GetPatterns().NewBitmapPattern(bitmap, 0.0, 0.0), nullptr);
    // The source becomes transparent: painting leaves the target alone.
    target.surface->GetSource().SetBitmap(bitmap, 0.0, 0.0, kExtendRepeat, kFilterGood);
    target.surface->Paint();
    EXPECT_EQ(target.Pixel(3, 3), 0u);
}

TEST(CairoPatternsTest, SelectedPatternOutlivesItsObject)
{
    CImageTarget target(8, 8);
    IDrawPattern* const blue = target.surface->GetPatterns().NewRGB(0.0, 0.0, 1.0);
    ASSERT_NE(blue, nullptr);
    blue->SelectAsSource();
    // The caller owns the pattern object. Deleting it drops only that hold; the context keeps its
    // own reference to the selected source.
    delete blue;
    target.surface->Paint();
    EXPECT_EQ(target.Pixel(4, 4), 0xFF0000FFu);
}

TEST(CairoPatternsTest, MaskIsPaintWithoutOneAndSurvivesRestore)
{
    CImageTarget noMask(8, 8);
    noMask.surface->GetSource().SetRGB(1.0, 0.0, 0.0);
    noMask.surface->PaintWithMask();
    EXPECT_EQ(noMask.Pixel(0, 0), 0xFFFF0000u);

    CImageTarget target(8, 8);
    target.surface->SaveState();
    // The mask is set between save and restore and is still in force afterwards, so it is not part
    // of the saved state. The colour is set after the restore, which would otherwise undo it.
    target.surface->GetMask().SetRGBA(0.0, 0.0, 0.0, 0.5);
    target.surface->RestoreState();
    target.surface->GetSource().SetRGB(0.0, 1.0, 0.0);
    target.surface->PaintWithMask();
    const std::uint32_t pixel = target.Pixel(0, 0);
    // Half of 255 is 127.5, so either rounding passes. Green has the same value because the pixels
    // are premultiplied by alpha.
    EXPECT_NEAR(static_cast<int>(pixel >> 24), 128, 1);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFFu), 128, 1);
}

TEST(CairoPatternsTest, MaskFromPatternAndClearedByEmptyBitmap)
{
    CImageTarget target(8, 8);
    // Only the alpha of a mask counts. It rises from 0 to 1 over the 8 pixels, so the centre of
    // the first pixel gets about 0.06 and that of the last about 0.94.
    std::unique_ptr<IGradientDrawPattern> ramp(
        target.surface->GetPatterns().NewLinearGradient(0.0, 0.0, 8.0, 0.0));
    ASSERT_NE(ramp, nullptr);
    ramp->AddColorStopRGBA(0.0, 0.0, 0.0, 0.0, 0.0);
    ramp->AddColorStopRGBA(1.0, 0.0, 0.0, 0.0, 1.0);
    ramp->SelectAsMask();
    // The mask must survive the object it was selected from, just as a source does.
    ramp.reset();
    target.surface->GetSource().SetRGB(1.0, 1.0, 1.0);
    target.surface->PaintWithMask();
    EXPECT_LT(target.Pixel(0, 0) >> 24, target.Pixel(7, 0) >> 24);

    cairo_surface_t* const empty = cairo_image_surface_create(CAIRO_FORMAT_A8, 2, 2);
    const CCairoBitmap bitmap(empty);
    cairo_surface_destroy(empty);
    // A bitmap without pixels removes the mask instead of hiding everything, so the next paint
    // covers the target in full white. With the ramp still in force, pixel (0, 0) would stay
    // nearly clear.
    target.surface->GetMask().SetBitmap(bitmap, 0.0, 0.0, kExtendNone, kFilterFast);
    target.surface->PaintWithMask();
    EXPECT_EQ(target.Pixel(0, 0), 0xFFFFFFFFu);
}

TEST(CairoPatternsTest, GroupsBecomePatterns)
{
    {
        // Unpaired: no pattern, and the surface still draws afterwards.
        CImageTarget unpaired(4, 4);
        // In cairo a pop without a push puts the context into an error state in which it ignores
        // later drawing, so the surface must not let that happen.
        EXPECT_EQ(unpaired.surface->PopGroup(), nullptr);
        unpaired.surface->GetSource().SetRGB(0.0, 0.0, 1.0);
        unpaired.surface->Paint();
        EXPECT_EQ(unpaired.Pixel(0, 0), 0xFF0000FFu);
    }
    CImageTarget target(8, 8);
    target.surface->PushGroup();
    target.surface->GetSource().SetRGB(1.0, 0.0, 0.0);
    target.surface->Paint();
    std::unique_ptr<IDrawPattern> group(target.surface->PopGroup());
    ASSERT_NE(group, nullptr);
    // Nothing reached the target while the group was open.
    EXPECT_EQ(target.Pixel(0, 0), 0u);
    // The red source was set inside the group and ended with it, so the group has to be selected
    // before painting.
    group->SelectAsSource();
    target.surface->PaintWithAlpha(1.0);
    EXPECT_EQ(target.Pixel(0, 0), 0xFFFF0000u);
}

TEST(CairoPatternsTest, ClipRectanglesAndHits)
{
    CImageTarget target(32, 32);
    IDrawPath& path = target.surface->GetPath();
    path.Rectangle(4.0, 6.0, 10.0, 8.0);
    target.surface->ClipWithPath();
    // The path stays after clipping.
    const Geometry::Rectangle<double> pathBox = path.GetExtents();
    // The size of the path's box holds its far corner, 4 + 10 = 14 and 6 + 8 = 14, whereas the
    // clip extents below give the width and height, 10 and 8.
    EXPECT_EQ(pathBox.size.x, 14.0);
    EXPECT_EQ(pathBox.size.y, 14.0);

    IDrawClipping& clip = target.surface->GetClipping();
    const Geometry::Rectangle<double> extents = clip.GetClipExtents();
    EXPECT_EQ(extents.origin.x, 4.0);
    EXPECT_EQ(extents.origin.y, 6.0);
    EXPECT_EQ(extents.size.x, 10.0);
    EXPECT_EQ(extents.size.y, 8.0);
    EXPECT_TRUE(clip.IsInClip(5.0, 7.0));
    EXPECT_FALSE(clip.IsInClip(15.0, 7.0));

    // The caller owns the iterator.
    std::unique_ptr<Containers::IConstIterator<Geometry::Rectangle<double>>> rectangles(
        clip.GetClipRectangles());
    ASSERT_NE(rectangles, nullptr);
    // A new iterator stands at its end, so First must be called before GetCurrent.
    EXPECT_TRUE(rectangles->IsDone());
    std::vector<Geometry::Rectangle<double>> seen;
    for (rectangles->First(); !rectangles->IsDone(); rectangles->Next())
        seen.push_back(*rectangles->GetCurrent());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].origin.x, 4.0);
    EXPECT_EQ(seen[0].size.y, 8.0);
    rectangles->MoveToEnd();
    EXPECT_TRUE(rectangles->IsDone());

    target.surface->GetTransform().Rotate(30.0);
    // The path outlives clipping, so without this the first rectangle would be part of the second
    // clip.
    path.Clear();
    path.Rectangle(0.0, 0.0, 8.0, 8.0);
    target.surface->ClipWithPath();
    // A square turned by 30 degrees is no longer a set of upright device rectangles, so there is
    // no list to give.
    EXPECT_EQ(clip.GetClipRectangles(), nullptr);
}

// Strokes, fills, gradients and text of every kind in one picture.
void DrawScene(IDrawSurface& surface)
{
    // The path and settings belong to the surface and keep their state between figures. Each
    // figure therefore clears its path, and each one sets back what it must not inherit.
    IDrawPath& path = surface.GetPath();
    IDrawSettings& settings = surface.GetSettings();
    surface.GetSource().SetRGB(1.0, 1.0, 1.0);
    surface.Paint();

    std::unique_ptr<IGradientDrawPattern> linear(
        surface.GetPatterns().NewLinearGradient(0.0, 0.0, 64.0, 0.0));
    linear->AddColorStopRGB(0.0, 1.0, 0.0, 0.0);
    linear->AddColorStopRGB(1.0, 0.0, 0.0, 1.0);
    linear->SelectAsSource();
    path.Rectangle(0.0, 0.0, 64.0, 16.0);
    surface.FillPath();
    path.Clear();

    // The gradient's outer circle is the same as the arc filled below, so the green fades out
    // exactly at its edge. The arc's angles are in degrees.
    std::unique_ptr<IGradientDrawPattern> radial(
        surface.GetPatterns().NewRadialGradient(96.0, 16.0, 2.0, 96.0, 16.0, 16.0));
    radial->AddColorStopRGBA(0.0, 0.0, 0.6, 0.0, 1.0);
    radial->AddColorStopRGBA(1.0, 0.0, 0.6, 0.0, 0.0);
    radial->SelectAsSource();
    path.Arc(96.0, 16.0, 16.0, 0.0, 360.0);
    surface.FillPath();
    path.Clear();

    surface.GetSource().SetRGB(0.0, 0.0, 0.0);
    settings.SetLineWidth(4.0);
    const struct
    {
        LineCap cap;
        LineJoin join;
    } kStyles[] = {{kLineCapButt, kLineJoinMiter},
                   {kLineCapRound, kLineJoinRound},
                   {kLineCapSquare, kLineJoinBevel}};
    double x = 8.0;
    // Draws three open angles, 20 wide and 12 high, starting at x = 8, 40 and 72. Each has two
    // free ends and one corner, so that both the cap and the join show.
    for (const auto& style : kStyles)
    {
        settings.SetLineCap(style.cap);
        settings.SetLineJoin(style.join);
        path.MoveTo(x, 44.0);
        path.RelLineTo(10.0, -12.0);
        path.RelLineTo(10.0, 12.0);
        surface.StrokePath();
        path.Clear();
        x += 32.0;
    }

    const double dashes[] = {6.0, 3.0};
    settings.SetDash(dashes, 2, 0.0);
    settings.SetLineWidth(2.0);
    // The loop left square caps behind. At line width 2 they would lengthen each dash by 1 at both
    // ends and shrink the gaps from 3 to 1.
    settings.SetLineCap(kLineCapButt);
    path.MoveTo(4.0, 52.0);
    path.CurveTo(30.0, 40.0, 60.0, 64.0, 120.0, 52.0);
    surface.StrokePath();
    path.Clear();
    // No dashes means a solid line again, which the arc below needs.
    settings.SetDash(nullptr, 0, 0.0);

    surface.GetSource().SetRGB(0.0, 0.0, 0.8);
    // A negative arc runs towards smaller angles, so by cairo's rule 270 is taken as -90. The
    // stroke is the quarter from (120, 44) up to (112, 36), not three quarters of the circle.
    path.ArcNegative(112.0, 44.0, 8.0, 0.0, 270.0);
    surface.StrokePath();
    path.Clear();

    surface.GetFont().SelectFontFace("DejaVu Sans", kFontSlantNormal, kFontWeightBold);
    surface.GetFont().SetFontSize(12.0);
    path.MoveTo(4.0, 76.0);
    surface.WriteText("Mix");
    // Writing text moves the current point, so the path is not empty even though no outline was
    // added.
    path.Clear();
    path.MoveTo(64.0, 76.0);
    // The second way to draw text: the outlines join the path and are filled like any other shape.
    path.Text("Bus");
    surface.FillPath();
    path.Clear();
}

TEST(CairoPatternsTest, SceneMatchesReference)
{
    // The scene contains text, so the reference can match only with the fonts it was drawn with.
    ASSERT_TRUE(Corvex::Testing::UseTestFonts());
    CImageTarget target(128, 80);
    DrawScene(*target.surface);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(target.image, "graphics/surface-scene.png"));
}

} // namespace
} // namespace Mirren::Graphics
