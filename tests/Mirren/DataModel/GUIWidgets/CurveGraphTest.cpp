// The curve graph: which samples it evaluates, where non-finite values land, its three styles,
// its hit test, the extra pixels of a zoomed axis, and its pictures on the headless desktop.
#include "Mirren/DataModel/GUIWidgets/CurveGraph.h"

#include "GraphTestSupport.h"

#include "Mirren/Graphics/DrawTypes.h"
#include "tests/Mirren/Graphics/GraphicsListener.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Testing::CProbeFunction;
using Testing::MakeGraphCurve;
using Testing::MakeRealAxis;

// A curve over input 0..1 and value 0..1 with the value default given, seen by a viewer and
// drawn by a curve graph of the given size.
struct CCurveGraphFixture
{
    CCurveGraphFixture(std::function<double(double)> function, int width, int height,
                       double valueDefault = 0.0)
        : probe(new CProbeFunction(std::move(function))),
          curve(MakeGraphCurve(probe, MakeRealAxis(0.0, 1.0, 0.0),
                               MakeRealAxis(0.0, 1.0, valueDefault))),
          viewer(curve.get()), graphics(viewer)
    {
        graphics.SetSize({width, height});
        probe->Inputs().clear();
    }

    CProbeFunction* probe;
    std::unique_ptr<Objects::CCaptureCurve> curve;
    Controls::CCurveViewer viewer;
    CCurveGraphics graphics;
};

double Identity(double x)
{
    return x;
}

struct CSamplingCase
{
    const char* name;
    int width;
    float sampleRate;
    // 0: the input axis stays continuous.
    int positionsCount;
    std::size_t evaluations;
    // The inputs of the last two evaluations, when there are two.
    double beforeLastInput;
    double lastInput;
};

TEST(CurveGraphicsTest, EvaluatesTheSamplesItsSizeRateAndCountAskFor)
{
    const CSamplingCase cases[] = {
        // 51 samples two pixels apart, the last on the last column: no closing sample.
        {"rate 0.5 on 101", 101, 0.5f, 0, 51, 98.0 / 100.0, 1.0},
        // 30 samples, the last near 96.7, closed at column 99 with position 1.
        {"rate 0.3 on 100", 100, 0.3f, 0, 31, 29.0 * double(1.0f / 0.3f) / 99.0, 1.0},
        {"11 positions on 101", 101, 1.0f, 11, 11, 0.9, 1.0},
        {"discrete on one column", 1, 1.0f, 5, 0, 0.0, 0.0},
        {"rate 0", 101, 0.0f, 0, 0, 0.0, 0.0},
        {"one position", 101, 1.0f, 1, 0, 0.0, 0.0},
        {"no position", 101, 1.0f, -2, 0, 0.0, 0.0},
        {"no width", 0, 1.0f, 0, 0, 0.0, 0.0},
    };
    for (const CSamplingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCurveGraphFixture fixture(Identity, c.width, 20);
        fixture.graphics.SetSampleRate(c.sampleRate);
        if (c.positionsCount == -2)
            fixture.viewer.GetInputAxisConfig().SetPositionsCount(0);
        else if (c.positionsCount != 0)
            fixture.viewer.GetInputAxisConfig().SetPositionsCount(c.positionsCount);
        fixture.probe->Inputs().clear();
        Graphics::Testing::CImageTarget target(std::max(c.width, 1), 20);
        fixture.graphics.Draw(*target.surface);
        const std::vector<double>& inputs = fixture.probe->Inputs();
        ASSERT_EQ(inputs.size(), c.evaluations);
        if (inputs.size() >= 2)
        {
            EXPECT_NEAR(inputs[inputs.size() - 2], c.beforeLastInput, 1e-6);
            EXPECT_NEAR(inputs.back(), c.lastInput, 1e-12);
        }
    }
}

TEST(CurveGraphicsTest, ARedrawnStripEvaluatesOnlyItsSamplesAndOneStepAround)
{
    CCurveGraphFixture fixture(Identity, 101, 20);
    Graphics::Testing::CImageTarget target(101, 20);
    cairo_rectangle(target.Context(), 50, 0, 10, 20);
    cairo_clip(target.Context());
    fixture.graphics.Draw(*target.surface);
    // The strip covers columns 50 to 59; one sample on each side joins it to the rest. The clip
    // ended the sampling, so no closing sample is added.
    const std::vector<double>& inputs = fixture.probe->Inputs();
    ASSERT_EQ(inputs.size(), 12u);
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_NEAR(inputs[i], (49.0 + static_cast<double>(i)) / 100.0, 1e-9);
}

