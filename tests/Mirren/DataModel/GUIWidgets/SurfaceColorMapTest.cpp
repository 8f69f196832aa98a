// The surface colour map read from its samples and the surface's evaluations: grid sizes from
// the sample rate and the axes' positions, the vertical orientation, the corners, the unbound
// and too-small cases, settings, extra pixels, a redraw without allocation and its picture. Also
// the allocation-free tick and drawing of the curve-over-time colour map, which shares the counter.
#include "Mirren/DataModel/GUIWidgets/SurfaceColorMap.h"

#include "Mirren/DataModel/GUIWidgets/CurveOverTimeColorMap.h"

#include "GraphTestSupport.h"

#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/SteppedPerformanceCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

// A surface given by a function of x and y that counts its evaluations.
class CCountingSurfaceFunction final : public virtual Math::IBinaryFunction
{
public:
    // The count sits behind a shared pointer because a clone has to add to the same total as the
    // function it was made from.
    explicit CCountingSurfaceFunction(std::function<double(double, double)> function)
        : function(std::move(function)), count(std::make_shared<int>(0))
    {
    }

    [[nodiscard]] double Evaluate(double x, double y) const override
    {
        // Evaluate is const, yet it can count: constness covers the pointer and not the int it
        // points to.
        ++*count;
        return function(x, y);
    }
    [[nodiscard]] Math::IBinaryFunction* Clone() const override
    {
        // The constructor gives the clone a count of its own, which the next line replaces with
        // the shared one. Without that, evaluations made through a clone would be missing from
        // GetCount.
        auto* const clone = new CCountingSurfaceFunction(function);
        clone->count = count;
        return clone;
    }
    [[nodiscard]] const char* GetTypeId() const override
    {
        return "{3D6E1B7A-92C4-4F0E-8A55-C1B7E2D94F08}";
    }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }

    [[nodiscard]] int GetCount() const { return *count; }
    void ResetCount() { *count = 0; }

private:
    std::function<double(double, double)> function;
    std::shared_ptr<int> count;
};

// A map over a surface on axes 0..1 (z too) drawing into an image of its size.
struct CSurfaceMapFixture
{
    // The members are built in the order of their declarations, which the initialisers need: the
    // surface takes probe and the drawer takes the viewer. The fixture keeps probe as a plain
    // pointer for reading the counts and never deletes it.
    CSurfaceMapFixture(std::function<double(double, double)> function, int width, int height)
        : probe(new CCountingSurfaceFunction(std::move(function))),
          surface(std::make_unique<Objects::CCaptureSurface>(probe, true)), drawer(viewer),
          target(width, height)
    {
        // One 0..1 axis serves x, y and z, so a function value can be read directly as a fraction
        // of the way from the low colour to the high one.
        const Objects::CParamInfo axis(Objects::kParamTypeReal, 0.0, 1.0, 0.0);
        surface->GetWritableInfo().SetXInfo(axis);
        surface->GetWritableInfo().SetYInfo(axis);
        surface->GetWritableInfo().SetZInfo(axis);
        viewer.Connect(surface.get());
        drawer.SetSize({width, height});
    }
    // Tests of the unbound map have already disconnected when this runs, so a second Disconnect
    // must be harmless.
    ~CSurfaceMapFixture() { viewer.Disconnect(); }

    void Draw()
    {
        // Resetting here makes GetCount tell the evaluations of the latest Draw alone.
        probe->ResetCount();
        drawer.Draw(*target.surface);
    }
    [[nodiscard]] std::uint32_t Sample(int x, int y) const
    {
        // The words are laid out row by row, and the row length is the bitmap's width, which can
        // exceed the number of evaluated columns. Neither x nor y is checked, so callers must stay
        // inside the bitmap.
        const auto* const words = static_cast<const std::uint32_t*>(drawer.GetSamples().GetBits());
        return words[y * drawer.GetSamples().GetSize().width + x];
    }

    CCountingSurfaceFunction* probe;
    std::unique_ptr<Objects::CCaptureSurface> surface;
    Controls::CSurfaceViewer viewer;
    CGUISurfaceColorMapDrawer drawer;
    Graphics::Testing::CImageTarget target;
};

