// The XY curves graph: the points two curves give together, drawn as segments or dots, the
// counts that draw nothing, anti-aliasing, extra pixels and its pictures.
#include "Mirren/DataModel/GUIWidgets/XYCurvesGraph.h"

#include "GraphTestSupport.h"

#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Graphics::Testing::CRecordingDrawSurface;
using Testing::CProbeFunction;
using Testing::MakeGraphCurve;
using Testing::MakeRealAxis;

// A full turn in radians: an input running from 0 to 1 goes round the circle once.
constexpr double kFullTurn = 6.283185307179586;

// Two curves of one input 0..1, each with its value axis, drawn on a graph of the given size.
struct CXYCurvesFixture
{
    // Both curves get the same value axis. The declaration order of the members matters, since
    // each viewer is built from its curve and the graphics from both viewers; destruction runs the
    // other way, so nothing outlives what it was built from.
    CXYCurvesFixture(std::function<double(double)> x, std::function<double(double)> y,
                     const Objects::CParamInfo& valueAxis, Core::C2DSize size)
        : xCurve(MakeGraphCurve(new CProbeFunction(std::move(x)), MakeRealAxis(0.0, 1.0, 0.0),
                                valueAxis)),
          yCurve(MakeGraphCurve(new CProbeFunction(std::move(y)), MakeRealAxis(0.0, 1.0, 0.0),
                                valueAxis)),
          xViewer(xCurve.get()), yViewer(yCurve.get()), graphics(xViewer, yViewer)
    {
        graphics.SetSize(size);
    }

    std::unique_ptr<Objects::CCaptureCurve> xCurve;
    std::unique_ptr<Objects::CCaptureCurve> yCurve;
    Controls::CCurveViewer xViewer;
    Controls::CCurveViewer yViewer;
    CXYCurvesGraphics graphics;
};

double XYIdentity(double x)
{
    return x;
}

// Compares whole strings, so a call with arguments matches only if its coordinates are written
// exactly as the recorder prints them.
int CountXYCalls(const CRecordingDrawSurface& surface, const std::string& call)
{
    return static_cast<int>(std::count(surface.calls.begin(), surface.calls.end(), call));
}

TEST(XYCurvesGraphicsTest, IdentityCurvesDrawTheRisingDiagonal)
{
    CXYCurvesFixture fixture(XYIdentity, XYIdentity, MakeRealAxis(0.0, 1.0, 0.0), {101, 51});
    // The style has to be chosen here because a graph left alone draws dots.
    fixture.graphics.SetGraphStyle(CXYCurvesGraphics::kCurve);
    CRecordingDrawSurface surface;
    // No positions count is set, so this also checks the default: the 1023 strokes expected below
    // join 1024 points.
    fixture.graphics.Draw(surface);
    // From the bottom-left pixel to the top-right one, a stroke per segment.
    EXPECT_EQ(CountXYCalls(surface, "StrokePath"), 1023);
    const auto firstMove = std::find_if(surface.calls.begin(), surface.calls.end(),
        [](const std::string& call) { return call.rfind("MoveTo", 0) == 0; });
    ASSERT_NE(firstMove, surface.calls.end());
    // Values 0..1 spread over pixels 0..100 and 0..50, one less than the size, and y is turned
    // over. The point (0, 0) therefore lands on the bottom row, 50.
    EXPECT_EQ(*firstMove, "MoveTo(0, 50)");
    // Searching from the back finds the end of the last segment.
    const auto lastLine = std::find_if(surface.calls.rbegin(), surface.calls.rend(),
        [](const std::string& call) { return call.rfind("LineTo", 0) == 0; });
    ASSERT_NE(lastLine, surface.calls.rend());
    // The positions are accumulated, so the last one may miss 1 by a rounding step.
    double x = 0.0;
    double y = 0.0;
    // A result of 2 means that both coordinates were read; otherwise x and y would keep their
    // zeros and the checks below would mean nothing.
    ASSERT_EQ(std::sscanf(lastLine->c_str(), "LineTo(%lf, %lf)", &x, &y), 2);
    EXPECT_NEAR(x, 100.0, 1e-9);
    EXPECT_NEAR(y, 0.0, 1e-9);
}

