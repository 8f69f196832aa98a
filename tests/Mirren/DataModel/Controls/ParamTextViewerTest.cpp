// Parameter texts: the viewer silent until connected, re-binding, change-only notification, the
// converter and the description re-computing the text, the whole-number format of the types
// without decimals, and the writable text: parsing into the parameter, clamping, the gesture
// bracket and what a control destroyed or connected elsewhere mid-gesture leaves on the parameter.
#include "Mirren/DataModel/Controls/ParamTextControl.h"
#include "Mirren/DataModel/Controls/ParamTextViewer.h"

#include "ControlProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::DataModel::Controls
{
namespace
{

using Objects::kParamTypeBoolean;
using Objects::kParamTypeInteger;
using Objects::kParamTypeReal;
using Objects::kParamTypeTrigger;
using Testing::CEventRecorder;
using Testing::Log;
using Testing::MakeParam;

// The text a fresh viewer shows for the parameter now.
std::string ShownTextOf(ConstParam& param)
{
    // The viewer is local, so its text must be copied into the returned string before it goes
    // away. Tests use this to compare against the default formatting without writing that format
    // out.
    CParamTextViewer viewer(&param);
    return viewer.GetValue();
}

// A viewer built on null must react to nothing: neither a parameter it was never given nor its own
// converter may fire the event or change the empty text.
TEST(ParamTextViewerTest, IsEmptyAndSilentUntilConnected)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 2.0);
    CParamTextViewer viewer(nullptr);
    CEventRecorder recorder;
    recorder.Watch(viewer.GetValueChangedEvent(), "text");
    EXPECT_STREQ(viewer.GetValue(), "");
    EXPECT_EQ(viewer.GetParam(), nullptr);

    param->SetValue(3.0);
    // The template set here shows no text yet, but it is kept and used by the connection below,
    // which is why the first text is the bare "3.0" with no second template call.
    viewer.GetConverter().SetTemplate("{value}");
    EXPECT_EQ(recorder.Take(), Log{});
    EXPECT_STREQ(viewer.GetValue(), "");

    // Connecting goes through the base interface, so the test also holds for callers that know the
    // viewer only as a connectable object. The text goes from empty to "3.0", which is one change
    // and one event.
    Core::TIConnect<ConstParam>& connection = viewer;
    connection.Connect(param.get());
    EXPECT_EQ(recorder.Take(), Log{"text"});
    EXPECT_STREQ(viewer.GetValue(), "3.0");
    EXPECT_EQ(viewer.GetParam(), param.get());
}

TEST(ParamTextViewerTest, ConnectingAnotherParameterLeavesTheFirstOne)
{
    auto first = MakeParam(kParamTypeReal, 0.0, 10.0, 1.0);
    auto second = MakeParam(kParamTypeReal, 0.0, 10.0, 2.0);
    CParamTextViewer viewer(first.get());
    viewer.Connect(second.get());
    // The text is copied into a string because later checks compare the viewer's current text with
    // what it showed at this point.
    const std::string shown = viewer.GetValue();
    EXPECT_EQ(shown, ShownTextOf(*second));
    // The recorder is attached after the second connection, so the text change caused by
    // re-binding stays out of the log and an empty log proves silence from here on.
    CEventRecorder recorder;
    recorder.Watch(viewer.GetValueChangedEvent(), "text");

    // Neither the value nor the description of the first reaches the viewer any more.
    first->SetValue(7.0);
    first->GetWritableInfo().SetUnit("Hz");
    EXPECT_EQ(recorder.Take(), Log{});
    EXPECT_EQ(viewer.GetValue(), shown);

    // Disconnecting keeps the last text and leaves the second too.
    viewer.Disconnect();
    second->SetValue(9.0);
    EXPECT_EQ(recorder.Take(), Log{});
    EXPECT_EQ(viewer.GetValue(), shown);
}

TEST(ParamTextViewerTest, AValueThatFormatsTheSameFiresNothing)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 1.0);
    CParamTextViewer viewer(param.get());
    CEventRecorder recorder;
    recorder.Watch(viewer.GetValueChangedEvent(), "text");
    // A converter change re-computes the text.
    viewer.GetConverter().SetTemplate("{value}");
    // One event shows that the default template gives a text other than the bare number. Taking it
    // here also empties the log for the checks that follow.
    EXPECT_EQ(recorder.Take(), Log{"text"});
    EXPECT_STREQ(viewer.GetValue(), "1.0");

    // With one decimal 1.04 is written as "1.0", the text already shown, so the parameter's change
    // is not passed on. 1.5 gives "1.5" and is.
    param->SetValue(1.04);
    EXPECT_EQ(recorder.Take(), Log{});
    param->SetValue(1.5);
    EXPECT_EQ(recorder.Take(), Log{"text"});
    EXPECT_STREQ(viewer.GetValue(), "1.5");
}

