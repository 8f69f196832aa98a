// Parameter viewers and controls bound to parameters: the cached position and its event, fine
// mode, the gesture bracket against the parameter's, writing, enabling, binding and re-binding
// (a timer proxy included), and what a destroyed control leaves on the parameter.
#include "Mirren/DataModel/Controls/ParamControl.h"

#include "ControlProbes.h"

#include "Mirren/DataModel/CaptureParamTimerProxy.h"
#include "tests/Mirren/DataModel/TimerProxySteppedTimer.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::DataModel::Controls
{
namespace
{

using Objects::CCaptureParam;
using Objects::kParamTypeBoolean;
using Objects::kParamTypeInteger;
using Objects::kParamTypeReal;
using Testing::CEventRecorder;
using Testing::Log;
using Testing::MakeParam;

// The viewer keeps the last position after snapping, zooming and clamping, and compares the new
// one with it. A new parameter value alone is no reason for the event.
TEST(ParamViewerTest, PositionChangedFiresOnlyWhenTheClampedPositionMoves)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 5.0);
    CBaseParamViewer viewer(param.get());
    // Over 0..10, 11 positions lie 0.1 apart, so 5.2 at 0.52 snaps back to 0.5 and 7.0 lands on
    // 0.7.
    viewer.SetPositionsCount(11);
    EXPECT_EQ(viewer.GetPosition(), 0.5);
    CEventRecorder recorder;
    recorder.Watch(viewer.GetPositionChangedEvent(), "position");

    // Snaps to the same position.
    param->SetValue(5.2);
    EXPECT_EQ(recorder.Take(), Log{});
    param->SetValue(7.0);
    EXPECT_EQ(recorder.Take(), Log{"position"});
    EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.7);

    // Beyond the zoom window both values clamp to its end.
    viewer.SetZoom(4.0);
    // Zoom 4 carries the position 0.7 to 2.8, which is clamped to 1.
    EXPECT_EQ(recorder.Take(), Log{"position"});
    EXPECT_EQ(viewer.GetPosition(), 1.0);
    // The value 9 would lie at 3.6 and clamps to the same 1, so no event fires although the
    // parameter changed.
    param->SetValue(9.0);
    EXPECT_EQ(recorder.Take(), Log{});
    EXPECT_FALSE(viewer.IsInView());
    // The value 1 lies at 0.1 * 4 = 0.4, inside the window again.
    param->SetValue(1.0);
    EXPECT_TRUE(viewer.IsInView());
    EXPECT_EQ(recorder.Take(), Log{"position"});
}

// Zoom 4 at offset 0.5 shows the middle quarter to three quarters of the range.
TEST(ParamViewerTest, InViewFollowsTheZoomWindow)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 1.0, 0.5);
    CBaseParamViewer viewer(param.get());
    // The window is a quarter of the range wide and runs from 0.375 to 0.625, so a value v appears
    // at (v - 0.375) * 4. The value 0.5 gives 0.5, while 0.25 gives -0.5 and clamps to 0.
    viewer.SetZoom(4.0);
    viewer.SetOffset(0.5);
    EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.5);
    EXPECT_TRUE(viewer.IsInView());
    param->SetValue(0.25);
    EXPECT_EQ(viewer.GetPosition(), 0.0);
    EXPECT_FALSE(viewer.IsInView());
    // The window's edge counts as in view. The position is 0 here as it was for 0.25, so the
    // position alone can't tell whether a value is visible.
    param->SetValue(0.375);
    EXPECT_EQ(viewer.GetPosition(), 0.0);
    EXPECT_TRUE(viewer.IsInView());
}

