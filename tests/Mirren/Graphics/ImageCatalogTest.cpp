// Image catalogs: indices without element, ownership of what SetImage is given, hit tests by
// bounds and by mouse mask, resizing, and the shared-image identity of two indices.
#include "Mirren/Graphics/ImageCatalog.h"

#include "Mirren/Graphics/DrawGeometry.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "tests/Mirren/Graphics/RecordingDrawSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

// What the catalog tests watch of the images and masks they hand over.
struct CCatalogProbe
{
    // Counts image draws only; drawing a mask leaves it unchanged.
    int draws = 0;
    // Images and masks share this counter, so an element with both adds two when it is deleted.
    int destroyed = 0;
    std::vector<Core::C2DPoint> maskPoints;
};

// Reports to a probe held by reference, so the probe must outlive the image. The tests declare the
// probe ahead of the catalog for this reason: locals go in reverse order, and the catalog's last
// deletions still reach a live counter.
class CCatalogTestImage : public ISharedImageResource
{
public:
    CCatalogTestImage(CCatalogProbe& probe, Core::C2DSize size, const void* nativeImage = nullptr,
                      bool hasTransparency = false)
        : probe(probe), size(size), nativeImage(nativeImage), hasTransparency(hasTransparency)
    {
    }
    ~CCatalogTestImage() override { ++probe.destroyed; }

    void Draw(IDrawSurface&) override { ++probe.draws; }
    // Says yes everywhere, so a miss in a test without a mask can only be the catalog's own
    // decision.
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return true; }
    // Returns false on purpose: an index without element answers true, so the result tells whether
    // the resource was really asked.
    bool SetOpacity(double alpha) override
    {
        opacity = alpha;
        return false;
    }
    [[nodiscard]] Core::C2DSize GetSize() const override { return size; }
    [[nodiscard]] ISharedBitmap* GetBitmapForScale(double) override { return nullptr; }
    [[nodiscard]] bool HasTransparency() override { return hasTransparency; }
    void SetPadEdges(bool) override {}
    // The pointer serves as an identity. Two separate images given the same one count as the same
    // shared image.
    [[nodiscard]] const void* GetNativeImage() const override { return nativeImage; }

    double opacity = 1.0;

private:
    CCatalogProbe& probe;
    Core::C2DSize size;
    const void* nativeImage;
    bool hasTransparency;
};

// A mouse mask that hits exactly at (3, 4) and records every point it is asked about.
class CCatalogTestMask : public I2DDrawer
{
public:
    explicit CCatalogTestMask(CCatalogProbe& probe) : probe(probe) {}
    ~CCatalogTestMask() override { ++probe.destroyed; }

    void Draw(IDrawSurface&) override {}
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override
    {
        probe.maskPoints.push_back(point);
        return point == Core::C2DPoint(3, 4);
    }
    bool SetOpacity(double) override { return true; }

private:
    CCatalogProbe& probe;
};