TEST(XYCurvesGraphicsTest, CosineAgainstSineClosesACircle)
{
    // The axis -1..1 maps to pixels 0..100, so the start, cosine 1 and sine 0, lies at (100, 50).
    CXYCurvesFixture fixture([](double t) { return std::cos(t * kFullTurn); },
                             [](double t) { return std::sin(t * kFullTurn); },
                             MakeRealAxis(-1.0, 1.0, 0.0), {101, 101});
    fixture.graphics.SetGraphStyle(CXYCurvesGraphics::kCurve);
    // With 65 points there are 64 segments and a step of 1/64, so the quarter turn falls exactly
    // on point 16, where cosine 0 and sine 1 give (50, 0).
    fixture.graphics.SetPositionsCount(65);
    CRecordingDrawSurface surface;
    fixture.graphics.Draw(surface);
    EXPECT_EQ(CountXYCalls(surface, "StrokePath"), 64);
    // Starts and ends on the right, half-way up; a quarter turn is at the top.
    EXPECT_EQ(CountXYCalls(surface, "MoveTo(100, 50)"), 1);
    // The last point returns to the first, which closes the circle without a closing call.
    EXPECT_EQ(CountXYCalls(surface, "LineTo(100, 50)"), 1);
    EXPECT_EQ(CountXYCalls(surface, "LineTo(50, 0)"), 1);
}

TEST(XYCurvesGraphicsTest, DotsAreSquaresOfTheLineWidthCentredOnThePoints)
{
    CXYCurvesFixture fixture(XYIdentity, XYIdentity, MakeRealAxis(0.0, 1.0, 0.0), {101, 51});
    // Two positions leave just the ends of the diagonal, at pixels (0, 50) and (100, 0).
    fixture.graphics.SetPositionsCount(2);
    fixture.graphics.SetLineWidth(3.0);
    CRecordingDrawSurface surface;
    fixture.graphics.Draw(surface);
    // Half the width of 3 is taken off each coordinate: 0 - 1.5 = -1.5 and 50 - 1.5 = 48.5. Dots
    // at the border may thus reach outside the graph.
    EXPECT_EQ(CountXYCalls(surface, "Rectangle(-1.5, 48.5, 3, 3)"), 1);
    EXPECT_EQ(CountXYCalls(surface, "Rectangle(98.5, -1.5, 3, 3)"), 1);
    // All the dots are gathered in one path and filled together, whereas the curve style strokes
    // each segment by itself.
    EXPECT_EQ(CountXYCalls(surface, "FillPath"), 1);
    EXPECT_EQ(CountXYCalls(surface, "StrokePath"), 0);

    fixture.graphics.SetGraphStyle(CXYCurvesGraphics::kCurve);
    CRecordingDrawSurface segment;
    fixture.graphics.Draw(segment);
    // The same two points joined as a curve make a single segment.
    EXPECT_EQ(CountXYCalls(segment, "StrokePath"), 1);
}

TEST(XYCurvesGraphicsTest, FewerThanTwoPositionsDrawNothing)
{
    // One point has no segment to draw, and a negative count must be taken as quietly as zero.
    for (const int count : {1, 0, -3})
    {
        SCOPED_TRACE(count);
        CXYCurvesFixture fixture(XYIdentity, XYIdentity, MakeRealAxis(0.0, 1.0, 0.0), {20, 20});
        fixture.graphics.SetPositionsCount(count);
        CRecordingDrawSurface surface;
        fixture.graphics.Draw(surface);
        // The recorder must stay entirely empty, so the count has to be checked before even the
        // colour or the anti-aliasing is set on the surface.
        EXPECT_TRUE(surface.calls.empty());
    }
}

TEST(XYCurvesGraphicsTest, AntiAliasingOffDrawsWithoutAntiAliasWhateverTheMode)
{
    CXYCurvesFixture fixture(XYIdentity, XYIdentity, MakeRealAxis(0.0, 1.0, 0.0), {20, 20});
    // Setting the mode does not switch anti-aliasing on. It is only remembered, and reaches the
    // surface once SetAntiAlias(true) has been called.
    fixture.graphics.SetAntiAliasMode(6);
    CRecordingDrawSurface off;
    fixture.graphics.Draw(off);
    EXPECT_EQ(CountXYCalls(off, "SetAntialias(1)"), 1);
    fixture.graphics.SetAntiAlias(true);
    CRecordingDrawSurface on;
    fixture.graphics.Draw(on);
    EXPECT_EQ(CountXYCalls(on, "SetAntialias(6)"), 1);
}