TEST(ParamViewerTest, DescriptionChangeRederivesCountRangeAndPosition)
{
    auto param = MakeParam(kParamTypeInteger, 0.0, 10.0, 5.0);
    CBaseParamViewer viewer(param.get());
    // The count of 5 is chosen by hand, below the 11 natural positions of the integers 0..10.
    viewer.SetPositionsCount(5);
    CEventRecorder recorder;
    recorder.Watch(viewer.GetPositionChangedEvent(), "position");

    // A new range replaces the chosen count with the natural one: 0..20 holds 21 integers. The
    // unchanged value 5 moves from 0.5 to 5 / 20 = 0.25, and the event fires once for the whole
    // update.
    param->GetWritableInfo().SetMax(20.0);
    EXPECT_EQ(viewer.GetPositionsCount(), 21);
    EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.25);
    EXPECT_EQ(recorder.Take(), Log{"position"});
}

TEST(ParamViewerTest, OutOfRangeReadsTheDescriptionNow)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 8.0);
    CBaseParamViewer viewer;
    // Unbound, the viewer answers no to both questions, so one answer can't be derived by negating
    // the other.
    EXPECT_FALSE(viewer.IsOutOfRange());
    EXPECT_FALSE(viewer.IsInView());
    viewer.Connect(param.get());
    EXPECT_FALSE(viewer.IsOutOfRange());
    // The maximum falls below the value 8 and no value is written afterwards, so the answer has to
    // come from the description as it stands at the call.
    param->GetWritableInfo().SetMax(5.0);
    EXPECT_TRUE(viewer.IsOutOfRange());
}

// The viewer has two separate capture states: its own, which the parameter's gesture leaves alone,
// and the mirror from GetParamCapture, which follows the parameter. "own begin" must therefore be
// absent from the log.
TEST(ParamViewerTest, ParamCaptureMirrorsTheParametersGestureAndTheViewerStaysSilent)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 1.0, 0.0);
    CBaseParamViewer viewer(param.get());
    CEventRecorder recorder;
    recorder.Watch(viewer.GetBeginCaptureEvent(), "own begin");
    recorder.Watch(viewer.GetParamCapture().GetBeginCaptureEvent(), "mirror begin");
    recorder.Watch(viewer.GetParamCapture().GetEndCaptureEvent(), "mirror end");

    param->BeginCapture();
    EXPECT_TRUE(viewer.GetParamCapture().IsCaptured());
    EXPECT_FALSE(viewer.IsCaptured());
    param->EndCapture();
    EXPECT_FALSE(viewer.GetParamCapture().IsCaptured());
    EXPECT_EQ(recorder.Take(), (Log{"mirror begin", "mirror end"}));
}

TEST(ParamViewerTest, RebindingUnhooksThePreviousParameter)
{
    auto first = MakeParam(kParamTypeReal, 0.0, 10.0, 2.0);
    auto second = MakeParam(kParamTypeReal, 0.0, 100.0, 50.0);
    CBaseParamViewer viewer(first.get());
    // Connecting directly to another parameter, with no Disconnect before it, must still release
    // the first one.
    viewer.Connect(second.get());
    EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.5);
    CEventRecorder recorder;
    recorder.Watch(viewer.GetPositionChangedEvent(), "position");
    recorder.Watch(viewer.GetConfigChangedEvent(), "config");
    recorder.Watch(viewer.GetParamCapture().GetBeginCaptureEvent(), "mirror begin");

    // These three calls reach for the value, description and gesture listeners in turn. The
    // position stays at 0.5, taken from 50 in the second parameter's range of 0..100.
    first->SetValue(9.0);
    first->GetWritableInfo().SetMax(20.0);
    first->BeginCapture();
    EXPECT_EQ(recorder.Take(), Log{});
    EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.5);

    // Unbound, the position stays as it was.
    viewer.Disconnect();
    EXPECT_EQ(viewer.GetParam(), nullptr);
    EXPECT_EQ(viewer.GetParamInfo(), nullptr);
    // If the viewer still listened, the value 10 would move the position to 0.1.
    second->SetValue(10.0);
    EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.5);
}

