// The ruler: where its labels go (read from the translations it applies), what they say, which
// positions get one, its fit to the label height, and its pictures.
#include "Mirren/DataModel/GUIWidgets/Ruler.h"

#include "GraphTestSupport.h"

#include "tests/Mirren/Graphics/GraphicsListener.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Testing::CTextRecordingSurface;
using Testing::MakeRealAxis;

// A ruler on a configuration of its own over 0..10, uncentred unless a test says otherwise.
struct CRulerFixture
{
    // Labels are uncentred so that the recorded places are the bare positions and do not depend on
    // the font's text sizes.
    CRulerFixture(double defaultValue, int positionsCount, Core::C2DSize size)
        : info(MakeRealAxis(0.0, 10.0, defaultValue)), config(&info), graphics(config)
    {
        config.SetPositionsCount(positionsCount);
        graphics.SetCenteredLabels(false);
        graphics.SetSize(size);
    }

    // Where each label went along the ruler's axis, in drawing order.
    std::vector<int> DrawPlaces(CTextRecordingSurface& surface)
    {
        graphics.Draw(surface);
        std::vector<int> places;
        // The recorded translations are steps from one label to the next, so the running sum gives
        // the place: steps of 50, 50 and -100 read as 50, 100, 0. Adding x and y serves both
        // orientations, as long as the translation across the ruler is 0.
        double place = 0.0;
        for (const auto& [x, y] : surface.outerTranslations)
        {
            place += x + y;
            places.push_back(static_cast<int>(place));
        }
        return places;
    }

    // The order of these members matters: the configuration points to the description and the
    // drawing refers to the configuration, so each is built after what it uses and destroyed
    // before it.
    Objects::CParamInfo info;
    Controls::CParamViewerConfig config;
    CGUIRulerGraphics graphics;
};

struct CRulerPlaceCase
{
    const char* name;
    // Also decides the drawing order, since the labels start at the default.
    double defaultValue;
    bool isVertical;
    int margin;
    std::vector<int> places;
};

TEST(GUIRulerGraphicsTest, PlacesLabelsAtThePositionSteps)
{
    // Three positions lie at 0, 0.5 and 1. On 101 pixels with margin 10 they span 10 to 90, so the
    // middle is 10 + 0.5 * 80 = 50. The vertical ruler runs from 101 - 10 = 91 up to 11, with the
    // middle at 51.
    const CRulerPlaceCase cases[] = {
        {"horizontal", 0.0, false, 0, {0, 50, 100}},
        {"horizontal with margin", 0.0, false, 10, {10, 50, 90}},
        // Upwards from the default first, then downwards.
        {"default in the middle", 5.0, false, 0, {50, 100, 0}},
        // Position 0 at H - m, position 1 at m + 1.
        {"vertical", 0.0, true, 0, {101, 51, 1}},
        {"vertical with margin", 0.0, true, 10, {91, 51, 11}},
    };
    for (const CRulerPlaceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRulerFixture fixture(c.defaultValue, 3, {101, 101});
        fixture.graphics.SetVertical(c.isVertical ? 1 : 0);
        fixture.graphics.SetMargin(c.margin);
        CTextRecordingSurface surface;
        EXPECT_EQ(fixture.DrawPlaces(surface), c.places);
        EXPECT_EQ(surface.texts.size(), 3u);
    }
}

