// Curve and surface viewers: positions of the bound function between axis positions, the axes'
// descriptions from the function's, the order of their events, and unbinding.
#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/DataModel/Controls/SurfaceViewer.h"

#include "ControlProbes.h"

#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Math/LibraryFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Mirren::DataModel::Controls
{
namespace
{

using Objects::CParamInfo;
using Objects::kParamTypeReal;
using Testing::CEventRecorder;
using Testing::Log;

// An identity curve from an input axis of 20..20000 to a value axis of 0..20000.
std::unique_ptr<Objects::CCaptureCurve> MakeAudioRangeCurve()
{
    auto curve = std::make_unique<Objects::CCaptureCurve>();
    curve->GetWritableInfo().SetInputInfo(CParamInfo(kParamTypeReal, 20.0, 20000.0, 20.0));
    // The value range starts at 0 and the input range at 20, so an input position and the
    // resulting value position differ slightly even for an identity curve.
    curve->GetWritableInfo().SetValueInfo(CParamInfo(kParamTypeReal, 0.0, 20000.0, 100.0));
    return curve;
}

// z = (x + y) / 2 over three axes of 0..10.
std::unique_ptr<Objects::CCaptureSurface> MakeAverageSurface()
{
    auto surface = std::make_unique<Objects::CCaptureSurface>(
        Math::TBinaryFunction<&Math::FunctionsLibrary::Average>::GetInstance(), false);
    const CParamInfo axis(kParamTypeReal, 0.0, 10.0, 0.0);
    surface->GetWritableInfo().SetXInfo(axis);
    surface->GetWritableInfo().SetYInfo(axis);
    surface->GetWritableInfo().SetZInfo(CParamInfo(kParamTypeReal, 0.0, 10.0, 6.0));
    return surface;
}

// All three events go into one log, so a test can check their order across events. The viewer must
// be declared before the recorder, whose destructor still removes its listeners from the viewer's
// events.
void WatchCurveViewer(CEventRecorder& recorder, CCurveViewer& viewer)
{
    recorder.Watch(viewer.GetZoomChangedEvent(), "zoom");
    recorder.Watch(viewer.GetConfigChangedEvent(), "config");
    recorder.Watch(viewer.GetChangedEvent(), "changed");
}

// The second argument asks for no clamping, and the zoom and offset would move a position out of
// 0..1, yet each input, inside the range or outside it, must give 0.
TEST(CurveViewerTest, UnboundGivesTheValueAxisDefaultPositionClamped)
{
    CCurveViewer viewer;
    viewer.GetValueAxisConfig().SetZoom(3.0);
    viewer.GetValueAxisConfig().SetOffset(2.0);
    for (const double input : {-1.0, 0.0, 0.4, 2.0})
        EXPECT_EQ(viewer.GetCurvePosition(input, false), 0.0);
    EXPECT_FALSE(viewer.IsCaptured());
    EXPECT_EQ(viewer.GetCurve(), nullptr);
}

TEST(CurveViewerTest, EvaluatesTheCurveThroughBothAxes)
{
    auto curve = MakeAudioRangeCurve();
    CCurveViewer viewer(curve.get());
    EXPECT_EQ(viewer.GetCurve(), curve.get());
    // On the logarithmic scale position 0.5 stands for sqrt(20 * 20000), about 632.5. The identity
    // curve returns that value, and the value axis places it at 632.5 / 20000, about 0.032.
    viewer.GetInputAxisConfig().SetLogScale(true);
    // The curve is evaluated at the geometric middle of the input range.
    EXPECT_NEAR(viewer.GetCurvePosition(0.5, true), std::sqrt(20.0 * 20000.0) / 20000.0, 1e-12);
    viewer.GetInputAxisConfig().SetLogScale(false);
    // On the linear scale the same position stands for 20 + 0.5 * 19980 = 10010, hence 0.5005 on
    // the value axis.
    EXPECT_NEAR(viewer.GetCurvePosition(0.5, true), 10010.0 / 20000.0, 1e-12);
    // The value axis clamps or not as asked.
    viewer.GetValueAxisConfig().SetZoom(4.0);
    // Input position 1 gives 20000, the end of the value axis. Zoom 4 stretches that position from
    // 1 to 4, which is cut back to 1 only when clamping is asked for.
    EXPECT_EQ(viewer.GetCurvePosition(1.0, true), 1.0);
    EXPECT_DOUBLE_EQ(viewer.GetCurvePosition(1.0, false), 4.0);
}

TEST(CurveViewerTest, BindingGivesTheAxesTheirDescriptionsAndNullForgetsThemSilently)
{
    auto curve = MakeAudioRangeCurve();
    CCurveViewer viewer;
    CEventRecorder recorder;
    WatchCurveViewer(recorder, viewer);
    viewer.Connect(curve.get());
    // The addresses must match: each axis refers to the description held by the curve, not to a
    // copy, so the curve has to outlive the binding.
    EXPECT_EQ(viewer.GetInputAxisConfig().GetParamInfo(), &curve->GetInfo().GetInputInfo());
    EXPECT_EQ(viewer.GetValueAxisConfig().GetParamInfo(), &curve->GetInfo().GetValueInfo());
    // Each of the two axes fires a config and changed pair as it gets its description; the last
    // changed comes once more after both.
    EXPECT_EQ(recorder.Take(), (Log{"config", "changed", "config", "changed", "changed"}));

    viewer.Connect(nullptr);
    EXPECT_EQ(recorder.Take(), Log{});
    EXPECT_EQ(viewer.GetInputAxisConfig().GetParamInfo(), nullptr);
    EXPECT_EQ(viewer.GetValueAxisConfig().GetParamInfo(), nullptr);
    // Nothing of the old curve reaches the viewer any more.
    curve->SetValue(*Math::TFunction<&Math::FunctionsLibrary::Square>::GetInstance());
    // The value, the gesture and the description are each touched in turn, since a listener left
    // on any one of them would show up in the log.
    curve->BeginCapture();
    curve->GetWritableInfo().SetInputInfo(CParamInfo(kParamTypeReal, 1.0, 2.0, 1.0));
    EXPECT_EQ(recorder.Take(), Log{});
}

TEST(CurveViewerTest, RelaysTheCurvesChangesAndGesture)
{
    auto curve = MakeAudioRangeCurve();
    CCurveViewer viewer(curve.get());
    CEventRecorder recorder;
    recorder.Watch(viewer.GetChangedEvent(), "changed");
    recorder.Watch(viewer.GetBeginCaptureEvent(), "begin");
    recorder.Watch(viewer.GetEndCaptureEvent(), "end");

    curve->BeginCapture();
    EXPECT_TRUE(viewer.IsCaptured());
    // The change is made inside the gesture, so the log shows that the viewer passes the three
    // events on in the order in which the curve fires them.
    curve->SetValue(*Math::TFunction<&Math::FunctionsLibrary::Square>::GetInstance());
    curve->EndCapture();
    EXPECT_FALSE(viewer.IsCaptured());
    EXPECT_EQ(recorder.Take(), (Log{"begin", "changed", "end"}));
}

TEST(CurveViewerTest, OrientationAndAxisSettingsFireInOrder)
{
    CCurveViewer viewer;
    CEventRecorder recorder;
    WatchCurveViewer(recorder, viewer);

    // A new viewer is not vertical, so this write changes nothing and must stay silent.
    viewer.SetVertical(false);
    EXPECT_EQ(recorder.Take(), Log{});
    viewer.SetVertical(true);
    EXPECT_TRUE(viewer.IsVertical());
    EXPECT_EQ(recorder.Take(), (Log{"config", "changed"}));

    // A zoom change is announced by its own event first, then by the two general ones; a change of
    // the positions count fires only those two.
    viewer.GetValueAxisConfig().SetZoom(2.0);
    EXPECT_EQ(recorder.Take(), (Log{"zoom", "config", "changed"}));
    viewer.GetInputAxisConfig().SetPositionsCount(9);
    EXPECT_EQ(recorder.Take(), (Log{"config", "changed"}));
}

TEST(CurveViewerTest, ResetPositionsCountsReturnsBothAxesToTheirNaturalCounts)
{
    auto curve = MakeAudioRangeCurve();
    CCurveViewer viewer(curve.get());
    viewer.GetInputAxisConfig().SetPositionsCount(5);
    viewer.GetValueAxisConfig().SetPositionsCount(7);
    viewer.ResetPositionsCounts();
    // The axes describe real ranges, which have no natural number of steps; -1 is the count such a
    // continuous axis reports.
    EXPECT_EQ(viewer.GetInputAxisConfig().GetPositionsCount(), -1);
    EXPECT_EQ(viewer.GetValueAxisConfig().GetPositionsCount(), -1);
}

TEST(SurfaceViewerTest, EvaluatesTheSurfaceThroughItsAxesAndIsZeroUnbound)
{
    auto surface = MakeAverageSurface();
    CSurfaceViewer viewer;
    // Unbound, the surface viewer gives plain 0.
    EXPECT_EQ(viewer.GetSurfacePosition(0.3, 0.9, true), 0.0);
    EXPECT_FALSE(viewer.IsCaptured());

    viewer.Connect(surface.get());
    EXPECT_EQ(viewer.GetSurface(), surface.get());
    // The positions stand for x = 2 and y = 6; their average 4 lies at 0.4 of the z range 0..10.
    EXPECT_DOUBLE_EQ(viewer.GetSurfacePosition(0.2, 0.6, true), 0.4);
    viewer.GetZAxisConfig().SetZoom(2.0);
    // Both inputs at their ends give z = 10, position 1. Zoom 2 doubles it to 2, and the clamped
    // call below cuts it back to 1.
    EXPECT_DOUBLE_EQ(viewer.GetSurfacePosition(1.0, 1.0, false), 2.0);
    EXPECT_EQ(viewer.GetSurfacePosition(1.0, 1.0, true), 1.0);

    surface->BeginCapture();
    EXPECT_TRUE(viewer.IsCaptured());
    surface->EndCapture();
}

TEST(SurfaceViewerTest, BindingFiresEachAxisConfigurationAndNullFiresNothing)
{
    auto surface = MakeAverageSurface();
    CSurfaceViewer viewer;
    CEventRecorder recorder;
    recorder.Watch(viewer.GetZoomChangedEvent(), "zoom");
    recorder.Watch(viewer.GetConfigChangedEvent(), "config");
    recorder.Watch(viewer.GetChangedEvent(), "changed");

    viewer.Connect(surface.get());
    // Three axes give three config and changed pairs. Unlike the curve viewer, no further changed
    // follows them.
    EXPECT_EQ(recorder.Take(),
              (Log{"config", "changed", "config", "changed", "config", "changed"}));
    EXPECT_EQ(viewer.GetZAxisConfig().GetParamInfo(), &surface->GetInfo().GetZInfo());

    // A zoom on one axis fires a single set of events, whichever of the three axes it belongs to
    // is not told by the log.
    viewer.GetYAxisConfig().SetZoom(3.0);
    EXPECT_EQ(recorder.Take(), (Log{"zoom", "config", "changed"}));

    viewer.Disconnect();
    EXPECT_EQ(recorder.Take(), Log{});
    EXPECT_EQ(viewer.GetXAxisConfig().GetParamInfo(), nullptr);
    // The surface lives on with a new function; an empty log shows that the viewer no longer
    // listens to it.
    surface->SetValue(*Math::TBinaryFunction<&Math::FunctionsLibrary::Difference>::GetInstance());
    EXPECT_EQ(recorder.Take(), Log{});
}

} // namespace
} // namespace Mirren::DataModel::Controls