// The GUI side of a parameter that changes elsewhere: the control follows it when the proxy's
// timer refreshes, and writes reach the source.
TEST(ParamControlTest, FollowsATimerProxyWhenItRefreshes)
{
    // The order of declaration matters: the proxy is given pointers to the source and the
    // provider, and the control is given one to the proxy, so each is destroyed before what it
    // points to.
    DataModel::Testing::CSteppedTimerProvider timers;
    auto source = MakeParam(kParamTypeReal, 0.0, 10.0, 2.0);
    Objects::CCaptureParamTimerProxy proxy(source.get(), &timers);
    CParamControl control(&proxy);
    EXPECT_DOUBLE_EQ(control.GetPosition(), 0.2);

    // The proxy still shows the old value after this write, so the control stays at 0.2 until the
    // tick brings 8.0 across.
    source->SetValue(8.0);
    EXPECT_DOUBLE_EQ(control.GetPosition(), 0.2);
    timers.Tick();
    EXPECT_DOUBLE_EQ(control.GetPosition(), 0.8);

    // In the other direction no tick is needed: position 0.5 is written through the proxy as 5.0,
    // and the source has it at once.
    control.BeginCapture();
    control.SetPosition(0.5);
    control.EndCapture();
    EXPECT_EQ(source->GetValue(), 5.0);
    EXPECT_DOUBLE_EQ(control.GetPosition(), 0.5);
}

TEST(ParamControlTest, GestureReachesTheParameterOncePerBracketInOrder)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 1.0, 0.0);
    CParamControl control(param.get());
    CEventRecorder recorder;
    recorder.Watch(control.GetBeginCaptureEvent(), "control begin");
    recorder.Watch(control.GetEndCaptureEvent(), "control end");
    recorder.Watch(param->GetBeginCaptureEvent(), "param begin");
    recorder.Watch(param->GetEndCaptureEvent(), "param end");

    // An end without a begin does nothing and reaches neither side.
    control.EndCapture();
    EXPECT_EQ(recorder.Take(), Log{});
    // Begins are not counted. The second one is ignored, and the first EndCapture closes the
    // gesture whatever number of begins came before it.
    control.BeginCapture();
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    EXPECT_TRUE(param->IsCaptured());
    EXPECT_EQ(recorder.Take(), (Log{"control begin", "param begin"}));
    control.EndCapture();
    control.EndCapture();
    EXPECT_FALSE(param->IsCaptured());
    // The control's events enclose the parameter's: it begins before the parameter and ends after
    // it.
    EXPECT_EQ(recorder.Take(), (Log{"param end", "control end"}));
}

TEST(ParamControlTest, WritingNeverCaptures)
{
    // The default 4 differs from the starting value 0, so that the reset below makes a visible
    // change.
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 0.0, 4.0);
    CParamControl control(param.get());
    CEventRecorder recorder;
    recorder.Watch(param->GetBeginCaptureEvent(), "param begin");
    recorder.Watch(param->GetEndCaptureEvent(), "param end");

    // Writing opens no gesture of its own. A caller that wants the write inside one must call
    // BeginCapture and EndCapture around it.
    control.SetPosition(0.3);
    EXPECT_EQ(param->GetValue(), 3.0);
    // Limited to the travel.
    control.SetPosition(1.5);
    EXPECT_EQ(param->GetValue(), 10.0);
    control.SetPosition(-0.5);
    EXPECT_EQ(param->GetValue(), 0.0);
    // The reset writes the description's default through the same route, and the position follows
    // to 4 / 10 = 0.4.
    control.ResetToDefault();
    EXPECT_EQ(param->GetValue(), 4.0);
    EXPECT_DOUBLE_EQ(control.GetPosition(), 0.4);
    EXPECT_EQ(recorder.Take(), Log{});
}

