// The multi-image and film strip drawers: which part of which image they draw and hit-test,
// missing images, redraws on index changes, fitting their size to the images, and their pixels
// in a reference picture.
#include "Mirren/Graphics/MultiFilmStripDrawer.h"
#include "Mirren/Graphics/MultiImageDrawer.h"

#include "GraphicsListener.h"
#include "GraphicsTestSupport.h"
#include "RecordingDrawSurface.h"
#include "Mirren/Graphics/SharedImageResource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::CGraphicsListener;
using Testing::CImageTarget;
using ::testing::Contains;
using Testing::CRecordingDrawSurface;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A strip of equal frames stacked along one axis, each filled with its own colour by the surface
// (red rising with the frame number), so that a picture shows which frame was drawn. Records the
// opacities it is given; its shared image is named by the given pointer.
class CStripTestImage : public ISharedImageResource
{
public:
    // The pointer serves only as the identity that GetNativeImage reports; it is not read through
    // here, so null or the address of any variable will do.
    CStripTestImage(C2DSize size, int frames, bool vertical, const void* nativeImage)
        : size(size), frames(frames), vertical(vertical), nativeImage(nativeImage)
    {
    }

    void Draw(IDrawSurface& surface) override
    {
        // The length of one frame along the strip: 64 pixels of height in 4 frames give 16 each.
        // Across the strip a frame takes the full side.
        const double step = (vertical ? size.height : size.width) / static_cast<double>(frames);
        for (int frame = 0; frame < frames; ++frame)
        {
            // The divisor is frames - 1, so that the last frame reaches full red: of four frames,
            // frame 0 is (0, 0.5, 1) and frame 3 is (1, 0.5, 0). A strip that is really drawn
            // therefore needs two frames or more.
            surface.GetSource().SetRGB(frame / (frames - 1.0), 0.5, 1.0 - frame / (frames - 1.0));
            // Without an empty path to start from, the rectangles of earlier frames could be
            // filled again in this frame's colour.
            surface.GetPath().Clear();
            if (vertical)
                surface.GetPath().Rectangle(0.0, frame * step, size.width, step);
            else
                surface.GetPath().Rectangle(frame * step, 0.0, step, size.height);
            surface.FillPath();
        }
    }
    // Hits everywhere, so a miss reported by a drawer holding this image without a mask is the
    // drawer's own decision.
    [[nodiscard]] bool HitTest(const C2DPoint&) override { return true; }
    bool SetOpacity(double alpha) override
    {
        opacities.push_back(alpha);
        return true;
    }
    // The size of the whole strip, not of one frame; the drawers divide it by their own frame
    // count.
    [[nodiscard]] C2DSize GetSize() const override { return size; }
    [[nodiscard]] ISharedBitmap* GetBitmapForScale(double) override { return nullptr; }
    [[nodiscard]] bool HasTransparency() override { return false; }
    void SetPadEdges(bool) override {}
    [[nodiscard]] const void* GetNativeImage() const override { return nativeImage; }

    std::vector<double> opacities;

private:
    C2DSize size;
    int frames;
    bool vertical;
    const void* nativeImage;
};

// A mouse mask that hits everywhere and keeps the points it is asked about.
class CRecordingMask : public I2DDrawer
{
public:
    explicit CRecordingMask(std::vector<C2DPoint>& points) : points(points) {}
    void Draw(IDrawSurface&) override {}
    [[nodiscard]] bool HitTest(const C2DPoint& point) override
    {
        points.push_back(point);
        return true;
    }
    bool SetOpacity(double) override { return true; }

private:
    // Borrowed from the test, and used only while a hit test runs. The vector must be alive
    // whenever the drawer holding this mask is hit-tested.
    std::vector<C2DPoint>& points;
};

// Ownership of both passes to the catalog.
void AddStrip(CDynamicImageCatalog& images, int index, C2DSize size, int frames, bool vertical,
              const void* nativeImage, std::vector<C2DPoint>* maskPoints = nullptr)
{
    auto* const image = new CStripTestImage(size, frames, vertical, nativeImage);
    auto* const mask = maskPoints != nullptr ? new CRecordingMask(*maskPoints) : nullptr;
    // The slot must exist already, so callers first set the catalog's count. A failed ASSERT
    // leaves only this helper: the calling test carries on without the image.
    ASSERT_TRUE(images.SetImage(index, image, mask));
}