TEST(ImageCatalogTest, IndicesWithoutElementAnswerAsMissing)
{
    CCatalogProbe probe;
    CImageCatalog catalog(3);
    // Filling only the middle of three indices leaves an empty neighbour on both sides, which
    // would expose an index that is off by one.
    ASSERT_TRUE(catalog.SetImage(1, new CCatalogTestImage(probe, {10, 10}), nullptr));

    // Index 0 and 2 have no element; -1 and 3 lie outside and act the same.
    for (const int index : {0, 2, -1, 3})
    {
        SCOPED_TRACE(index);
        EXPECT_TRUE(catalog.IsTransparent(index));
        EXPECT_TRUE(catalog.SetOpacity(index, 0.5));
        EXPECT_FALSE(catalog.HitTest(index, {0, 0}, {0, 0}));
        EXPECT_EQ(catalog.GetImageSize(index), Core::C2DSize());
        EXPECT_EQ(catalog.GetImage(index), nullptr);
        // A new surface for each index, so the empty call list below also rules out a stray
        // SaveState by either draw method.
        Testing::CRecordingDrawSurface surface;
        catalog.DrawRegion(index, surface, {{0.0, 0.0}, {10.0, 10.0}}, {0.0, 0.0});
        catalog.DrawRect(index, surface, {0, 0, 10, 10}, {0, 0});
        EXPECT_TRUE(surface.calls.empty());
    }
    EXPECT_EQ(probe.draws, 0);

    // Index 1 answers through its resource.
    EXPECT_FALSE(catalog.IsTransparent(1));
    EXPECT_FALSE(catalog.SetOpacity(1, 0.5));
    EXPECT_EQ(catalog.GetImageSize(1), Core::C2DSize(10, 10));
    Testing::CRecordingDrawSurface surface;
    catalog.DrawRect(1, surface, {2, 3, 4, 5}, {7, 8});
    EXPECT_EQ(probe.draws, 1);
    // The state is saved before anything else and restored last, so what the catalog sets up for
    // the draw doesn't leak to the caller.
    EXPECT_EQ(surface.calls.front(), "SaveState");
    EXPECT_EQ(surface.calls.back(), "RestoreState");
}

TEST(ImageCatalogTest, SetImageOutsideTheCatalogTakesNothing)
{
    CCatalogProbe probe;
    {
        CImageCatalog catalog(3);
        // These live on the stack and are declared after the catalog, so they go first. Had the
        // catalog taken them, it would later delete objects that it didn't allocate.
        CCatalogTestImage image(probe, {10, 10});
        CCatalogTestMask mask(probe);
        EXPECT_FALSE(catalog.SetImage(5, &image, &mask));
        EXPECT_FALSE(catalog.SetImage(-1, &image, &mask));
        // Index 0 is valid here, so the refusal comes from the null image alone; the mask given
        // with it stays with the caller too.
        EXPECT_FALSE(catalog.SetImage(0, nullptr, &mask));
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(catalog.GetImage(index), nullptr);
    }
    // Only the stack objects themselves went: the catalog deleted nothing of the caller's.
    EXPECT_EQ(probe.destroyed, 2);
}

TEST(ImageCatalogTest, ReplacedAndRemainingElementsAreDeleted)
{
    CCatalogProbe probe;
    {
        CImageCatalog catalog(2);
        ASSERT_TRUE(catalog.SetImage(0, new CCatalogTestImage(probe, {1, 1}),
                                     new CCatalogTestMask(probe)));
        // Replacing deletes the old image and the old mask at once: the count is 2 while the
        // catalog still lives. The new image has no mask, so the catalog's end adds one more and
        // gives 3.
        ASSERT_TRUE(catalog.SetImage(0, new CCatalogTestImage(probe, {2, 2}), nullptr));
        EXPECT_EQ(probe.destroyed, 2);
        EXPECT_EQ(catalog.GetImageSize(0), Core::C2DSize(2, 2));
    }
    EXPECT_EQ(probe.destroyed, 3);
}

