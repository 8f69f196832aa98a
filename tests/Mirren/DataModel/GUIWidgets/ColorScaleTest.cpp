// The colour scale read back from its strip and from the pixels it draws: samples per position
// or per pixel, the vertical strip, opacity, the unbound and single-position cases, a flat
// description, the strip that only grows, its redraw requests and its pictures.
#include "Mirren/DataModel/GUIWidgets/ColorScale.h"

#include "GraphTestSupport.h"

#include "tests/Mirren/Graphics/GraphicsListener.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

// A black to white scale of 0..1 drawn into an image of its own size.
struct CColorScaleFixture
{
    // Members are built in declaration order, not in the order written here: info must precede
    // config, which takes its address, and config must precede graphics.
    CColorScaleFixture(int width, int height)
        : info(Testing::MakeRealAxis(0.0, 1.0, 0.0)), config(&info), graphics(config),
          target(width, height)
    {
        // The scale is exactly as large as the target, so on a continuous axis strip sample i and
        // image column i can be compared directly.
        graphics.SetSize({width, height});
        graphics.SetLowColor({0, 0, 0});
        graphics.SetHighColor({255, 255, 255});
    }

    // Draws over whatever the target already holds; a test that needs an untouched image after an
    // earlier drawing must bring its own target.
    void Draw() { graphics.Draw(*target.surface); }

    // Sample i of the strip, 0xAARRGGBB.
    [[nodiscard]] std::uint32_t Sample(int index) const
    {
        // Reads the strip as rows of 32-bit words with no padding between them. The index is not
        // checked, so a drawing must have made the strip long enough first.
        const auto* const words = static_cast<const std::uint32_t*>(graphics.GetStrip().GetBits());
        const int rowWords = graphics.GetStrip().GetSize().width;
        return words[vertical ? index * rowWords : index];
    }

    // A pixel counts as untouched only when its whole word is zero; opaque black is 0xFF000000 and
    // so counts as drawn.
    [[nodiscard]] bool IsImageEmpty() const
    {
        for (int y = 0; y < cairo_image_surface_get_height(target.image); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(target.image); ++x)
                if (target.Pixel(x, y) != 0u)
                    return false;
        return true;
    }

    Objects::CParamInfo info;
    Controls::CParamViewerConfig config;
    CColorScaleGraphics graphics;
    Graphics::Testing::CImageTarget target;
    // Only tells Sample which way to walk the strip. The graphics has its own setting, so a
    // vertical test must set both.
    bool vertical = false;
};

// Repeats the level in all three colour bytes: 63 gives 0xFF3F3F3F. A level above 255 would spill
// into the next channel.
std::uint32_t OpaqueGrey(std::uint32_t level)
{
    return 0xFF000000u | level << 16 | level << 8 | level;
}

TEST(ColorScaleGraphicsTest, VisiblePositionsAreSampledOnceAndBlendedAcrossTheWidth)
{
    CColorScaleFixture fixture(100, 4);
    fixture.config.SetPositionsCount(5);
    fixture.Draw();
    // These are 255 * i / 4 cut down to whole numbers: 63.75 becomes 63, 127.5 becomes 127 and
    // 191.25 becomes 191. Rounding to nearest would fail on samples 1 and 2.
    const std::uint32_t expected[] = {0, 63, 127, 191, 255};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fixture.Sample(i), OpaqueGrey(expected[i])) << "sample " << i;
    // The strip's edges are the ends; between them the filter blends, so the row rises through
    // far more than five levels.
    EXPECT_EQ(fixture.target.Pixel(0, 2), OpaqueGrey(0));
    EXPECT_EQ(fixture.target.Pixel(99, 2), OpaqueGrey(255));
    std::set<std::uint32_t> levels;
    std::uint32_t previous = 0;
    for (int x = 0; x < 100; ++x)
    {
        const std::uint32_t pixel = fixture.target.Pixel(x, 2);
        EXPECT_EQ(pixel >> 24, 0xFFu);
        // In a grey pixel the low byte stands for all three channels, so comparing it alone shows
        // that the row never gets darker.
        EXPECT_GE(pixel & 0xFFu, previous & 0xFFu) << "x " << x;
        previous = pixel;
        levels.insert(pixel);
    }
    // Without blending the row could show no more than the five sampled levels.
    EXPECT_GT(levels.size(), 50u);
}