TEST(XYCurvesGraphicsTest, ExtraPixelsFollowTheValueZoomsAndTheSize)
{
    CXYCurvesFixture fixture(XYIdentity, XYIdentity, MakeRealAxis(0.0, 1.0, 0.0), {200, 100});
    // Listening starts before the first zoom, so the count at the end takes in all the zoom
    // changes and the resize.
    Testing::CEventCount changes(fixture.graphics.GetExtraPixelsChangedEvent());
    EXPECT_EQ(fixture.graphics.GetXExtraPixels(), 0.0);
    // The input axes' zoom does not count.
    fixture.xViewer.GetInputAxisConfig().SetZoom(4.0);
    EXPECT_EQ(fixture.graphics.GetXExtraPixels(), 0.0);
    fixture.xViewer.GetValueAxisConfig().SetZoom(2.0);
    // Zoom 2 on a width of 200 leaves 200 * (2 - 1) pixels outside the view.
    EXPECT_EQ(fixture.graphics.GetXExtraPixels(), 200.0);
    fixture.yViewer.GetValueAxisConfig().SetZoom(2.0);
    // The y viewer's value axis runs along the height, hence 100 * (2 - 1).
    EXPECT_EQ(fixture.graphics.GetYExtraPixels(), 100.0);
    fixture.graphics.SetSize({100, 100});
    EXPECT_EQ(changes.count, 4);
}

TEST(XYCurvesViewerTest, DotsAndCurveLookAsTheirReference)
{
    // Both curves are declared before the harness and so are destroyed after it, which matters
    // because the widgets added to it are given plain pointers to them.
    auto xCurve = MakeGraphCurve(new CProbeFunction([](double t) { return std::cos(t * kFullTurn); }),
                                 MakeRealAxis(0.0, 1.0, 0.0), MakeRealAxis(-1.0, 1.0, 0.0));
    // The sine runs twice while the cosine runs once, so together they draw a figure of eight
    // lying on its side.
    auto yCurve =
        MakeGraphCurve(new CProbeFunction([](double t) { return std::sin(2.0 * t * kFullTurn); }),
                       MakeRealAxis(0.0, 1.0, 0.0), MakeRealAxis(-1.0, 1.0, 0.0));
    Corvex::Testing::CLightWidgetHarness harness({220, 110});
    ASSERT_TRUE(harness.IsShown());
    for (const int style : {CXYCurvesGraphics::kDots, CXYCurvesGraphics::kCurve})
    {
        auto* const widget = new CXYCurvesViewer(xCurve.get(), yCurve.get());
        CXYCurvesGraphics& graphics = widget->GetXYCurvesGraphics();
        graphics.SetGraphStyle(style);
        graphics.SetColor(style == CXYCurvesGraphics::kDots ? Core::CColor{240, 200, 60}
                                                            : Core::CColor{120, 220, 250});
        // With 40 positions the dots stand apart, while 200 make the segments short enough to look
        // like a smooth line.
        graphics.SetPositionsCount(style == CXYCurvesGraphics::kDots ? 40 : 200);
        graphics.SetLineWidth(style == CXYCurvesGraphics::kDots ? 3.0 : 1.5);
        graphics.SetAntiAlias(true);
        graphics.SetSize({90, 90});
        EXPECT_FALSE(widget->IsMouseSensitive());
        // The two graphs, each 90 wide, stand side by side at 10..100 and 120..210, so one capture
        // of 220 by 110 shows both styles.
        harness.AddWidget(*widget, {style == CXYCurvesGraphics::kDots ? 10 : 120, 10}, true);
    }
    // The capture comes after the loop, so both styles are compared with one reference picture.
    const auto image = harness.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(), "gui/param-widgets/xy-curves.png",
                                                  {8, 0.002}));
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
