// The curve grid and the curve scales on the axes of the curve they are bound to: origin lines at
// the curve's defaults, labels in its axes' formats, nothing while unbound, and a curve graph
// framed by all three.
#include "Mirren/DataModel/GUIWidgets/CurveFrame.h"

#include "GraphTestSupport.h"

#include "Mirren/DataModel/GUIWidgets/CurveGraph.h"
#include "tests/Mirren/Graphics/GraphicsListener.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Testing::CProbeFunction;
using Testing::CTextRecordingSurface;

// A rising curve over an input of -10..10 Hz (default 2) and a value of 0..1 dB (default 0.25).
std::unique_ptr<Objects::CCaptureCurve> MakeFramedCurve()
{
    // The function maps the input range onto the whole value range: -10 gives 0, 2 gives 0.6 and
    // 10 gives 1. Neither default lies at an end or the middle of its axis, so an origin line
    // drawn at one of those places is noticed.
    return Testing::MakeGraphCurve(
        new CProbeFunction([](double x) { return (x + 10.0) / 20.0; }),
        Objects::CParamInfo(Objects::kParamTypeReal, -10.0, 10.0, 2.0, nullptr, "Hz"),
        Objects::CParamInfo(Objects::kParamTypeReal, 0.0, 1.0, 0.25, nullptr, "dB"));
}

TEST(GUICurveGridViewerTest, OriginLinesSitAtTheCurvesDefaults)
{
    auto curve = MakeFramedCurve();
    CGUICurveGridViewer grid(curve.get());
    // Eleven positions over 20 Hz are 2 Hz apart and five over 1 dB are 0.25 dB apart, so both
    // defaults fall exactly on a grid position.
    grid.GetViewer().GetInputAxisConfig().SetPositionsCount(11);
    grid.GetViewer().GetValueAxisConfig().SetPositionsCount(5);
    CGridGraphics& graphics = grid.GetGridGraphics();
    graphics.SetColor({255, 0, 0});
    graphics.SetOriginColor({0, 0, 255});
    // 101 by 51 pixels give spans of 100 and 50, so a position of 0.6 is column 60 without
    // rounding.
    graphics.SetSize({101, 51});
    Graphics::Testing::CImageTarget target(101, 51);
    graphics.Draw(*target.surface);
    // Input 2 Hz is position 0.6, column 60; value 0.25 dB is position 0.25, row 50 - 13.
    constexpr std::uint32_t kOrigin = 0xFF0000FFu;
    EXPECT_EQ(target.Pixel(60, 5), kOrigin);
    EXPECT_EQ(target.Pixel(5, 37), kOrigin);
    // Column 50 is position 0.5, a grid line too, but it must not have the origin colour.
    EXPECT_NE(target.Pixel(50, 5), kOrigin);
    // 0.25 * 50 is 12.5, which may round to row 37 or 38; this fixes the choice on 37 and the line
    // at one row there.
    EXPECT_NE(target.Pixel(5, 38), kOrigin);
    EXPECT_FALSE(grid.IsMouseSensitive());
}

TEST(GUICurveRulerTest, ScalesLabelTheirAxisInItsFormat)
{
    auto curve = MakeFramedCurve();
    CGUIXCurveRuler xScale(curve.get());
    // Three positions put the labels at -10, 0 and 10 Hz.
    xScale.GetViewer().GetInputAxisConfig().SetPositionsCount(3);
    xScale.GetRulerGraphics().SetSize({101, 20});
    CTextRecordingSurface xSurface;
    xScale.GetRulerGraphics().Draw(xSurface);
    // The default 2 Hz lies nearest the middle position of three.
    EXPECT_EQ(xSurface.texts, (std::vector<std::string>{"0.00 Hz", "10.00 Hz", "-10.00 Hz"}));
    // Labels of a horizontal scale are moved along x only; the vertical scale below is checked the
    // other way round.
    for (const auto& translation : xSurface.outerTranslations)
        EXPECT_EQ(translation.second, 0.0);

    CGUIYCurveRuler yScale(curve.get());
    yScale.GetViewer().GetValueAxisConfig().SetPositionsCount(3);
    yScale.GetRulerGraphics().SetSize({40, 101});
    CTextRecordingSurface ySurface;
    yScale.GetRulerGraphics().Draw(ySurface);
    // The default 0.25 dB lies exactly halfway between the positions 0 and 0.5, and the tie goes
    // up, so 0.50 leads.
    EXPECT_EQ(ySurface.texts, (std::vector<std::string>{"0.50 dB", "1.00 dB", "0.00 dB"}));
    for (const auto& translation : ySurface.outerTranslations)
        EXPECT_EQ(translation.first, 0.0);
    EXPECT_FALSE(xScale.IsMouseSensitive());
    EXPECT_FALSE(yScale.IsMouseSensitive());
}