TEST(CurveGraphicsTest, NonFiniteValuesAreDrawnOffTheArea)
{
    CCurveGraphFixture fixture(
        [](double x)
        {
            if (x < 0.25)
                return std::numeric_limits<double>::infinity();
            if (x < 0.55)
                return -std::numeric_limits<double>::infinity();
            return std::numeric_limits<double>::quiet_NaN();
        },
        11, 51);
    Graphics::Testing::CRecordingDrawSurface surface;
    fixture.graphics.Draw(surface);
    const auto has = [&surface](const std::string& call)
    { return std::find(surface.calls.begin(), surface.calls.end(), call) != surface.calls.end(); };
    // Position 2 above the top row, -1 below the bottom one (the value span is 50 pixels).
    EXPECT_TRUE(has("MoveTo(0, 100)"));
    EXPECT_TRUE(has("LineTo(2, 100)"));
    EXPECT_TRUE(has("LineTo(3, -50)"));
    EXPECT_TRUE(has("LineTo(10, -50)"));
    EXPECT_TRUE(has("StrokePath"));
}

int CountCalls(const Graphics::Testing::CRecordingDrawSurface& surface, const std::string& call)
{
    return static_cast<int>(std::count(surface.calls.begin(), surface.calls.end(), call));
}

TEST(CurveGraphicsTest, ABarGraphStrokesOneBarPerSampleAwayFromTheDefault)
{
    CCurveGraphFixture flat([](double) { return 0.25; }, 11, 51, 0.25);
    flat.graphics.SetGraphStyle(CCurveGraphics::kBarGraph);
    Graphics::Testing::CRecordingDrawSurface flatSurface;
    flat.graphics.Draw(flatSurface);
    EXPECT_EQ(CountCalls(flatSurface, "StrokePath"), 0);

    // Eleven samples, the first on the default: ten bars from the origin row up to the curve.
    CCurveGraphFixture rising(Identity, 11, 51, 0.0);
    rising.graphics.SetGraphStyle(CCurveGraphics::kBarGraph);
    Graphics::Testing::CRecordingDrawSurface risingSurface;
    rising.graphics.Draw(risingSurface);
    EXPECT_EQ(CountCalls(risingSurface, "StrokePath"), 10);
    EXPECT_EQ(CountCalls(risingSurface, "MoveTo(10, 0)"), 1);
    EXPECT_EQ(CountCalls(risingSurface, "LineTo(10, 50)"), 1);
}

bool IsPainted(const Graphics::Testing::CImageTarget& target, int x, int y)
{
    return (target.Pixel(x, y) >> 24) == 0xFF;
}

TEST(CurveGraphicsTest, AFilledGraphFillsBetweenTheCurveAndTheOriginRow)
{
    // Origin at the bottom, curve at half height: everything below the curve.
    CCurveGraphFixture bottom([](double) { return 0.5; }, 101, 51, 0.0);
    bottom.graphics.SetGraphStyle(CCurveGraphics::kFilled);
    Graphics::Testing::CImageTarget bottomTarget(101, 51);
    bottom.graphics.Draw(*bottomTarget.surface);
    EXPECT_TRUE(IsPainted(bottomTarget, 50, 40));
    EXPECT_TRUE(IsPainted(bottomTarget, 50, 27));
    EXPECT_FALSE(IsPainted(bottomTarget, 50, 10));

    // Origin in the middle, a rising curve: below the middle on the left, above it on the right.
    CCurveGraphFixture middle(Identity, 101, 51, 0.5);
    middle.graphics.SetGraphStyle(CCurveGraphics::kFilled);
    Graphics::Testing::CImageTarget middleTarget(101, 51);
    middle.graphics.Draw(*middleTarget.surface);
    EXPECT_TRUE(IsPainted(middleTarget, 10, 35));
    EXPECT_FALSE(IsPainted(middleTarget, 10, 15));
    EXPECT_FALSE(IsPainted(middleTarget, 10, 48));
    EXPECT_TRUE(IsPainted(middleTarget, 90, 15));
    EXPECT_FALSE(IsPainted(middleTarget, 90, 35));
    EXPECT_FALSE(IsPainted(middleTarget, 90, 3));
}

