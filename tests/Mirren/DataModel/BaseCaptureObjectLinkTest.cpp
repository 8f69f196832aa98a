// The link machinery: when the hooks of a derived link run, how gestures on the source reach the
// target, and pausing, enabling and reconnecting in the middle of a gesture.
#include "Mirren/DataModel/BaseCaptureObjectLink.h"

#include "Mirren/DataModel/CaptureParam.h"

#include "CaptureProbes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Mirren::DataModel
{
namespace
{

using Objects::CCaptureParam;
using Objects::IConstParamInfo;
using Testing::CEventCounter;
using Source = TIConstCaptureObject<double, IConstParamInfo>;
using Target = TICaptureObject<double, IConstParamInfo>;

// Writes nothing; records every hook call as one word, in order.
class CRecordingLink final : public TBaseCaptureObjectLink<Source, Target>
{
public:
    using TBaseCaptureObjectLink::TBaseCaptureObjectLink;

    std::string calls;

protected:
    void Update() override { Record("Update"); }
    void OnEnabled() override { Record("OnEnabled"); }
    void OnDisabled() override { Record("OnDisabled"); }
    void OnSourceChanging() override { Record("OnSourceChanging"); }
    void OnSourceChanged() override { Record("OnSourceChanged"); }
    void OnTargetChanging() override { Record("OnTargetChanging"); }
    void OnTargetChanged() override { Record("OnTargetChanged"); }

private:
    void Record(const char* call)
    {
        // The separator goes between words and not before the first, so two calls read "OnEnabled
        // Update" and no call leaves the string empty, exactly as the expected texts are written.
        if (!calls.empty())
            calls += ' ';
        calls += call;
    }
};

void SetUnitRange(CCaptureParam& param)
{
    param.GetWritableInfo().SetMin(0.0);
    param.GetWritableInfo().SetMax(1.0);
}

// Tests declare this before their link, so the link is destroyed first and its ends outlive it.
// Where a gesture has to move off the first target, otherSource serves as a second target too.
struct SEnds
{
    SEnds()
    {
        SetUnitRange(source);
        SetUnitRange(target);
        SetUnitRange(otherSource);
    }
    CCaptureParam source;
    CCaptureParam target;
    CCaptureParam otherSource;
};

// Each row builds new ends and a new link, brings the link into its starting state, forgets the
// hooks this ran, and then compares the calls of one step. The strings are exact: an extra hook, a
// lost one or a changed order fails the row.
TEST(BaseCaptureObjectLinkTest, HooksRunInOrder)
{
    using Step = std::function<void(CRecordingLink&, SEnds&)>;
    const struct
    {
        const char* name;
        bool isEnabled;
        bool isTriggerOnModifyOnly;
        Step act;
        const char* expectedCalls;
    } kCases[] = {
        {"enable", false, false, [](auto& l, auto&) { l.SetEnabled(true); }, "OnEnabled Update"},
        {"enable, trigger on modify only", false, true, [](auto& l, auto&) { l.SetEnabled(true); },
         "OnEnabled"},
        {"enable again", true, false, [](auto& l, auto&) { l.SetEnabled(true); }, ""},
        {"disable", true, false, [](auto& l, auto&) { l.SetEnabled(false); }, "OnDisabled"},
        {"source changes", true, false, [](auto&, auto& e) { e.source.SetValue(0.5); }, "Update"},
        {"source changes, trigger on modify only", true, true,
         [](auto&, auto& e) { e.source.SetValue(0.5); }, "Update"},
        {"source changes, disabled", false, false, [](auto&, auto& e) { e.source.SetValue(0.5); },
         ""},
        {"source changes, paused", true, false,
         [](auto& l, auto& e) {
             l.Pause(true);
             e.source.SetValue(0.5);
         },
         ""},
        {"resume", true, false,
         [](auto& l, auto&) {
             // Only the second call shows up in the expectation: resuming goes through a full
             // disable and enable, and the Update at its end lets a derived link catch up on
             // changes missed while paused.
             l.Pause(true);
             l.Pause(false);
         },
         "OnDisabled OnEnabled Update"},
        {"resume, trigger on modify only", true, true,
         [](auto& l, auto&) {
             l.Pause(true);
             l.Pause(false);
         },
         "OnDisabled OnEnabled"},
        {"resume, disabled", false, false,
         [](auto& l, auto&) {
             // Resuming must not turn on a link that was off before the pause, so neither call
             // runs a hook.
             l.Pause(true);
             l.Pause(false);
         },
         ""},
        {"connect, enabled", true, false, [](auto& l, auto& e) { l.Connect(&e.otherSource); },
         "OnDisabled OnSourceChanging OnSourceChanged OnEnabled Update"},
        {"connect, disabled", false, false, [](auto& l, auto& e) { l.Connect(&e.otherSource); },
         "OnSourceChanging OnSourceChanged"},
        {"connect target, enabled", true, false,
         [](auto& l, auto& e) { l.ConnectTarget(&e.target); },
         "OnTargetChanging OnTargetChanged Update"},
        {"connect target, trigger on modify only", true, true,
         [](auto& l, auto& e) { l.ConnectTarget(&e.target); },
         "OnTargetChanging OnTargetChanged"},
        {"connect no target", true, false, [](auto& l, auto&) { l.ConnectTarget(nullptr); },
         "OnTargetChanging OnTargetChanged"},
        {"disconnect, enabled", true, false, [](auto& l, auto&) { l.Disconnect(); },
         "OnTargetChanging OnTargetChanged OnDisabled OnSourceChanging OnSourceChanged"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SEnds ends;
        CRecordingLink link(&ends.source, &ends.target);
        link.SetTriggerOnModifyOnly(c.isTriggerOnModifyOnly);
        link.SetEnabled(c.isEnabled);
        link.calls.clear();
        c.act(link, ends);
        EXPECT_EQ(link.calls, c.expectedCalls);
    }
}

TEST(BaseCaptureObjectLinkTest, ConstructionRunsNoHookAndWritesNothing)
{
    SEnds ends;
    // Both ends are known from the constructor on, but the link stays passive until
    // SetEnabled(true); constructing it alone brings no first write to the target.
    const CRecordingLink link(&ends.source, &ends.target);
    EXPECT_EQ(link.calls, "");
    EXPECT_FALSE(link.IsEnabled());
    EXPECT_FALSE(link.IsPaused());
    EXPECT_EQ(link.GetSource(), &ends.source);
    EXPECT_EQ(link.GetTarget(), &ends.target);
}

TEST(BaseCaptureObjectLinkTest, EnabledChangedFiresOnRealChangesAndAroundAReconnection)
{
    SEnds ends;
    CRecordingLink link(&ends.source, &ends.target);
    const CEventCounter changed(link.GetEnabledChangedEvent());
    link.SetEnabled(true);
    link.SetEnabled(true);
    EXPECT_EQ(changed.GetCount(), 1);
    // A resume runs OnDisabled and OnEnabled, as HooksRunInOrder shows, yet the enabled state seen
    // from outside does not change, so nothing is announced.
    link.Pause(true);
    link.Pause(false);
    EXPECT_EQ(changed.GetCount(), 1);
    // Reconnecting an enabled link disables it against the old source and enables it again.
    link.Connect(&ends.otherSource);
    // One from the first enabling plus two from the reconnection, off and on again: 1 + 2 = 3.
    EXPECT_EQ(changed.GetCount(), 3);
    EXPECT_TRUE(link.IsEnabled());
}

TEST(BaseCaptureObjectLinkTest, EnablingWithoutSourceOnlyStoresTheState)
{
    CCaptureParam target;
    CRecordingLink link(nullptr, &target);
    const CEventCounter changed(link.GetEnabledChangedEvent());
    // The stored state and its event do not depend on a source, but without one this call runs
    // neither OnEnabled nor Update.
    link.SetEnabled(true);
    EXPECT_TRUE(link.IsEnabled());
    EXPECT_EQ(changed.GetCount(), 1);
    EXPECT_EQ(link.calls, "");
}

TEST(BaseCaptureObjectLinkTest, GesturesAreMirroredOnlyWhenForwarding)
{
    const struct
    {
        bool isForwardCapture;
        bool isTargetCapturedDuringGesture;
    } kCases[] = {{true, true}, {false, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.isForwardCapture);
        SEnds ends;
        CRecordingLink link(&ends.source, &ends.target);
        link.SetForwardCapture(c.isForwardCapture);
        link.SetEnabled(true);
        const CEventCounter begins(ends.target.GetBeginCaptureEvent());
        const CEventCounter targetEnds(ends.target.GetEndCaptureEvent());

        ends.source.BeginCapture();
        // True in both rows: it tells that the link is following a gesture of the source, not that
        // the target was captured. With forwarding off the target stays free, as the next
        // expectation shows.
        EXPECT_TRUE(link.IsCaptureForwarded());
        EXPECT_EQ(ends.target.IsCaptured(), c.isTargetCapturedDuringGesture);

        ends.source.EndCapture();
        EXPECT_FALSE(link.IsCaptureForwarded());
        EXPECT_FALSE(ends.target.IsCaptured());
        const int expectedCount = c.isForwardCapture ? 1 : 0;
        EXPECT_EQ(begins.GetCount(), expectedCount);
        EXPECT_EQ(targetEnds.GetCount(), expectedCount);
    }
}

TEST(BaseCaptureObjectLinkTest, GesturesAreIgnoredWhileDisabledOrWithoutTarget)
{
    SEnds ends;
    // Not enabled, so it has to ignore the source although both ends are there. The other link is
    // enabled but has nothing to pass the gesture to.
    CRecordingLink disabled(&ends.source, &ends.target);
    CRecordingLink withoutTarget(&ends.source, nullptr);
    withoutTarget.SetEnabled(true);
    ends.source.BeginCapture();
    EXPECT_FALSE(disabled.IsCaptureForwarded());
    EXPECT_FALSE(withoutTarget.IsCaptureForwarded());
    EXPECT_FALSE(ends.target.IsCaptured());
}

TEST(BaseCaptureObjectLinkTest, EnablingDuringAGestureBeginsItOnTheTargetAndDisablingEndsIt)
{
    SEnds ends;
    CRecordingLink link(&ends.source, &ends.target);
    // The begin event is over before the link is enabled, so SetEnabled cannot wait for it and has
    // to take the gesture from the source's current state.
    ends.source.BeginCapture();
    link.SetEnabled(true);
    EXPECT_TRUE(ends.target.IsCaptured());
    EXPECT_TRUE(link.IsCaptureForwarded());
    // The source is still captured here, and its later end will not reach the target through a
    // disabled link, so disabling has to close the target's gesture itself.
    link.SetEnabled(false);
    EXPECT_FALSE(ends.target.IsCaptured());
    EXPECT_FALSE(link.IsCaptureForwarded());
}

TEST(BaseCaptureObjectLinkTest, DisablingLeavesAGestureItDidNotBeginAlone)
{
    SEnds ends;
    CRecordingLink link(&ends.source, &ends.target);
    link.SetForwardCapture(false);
    link.SetEnabled(true);
    ends.source.BeginCapture();
    // Someone else (the user on the target's own knob) holds the target's gesture.
    ends.target.BeginCapture();
    // The link follows the source's gesture here but passed none on, because forwarding is off.
    // Ending the target's gesture now would cut off the one begun directly on the target.
    link.SetEnabled(false);
    EXPECT_TRUE(ends.target.IsCaptured());
}

TEST(BaseCaptureObjectLinkTest, PausingDuringAGestureAndResuming)
{
    const struct
    {
        const char* name;
        bool isSourceCapturedAtResume;
        int expectedTargetBegins;
        int expectedTargetEnds;
    } kCases[] = {
        // The paused link missed the source's end: resuming ends the target's gesture.
        {"gesture over", false, 1, 1},
        // Still dragging: the target's gesture is ended and begun again.
        {"gesture still running", true, 2, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SEnds ends;
        CRecordingLink link(&ends.source, &ends.target);
        link.SetEnabled(true);
        const CEventCounter begins(ends.target.GetBeginCaptureEvent());
        const CEventCounter endCounter(ends.target.GetEndCaptureEvent());
        ends.source.BeginCapture();
        link.Pause(true);
        // Pausing leaves the target's gesture open; it is settled on resume, when the source's
        // state is looked at again.
        EXPECT_TRUE(ends.target.IsCaptured());
        if (!c.isSourceCapturedAtResume)
            ends.source.EndCapture();
        link.calls.clear();
        ends.source.SetValue(0.5);
        EXPECT_EQ(link.calls, "");

        // Resuming ends the gesture passed on earlier and begins one again if the source is still
        // captured. With the drag running that makes begins 1 + 1 = 2 and ends 1; with it over,
        // begins stay at 1 and the one end comes from here.
        link.Pause(false);
        EXPECT_EQ(ends.target.IsCaptured(), c.isSourceCapturedAtResume);
        EXPECT_EQ(link.IsCaptureForwarded(), c.isSourceCapturedAtResume);
        EXPECT_EQ(begins.GetCount(), c.expectedTargetBegins);
        EXPECT_EQ(endCounter.GetCount(), c.expectedTargetEnds);
        EXPECT_TRUE(link.IsEnabled());
    }
}

TEST(BaseCaptureObjectLinkTest, DroppingATargetEndsTheGesturePassedToIt)
{
    using Drop = std::function<void(CRecordingLink&, SEnds&)>;
    const struct
    {
        const char* name;
        Drop drop;
    } kCases[] = {
        {"disconnect", [](auto& l, auto&) { l.Disconnect(); }},
        {"another target", [](auto& l, auto& e) { l.ConnectTarget(&e.otherSource); }},
        {"no target", [](auto& l, auto&) { l.ConnectTarget(nullptr); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SEnds ends;
        CRecordingLink link(&ends.source, &ends.target);
        link.SetEnabled(true);
        ends.source.BeginCapture();
        c.drop(link, ends);
        // The dropped target hears nothing more from the link, so a gesture left open on it could
        // not be ended by the source any more.
        EXPECT_FALSE(ends.target.IsCaptured());
        // Also false for the row with another target: the link does not take up the gesture still
        // running on the source for the new target.
        EXPECT_FALSE(link.IsCaptureForwarded());
        EXPECT_TRUE(link.IsEnabled());
    }
}

TEST(BaseCaptureObjectLinkTest, DisconnectKeepsTheEnabledStateForTheNextEnds)
{
    SEnds ends;
    CRecordingLink link(&ends.source, &ends.target);
    link.SetEnabled(true);
    // Drops both ends but not the enabled state, so the link becomes active again once it gets new
    // ones, without another SetEnabled.
    link.Disconnect();
    EXPECT_EQ(link.GetSource(), nullptr);
    EXPECT_EQ(link.GetTarget(), nullptr);
    EXPECT_TRUE(link.IsEnabled());

    link.calls.clear();
    ends.source.SetValue(0.5);
    EXPECT_EQ(link.calls, "");
    // The link is still enabled, so the new target is written (the derived link's Update copes
    // with the missing source), and the new source enables it for real.
    link.ConnectTarget(&ends.target);
    link.Connect(&ends.source);
    // Three calls come from ConnectTarget and four from Connect. There is no OnDisabled before
    // OnSourceChanging, unlike when an enabled link changes its source, because there was no old
    // source to disable against.
    EXPECT_EQ(link.calls, "OnTargetChanging OnTargetChanged Update OnSourceChanging "
                          "OnSourceChanged OnEnabled Update");
}

} // namespace
} // namespace Mirren::DataModel