// Gives an opaque grey word with alpha on top, then red, green and blue. The level must lie in
// 0..255, as a larger one would spill into the next channel; 63 gives 0xFF3F3F3F.
std::uint32_t SurfaceMapGrey(std::uint32_t level)
{
    return 0xFF000000u | level << 16 | level << 8 | level;
}

TEST(SurfaceColorMapDrawerTest, TheGridFollowsTheSampleRateAndThePositionsCounts)
{
    CSurfaceMapFixture half([](double x, double) { return x; }, 200, 100);
    // Half of 200 by 100 is a grid of 100 columns and 50 rows, hence 5000 evaluations.
    half.drawer.SetSampleRate(0.5f);
    half.Draw();
    EXPECT_EQ(half.probe->GetCount(), 100 * 50);
    // The bitmap is expected at the drawer's full size although only a quarter as many points were
    // evaluated.
    EXPECT_EQ(half.drawer.GetSamples().GetSize(), (Core::C2DSize{200, 100}));

    CSurfaceMapFixture eight([](double x, double) { return x; }, 300, 40);
    // A positions count on the x axis sets the columns regardless of the width, while the y axis,
    // left alone, still gives one row per pixel: 8 * 40 = 320.
    eight.viewer.GetXAxisConfig().SetPositionsCount(8);
    eight.Draw();
    EXPECT_EQ(eight.probe->GetCount(), 8 * 40);
    // Narrowing the drawer from 300 to 120 pixels must leave the 8 columns as they are.
    eight.drawer.SetSize({120, 40});
    eight.Draw();
    EXPECT_EQ(eight.probe->GetCount(), 8 * 40);
    // The columns run from x = 0 to 1 in sevenths.
    EXPECT_EQ(eight.Sample(0, 0), SurfaceMapGrey(0));
    // Column 7 is the last of the eight, where x = 7/7 = 1 reaches the high colour.
    EXPECT_EQ(eight.Sample(7, 0), SurfaceMapGrey(255));
}

TEST(SurfaceColorMapDrawerTest, CornersShowTheEndsOfBothAxes)
{
    // Steps of 1/32 and 1/16, exact in binary; z = (3x + y) / 4 tells the four corners apart.
    CSurfaceMapFixture fixture([](double x, double y) { return (3.0 * x + y) / 4.0; }, 33, 17);
    fixture.Draw();
    // Row 0 is the top, so the bottom row 16 holds y = 0 and this corner has z = 0.
    EXPECT_EQ(fixture.Sample(0, 16), SurfaceMapGrey(0));
    EXPECT_EQ(fixture.Sample(32, 0), SurfaceMapGrey(255));
    // Here x = 1 and y = 0, so z = 0.75 and 0.75 * 255 = 191.25 gives 191.
    EXPECT_EQ(fixture.Sample(32, 16), SurfaceMapGrey(191));
    // Here x = 0 and y = 1, so z = 0.25 and 0.25 * 255 = 63.75. The expected 63 shows that the
    // level is cut down, not rounded.
    EXPECT_EQ(fixture.Sample(0, 0), SurfaceMapGrey(63));
    EXPECT_EQ(fixture.target.Pixel(0, 16), SurfaceMapGrey(0));
    EXPECT_EQ(fixture.target.Pixel(32, 0), SurfaceMapGrey(255));
}

TEST(SurfaceColorMapDrawerTest, VerticalSwapsTheAxesWithXFromBottomToTop)
{
    CSurfaceMapFixture fixture([](double x, double) { return x; }, 200, 100);
    fixture.drawer.SetVertical(1);
    fixture.Draw();
    // The product would be the same without the swap; it is the samples below that prove the
    // orientation.
    EXPECT_EQ(fixture.probe->GetCount(), 100 * 200);
    // The bitmap is 200 wide although the swapped grid fills only 100 of its columns, so the last
    // evaluated column is 99.
    EXPECT_EQ(fixture.drawer.GetSamples().GetSize(), (Core::C2DSize{200, 200}));
    // x grows upwards along a column and stays along a row.
    EXPECT_EQ(fixture.Sample(0, 199), SurfaceMapGrey(0));
    EXPECT_EQ(fixture.Sample(99, 199), SurfaceMapGrey(0));
    EXPECT_EQ(fixture.Sample(50, 0), SurfaceMapGrey(255));
}