TEST(GUIRulerGraphicsTest, CentredLabelsMoveBackByHalfTheirSize)
{
    // Draws the same ruler twice, uncentred and centred, and compares label by label. Across, the
    // shift depends on the width of the text, so the test asks just for a move to the left.
    CRulerFixture fixture(0.0, 3, {101, 101});
    CTextRecordingSurface plainSurface;
    const std::vector<int> plain = fixture.DrawPlaces(plainSurface);
    fixture.graphics.SetCenteredLabels(true);
    CTextRecordingSurface centredSurface;
    const std::vector<int> centred = fixture.DrawPlaces(centredSurface);
    ASSERT_EQ(centred.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_LT(centred[i], plain[i]);

    // A vertical ruler moves every label by half the first one's height.
    fixture.graphics.SetVertical(1);
    fixture.graphics.SetCenteredLabels(false);
    CTextRecordingSurface verticalPlainSurface;
    const std::vector<int> verticalPlain = fixture.DrawPlaces(verticalPlainSurface);
    fixture.graphics.SetCenteredLabels(true);
    CTextRecordingSurface verticalSurface;
    const std::vector<int> vertical = fixture.DrawPlaces(verticalSurface);
    // Whole-number division, as the places compared below are whole pixels.
    const int half = fixture.graphics.GetLabelDrawer().GetSize().height / 2;
    // A height of 0 would let the comparison below pass without any shift.
    ASSERT_GT(half, 0);
    ASSERT_EQ(vertical.size(), verticalPlain.size());
    for (std::size_t i = 0; i < vertical.size(); ++i)
        EXPECT_EQ(vertical[i], verticalPlain[i] - half);
}

TEST(GUIRulerGraphicsTest, LabelsSayTheDescriptionsTextsWithinItsRange)
{
    // Zoom 2 with the window moved left: the default sits at 0.5 and the steps are a whole
    // position apart; 1.5 (1 + half a step) and -0.5 (minus half a step) still get labels, and
    // -0.5 maps below the range, to the minimum.
    CRulerFixture fixture(0.0, 3, {101, 20});
    fixture.info.SetUnit("dB");
    fixture.config.SetZoom(2.0);
    fixture.config.SetOffset(-0.5);
    CTextRecordingSurface surface;
    (void)fixture.DrawPlaces(surface);
    // The texts follow the drawing order. A place p on the ruler stands for position (p - 0.5) /
    // 2: 0.5 gives 0, 1.5 gives 0.5 or 5.00 dB, and -0.5 gives -0.5, which is held at the minimum
    // of 0.00 dB.
    EXPECT_EQ(surface.texts, (std::vector<std::string>{"0.00 dB", "5.00 dB", "0.00 dB"}));
}

TEST(GUIRulerGraphicsTest, AContinuousAxisLabelsEveryPixelAndAnUnboundOneNothing)
{
    // A positions count of -1 makes the axis continuous, so 200 pixels of width give 200 labels.
    CRulerFixture continuous(0.0, -1, {200, 20});
    CTextRecordingSurface surface;
    EXPECT_EQ(continuous.DrawPlaces(surface).size(), 200u);

    // Without a description there is nothing to label; the check on the calls asks that the
    // surface is not touched at all.
    Controls::CParamViewerConfig unbound;
    CGUIRulerGraphics graphics(unbound);
    graphics.SetSize({200, 20});
    CTextRecordingSurface unboundSurface;
    graphics.Draw(unboundSurface);
    EXPECT_TRUE(unboundSurface.calls.empty());

    // A single position leaves no distance to step by, so again nothing is drawn.
    CRulerFixture single(0.0, 1, {200, 20});
    CTextRecordingSurface singleSurface;
    single.graphics.Draw(singleSurface);
    EXPECT_TRUE(singleSurface.calls.empty());
}

TEST(GUIRulerGraphicsTest, FitsItsHeightToTheLabelAndRedrawsOnConfigurationChanges)
{
    // 60 is taller than a label, so the fit has to shrink the height while the width of 100 stays.
    CRulerFixture fixture(0.0, 3, {100, 60});
    fixture.graphics.FitHeightToLabel();
    const Core::C2DSize size = fixture.graphics.GetSize();
    EXPECT_EQ(size.width, 100);
    EXPECT_GT(size.height, 0);
    EXPECT_LT(size.height, 60);
    EXPECT_EQ(size.height, fixture.graphics.GetLabelDrawer().GetSize().height);

    // Attached after the fit, so the redraws of the set-up are not counted.
    Graphics::Testing::CGraphicsListener listener(fixture.graphics);
    fixture.config.SetReverse(true);
    EXPECT_EQ(listener.redraws.size(), 1u);
    // The margin was not set before and the colour is the present one, so neither call changes
    // anything and the count stays at 1.
    fixture.graphics.SetMargin(0);
    fixture.graphics.SetColor(fixture.graphics.GetColor());
    EXPECT_EQ(listener.redraws.size(), 1u);
}

TEST(GUIRulerTest, HorizontalAndVerticalRulersLookAsTheirReference)
{
    // Declared before the harness, which is handed the rulers, so the description outlives the
    // widgets that point to it.
    const Objects::CParamInfo info(Objects::kParamTypeReal, -12.0, 12.0, 0.0, nullptr, "dB");
    Corvex::Testing::CLightWidgetHarness harness({260, 160});
    ASSERT_TRUE(harness.IsShown());
    auto* const horizontal = new CGUIRuler(&info);
    horizontal->GetConfig().SetPositionsCount(3);
    horizontal->GetRulerGraphics().SetColor({230, 230, 120});
    // Keeps room for the end labels, whose positions fall at 35 and 240 - 1 - 35 = 204.
    horizontal->GetRulerGraphics().SetMargin(35);
    horizontal->GetRulerGraphics().SetSize({240, 30});
    // Has to follow SetSize, which would otherwise overwrite the fitted height with 30.
    horizontal->GetRulerGraphics().FitHeightToLabel();
    EXPECT_FALSE(horizontal->IsMouseSensitive());
    harness.AddWidget(*horizontal, {10, 10}, true);

    auto* const vertical = new CGUIRuler(&info);
    // Five positions over -12 to 12 are 6 dB apart, and the default of 0 sits in the middle, so
    // labels are drawn to both sides of it.
    vertical->GetConfig().SetPositionsCount(5);
    CGUIRulerGraphics& graphics = vertical->GetRulerGraphics();
    graphics.SetVertical(1);
    graphics.SetColor({140, 220, 250});
    graphics.SetMargin(8);
    // Reads the whole format and changes one field, so the rest of the text settings stay as they
    // were.
    Graphics::CTextDrawer::TextFormat format = graphics.GetLabelDrawer().GetTextFormat();
    format.hAlign = 2;
    graphics.GetLabelDrawer().SetTextFormat(format);
    graphics.SetSize({70, 110});
    harness.AddWidget(*vertical, {10, 45}, true);

    const auto image = harness.Capture();
    EXPECT_TRUE(
        Corvex::Testing::MatchesReference(image.get(), "gui/param-widgets/rulers.png", {8, 0.002}));
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
