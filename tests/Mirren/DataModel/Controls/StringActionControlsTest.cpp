// String viewers and controls, and the action control: when their change events fire on binding
// and unbinding, writes and gestures passed on to the string, and the action's enabled state and
// description followed in order.
#include "Mirren/DataModel/Controls/ActionControl.h"
#include "Mirren/DataModel/Controls/StringControl.h"

#include "ControlProbes.h"

#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::DataModel::Controls
{
namespace
{

using Objects::CAction;
using Objects::CCaptureString;
using Testing::CEventRecorder;
using Testing::Log;

// These tests bind viewers and controls to live strings and actions, then compare the exact
// sequence of events that results. A recorder logs a label for each event it watches, and Take
// returns the labels gathered since the previous Take, so each check covers just the steps before
// it and moving a step changes the expected log. The string tests read text through TextOf, which
// copies it into a std::string so that contents are compared rather than addresses. It maps null
// to a visible word, because building a std::string from a null pointer is undefined.
std::string TextOf(const char* text)
{
    return text != nullptr ? text : "(null)";
}

// Connects strings in an order that separates a new binding from a new text: unbound to "" is
// silent, "" to "same" fires, "same" to an equal "same" is silent, and "same" to "other" fires.
TEST(StringViewerTest, ChangeEventFiresOnlyWhenTheShownTextChanges)
{
    CCaptureString first("same");
    CCaptureString second("same");
    CCaptureString other("other");
    CCaptureString empty("");
    CStringViewer viewer;
    CEventRecorder recorder;
    recorder.Watch(viewer.GetValueChangedEvent(), "text");

    // Unbound counts as the empty text.
    viewer.Connect(&empty);
    EXPECT_EQ(recorder.Take(), Log{});
    viewer.Connect(&first);
    EXPECT_EQ(recorder.Take(), Log{"text"});
    viewer.Connect(&second);
    // The two strings are different objects with equal text, so the event depends on the text and
    // not on which string is bound.
    EXPECT_EQ(recorder.Take(), Log{});
    viewer.Connect(&other);
    EXPECT_EQ(recorder.Take(), Log{"text"});
    EXPECT_EQ(TextOf(viewer.GetValue()), "other");

    // A write to the bound string must reach the viewer's listeners as well, not only a change of
    // binding.
    other.SetValue("changed");
    EXPECT_EQ(recorder.Take(), Log{"text"});
    // The strings left behind no longer reach the viewer.
    first.SetValue("x");
    second.SetValue("y");
    EXPECT_EQ(recorder.Take(), Log{});

    viewer.Disconnect();
    // Unbinding is silent even though the value goes from "changed" to null, so a listener cannot
    // learn of it from this event.
    EXPECT_EQ(recorder.Take(), Log{});
    EXPECT_EQ(viewer.GetValue(), nullptr);
    other.SetValue("again");
    EXPECT_EQ(recorder.Take(), Log{});
}

TEST(StringViewerTest, AnswersTheStringsDescriptionOrAnEmptyOne)
{
    CCaptureString string("text");
    string.GetWritableInfo().SetDefault("fallback");
    CStringViewer viewer;
    EXPECT_STREQ(viewer.GetInfo().GetDefault(), "");
    EXPECT_STREQ(viewer.GetInfo().GetName(), "");
    // The text is handed out as a new array that the caller must release with delete[]. Unlike
    // GetValue, which gives null when nothing is bound, this gives an empty text.
    const std::unique_ptr<const char[]> unbound(viewer.GetValueAsText());
    EXPECT_STREQ(unbound.get(), "");

    viewer.Connect(&string);
    EXPECT_STREQ(viewer.GetInfo().GetDefault(), "fallback");
    // Comparing addresses shows that the viewer passes on the string's own description and not a
    // copy.
    EXPECT_EQ(&viewer.GetConstInfo(), &string.GetInfo());
    const std::unique_ptr<const char[]> bound(viewer.GetValueAsText());
    EXPECT_STREQ(bound.get(), "text");
}

TEST(StringControlTest, UnboundIgnoresWritesAndOnlyFlagsItsOwnGesture)
{
    CStringControl control;
    CEventRecorder recorder;
    recorder.Watch(control.GetValueChangedEvent(), "text");
    recorder.Watch(control.GetBeginCaptureEvent(), "begin");
    recorder.Watch(control.GetEndCaptureEvent(), "end");

    control.SetValue("ignored");
    control.SetValueFromText("ignored");
    EXPECT_EQ(control.GetValue(), nullptr);
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    // The log holds "begin" alone, which also proves that the two ignored writes fired no "text".
    EXPECT_EQ(recorder.Take(), Log{"begin"});
    control.EndCapture();
    EXPECT_EQ(recorder.Take(), Log{"end"});
}

TEST(StringControlTest, WritesAndGesturesReachTheStringInOrder)
{
    CCaptureString string("start");
    CStringControl control(&string);
    CEventRecorder recorder;
    recorder.Watch(control.GetValueChangedEvent(), "text");
    recorder.Watch(control.GetBeginCaptureEvent(), "control begin");
    recorder.Watch(control.GetEndCaptureEvent(), "control end");
    recorder.Watch(string.GetBeginCaptureEvent(), "string begin");
    recorder.Watch(string.GetEndCaptureEvent(), "string end");

    // Ending a gesture that was never begun must leave no trace: the expected log starts with
    // "control begin".
    control.EndCapture();
    control.BeginCapture();
    control.BeginCapture();
    control.SetValue("typed");
    control.SetValueFromText("read");
    control.EndCapture();
    control.EndCapture();
    // The string's gesture is nested inside the control's: the control announces the start first
    // and the end last. Both writes fall between, one "text" each, and the repeated begin and end
    // calls add nothing.
    EXPECT_EQ(recorder.Take(), (Log{"control begin", "string begin", "text", "text",
                                    "string end", "control end"}));
    EXPECT_EQ(TextOf(string.GetValue()), "read");
    EXPECT_EQ(TextOf(control.GetValue()), "read");
}

TEST(StringControlTest, RebindingMovesWritesAndDestructionEndsAnOpenGesture)
{
    CCaptureString first("a");
    CCaptureString second("b");
    {
        // The control lives in an inner block so that its destructor runs while both strings still
        // exist and can be examined.
        CStringControl control(&first);
        control.Connect(&second);
        EXPECT_EQ(control.GetWritableString(), &second);
        control.SetValue("written");
        EXPECT_EQ(TextOf(first.GetValue()), "a");
        EXPECT_EQ(TextOf(second.GetValue()), "written");
        // This gesture is left open on purpose; only the control's destructor can end it.
        control.BeginCapture();
        EXPECT_TRUE(second.IsCaptured());
    }
    EXPECT_FALSE(second.IsCaptured());
    EXPECT_FALSE(first.IsCaptured());
    // Nothing of the control is left on either string.
    first.SetValue("later");
    // No assertion follows these writes. A listener left behind by the destroyed control would be
    // called here, which would show up as a crash or a memory checker report.
    second.SetValue("later");
}

TEST(ActionControlTest, FollowsTheActionsEnabledState)
{
    CAction action(nullptr, false);
    // The action is disabled before binding so that it matches the unbound control, which also
    // reports disabled. Enabling it later is then a real change from false to true.
    action.SetEnabled(false);
    CActionControl control;
    EXPECT_FALSE(control.IsEnabled());
    control.Connect(&action);
    EXPECT_FALSE(control.IsEnabled());
    EXPECT_EQ(control.GetAction(), &action);

    // Recording starts after Connect, so the events of binding itself stay out of the log.
    CEventRecorder recorder;
    recorder.Watch(control.GetEnabledChangedEvent(), "enabled");
    recorder.Watch(control.GetInfoChangedEvent(), "info");
    action.SetEnabled(true);
    EXPECT_TRUE(control.IsEnabled());
    EXPECT_EQ(recorder.Take(), Log{"enabled"});
    action.GetWritableInfo().SetName("Load");
    EXPECT_EQ(recorder.Take(), Log{"info"});
}

TEST(ActionControlTest, ConnectingFiresActionEnabledAndInfoInOrder)
{
    CAction disabled(nullptr, false);
    disabled.SetEnabled(false);
    CAction enabled(nullptr, false);
    CAction alsoEnabled(nullptr, false);
    CActionControl control(&disabled);
    CEventRecorder recorder;
    recorder.Watch(control.GetActionChangedEvent(), "action");
    recorder.Watch(control.GetEnabledChangedEvent(), "enabled");
    recorder.Watch(control.GetInfoChangedEvent(), "info");

    control.Connect(&enabled);
    // The control moves from a disabled to an enabled action, so all three events fire. "info"
    // comes last, and it fires on the next connection too, where "enabled" is left out.
    EXPECT_EQ(recorder.Take(), (Log{"action", "enabled", "info"}));
    // The enabled state did not change.
    control.Connect(&alsoEnabled);
    EXPECT_EQ(recorder.Take(), (Log{"action", "info"}));

    // The actions left behind no longer reach the control; unbinding fires nothing.
    disabled.SetEnabled(true);
    enabled.SetEnabled(false);
    enabled.GetWritableInfo().SetName("old");
    EXPECT_EQ(recorder.Take(), Log{});
    control.Disconnect();
    EXPECT_EQ(recorder.Take(), Log{});
    // The control falls back from enabled to disabled without an "enabled" event, so code that
    // unbinds must read the state itself.
    EXPECT_FALSE(control.IsEnabled());
    alsoEnabled.SetEnabled(false);
    EXPECT_EQ(recorder.Take(), Log{});
}

TEST(ActionControlTest, GestureIsTheControlsOwn)
{
    CAction action(nullptr, false);
    CActionControl control(&action);
    CEventRecorder recorder;
    recorder.Watch(control.GetBeginCaptureEvent(), "begin");
    recorder.Watch(control.GetEndCaptureEvent(), "end");
    control.BeginCapture();
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    // One end closes the gesture after two begins, so begins are not counted.
    control.EndCapture();
    EXPECT_EQ(recorder.Take(), (Log{"begin", "end"}));
}

} // namespace
} // namespace Mirren::DataModel::Controls