TEST(SurfaceColorMapDrawerTest, UnboundEverySampleIsTheLowColour)
{
    CSurfaceMapFixture fixture([](double x, double) { return x; }, 30, 20);
    fixture.viewer.Disconnect();
    fixture.drawer.SetLowColor({255, 0, 0});
    fixture.drawer.SetHighColor({0, 0, 255});
    // An opacity of 0.5 is 127.5 of 255 and is expected as the alpha byte 0x80. The red stays at
    // 0xFF, so the samples are not multiplied by their alpha.
    fixture.drawer.SetOpacity(0.5);
    fixture.Draw();
    // Steps of 29 and 19 visit just the first and last column and row, which are the four corners.
    for (int x = 0; x < 30; x += 29)
        for (int y = 0; y < 20; y += 19)
            EXPECT_EQ(fixture.Sample(x, y), 0x80FF0000u) << x << ", " << y;
}

// The opacity is held to 0 ... 1 before it becomes the samples' alpha byte: a larger one would
// carry into the colour's bits, a negative one wrap round.
TEST(SurfaceColorMapDrawerTest, OpacityIsHeldToZeroToOne)
{
    const struct
    {
        double opacity;
        std::uint32_t alpha;
    } kCases[] = {{-0.5, 0x00}, {0.0, 0x00}, {0.5, 0x80}, {1.0, 0xFF}, {2.0, 0xFF}, {1e9, 0xFF}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.opacity);
        // A new fixture for each case keeps samples drawn with an earlier opacity from satisfying
        // the check.
        CSurfaceMapFixture fixture([](double x, double) { return x; }, 4, 4);
        fixture.viewer.Disconnect();
        fixture.drawer.SetLowColor({255, 0, 0});
        fixture.drawer.SetOpacity(c.opacity);
        fixture.Draw();
        // The red bits are expected even with alpha 0, so a fully transparent sample still carries
        // its colour.
        EXPECT_EQ(fixture.Sample(0, 0), c.alpha << 24 | 0xFF0000u);
    }
}

TEST(SurfaceColorMapDrawerTest, FewerThanTwoColumnsOrRowsDrawNothing)
{
    CSurfaceMapFixture fixture([](double, double) { return 1.0; }, 30, 20);
    fixture.Draw();
    // This proves that the map draws at its normal size and leaves filled samples behind, which
    // the draws below must not show again.
    ASSERT_EQ(fixture.target.Pixel(15, 10), SurfaceMapGrey(255));
    for (const int count : {1, 0})
    {
        fixture.viewer.GetYAxisConfig().SetPositionsCount(count);
        // The fixture's own target still holds the white picture from the first draw, so only an
        // untouched image can show that nothing was drawn.
        Graphics::Testing::CImageTarget fresh(30, 20);
        fixture.Draw();
        // This goes past the fixture's Draw and so does not reset the count; the zero below
        // therefore covers both draws.
        fixture.drawer.Draw(*fresh.surface);
        EXPECT_EQ(fixture.probe->GetCount(), 0);
        EXPECT_EQ(fresh.Pixel(15, 10), 0u) << count;
    }
}

TEST(SurfaceColorMapDrawerTest, SettingsNotifyAndOrientationAndViewerRedraw)
{
    CSurfaceMapFixture fixture([](double x, double) { return x; }, 300, 50);
    Testing::CEventCount settings(fixture.drawer.GetSettingsChangedEvent());
    Testing::CEventCount extra(fixture.drawer.GetExtraPixelsChangedEvent());
    fixture.drawer.SetLowColor({0, 0, 0});
    fixture.drawer.SetHighColor({255, 255, 255, 10});
    // Black and white are expected to be the colours already set, and the alpha of 10 must not
    // make the white count as a change.
    EXPECT_EQ(settings.count, 0);
    fixture.drawer.SetLowColor({10, 0, 0});
    fixture.drawer.SetAntiAlias(true);
    fixture.drawer.SetAntiAlias(true);
    fixture.drawer.SetSampleRate(0.25f);
    fixture.drawer.SetSampleRate(std::nanf(""));
    // The three notices are for the low colour, the first anti-alias change and the rate of 0.25.
    // Repeating a value or passing NaN sends none, and NaN leaves the rate as it was.
    EXPECT_EQ(settings.count, 3);
    EXPECT_EQ(fixture.drawer.GetSampleRate(), 0.25f);

    fixture.viewer.GetXAxisConfig().SetZoom(2.0);
    // Zoom 2 makes the content twice as wide as the 300 pixels shown, so 300 * (2 - 1) lie
    // outside.
    EXPECT_EQ(fixture.drawer.GetXExtraPixels(), 300.0);
    EXPECT_EQ(fixture.drawer.GetYExtraPixels(), 0.0);
    fixture.drawer.SetSize({150, 50});
    EXPECT_EQ(fixture.drawer.GetXExtraPixels(), 150.0);
    // One notice comes from the zoom and one from the new width.
    EXPECT_EQ(extra.count, 2);
}