TEST(ParamTextViewerTest, ADescriptionChangeRecomputesTheText)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 4.0);
    CParamTextViewer viewer(param.get());
    const std::string before = viewer.GetValue();
    CEventRecorder recorder;
    recorder.Watch(viewer.GetValueChangedEvent(), "text");

    // Only the description changes here, not the value. The default template puts the unit after
    // the number with a space between, and leaves no trailing space when there is no unit, so the
    // old text is an exact prefix of the new one.
    param->GetWritableInfo().SetUnit("dB");
    EXPECT_EQ(recorder.Take(), Log{"text"});
    EXPECT_EQ(std::string(viewer.GetValue()), before + " dB");
}

TEST(ParamTextViewerTest, TypesWithoutDecimalsShowWholeNumbersWhenGivenAtConstruction)
{
    // The value 1.0 is valid for all four types, so one parameter setup serves each row and just
    // the number of decimals differs.
    const struct
    {
        Objects::ParamType type;
        const char* format;
    } kCases[] = {
        {kParamTypeReal, "%.1f"},
        {kParamTypeInteger, "%.0f"},
        {kParamTypeBoolean, "%.0f"},
        {kParamTypeTrigger, "%.0f"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type);
        auto param = MakeParam(c.type, 0.0, 1.0, 1.0);
        CParamTextViewer givenAtConstruction(param.get());
        EXPECT_STREQ(givenAtConstruction.GetConverter().GetNumberFormat().GetPrintfFormat(),
            c.format);
        // The bare template leaves the number alone in the text, so the format seen above can be
        // checked on real output: 1.0 becomes "1" with "%.0f" and "1.0" with "%.1f".
        givenAtConstruction.GetConverter().SetTemplate("{value}");
        EXPECT_STREQ(givenAtConstruction.GetValue(),
            std::string(c.format) == "%.0f" ? "1" : "1.0");

        // Bound later, the viewer keeps the format it has.
        CParamTextViewer boundLater(nullptr);
        // The format is picked from the type in the constructor only. Connect leaves it alone, so
        // a viewer built on null shows one decimal even for an integer until its converter is told
        // otherwise.
        boundLater.Connect(param.get());
        EXPECT_STREQ(boundLater.GetConverter().GetNumberFormat().GetPrintfFormat(), "%.1f");
    }
}

TEST(ParamTextControlTest, LettersLeaveTheValueAndBringBackItsText)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 3.0);
    CParamTextControl control(param.get());
    const std::string own = control.GetValue();
    CEventRecorder recorder;
    // Both events go into one log, so the check below also proves that the parameter fired no
    // value change while the text went to "loud" and back.
    recorder.Watch(control.GetValueChangedEvent(), "text");
    recorder.Watch(param->GetValueChangedEvent(), "value");

    control.SetValue("loud");
    EXPECT_EQ(param->GetValue(), 3.0);
    EXPECT_EQ(control.GetValue(), own);
    // The written text was announced, then the parameter's own text again.
    EXPECT_EQ(recorder.Take(), (Log{"text", "text"}));
}

// Each row starts from 3.0, a value none of them expects, so a control that failed to write would
// be noticed. "25" ends as 10.0 and "-4" as 0.0 in a range of 0 to 10.
TEST(ParamTextControlTest, ANumberBeyondTheRangeSetsTheLimitAndShowsIt)
{
    const struct
    {
        const char* written;
        double value;
    } kCases[] = {
        {"25", 10.0},
        {"-4", 0.0},
        {"6.5", 6.5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.written);
        auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 3.0);
        CParamTextControl control(param.get());
        control.SetValue(c.written);
        EXPECT_EQ(param->GetValue(), c.value);
        // The control must show the parameter's formatted value after clamping and not the
        // characters that were written, so "25" is replaced by the text of 10.0.
        EXPECT_EQ(control.GetValue(), ShownTextOf(*param));
    }
}

TEST(ParamTextControlTest, UnboundAWrittenTextIsOnlyStoredAndAnnounced)
{
    CParamTextControl control(nullptr);
    CEventRecorder recorder;
    recorder.Watch(control.GetValueChangedEvent(), "text");
    // With no parameter there is nothing to parse into and no own text to return to, so the string
    // stays exactly as written, unit included, and is announced once.
    control.SetValue("12 dB");
    EXPECT_STREQ(control.GetValue(), "12 dB");
    EXPECT_EQ(recorder.Take(), Log{"text"});
}