TEST(GUICurveRulerTest, UnboundScalesDrawNothingUntilACurveComes)
{
    auto curve = MakeFramedCurve();
    CGUIXCurveRuler xScale(nullptr);
    CGUIYCurveRuler yScale(nullptr);
    xScale.GetRulerGraphics().SetSize({101, 20});
    yScale.GetRulerGraphics().SetSize({40, 101});
    for (CGUIRulerGraphics* graphics : {&xScale.GetRulerGraphics(), &yScale.GetRulerGraphics()})
    {
        CTextRecordingSurface surface;
        graphics->Draw(surface);
        // Checks every recorded call, not just texts, so an unbound scale may not even set up the
        // surface.
        EXPECT_TRUE(surface.calls.empty());
    }
    // Listens from before the connection, so that the redraw asked for by the arriving curve is
    // caught.
    Graphics::Testing::CGraphicsListener listener(xScale.GetRulerGraphics());
    xScale.GetCurveConnection().Connect(curve.get());
    EXPECT_FALSE(listener.redraws.empty());
    CTextRecordingSurface surface;
    xScale.GetRulerGraphics().Draw(surface);
    EXPECT_FALSE(surface.texts.empty());
    xScale.GetCurveConnection().Connect(nullptr);
}

TEST(GUICurveFrameTest, AGraphFramedByGridAndScalesLooksAsItsReference)
{
    // Over -10..10 the curve starts at 3, dips to -0.125 at 2.5 and ends at 1, so it stays within
    // the value axis of -1..3 and just touches its top. It is declared before the harness and so
    // outlives the widgets bound to it.
    auto curve = Testing::MakeGraphCurve(
        new CProbeFunction([](double x) { return 0.02 * x * x - 0.1 * x; }),
        Objects::CParamInfo(Objects::kParamTypeReal, -10.0, 10.0, 0.0, nullptr, "Hz"),
        Objects::CParamInfo(Objects::kParamTypeReal, -1.0, 3.0, 0.0, nullptr, "dB"));
    Corvex::Testing::CLightWidgetHarness harness({320, 185});
    ASSERT_TRUE(harness.IsShown());
    // The 80 columns on the left and the rows below the graph leave room for the two scales. All
    // four widgets are placed from these two constants, so they move together.
    const Core::C2DPoint graphAt{80, 15};
    const Core::C2DSize graphSize{200, 130};

    auto* const grid = new CGUICurveGridViewer(curve.get());
    grid->GetViewer().GetInputAxisConfig().SetPositionsCount(3);
    // Five positions over -1..3 are 1 dB apart, so the default 0 dB falls on a grid line. The
    // value scale below uses the same count, which keeps its labels level with the lines.
    grid->GetViewer().GetValueAxisConfig().SetPositionsCount(5);
    grid->GetGridGraphics().SetColor({90, 100, 110});
    grid->GetGridGraphics().SetOriginColor({200, 200, 120});
    grid->GetGridGraphics().SetSubdivColor({60, 68, 76});
    grid->GetGridGraphics().SetXSubdivCount(3);
    grid->GetGridGraphics().SetSize(graphSize);
    harness.AddWidget(*grid, graphAt, true);

    // The graph keeps both axes continuous: a count on its value axis would snap the values.
    auto* const graph = new CGUICurveViewer();
    // The graph has a viewer of its own, so the counts set on the grid's viewer do not reach it.
    graph->GetCurveConnection().Connect(curve.get());
    graph->GetCurveGraphics().SetColor({120, 220, 250});
    graph->GetCurveGraphics().SetLineWidth(2.0);
    graph->GetCurveGraphics().SetAntiAlias(true);
    graph->GetCurveGraphics().SetSize(graphSize);
    harness.AddWidget(*graph, graphAt, true);

    auto* const xScale = new CGUIXCurveRuler(curve.get());
    // Margins as wide as the overhang keep the labels' places on the graph's columns.
    xScale->GetViewer().GetInputAxisConfig().SetPositionsCount(3);
    xScale->GetRulerGraphics().SetColor({220, 220, 220});
    // The scale starts at column 80 - 35 = 45 and is 270 wide; with 35 off each side its positions
    // run from column 80, where the graph begins, across 200 columns.
    xScale->GetRulerGraphics().SetMargin(35);
    xScale->GetRulerGraphics().SetSize({graphSize.width + 70, 20});
    harness.AddWidget(*xScale, {graphAt.x - 35, graphAt.y + graphSize.height + 4}, true);

    auto* const yScale = new CGUIYCurveRuler(curve.get());
    yScale->GetViewer().GetValueAxisConfig().SetPositionsCount(5);
    yScale->GetRulerGraphics().SetColor({220, 220, 220});
    // The format is read, changed in one field and written back, so the other text settings keep
    // their values.
    Graphics::CTextDrawer::TextFormat format =
        yScale->GetRulerGraphics().GetLabelDrawer().GetTextFormat();
    format.hAlign = 2;
    yScale->GetRulerGraphics().GetLabelDrawer().SetTextFormat(format);
    // The same overhang as on the input scale, now upright: the scale starts at row 15 - 12 = 3
    // and is 154 high, so its positions begin at row 15 and span the graph's 130 rows.
    yScale->GetRulerGraphics().SetMargin(12);
    // A width of 76 from column 0 leaves four columns free before the graph.
    yScale->GetRulerGraphics().SetSize({graphAt.x - 4, graphSize.height + 24});
    harness.AddWidget(*yScale, {0, graphAt.y - 12}, true);

    const auto image = harness.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(), "gui/param-widgets/curve-frame.png",
                                                  {8, 0.002}));
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