TEST(ColorScaleGraphicsTest, AContinuousAxisIsSampledOncePerPixel)
{
    // 33 pixels: steps of 1/32, exact in binary, so the truncation is plain to see.
    CColorScaleFixture fixture(33, 3);
    fixture.Draw();
    // Asserted rather than expected, because the loop below reads 33 samples straight from the
    // strip's memory.
    ASSERT_EQ(fixture.graphics.GetStrip().GetSize(), (Core::C2DSize{33, 1}));
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(fixture.Sample(i), OpaqueGrey(static_cast<std::uint32_t>(255 * i / 32))) << i;
    EXPECT_EQ(fixture.target.Pixel(32, 0), OpaqueGrey(255));
    // Column 16 shows sample 16 unblended: 255 * 16 / 32 is 127.5, cut to 127.
    EXPECT_EQ(fixture.target.Pixel(16, 1), OpaqueGrey(127));
}

TEST(ColorScaleGraphicsTest, AVerticalScaleHasTheHighColourOnTop)
{
    CColorScaleFixture fixture(3, 52);
    fixture.vertical = true;
    fixture.graphics.SetLowColor({255, 0, 0});
    fixture.graphics.SetHighColor({0, 0, 255});
    fixture.graphics.SetVertical(1);
    fixture.Draw();
    ASSERT_EQ(fixture.graphics.GetStrip().GetSize(), (Core::C2DSize{1, 52}));
    // The strip itself runs from high to low, with sample 0 on the top row, so the drawing need
    // not flip it.
    EXPECT_EQ(fixture.Sample(0), 0xFF0000FFu);
    EXPECT_EQ(fixture.Sample(51), 0xFFFF0000u);
    EXPECT_EQ(fixture.target.Pixel(1, 0), 0xFF0000FFu);
    EXPECT_EQ(fixture.target.Pixel(1, 51), 0xFFFF0000u);
    // Halfway up the hue passes green.
    const std::uint32_t middle = fixture.target.Pixel(1, 26);
    // A straight blend of red and blue would have no green and a red of about 130 on this row, so
    // these two bounds tell a walk through the hues from a plain mix.
    EXPECT_GT((middle >> 8) & 0xFFu, 200u);
    EXPECT_LT((middle >> 16) & 0xFFu, 60u);
}

TEST(ColorScaleGraphicsTest, OpacityIsWrittenIntoEverySample)
{
    CColorScaleFixture fixture(20, 2);
    EXPECT_TRUE(fixture.graphics.SetOpacity(0.5));
    fixture.Draw();
    // Half of 255 is 127.5 and 128 is wanted, so cutting the alpha down as the colour levels are
    // cut would fail here.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(fixture.Sample(i) >> 24, 128u) << i;
}

TEST(ColorScaleGraphicsTest, NothingIsDrawnUnboundOrWithFewerThanTwoPositions)
{
    {
        CColorScaleFixture fixture(40, 4);
        fixture.config.SetParamInfo(nullptr);
        fixture.Draw();
        EXPECT_TRUE(fixture.IsImageEmpty());
        // An unbound scale returns before it makes a strip at all.
        EXPECT_EQ(fixture.graphics.GetStrip().GetSize(), (Core::C2DSize{0, 0}));
    }
    // One visible position after a drawing of five: nothing, not the first old sample.
    CColorScaleFixture fixture(40, 4);
    fixture.graphics.SetLowColor({255, 0, 0});
    fixture.config.SetPositionsCount(5);
    fixture.Draw();
    ASSERT_FALSE(fixture.IsImageEmpty());
    fixture.config.SetPositionsCount(1);
    // The fixture's own target still holds the drawing of five positions, so the single position
    // is drawn into an empty image.
    Graphics::Testing::CImageTarget fresh(40, 4);
    fixture.graphics.Draw(*fresh.surface);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(fresh.Pixel(x, 1), 0u) << x;
}

TEST(ColorScaleGraphicsTest, AFlatDescriptionShowsTheLowColour)
{
    CColorScaleFixture fixture(30, 2);
    // Minimum and maximum are both 4, so the axis has no span to divide by. The description
    // changes in place under the config, which is then bound to it again.
    fixture.info = Testing::MakeRealAxis(4.0, 4.0, 4.0);
    fixture.config.SetParamInfo(&fixture.info);
    fixture.graphics.SetLowColor({0, 128, 255});
    fixture.graphics.SetHighColor({255, 0, 0});
    fixture.Draw();
    for (int x = 0; x < 30; x += 7)
        EXPECT_EQ(fixture.target.Pixel(x, 1), 0xFF0080FFu) << x;
}