TEST(MultiImageDrawersTest, FilmStripFramesAreFoundAlongTheStrip)
{
    const struct
    {
        const char* name;
        bool vertical;
        C2DSize strip;
        std::string region;
        C2DPoint maskPoint;
    } kCases[] = {
        {"vertical", true, {64, 4096}, "Rectangle(0, 640, 64, 64)", {5, 645}},
        {"horizontal", false, {4096, 64}, "Rectangle(640, 0, 64, 64)", {645, 5}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMultiFilmStripDrawer drawer;
        drawer.SetFrameCount(64);
        drawer.SetVertical(c.vertical);
        std::vector<C2DPoint> maskPoints;
        drawer.GetImages().SetCount(1);
        AddStrip(drawer.GetImages(), 0, c.strip, 64, c.vertical, nullptr, &maskPoints);
        // Divides the strip by the frame count along its axis alone: 64 x 4096 in 64 frames
        // becomes 64 x 64, and so does 4096 x 64.
        drawer.FitSizeToFrames();
        EXPECT_EQ(drawer.GetSize(), C2DSize(64, 64));
        // Frame 10 begins 10 x 64 = 640 pixels along the strip. The drawer's point (5, 5) is then
        // (5, 645) on the vertical strip and (645, 5) on the horizontal one.
        drawer.SetFrameIndex(10);
        CRecordingDrawSurface surface;
        drawer.Draw(surface);
        EXPECT_THAT(surface.calls, Contains(c.region));
        EXPECT_TRUE(drawer.HitTest(C2DPoint(5, 5)));
        // Outside the drawer's own area the strip is not asked.
        EXPECT_FALSE(drawer.HitTest(C2DPoint(64, 5)));
        EXPECT_FALSE(drawer.HitTest(C2DPoint(5, -1)));
        // Exactly one point reaches the mask, in strip coordinates; the two misses above were
        // settled before it was asked.
        EXPECT_THAT(maskPoints, ElementsAre(c.maskPoint));
    }
}

TEST(MultiImageDrawersTest, FrameCountBelowOneCountsAsOne)
{
    for (const int count : {0, -3})
    {
        SCOPED_TRACE(count);
        CMultiFilmStripDrawer drawer;
        drawer.SetFrameCount(count);
        EXPECT_EQ(drawer.GetFrameCount(), 1);
        drawer.GetImages().SetCount(1);
        // The image paints four bands of 20 rows, but the drawer goes by its own count of one, so
        // its single frame is the whole 20 x 80.
        AddStrip(drawer.GetImages(), 0, {20, 80}, 4, true, nullptr);
        drawer.FitSizeToFrames();
        EXPECT_EQ(drawer.GetSize(), C2DSize(20, 80));
        // With one frame, index 1 starts at row 80, just past the strip's end. The index is taken
        // as it is, not clamped, and the hit test misses although the image itself would accept
        // the point.
        drawer.SetFrameIndex(1);
        EXPECT_FALSE(drawer.HitTest(C2DPoint(5, 5)));
        CRecordingDrawSurface surface;
        drawer.Draw(surface);
        // The region is still set for a frame beyond the strip. The image's own rectangles are 20
        // high, so one of 80 can only come from the drawer.
        EXPECT_THAT(surface.calls, Contains("Rectangle(0, 80, 20, 80)"));
    }
}

TEST(MultiImageDrawersTest, IndexChangesRedrawUnlessTheImageStaysTheSame)
{
    // Only the addresses of these two matter: equal values still make two different native images.
    const int sharedImage = 0;
    const int otherImage = 0;
    CMultiFilmStripDrawer drawer;
    drawer.SetFrameCount(4);
    drawer.GetImages().SetCount(3);
    AddStrip(drawer.GetImages(), 0, {10, 40}, 4, true, &sharedImage);
    AddStrip(drawer.GetImages(), 1, {10, 40}, 4, true, &sharedImage);
    AddStrip(drawer.GetImages(), 2, {10, 40}, 4, true, &otherImage);
    drawer.FitSizeToFrames();
    // Attached after the set-up, so that only the index changes below are counted.
    CGraphicsListener stripListener(drawer);
    // Images 0 and 1 are separate resources that report the same native image, so the switch would
    // show the same pixels and asks for no redraw.
    drawer.SetImageIndex(1);
    EXPECT_EQ(stripListener.redraws.size(), 0u);
    drawer.SetImageIndex(2);
    EXPECT_EQ(stripListener.redraws.size(), 1u);
    // Frame 0 is already the current one; setting an index to its present value changes nothing.
    drawer.SetFrameIndex(0);
    EXPECT_EQ(stripListener.redraws.size(), 1u);
    drawer.SetFrameIndex(3);
    EXPECT_EQ(stripListener.redraws.size(), 2u);

    // This catalog stays empty. Setting the index to its present 0 is silent, but going to 4
    // redraws even though neither index has an image.
    CMultiImageDrawer images;
    CGraphicsListener imageListener(images);
    images.SetImageIndex(0);
    EXPECT_EQ(imageListener.redraws.size(), 0u);
    images.SetImageIndex(4);
    EXPECT_EQ(imageListener.redraws.size(), 1u);
}

TEST(MultiImageDrawersTest, IndexWithoutImageDrawsNothingAndIsTransparent)
{
    CMultiImageDrawer drawer;
    drawer.GetImages().SetCount(3);
    AddStrip(drawer.GetImages(), 1, {10, 20}, 2, true, nullptr);
    // The catalog keeps ownership; the pointer is for reading the recorded opacities. The cast
    // holds because AddStrip put this very type in slot 1.
    auto* const image = static_cast<CStripTestImage*>(drawer.GetImages().GetImage(1));
    drawer.SetSize({10, 20});
    // Slots 0 and 2 exist but are empty, 3 is one past the last slot and -1 lies before the first:
    // all four must behave alike.
    for (const int index : {0, 2, 3, -1})
    {
        SCOPED_TRACE(index);
        drawer.SetImageIndex(index);
        CRecordingDrawSurface surface;
        drawer.Draw(surface);
        EXPECT_THAT(surface.calls, IsEmpty());
        EXPECT_FALSE(drawer.HitTest(C2DPoint(1, 1)));
        EXPECT_TRUE(drawer.IsTransparent());
        // With no image to refuse it, an opacity counts as accepted. A false here would tell a
        // caller not to draw.
        EXPECT_TRUE(drawer.SetOpacity(0.5));
    }
    // The opacities set at the other indexes must not have leaked into the one image present.
    EXPECT_THAT(image->opacities, IsEmpty());
    drawer.SetImageIndex(1);
    EXPECT_FALSE(drawer.IsTransparent());
    // (9, 19) is the last pixel inside 10 x 20; x = 10 is already outside, since the right edge is
    // exclusive.
    EXPECT_TRUE(drawer.HitTest(C2DPoint(9, 19)));
    EXPECT_FALSE(drawer.HitTest(C2DPoint(10, 19)));
    EXPECT_TRUE(drawer.SetOpacity(0.25));
    EXPECT_THAT(image->opacities, ElementsAre(0.25));
}

TEST(MultiImageDrawersTest, SizesFollowTheLargestImagePerAxis)
{
    CMultiImageDrawer drawer;
    EXPECT_EQ(drawer.GetMaxImageSize(), C2DSize(0, 0));
    drawer.GetImages().SetCount(3);
    AddStrip(drawer.GetImages(), 0, {10, 40}, 1, true, nullptr);
    // Slot 1 stays empty and is passed over. The width 30 comes from this image and the height 40
    // from image 0, so the result matches neither image.
    AddStrip(drawer.GetImages(), 2, {30, 5}, 1, true, nullptr);
    drawer.FitSizeToImages();
    EXPECT_EQ(drawer.GetSize(), C2DSize(30, 40));

    CMultiFilmStripDrawer strips;
    strips.SetFrameCount(4);
    strips.SetVertical(false);
    strips.GetImages().SetCount(2);
    AddStrip(strips.GetImages(), 0, {40, 10}, 4, false, nullptr);
    AddStrip(strips.GetImages(), 1, {30, 12}, 4, false, nullptr);
    // Frames are 40 / 4 = 10 and 30 / 4 = 7.5 wide, and 10 and 12 high. The largest of each axis
    // gives 10 x 12.
    strips.FitSizeToFrames();
    EXPECT_EQ(strips.GetSize(), C2DSize(10, 12));
}

TEST(MultiImageDrawersTest, PicturesMatchTheirReference)
{
    // Left: frames 0 to 3 of a vertical four-frame strip side by side; right: the top-left part
    // of an image of a multi-image drawer smaller than the image.
    CImageTarget target(56, 16);
    for (int frame = 0; frame < 4; ++frame)
    {
        CMultiFilmStripDrawer drawer;
        drawer.SetFrameCount(4);
        drawer.GetImages().SetCount(1);
        AddStrip(drawer.GetImages(), 0, {8, 64}, 4, true, nullptr);
        drawer.FitSizeToFrames();
        drawer.SetFrameIndex(frame);
        // Saved and restored around each frame so that the translations do not add up: the frames
        // start at x = 0, 10, 20 and 30, each 8 wide with a gap of 2.
        target.surface->SaveState();
        target.surface->GetTransform().Translate(frame * 10, 0);
        drawer.Draw(*target.surface);
        target.surface->RestoreState();
    }
    CMultiImageDrawer images;
    images.GetImages().SetCount(1);
    // The two frames lie side by side, 16 wide each, so the 12 x 16 part shown is wholly inside
    // the blue frame 0 and covers x = 42 to 53.
    AddStrip(images.GetImages(), 0, {32, 32}, 2, false, nullptr);
    images.SetSize({12, 16});
    target.surface->GetTransform().Translate(42, 0);
    images.Draw(*target.surface);
    // Frame 0 is blue, frame 3 red; nothing is drawn past each frame's 8 x 16 pixels.
    EXPECT_EQ(target.Pixel(0, 0), 0xFF0080FFu);
    // Frame 3 starts at x = 30, so (37, 15) is its last column and last row.
    EXPECT_EQ(target.Pixel(37, 15), 0xFFFF8000u);
    // x = 8 is in the gap after frame 0, and x = 54 below is the first column past the image
    // drawer (42 + 12). Both keep the target's empty word.
    EXPECT_EQ(target.Pixel(8, 0), 0u);
    EXPECT_EQ(target.Pixel(54, 0), 0u);
    EXPECT_TRUE(
        Corvex::Testing::MatchesReference(target.image, "graphics/multi-image-drawers.png"));
}

} // namespace
} // namespace Mirren::Graphics