TEST(ParamControlTest, DisabledControlIgnoresWritesButStillBrackets)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 2.0, 4.0);
    CParamControl control(param.get());
    CEventRecorder recorder;
    recorder.Watch(control.GetEnabledChangedEvent(), "enabled");
    control.SetEnabled(false);
    // Repeating the same state fires no second event.
    control.SetEnabled(false);
    EXPECT_EQ(recorder.Take(), Log{"enabled"});

    // Disabling stops writes but not the gesture: 0.9 would have written 9 and the reset 4, yet
    // the value stays 2 while begin and end still reach the parameter.
    control.BeginCapture();
    control.SetPosition(0.9);
    control.ResetToDefault();
    EXPECT_TRUE(param->IsCaptured());
    control.EndCapture();
    EXPECT_FALSE(param->IsCaptured());
    EXPECT_EQ(param->GetValue(), 2.0);
}

// Without a parameter the gesture state still works and fires the control's own events, but a
// position has nowhere to be written, so it stays 0 and its event stays silent.
TEST(ParamControlTest, UnboundControlChangesOnlyItsOwnState)
{
    CParamControl control;
    CEventRecorder recorder;
    recorder.Watch(control.GetBeginCaptureEvent(), "begin");
    recorder.Watch(control.GetEndCaptureEvent(), "end");
    recorder.Watch(control.GetPositionChangedEvent(), "position");
    control.SetPosition(0.7);
    control.ResetToDefault();
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    control.EndCapture();
    EXPECT_EQ(recorder.Take(), (Log{"begin", "end"}));
    EXPECT_EQ(control.GetPosition(), 0.0);
    EXPECT_EQ(control.GetParam(), nullptr);
    EXPECT_EQ(control.GetPageStepRatio(), 5.0);
}

TEST(ParamControlTest, RebindingMovesWritesAndGesturesToTheNewParameter)
{
    auto first = MakeParam(kParamTypeReal, 0.0, 10.0, 1.0);
    auto second = MakeParam(kParamTypeReal, 0.0, 10.0, 1.0);
    CParamControl control(first.get());
    control.Connect(second.get());
    EXPECT_EQ(control.GetParam(), second.get());
    // A gesture and a write after re-binding go to the second parameter: 0.6 of 0..10 is 6, and
    // the first keeps its 1.
    control.BeginCapture();
    control.SetPosition(0.6);
    control.EndCapture();
    EXPECT_EQ(first->GetValue(), 1.0);
    EXPECT_EQ(second->GetValue(), 6.0);

    control.Disconnect();
    // After Disconnect this write is dropped; the old binding would have turned it into 2.
    control.SetPosition(0.2);
    EXPECT_EQ(second->GetValue(), 6.0);
}

// One row of the fine mode table: count is set before fine mode is switched on, and fineCount and
// staysFine are what must be read while it has been asked for.
struct SFineCase
{
    const char* what;
    Objects::ParamType type;
    int count;
    int fineCount;
    bool staysFine;
};

// Fine mode multiplies the steps between positions, not the positions themselves: 11 positions
// have 10 steps, and the ratio of 10 makes 100 steps, thus 101 positions. A continuous real has no
// steps to split, so its -1 stays. Integers and booleans refuse, and the flag falls back to false.
TEST(ParamControlTest, FineModeByTable)
{
    const SFineCase cases[] = {
        {"continuous real changes only the flag", kParamTypeReal, -1, -1, true},
        {"real with 11 positions", kParamTypeReal, 11, 101, true},
        {"integer at its natural count gives up", kParamTypeInteger, 11, 11, false},
        {"integer below its natural count gives up", kParamTypeInteger, 3, 3, false},
        {"boolean gives up", kParamTypeBoolean, 2, 2, false},
    };
    for (const SFineCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.what);
        // A boolean runs over 0..1 and has two positions; the other types use 0..10, where
        // integers have 11.
        auto param = MakeParam(testCase.type, 0.0, testCase.type == kParamTypeBoolean ? 1 : 10,
                               0.0);
        CParamControl control(param.get());
        control.SetPositionsCount(testCase.count);
        control.SetFineMode(true);
        EXPECT_EQ(control.GetPositionsCount(), testCase.fineCount);
        EXPECT_EQ(control.IsFineMode(), testCase.staysFine);
        // Switching off must give back the count set by hand, also in the rows where fine mode was
        // refused, and must be harmless there.
        control.SetFineMode(false);
        EXPECT_EQ(control.GetPositionsCount(), testCase.count);
        EXPECT_FALSE(control.IsFineMode());
    }
}