TEST(ImageCatalogTest, HitTestWithoutMaskUsesTheImageBounds)
{
    CCatalogProbe probe;
    CImageCatalog catalog(1);
    ASSERT_TRUE(catalog.SetImage(0, new CCatalogTestImage(probe, {10, 10}), nullptr));
    // With the origin at 100 and a size of 10, the columns and rows 100 to 109 belong to the
    // image; 110 is already outside. Each miss leaves the bounds on one side only, so all four
    // sides are checked separately.
    const struct
    {
        Core::C2DPoint point;
        bool hits;
    } kCases[] = {
        {{109, 109}, true},
        {{100, 100}, true},
        {{110, 105}, false},
        {{105, 110}, false},
        {{99, 105}, false},
        {{105, 99}, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(catalog.HitTest(0, c.point, {100, 100}), c.hits);
    }
    // An origin far from the point must not wrap around into the image.
    EXPECT_FALSE(catalog.HitTest(0, {INT32_MIN + 5, 5}, {INT32_MAX - 5, 0}));
}

TEST(ImageCatalogTest, MaskIsAskedRelativeToTheOriginEvenOutsideTheImage)
{
    CCatalogProbe probe;
    CImageCatalog catalog(1);
    ASSERT_TRUE(catalog.SetImage(0, new CCatalogTestImage(probe, {10, 10}),
                                 new CCatalogTestMask(probe)));
    EXPECT_TRUE(catalog.HitTest(0, {103, 104}, {100, 100}));
    EXPECT_FALSE(catalog.HitTest(0, {105, 105}, {100, 100}));
    // Outside the image's 10 x 10: still the mask's decision.
    EXPECT_FALSE(catalog.HitTest(0, {150, 90}, {100, 100}));
    // Point minus origin, without clamping: (150, 90) less (100, 100) gives (50, -10). The exact
    // list also proves that each hit test asks the mask once.
    const std::vector<Core::C2DPoint> expected = {{3, 4}, {5, 5}, {50, -10}};
    EXPECT_EQ(probe.maskPoints, expected);
}

TEST(ImageCatalogTest, SetCountDeletesTheCutElementsAndGrowsWithEmptyIndices)
{
    CCatalogProbe probe;
    CDynamicImageCatalog catalog(3);
    // The widths 1, 2 and 3 tell the elements apart, so a size of 1 x 1 later proves that index 0
    // kept its own image.
    for (int index = 0; index < 3; ++index)
        ASSERT_TRUE(catalog.SetImage(index, new CCatalogTestImage(probe, {index + 1, 1}), nullptr));

    // The cut takes the end of the catalog: indices 1 and 2 are deleted right away, before any
    // growth.
    catalog.SetCount(1);
    EXPECT_EQ(catalog.GetCount(), 1);
    EXPECT_EQ(probe.destroyed, 2);
    EXPECT_EQ(catalog.GetImageSize(0), Core::C2DSize(1, 1));

    // Growing again doesn't bring the cut images back, and the surviving element isn't touched.
    catalog.SetCount(3);
    EXPECT_EQ(catalog.GetCount(), 3);
    EXPECT_EQ(catalog.GetImage(1), nullptr);
    EXPECT_EQ(catalog.GetImage(2), nullptr);
    EXPECT_EQ(catalog.GetImageSize(0), Core::C2DSize(1, 1));

    // A negative count acts as zero, which deletes the last element as well: 2 + 1 = 3.
    catalog.SetCount(-2);
    EXPECT_EQ(catalog.GetCount(), 0);
    EXPECT_EQ(probe.destroyed, 3);
}

TEST(ImageCatalogTest, HasSameImageComparesTheSharedImages)
{
    CCatalogProbe probe;
    // Only the addresses of these two matter; their values are never read.
    int first = 0;
    int second = 0;
    CImageCatalog catalog(4);
    ASSERT_TRUE(catalog.SetImage(0, new CCatalogTestImage(probe, {1, 1}, &first), nullptr));
    ASSERT_TRUE(catalog.SetImage(1, new CCatalogTestImage(probe, {1, 1}, &first), nullptr));
    ASSERT_TRUE(catalog.SetImage(2, new CCatalogTestImage(probe, {1, 1}, &second), nullptr));
    // Indices 0 and 1 hold different resources with one native image, so they match. Index 3 is
    // empty and doesn't even match itself: two missing images never count as the same one.
    const struct
    {
        int a;
        int b;
        bool same;
    } kCases[] = {
        {0, 0, true}, {0, 1, true}, {0, 2, false}, {3, 3, false}, {0, 3, false}, {-1, 0, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        EXPECT_EQ(catalog.HasSameImage(c.a, c.b), c.same);
    }
}

} // namespace
} // namespace Mirren::Graphics