TEST(ParamTextControlTest, TheGestureReachesTheParameterOncePerBracket)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 3.0);
    CParamTextControl control(nullptr);
    Core::TIConnect<Param>& connection = control;
    connection.Connect(param.get());
    EXPECT_EQ(control.GetParam(), param.get());
    CEventRecorder recorder;
    recorder.Watch(control.GetBeginCaptureEvent(), "own begin");
    recorder.Watch(control.GetEndCaptureEvent(), "own end");
    recorder.Watch(param->GetBeginCaptureEvent(), "param begin");
    recorder.Watch(param->GetEndCaptureEvent(), "param end");

    // Ending a gesture that was never begun must be silent, and must not upset the bracket opened
    // next.
    control.EndCapture();
    EXPECT_EQ(recorder.Take(), Log{});
    control.BeginCapture();
    // The doubled begin and end calls still give one gesture: each of the four events appears once
    // in the log.
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    control.SetValue("4");
    control.EndCapture();
    control.EndCapture();
    EXPECT_FALSE(control.IsCaptured());
    // The control's own events enclose the parameter's, so a listener of the control hears the
    // beginning before the parameter does and the end after it.
    EXPECT_EQ(recorder.Take(), (Log{"own begin", "param begin", "param end", "own end"}));
    EXPECT_EQ(param->GetValue(), 4.0);
}

TEST(ParamTextControlTest, DisconnectingStopsWritingAndFollowing)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 3.0);
    CParamTextControl control(param.get());
    control.Disconnect();
    EXPECT_EQ(control.GetParam(), nullptr);
    // After Disconnect the control behaves like an unbound one: "8" is stored as text while the
    // parameter stays at 3.0, and the later change to 5.0 does not overwrite the text.
    control.SetValue("8");
    EXPECT_EQ(param->GetValue(), 3.0);
    param->SetValue(5.0);
    EXPECT_STREQ(control.GetValue(), "8");
}

TEST(ParamTextControlTest, DestroyedMidGestureEndsTheParametersGesture)
{
    auto param = MakeParam(kParamTypeReal, 0.0, 10.0, 3.0);
    CEventRecorder recorder;
    recorder.Watch(param->GetBeginCaptureEvent(), "param begin");
    recorder.Watch(param->GetEndCaptureEvent(), "param end");
    {
        // The inner block destroys the control while its gesture is open. The parameter and the
        // recorder are declared outside it, so they live on to show that the destructor closed the
        // gesture.
        CParamTextControl control(param.get());
        control.BeginCapture();
    }
    EXPECT_EQ(recorder.Take(), (Log{"param begin", "param end"}));
    EXPECT_FALSE(param->IsCaptured());
}

// A gesture open while the control lets go of its parameter (an edit box whose dialog closes
// on Return) ends on that parameter and goes on on the next one, which hears its own end.
TEST(ParamTextControlTest, ConnectedElsewhereMidGestureEndsItOnTheParameterLeft)
{
    auto first = MakeParam(kParamTypeReal, 0.0, 10.0, 3.0);
    auto second = MakeParam(kParamTypeReal, 0.0, 10.0, 3.0);
    CParamTextControl control(first.get());
    CEventRecorder recorder;
    recorder.Watch(first->GetBeginCaptureEvent(), "first begin");
    recorder.Watch(first->GetEndCaptureEvent(), "first end");
    recorder.Watch(second->GetBeginCaptureEvent(), "second begin");
    recorder.Watch(second->GetEndCaptureEvent(), "second end");
    recorder.Watch(control.GetBeginCaptureEvent(), "own begin");
    recorder.Watch(control.GetEndCaptureEvent(), "own end");
    control.BeginCapture();
    // Connecting the parameter that is already bound must not interrupt the gesture: the log holds
    // a single begin for the first parameter and no end before the second is connected.
    control.Connect(first.get());
    control.Connect(second.get());
    control.Disconnect();
    // The control's own gesture outlives its binding. Disconnect ends it on the second parameter
    // only, and the control stays captured until EndCapture, which then fires just its own end.
    EXPECT_TRUE(control.IsCaptured());
    control.EndCapture();
    EXPECT_EQ(recorder.Take(), (Log{"own begin", "first begin", "first end", "second begin",
                                    "second end", "own end"}));
    EXPECT_FALSE(first->IsCaptured());
    EXPECT_FALSE(second->IsCaptured());
}

} // namespace
} // namespace Mirren::DataModel::Controls