TEST(CurveGraphicsTest, AntiAliasingOffDrawsWithoutAntiAliasWhateverTheMode)
{
    CCurveGraphFixture fixture(Identity, 11, 11);
    fixture.graphics.SetAntiAliasMode(Graphics::kAntialiasFast);
    Graphics::Testing::CRecordingDrawSurface off;
    fixture.graphics.Draw(off);
    EXPECT_EQ(CountCalls(off, "SetAntialias(1)"), 1);
    EXPECT_EQ(CountCalls(off, "SetAntialias(4)"), 0);

    fixture.graphics.SetAntiAlias(true);
    Graphics::Testing::CRecordingDrawSurface on;
    fixture.graphics.Draw(on);
    EXPECT_EQ(CountCalls(on, "SetAntialias(4)"), 1);
}

struct CHitCase
{
    int style;
    double valueDefault;
    Core::C2DPoint point;
    bool isHit;
};

TEST(CurveGraphicsTest, HitTestFollowsTheStyle)
{
    // Identity on 101 x 51: at column 50 the curve is on row 25, at 10 on row 45, at 90 on 5.
    const CHitCase cases[] = {
        {CCurveGraphics::kLine, 0.0, {50, 22}, false},
        {CCurveGraphics::kLine, 0.0, {50, 23}, true},
        {CCurveGraphics::kLine, 0.0, {50, 26}, true},
        {CCurveGraphics::kLine, 0.0, {50, 27}, false},
        // Origin on the bottom row: from the curve down to the origin.
        {CCurveGraphics::kFilled, 0.0, {50, 24}, false},
        {CCurveGraphics::kFilled, 0.0, {50, 25}, true},
        {CCurveGraphics::kFilled, 0.0, {50, 49}, true},
        {CCurveGraphics::kFilled, 0.0, {50, 50}, false},
        // Origin on row 25: below it up to the curve on the left, above it on the right.
        {CCurveGraphics::kBarGraph, 0.5, {10, 30}, true},
        {CCurveGraphics::kBarGraph, 0.5, {10, 46}, false},
        {CCurveGraphics::kBarGraph, 0.5, {10, 20}, false},
        {CCurveGraphics::kBarGraph, 0.5, {90, 10}, true},
        {CCurveGraphics::kBarGraph, 0.5, {90, 4}, false},
        {CCurveGraphics::kBarGraph, 0.5, {90, 30}, false},
    };
    for (const CHitCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " default " << c.valueDefault
                                        << " at " << c.point.x << ", " << c.point.y);
        CCurveGraphFixture fixture(Identity, 101, 51, c.valueDefault);
        fixture.graphics.SetGraphStyle(c.style);
        EXPECT_EQ(fixture.graphics.HitTest(c.point), c.isHit);
    }
}

TEST(CurveGraphicsTest, AVerticalGraphHitsAcrossTheColumns)
{
    // Input down the 101 rows, values across 51 columns: at row 50 the curve is on column 25.
    CCurveGraphFixture fixture(Identity, 51, 101);
    fixture.viewer.SetVertical(true);
    EXPECT_FALSE(fixture.graphics.HitTest({22, 50}));
    EXPECT_TRUE(fixture.graphics.HitTest({23, 50}));
    EXPECT_TRUE(fixture.graphics.HitTest({26, 50}));
    EXPECT_FALSE(fixture.graphics.HitTest({27, 50}));
    fixture.graphics.SetGraphStyle(CCurveGraphics::kFilled);
    EXPECT_TRUE(fixture.graphics.HitTest({10, 50}));
    EXPECT_FALSE(fixture.graphics.HitTest({30, 50}));
}

