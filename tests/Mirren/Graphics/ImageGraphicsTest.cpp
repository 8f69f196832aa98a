// Image graphics: the empty image, tiled and stretched drawing through device-scale caches, hit
// tests per mode, opacity, stretching along one axis, edge snapping and pictures of the modes.
#include "Mirren/Graphics/ImageGraphics.h"

#include "GraphicsTestSupport.h"
#include "RecordingDrawSurface.h"

#include "Platform/Headless/Desktop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Graphics
{
namespace ImageGraphicsTesting
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;

// An opaque word per pixel of the image that tells the position.
std::uint32_t ImageWordAt(int x, int y)
{
    // Up to position 10 each product fits its byte (10 * 25 = 250). A larger x spills into the
    // alpha bits, which are already set, so the word stays opaque: x = 49 gives 1225 = 0x4C9,
    // which leaves 0xC9 as red. A larger y would spill into red.
    return 0xFF000000u | static_cast<std::uint32_t>(x * 25) << 16 |
           static_cast<std::uint32_t>(y * 25) << 8 | 0x40u;
}

// A 32-bit bitmap of size whose pixel (x, y) is ImageWordAt of the image pixel it covers at
// scale (nearest).
std::unique_ptr<CDIBBitmap> MakeImageBitmap(C2DSize size, double scale)
{
    // Rounded to whole pixels: an image 10 wide becomes 15 at scale 1.5.
    const C2DSize scaled{static_cast<int>(std::round(size.width * scale)),
                         static_cast<int>(std::round(size.height * scale))};
    auto bitmap = std::make_unique<CDIBBitmap>(scaled);
    // Pixels are addressed as rows of exactly width words, without padding between them. CacheWord
    // relies on the same layout.
    auto* const words = static_cast<std::uint32_t*>(bitmap->GetBits());
    // Walks the target and looks back into the image, so no target pixel is left unset. At scale
    // 1.5, target column 14 gives 14 / 1.5 = 9.33 and takes image column 9.
    for (int y = 0; y < scaled.height; ++y)
        for (int x = 0; x < scaled.width; ++x)
            words[y * scaled.width + x] =
                ImageWordAt(std::min(size.width - 1, static_cast<int>(x / scale)),
                            std::min(size.height - 1, static_cast<int>(y / scale)));
    return bitmap;
}

std::uint32_t CacheWord(const IBitmap& bitmap, int x, int y)
{
    // There is no range check, so callers must stay within the size of the bitmap; the tiling test
    // asserts the cache size before it reads.
    return static_cast<const std::uint32_t*>(bitmap.GetBits())[y * bitmap.GetSize().width + x];
}

// An opaque image resource over a bitmap of ImageWordAt: it paints its pixels at the origin
// (nearest), gives sharp bitmaps for device scales and may refuse opacities.
class CImageGraphicsTestResource : public ISharedImageResource
{
public:
    CImageGraphicsTestResource(C2DSize size, bool acceptsOpacity)
        : size(size), bitmap(MakeImageBitmap(size, 1.0)), acceptsOpacity(acceptsOpacity)
    {
    }

    // Paints in image units at the origin and leaves position and stretching to the transform of
    // the surface. The filled rectangle is exactly the image size, so padding affects only how
    // samples at the border are taken.
    void Draw(IDrawSurface& surface) override
    {
        surface.GetSource().SetBitmap(*bitmap, 0.0, 0.0, padEdges ? kExtendPad : kExtendNone,
                                      kFilterNearest);
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(0.0, 0.0, size.width, size.height);
        surface.FillPath();
    }
    bool HitTest(const C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return acceptsOpacity; }
    C2DSize GetSize() const override { return size; }
    // Each call logs its scale and builds a new bitmap, which release() hands to the caller. The
    // length of bitmapScales therefore tells how often the graphics had to ask, which shows
    // whether it reused its cache.
    ISharedBitmap* GetBitmapForScale(double scale) override
    {
        bitmapScales.push_back(scale);
        return MakeImageBitmap(size, scale).release();
    }
    // The image itself is opaque, so a graphics that reports transparency must have found it
    // elsewhere, such as in an area the image doesn't cover.
    bool HasTransparency() override { return false; }
    void SetPadEdges(bool pad) override { padEdges = pad; }
    const void* GetNativeImage() const override { return bitmap.get(); }

    std::vector<double> bitmapScales;

private:
    C2DSize size;
    std::unique_ptr<CDIBBitmap> bitmap;
    bool acceptsOpacity;
    bool padEdges = false;
};

// A mouse mask that hits everywhere and records the points it is asked about.
class CImageGraphicsTestMask : public I2DDrawer
{
public:
    // The points go to the fixture's vector, since the test gives the mask away and keeps no
    // pointer to it.
    explicit CImageGraphicsTestMask(std::vector<C2DPoint>& points) : points(points) {}
    void Draw(IDrawSurface&) override {}
    bool HitTest(const C2DPoint& point) override
    {
        points.push_back(point);
        return true;
    }
    bool SetOpacity(double) override { return true; }

private:
    std::vector<C2DPoint>& points;
};

// A recording surface at a chosen device scale.
class CScaledRecordingSurface : public Testing::CRecordingDrawSurface
{
public:
    explicit CScaledRecordingSurface(double scale) : scale(scale) {}
    // Reports a fractional scale without a real device, so cache sizes and drawing calls can be
    // checked as plain text.
    Geometry::XYCoordinates GetDeviceScale() override { return {scale, scale}; }

private:
    double scale;
};

// Compares the whole text, arguments included: "PaintWithAlpha(1)" isn't found in
// "PaintWithAlpha(0.5)".
bool HasCall(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class ImageGraphicsTest : public ::testing::Test
{
protected:
    void SetUp() override { Platform::Headless::Reset(); }

    // A graphics of size in mode over an opaque image of imageSize that records the points
    // its mask is asked about.
    std::unique_ptr<CImageGraphics> Make(C2DSize imageSize, C2DSize size, int mode,
                                         bool acceptsOpacity = true)
    {
        auto graphics = std::make_unique<CImageGraphics>();
        resource = new CImageGraphicsTestResource(imageSize, acceptsOpacity);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't
        // be used in a function that returns one.
        EXPECT_TRUE(graphics->SetImage(resource, new CImageGraphicsTestMask(maskPoints)));
        graphics->SetSize(size);
        graphics->SetMode(mode);
        return graphics;
    }

    // The image of the latest Make call, kept only for looking at it; the fixture never deletes
    // it. A second Make in the same test overwrites the pointer.
    CImageGraphicsTestResource* resource = nullptr;
    // Shared by the masks of all graphics made in one test, so points add up until a test clears
    // them.
    std::vector<C2DPoint> maskPoints;
};

TEST_F(ImageGraphicsTest, ANewOneDrawsNothingAndMissesEverything)
{
    // Mode and size are set although there is no image: neither a stretch factor nor a tile
    // remainder may be computed from its empty size.
    for (const int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        CImageGraphics graphics;
        graphics.SetMode(mode);
        graphics.SetSize({20, 20});
        Testing::CRecordingDrawSurface surface;
        graphics.Draw(surface);
        EXPECT_TRUE(surface.calls.empty());
        for (const C2DPoint point : {C2DPoint(0, 0), C2DPoint(5, 5), C2DPoint(19, 19)})
            EXPECT_FALSE(graphics.HitTest(point));
        EXPECT_TRUE(graphics.IsTransparent());
        EXPECT_EQ(graphics.GetImageSize(), C2DSize());
    }
    EXPECT_FALSE(CImageGraphics().SetImage(nullptr, nullptr));
}

TEST_F(ImageGraphicsTest, TilesRepeatTheImageInADeviceScaleCache)
{
    // 25 is two and a half tiles of 10, so the last row and column of tiles are cut off at the
    // edge.
    const auto graphics = Make({10, 10}, {25, 25}, CImageGraphics::kTile);
    Testing::CImageTarget target(25, 25);
    graphics->Draw(*target.surface);
    EXPECT_EQ(resource->bitmapScales, std::vector<double>{1.0});
    const CDIBBitmap& cache = graphics->GetCache();
    ASSERT_EQ(cache.GetSize(), C2DSize(25, 25));
    // The samples lie in the first tile, in the second column of tiles, where (13, 4) maps to (3,
    // 4), and in the cut corner, where (24, 24) maps to (4, 4). Cache and target must agree, as at
    // scale 1 the cache is copied pixel for pixel.
    for (const C2DPoint point : {C2DPoint(0, 0), C2DPoint(13, 4), C2DPoint(24, 24)})
    {
        SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
        const std::uint32_t expected = ImageWordAt(point.x % 10, point.y % 10);
        EXPECT_EQ(CacheWord(cache, point.x, point.y), expected);
        EXPECT_EQ(target.Pixel(point.x, point.y), expected);
    }
    // Drawn again at the same scale: no new bitmap is asked for.
    graphics->Draw(*target.surface);
    EXPECT_EQ(resource->bitmapScales.size(), 1u);

    EXPECT_TRUE(graphics->HitTest({23, 7}));
    EXPECT_EQ(maskPoints.back(), C2DPoint(3, 7));
}

TEST_F(ImageGraphicsTest, TilesFollowAResizeAfterTheFirstDraw)
{
    // A repeated skin image laid out again at a new size, growing and shrinking.
    const auto graphics = Make({10, 10}, {25, 25}, CImageGraphics::kTile);
    // This draw matters: it fills the cache at the old size, so the loop proves that a resize
    // replaces a cache already in use.
    Testing::CImageTarget first(25, 25);
    graphics->Draw(*first.surface);
    // The same graphics goes through all sizes in turn. 12 x 30 comes after 75 x 75, so both axes
    // shrink from a larger cache.
    for (const C2DSize size : {C2DSize(60, 40), C2DSize(75, 75), C2DSize(12, 30)})
    {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        graphics->SetSize(size);
        Testing::CImageTarget target(size.width, size.height);
        graphics->Draw(*target.surface);
        EXPECT_EQ(graphics->GetCache().GetSize(), size);
        // An 8 by 8 grid of samples over the whole area.
        for (int row = 0; row < 8; ++row)
        {
            for (int column = 0; column < 8; ++column)
            {
                // Multiplying before dividing makes the samples reach both ends: for a width of 60
                // the columns are 0, 8, 16, 25, 33, 42, 50 and 59.
                const int x = column * (size.width - 1) / 7;
                const int y = row * (size.height - 1) / 7;
                EXPECT_EQ(target.Pixel(x, y), ImageWordAt(x % 10, y % 10)) << x << ", " << y;
            }
        }
    }
}

TEST_F(ImageGraphicsTest, HitTestsFollowTheMode)
{
    // The asked column is the point in image coordinates that must reach the mask. Stretching maps
    // (39, 19) to 9.75 and 9.5, which round to (10, 10), so the mask can be asked one pixel past
    // the last one of a 10 x 10 image. The unknown mode 7 passes the point on unchanged, like the
    // natural size.
    const struct
    {
        int mode;
        C2DPoint point;
        C2DPoint asked;
    } kCases[] = {
        {CImageGraphics::kNaturalSize, {23, 7}, {23, 7}},
        {CImageGraphics::kTile, {23, 7}, {3, 7}},
        // Remainders keep the sign.
        {CImageGraphics::kTile, {-13, 27}, {-3, 7}},
        // 10 / 40 and 10 / 20: (6 x 0.25, 5 x 0.5) rounded away from zero.
        {CImageGraphics::kStretch, {6, 5}, {2, 3}},
        {CImageGraphics::kStretch, {39, 19}, {10, 10}},
        {7, {23, 7}, {23, 7}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << ": " << c.point.x << ", " << c.point.y);
        // Earlier cases left their points here; without this the check for exactly one point would
        // fail from the second case on.
        maskPoints.clear();
        const auto graphics = Make({10, 10}, {40, 20}, c.mode);
        EXPECT_TRUE(graphics->HitTest(c.point));
        ASSERT_EQ(maskPoints.size(), 1u);
        EXPECT_EQ(maskPoints[0], c.asked);
    }
    // With no area there is no factor to divide by (10 / 0), so stretching must answer with a miss
    // before it reaches the mask, which would have said yes.
    const auto unsized = Make({10, 10}, {0, 0}, CImageGraphics::kStretch);
    maskPoints.clear();
    EXPECT_FALSE(unsized->HitTest({1, 1}));
    EXPECT_TRUE(maskPoints.empty());
}

TEST_F(ImageGraphicsTest, StretchRendersAtTheDeviceScaleAndDrawsBackScaledDown)
{
    const auto graphics = Make({10, 10}, {100, 40}, CImageGraphics::kStretch);
    CScaledRecordingSurface surface(1.5);
    graphics->Draw(surface);
    // The cache is as large as the area in device pixels: 100 * 1.5 by 40 * 1.5.
    EXPECT_EQ(graphics->GetCache().GetSize(), C2DSize(150, 60));
    ASSERT_FALSE(surface.calls.empty());
    EXPECT_EQ(surface.calls.front(), "SaveState");
    // The scale back down, then the cache as source, clipped to its rectangle.
    const auto scale = std::find_if(surface.calls.begin(), surface.calls.end(),
        [](const std::string& call) { return call.rfind("Scale(", 0) == 0; });
    // Stops the test here if no scale was recorded, since the next step reads through the
    // iterator.
    ASSERT_NE(scale, surface.calls.end());
    double sx = 0.0;
    double sy = 0.0;
    // The factors are parsed and compared as numbers, since 100 / 150 has no exact decimal text.
    ASSERT_EQ(std::sscanf(scale->c_str(), "Scale(%lf, %lf)", &sx, &sy), 2);
    // Together with the device scale the factor cancels out: 1.5 * 100 / 150 = 1. One cache pixel
    // thus covers one device pixel and the picture stays sharp.
    EXPECT_DOUBLE_EQ(sx, 100.0 / 150.0);
    EXPECT_DOUBLE_EQ(sy, 40.0 / 60.0);
    // The rectangle is in cache pixels, not in the 100 x 40 units of the graphics, because the
    // scale is already in effect.
    EXPECT_TRUE(HasCall(surface.calls, "Rectangle(0, 0, 150, 60)"));
    EXPECT_TRUE(HasCall(surface.calls, "PaintWithAlpha(1)"));
    EXPECT_EQ(surface.calls.back(), "RestoreState");
    // The cache holds the image stretched by 15 and 6: the image pixel (3, 2) at (50, 15).
    EXPECT_EQ(CacheWord(graphics->GetCache(), 52, 15), ImageWordAt(3, 2));
}

TEST_F(ImageGraphicsTest, OpacityRefusedInNaturalModeStaysOne)
{
    const auto graphics = Make({10, 10}, {20, 20}, CImageGraphics::kNaturalSize, false);
    // In this mode the image has to apply the opacity itself, so its refusal is passed on and the
    // old value of 1 must remain.
    EXPECT_FALSE(graphics->SetOpacity(0.5));
    // The opacity shows when the mode changes to one that paints with it.
    graphics->SetMode(CImageGraphics::kStretch);
    Testing::CRecordingDrawSurface surface;
    graphics->Draw(surface);
    EXPECT_TRUE(HasCall(surface.calls, "PaintWithAlpha(1)"));

    // The counterpart with an image that accepts: the same steps now carry 0.5 over into the
    // stretched mode, so the 1 above comes from the refusal and not from the change of mode.
    const auto accepting = Make({10, 10}, {20, 20}, CImageGraphics::kNaturalSize, true);
    EXPECT_TRUE(accepting->SetOpacity(0.5));
    accepting->SetMode(CImageGraphics::kStretch);
    Testing::CRecordingDrawSurface other;
    accepting->Draw(other);
    EXPECT_TRUE(HasCall(other.calls, "PaintWithAlpha(0.5)"));
    // Tiled and stretched keep any opacity.
    EXPECT_TRUE(graphics->SetOpacity(0.25));
}

TEST_F(ImageGraphicsTest, SnappingPutsTheChosenEdgesOnDevicePixelsAtFractionalScales)
{
    // The edges are top 0.5, left 0.3, bottom 8.2 and right 10.4. At scale 1.25 they fall on
    // 0.625, 0.375, 10.25 and 13 device pixels, so the first three have to move when snapped, the
    // top for example to 1 / 1.25 = 0.8.
    const Geometry::Rectangle<double> original{{0.3, 0.5}, {10.1, 7.7}};
    // Whole scales leave the rectangle alone even when all four edges are asked for with 15; only
    // a fractional scale snaps, and then just the edges whose flags are set.
    const struct
    {
        double scale;
        int flags;
        bool top, left, bottom, right;
    } kCases[] = {
        {2.0, 15, false, false, false, false},
        {1.0, 15, false, false, false, false},
        {1.25, 0, false, false, false, false},
        {1.25, 15, true, true, true, true},
        {1.25, kSnapTop, true, false, false, false},
        {1.25, kSnapLeft | kSnapRight, false, true, false, true},
        {1.25, kSnapBottom, false, false, true, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.scale << " flags " << c.flags);
        Testing::CImageTarget target(32, 32);
        cairo_surface_set_device_scale(target.image, c.scale, c.scale);
        Geometry::Rectangle<double> r = original;
        SnapRectangleToDevicePixels(*target.surface, r, c.flags);
        // Same order as snapped below: top, left, bottom, right. Bottom and right are origin plus
        // size, so moving the top alone from 0.5 to 0.8 must also take 0.3 off the height, or the
        // bottom would move along.
        const double edges[] = {r.origin.y, r.origin.x, r.origin.y + r.size.y,
                                r.origin.x + r.size.x};
        const double before[] = {original.origin.y, original.origin.x,
                                 original.origin.y + original.size.y,
                                 original.origin.x + original.size.x};
        const bool snapped[] = {c.top, c.left, c.bottom, c.right};
        for (int edge = 0; edge < 4; ++edge)
        {
            SCOPED_TRACE(edge);
            if (snapped[edge])
            {
                const double device = edges[edge] * c.scale;
                EXPECT_NEAR(device, std::round(device), 1e-9);
                // Snapping goes to the nearest device pixel, at most half a pixel away: 0.5 / 1.25
                // = 0.4 units.
                EXPECT_NEAR(edges[edge], before[edge], 0.5 / c.scale);
            }
            else
            {
                EXPECT_DOUBLE_EQ(edges[edge], before[edge]);
            }
        }
    }
}

TEST_F(ImageGraphicsTest, NaturalSizeLeavesTheRestTransparentUnlessStretched)
{
    const auto graphics = Make({50, 20}, {100, 20}, CImageGraphics::kNaturalSize);
    // The image is opaque but covers only 50 of the 100 columns, so the graphics as a whole counts
    // as transparent.
    EXPECT_TRUE(graphics->IsTransparent());
    Testing::CImageTarget plain(100, 20);
    graphics->Draw(*plain.surface);
    EXPECT_EQ(plain.Pixel(49, 10), ImageWordAt(49, 10));
    EXPECT_EQ(plain.Pixel(75, 10), 0u);

    // Only the width is stretched, here by 100 / 50 = 2: column 99 shows image column 49 and
    // column 40 shows column 20, while rows stay where they are.
    graphics->SetStretchX(true);
    Testing::CImageTarget stretched(100, 20);
    graphics->Draw(*stretched.surface);
    EXPECT_EQ(stretched.Pixel(99, 10), ImageWordAt(49, 10));
    EXPECT_EQ(stretched.Pixel(40, 5), ImageWordAt(20, 5));

    const auto fitting = Make({50, 20}, {50, 20}, CImageGraphics::kNaturalSize);
    EXPECT_FALSE(fitting->IsTransparent());
    // The size becomes that of the image, not of the stretched picture, although stretching is
    // still on.
    graphics->FitSizeToImage();
    EXPECT_EQ(graphics->GetSize(), C2DSize(50, 20));
}

TEST_F(ImageGraphicsTest, PicturesOfTheModesMatchTheirReferences)
{
    const struct
    {
        int mode;
        double scale;
        const char* reference;
    } kCases[] = {
        {CImageGraphics::kNaturalSize, 1.0, "graphics/image-natural-1.png"},
        {CImageGraphics::kNaturalSize, 1.5, "graphics/image-natural-1.5.png"},
        {CImageGraphics::kTile, 1.0, "graphics/image-tile-1.png"},
        {CImageGraphics::kTile, 1.5, "graphics/image-tile-1.5.png"},
        {CImageGraphics::kStretch, 1.0, "graphics/image-stretch-1.png"},
        {CImageGraphics::kStretch, 1.5, "graphics/image-stretch-1.5.png"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.reference);
        const auto graphics = Make({10, 10}, {36, 24}, c.mode);
        // 40 units a side hold the 36 x 24 graphics together with its offset of (2, 3), so the
        // picture also shows that nothing is painted beyond the edges. At scale 1.5 the target is
        // 60 pixels wide.
        const int side = static_cast<int>(std::round(40 * c.scale));
        Testing::CImageTarget target(side, side);
        cairo_surface_set_device_scale(target.image, c.scale, c.scale);
        // Moves the graphics off the origin, so a cache drawn without regard to the transform
        // shows up. At scale 1.5 the top edge lies at 3 * 1.5 = 4.5, between two device pixels.
        target.surface->GetTransform().Translate(2.0, 3.0);
        graphics->Draw(*target.surface);
        EXPECT_TRUE(Corvex::Testing::MatchesReference(target.image, c.reference));
    }
}

} // namespace
} // namespace ImageGraphicsTesting
} // namespace Mirren::Graphics