TEST(ParamControlTest, FineRatioIsAtLeastOneAndIsReappliedWhileFine)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 0.0);
    CParamControl control(param.get());
    EXPECT_EQ(control.GetFineRatio(), 10);
    // A ratio of 0 would leave no steps at all, so it is raised to 1, which keeps the coarse
    // count.
    control.SetFineRatio(0);
    EXPECT_EQ(control.GetFineRatio(), 1);

    control.SetFineRatio(10);
    control.SetPositionsCount(11);
    control.SetFineMode(true);
    // The new ratio is applied to the coarse count, not to the 101 positions in use: 10 steps * 5
    // + 1 = 51.
    control.SetFineRatio(5);
    EXPECT_EQ(control.GetPositionsCount(), 51);
    EXPECT_TRUE(control.IsFineMode());
    // The coarse 11 is remembered through both ratios and comes back unchanged.
    control.SetFineMode(false);
    EXPECT_EQ(control.GetPositionsCount(), 11);
}

// A fine gesture moves in finer steps: the value lands between the coarse positions.
TEST(ParamControlTest, FineModeRefinesTheValuesPositionsGive)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 0.0);
    CParamControl control(param.get());
    control.SetPositionsCount(11);
    // With steps of 0.1 the position 0.53 snaps to 0.5 and writes 5.
    control.SetPosition(0.53);
    EXPECT_DOUBLE_EQ(param->GetValue(), 5.0);
    control.SetFineMode(true);
    // The same position now falls on one of 101 positions, 0.01 apart, so 5.3 is written
    // unrounded.
    control.SetPosition(0.53);
    EXPECT_DOUBLE_EQ(param->GetValue(), 5.3);
}

// A parameter left captured by a control that is gone would have nobody to end its gesture, so the
// control's destructor must do it, and exactly once.
TEST(ParamControlTest, DestroyedDuringAGestureEndsTheParametersGesture)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 1.0, 0.0);
    CEventRecorder recorder;
    // The recorder listens on the parameter rather than on the control, so it can still log the
    // end that fires while the control is being destroyed.
    recorder.Watch(param->GetEndCaptureEvent(), "param end");
    {
        CParamControl control(param.get());
        control.BeginCapture();
        control.SetPosition(0.5);
    }
    EXPECT_FALSE(param->IsCaptured());
    EXPECT_EQ(recorder.Take(), Log{"param end"});

    // A control destroyed outside a gesture leaves another's gesture alone.
    param->BeginCapture();
    {
        CParamControl control(param.get());
    }
    // This gesture was begun on the parameter directly. The second control never began one, so its
    // destruction has nothing to end.
    EXPECT_TRUE(param->IsCaptured());
}

// Run under AddressSanitizer: any listener left behind on the parameter or its description
// would be called after its control is gone.
TEST(ParamControlTest, ParameterOutlivingItsControlsKeepsNoListenerOfTheirs)
{
    // The parameter is declared outside the block so that it outlives all three objects bound to
    // it.
    auto param = MakeParam(kParamTypeInteger, 0.0, 10.0, 0.0);
    {
        CParamControl control(param.get());
        CBaseParamViewer viewer(param.get());
        CParamControl rebound(param.get());
        // Unbinding and binding again to the same parameter checks that listeners are removed and
        // added in matching pairs before the destructor runs.
        rebound.Connect(nullptr);
        rebound.Connect(param.get());
    }
    // These calls fire the value, begin, end and description events in turn, so a listener left on
    // any of them would be called.
    param->SetValue(3.0);
    param->BeginCapture();
    param->EndCapture();
    param->GetWritableInfo().SetMax(20.0);
    EXPECT_EQ(param->GetValue(), 3.0);
}

} // namespace
} // namespace Mirren::DataModel::Controls