TEST(CurveGraphicsTest, ExtraPixelsFollowZoomAndSize)
{
    CCurveGraphFixture fixture(Identity, 200, 100);
    Testing::CEventCount changes(fixture.graphics.GetExtraPixelsChangedEvent());
    EXPECT_EQ(fixture.graphics.GetXExtraPixels(), 0.0);
    EXPECT_EQ(fixture.graphics.GetYExtraPixels(), 0.0);
    fixture.viewer.GetInputAxisConfig().SetZoom(2.0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(fixture.graphics.GetXExtraPixels(), 200.0);
    EXPECT_EQ(fixture.graphics.GetYExtraPixels(), 0.0);
    fixture.viewer.GetValueAxisConfig().SetZoom(3.0);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(fixture.graphics.GetYExtraPixels(), 200.0);
    fixture.graphics.SetSize({300, 100});
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(fixture.graphics.GetXExtraPixels(), 300.0);
}

TEST(CurveGraphicsTest, SettersRedrawOnlyOnAChange)
{
    CCurveGraphFixture fixture(Identity, 20, 20);
    Graphics::Testing::CGraphicsListener listener(fixture.graphics);
    fixture.graphics.SetColor({0, 0, 0});
    fixture.graphics.SetGraphStyle(CCurveGraphics::kLine);
    fixture.graphics.SetSampleRate(1.0f);
    fixture.graphics.SetLineWidth(1.0);
    fixture.graphics.SetAntiAlias(false);
    fixture.graphics.SetAntiAliasMode(0);
    EXPECT_TRUE(fixture.graphics.SetOpacity(0.5));
    EXPECT_TRUE(listener.redraws.empty());
    fixture.graphics.SetColor({10, 0, 0});
    fixture.graphics.SetPenStyle(2);
    fixture.graphics.SetSampleRate(2.0f);
    fixture.graphics.SetAntiAliasMode(4);
    EXPECT_EQ(listener.redraws.size(), 4u);
    // A change of the curve's picture redraws too.
    fixture.viewer.GetValueAxisConfig().SetReverse(true);
    EXPECT_GE(listener.redraws.size(), 5u);
}

TEST(GUICurveViewerTest, StylesAndOrientationsLookAsTheirReference)
{
    auto probe = new CProbeFunction([](double x) { return 0.5 + 0.4 * std::sin(x * 6.283185307); });
    auto curve = MakeGraphCurve(probe, MakeRealAxis(0.0, 1.0, 0.0), MakeRealAxis(0.0, 1.0, 0.5));
    Corvex::Testing::CLightWidgetHarness harness({300, 220});
    ASSERT_TRUE(harness.IsShown());
    const Core::CColor colors[] = {{240, 200, 60}, {80, 200, 240}, {200, 90, 200},
                                   {120, 230, 120}, {250, 120, 90}, {230, 230, 230}};
    const struct
    {
        int style;
        bool isVertical;
        double zoom;
        Core::C2DPoint at;
        Core::C2DSize size;
    } graphs[] = {
        {CCurveGraphics::kLine, false, 1.0, {10, 10}, {130, 60}},
        {CCurveGraphics::kBarGraph, false, 1.0, {150, 10}, {130, 60}},
        {CCurveGraphics::kFilled, false, 1.0, {10, 80}, {130, 60}},
        {CCurveGraphics::kLine, false, 2.0, {150, 80}, {130, 60}},
        {CCurveGraphics::kLine, true, 1.0, {10, 150}, {130, 60}},
        {CCurveGraphics::kFilled, true, 1.0, {150, 150}, {130, 60}},
    };
    int index = 0;
    for (const auto& graph : graphs)
    {
        auto* const widget = new CGUICurveViewer();
        widget->GetCurveConnection().Connect(curve.get());
        CCurveGraphics& graphics = widget->GetCurveGraphics();
        graphics.SetColor(colors[index++]);
        graphics.SetGraphStyle(graph.style);
        graphics.SetSampleRate(graph.style == CCurveGraphics::kBarGraph ? 0.25f : 1.0f);
        graphics.SetLineWidth(2.0);
        graphics.SetAntiAlias(true);
        widget->GetViewer().SetVertical(graph.isVertical);
        widget->GetViewer().GetValueAxisConfig().SetZoom(graph.zoom);
        widget->GetViewer().GetValueAxisConfig().SetOffset(0.5);
        graphics.SetSize(graph.size);
        EXPECT_FALSE(widget->IsMouseSensitive());
        harness.AddWidget(*widget, graph.at, true);
    }
    const auto image = harness.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(), "gui/param-widgets/curve-graphs.png",
                                                  {8, 0.002}));
    // The harness deletes the widgets before the curve goes.
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