TEST(SurfaceColorMapDrawerTest, ARedrawWithALargeEnoughBitmapAllocatesNothing)
{
    CSurfaceMapFixture fixture([](double x, double y) { return x * y; }, 64, 32);
    // This first draw creates the bitmap, so it must come before the counter starts.
    fixture.Draw();
    Mirren::Testing::CAllocationCounter counter;
    fixture.drawer.Draw(*fixture.target.surface);
    EXPECT_EQ(counter.Stop(), 0);
}

TEST(CurveOverTimeColorMapDrawerTest, ATickAndADrawingAllocateNothingOnceTheGridFits)
{
    auto* const probe = new Testing::CProbeFunction([](double x) { return x * x; });
    auto curve = Testing::MakeGraphCurve(probe, Testing::MakeRealAxis(0, 1, 0),
                                         Testing::MakeRealAxis(0, 1, 0));
    // The probe records each input it is asked for. Room reserved in advance keeps that record
    // from growing, and so from being counted as an allocation, while the counter runs.
    probe->Inputs().reserve(4096);
    Controls::CCurveViewer viewer(curve.get());
    Mirren::Testing::CSteppedPerformanceCounter clock;
    CGUICurveOverTimeColorMapDrawer drawer(viewer, clock);
    drawer.SetSize({128, 32});
    Graphics::Testing::CImageTarget target(128, 32);
    drawer.FitToSize();
    clock.AdvanceMs(50);
    drawer.Tick();
    drawer.Draw(*target.surface);
    // The first tick must have written a column already, as the second needs an earlier one to
    // interpolate from.
    ASSERT_GE(drawer.GetWriteHead(), 0);

    Mirren::Testing::CAllocationCounter counter;
    // Three columns apart, so that the tick also interpolates.
    clock.AdvanceMs(120);
    drawer.Tick();
    drawer.Draw(*target.surface);
    EXPECT_EQ(counter.Stop(), 0);
    // Two ticks of 32 rows make 64 evaluations, so the columns between them are filled without
    // asking the curve.
    EXPECT_EQ(probe->Inputs().size(), 64u);
    viewer.Disconnect();
}

TEST(GUISurfaceColorMapTest, LooksAsItsReference)
{
    // The sum of sine and cosine stays within -2..2, so the value stays within 0..1 and fits the z
    // axis.
    auto* const probe = new CCountingSurfaceFunction(
        [](double x, double y) { return 0.5 + 0.25 * (std::sin(x * 0.9) + std::cos(y * 0.7)); });
    // Declared before the harness, the surface is destroyed after it; the map is still connected
    // to it when the test ends.
    Objects::CCaptureSurface surface(probe, true);
    surface.GetWritableInfo().SetXInfo(Objects::CParamInfo(Objects::kParamTypeReal, -5, 5, 0));
    surface.GetWritableInfo().SetYInfo(Objects::CParamInfo(Objects::kParamTypeReal, -5, 5, 0));
    surface.GetWritableInfo().SetZInfo(Objects::CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
    Corvex::Testing::CLightWidgetHarness harness({180, 120});
    ASSERT_TRUE(harness.IsShown());
    auto* const map = new CGUISurfaceColorMap();
    EXPECT_FALSE(map->IsMouseSensitive());
    map->GetViewer().Connect(&surface);
    map->GetDrawer().SetLowColor({0, 0, 160});
    map->GetDrawer().SetHighColor({255, 60, 0});
    // For a map of 160 by 100 this gives a grid of 80 by 50, so the picture also covers the
    // enlarging of samples.
    map->GetDrawer().SetSampleRate(0.5f);
    map->GetDrawer().SetSize({160, 100});
    harness.AddWidget(*map, {10, 10}, true);
    const auto image = harness.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(
        image.get(), "gui/param-widgets/surface-color-map.png", {8, 0.002}));
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