TEST(ColorScaleGraphicsTest, TheStripOnlyGrows)
{
    CColorScaleFixture fixture(80, 2);
    fixture.Draw();
    EXPECT_EQ(fixture.graphics.GetStrip().GetSize(), (Core::C2DSize{80, 1}));
    fixture.graphics.SetSize({30, 2});
    fixture.Draw();
    EXPECT_EQ(fixture.graphics.GetStrip().GetSize(), (Core::C2DSize{80, 1}));
    // The first 30 samples are the narrower scale's, and the pixel after them repeats its end
    // for the filter.
    EXPECT_GE(fixture.Sample(29) & 0xFFu, 254u);
    // The 80 pixel drawing left 255 * 30 / 79, about 96, in this place. Kept, it would be blended
    // into the last column as a dark edge.
    EXPECT_EQ(fixture.Sample(30), fixture.Sample(29));
    fixture.config.SetPositionsCount(120);
    fixture.Draw();
    // The length follows the number of positions, not the width: 120 samples are needed although
    // the scale is now 30 pixels wide.
    EXPECT_EQ(fixture.graphics.GetStrip().GetSize(), (Core::C2DSize{120, 1}));
}

TEST(ColorScaleGraphicsTest, ColoursOrientationAndConfigurationAskForRedraws)
{
    CColorScaleFixture fixture(30, 2);
    // Attached after the fixture has set its size and colours, so those calls are not counted.
    Graphics::Testing::CGraphicsListener listener(fixture.graphics);
    fixture.graphics.SetLowColor({0, 0, 0});
    fixture.graphics.SetHighColor({255, 255, 255});
    // Both colours are the ones already set, yet each call asks for a redraw: the colour setters
    // do not compare first.
    EXPECT_EQ(listener.redraws.size(), 2u);
    fixture.graphics.SetVertical(0);
    EXPECT_EQ(listener.redraws.size(), 2u);
    fixture.graphics.SetVertical(1);
    EXPECT_EQ(listener.redraws.size(), 3u);
    fixture.graphics.SetOpacity(0.25);
    // Setting the opacity asks for no redraw, unlike the colours and the orientation.
    EXPECT_EQ(listener.redraws.size(), 3u);
    fixture.config.SetReverse(true);
    ASSERT_EQ(listener.redraws.size(), 4u);
    EXPECT_EQ(listener.redraws.back(), (Core::C2DRectangle{0, 0, 30, 2}));
}

TEST(GUIColorScaleViewerTest, HorizontalAndVerticalScalesLookAsTheirReference)
{
    // Declared before the harness, so it outlives the widgets bound to it, which the harness
    // deletes.
    const Objects::CParamInfo info = Testing::MakeRealAxis(-10.0, 10.0, 0.0);
    Corvex::Testing::CLightWidgetHarness harness({200, 120});
    ASSERT_TRUE(harness.IsShown());
    auto* const horizontal = new CGUIColorScaleViewer(&info);
    horizontal->GetScaleGraphics().SetLowColor({255, 0, 0});
    horizontal->GetScaleGraphics().SetHighColor({0, 0, 255});
    horizontal->GetScaleGraphics().SetSize({140, 24});
    EXPECT_FALSE(horizontal->IsMouseSensitive());
    harness.AddWidget(*horizontal, {10, 10}, true);
    auto* const vertical = new CGUIColorScaleViewer(&info);
    // Only the vertical scale gets a count, so the picture covers both a continuous axis and a
    // blended one of five samples.
    vertical->GetConfig().SetPositionsCount(5);
    vertical->GetScaleGraphics().SetLowColor({255, 255, 255});
    vertical->GetScaleGraphics().SetHighColor({200, 0, 0});
    vertical->GetScaleGraphics().SetVertical(1);
    vertical->GetScaleGraphics().SetSize({24, 100});
    harness.AddWidget(*vertical, {166, 10}, true);
    const auto image = harness.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(), "gui/param-widgets/color-scales.png",
                                                  {8, 0.002}));
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
