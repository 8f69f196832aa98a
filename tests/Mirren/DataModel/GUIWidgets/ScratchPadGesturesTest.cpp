// The pads' gestures on the headless desktop, through pads bound to three recording parameters:
// drags, the click pad's press, the reset press and button, the wheel and its timed end, the
// keys, the focus loss and the fine-edit dialog of z. Every row checks the values and that each
// parameter moved was bracketed once, in the order x, y, z.
#include "Mirren/DataModel/GUIWidgets/ParamScratchPad.h"

#include "Mirren/DataModel/GUIWidgets/GUISysParamFineEditDialog.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "Platform/Keyboard.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"
#include "tests/Support/CaptureOrderLog.h"
#include "tests/Support/CharacterKeyTyping.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using Platform::Headless::EMouseButton;
using Strings = std::vector<std::string>;

// Top left corner of the pad in the host. It is off the origin, so a wrong coordinate space shows
// in the click pad's values and the dialogs' places.
constexpr C2DPoint kPadAt{40, 40};

// Counts changes of the pushed flag; the reset test expects none.
struct CPadPushCounter final : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

[[nodiscard]] bool HasEntry(const Strings& entries, const std::string& entry)
{
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// Each test starts with a scratch pad on the harness's timers and may swap it for another pad. The
// parameters and the capture log stay the same across a swap, so a gesture that one pad leaves
// open can still be seen to end.
class ScratchPadGesturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.IsShown());
        captures.Watch(x.Get(), "x");
        captures.Watch(y.Get(), "y");
        captures.Watch(z.Get(), "z");
        MakeScratchPad(&harness.GetTimerProvider());
    }
    // Takes the pad down while the harness, the parameters and the log it reports to are still
    // alive.
    void TearDown() override { DropPad(); }

    // A null timer provider is allowed: each wheel notch then ends its gesture at once. The size
    // of 100 x 60 leaves room for drags over the pixel range of 40.
    void MakeScratchPad(System::ITimerProvider* timers)
    {
        // The old pad must leave the harness first, as the assignment in Place would otherwise
        // destroy a widget that is still hosted.
        DropPad();
        auto made = std::make_unique<CParamScratchPad>(&x.Get(), &y.Get(), &z.Get(), timers);
        made->SetSize({100, 60});
        // Taken before the move; handing over the unique_ptr leaves the object at the same
        // address.
        scratch = made.get();
        Place(std::move(made));
    }
    // Leaves scratch null, so tests on this pad go through pad, MouseControl or KeyboardControl.
    void MakeClickPad(Core::C2DSize size)
    {
        DropPad();
        auto made = std::make_unique<CGUIInvisibleParamPad>(
            &x.Get(), &y.Get(), &z.Get(), &harness.GetTimerProvider());
        made->SetSize(size);
        Place(std::move(made));
    }
    void Place(std::unique_ptr<GUI::CLightWidget> made)
    {
        pad = std::move(made);
        harness.AddWidget(*pad, kPadAt, false);
        // Lets an earlier press grow old, so the first press on the new pad does not count as the
        // second half of a double click.
        harness.LetDoubleClickTimePass();
    }
    void DropPad()
    {
        // Nothing is placed on the first call from SetUp, nor in TearDown after a test has dropped
        // the pad itself.
        if (!pad)
            return;
        // Removal comes before destruction, so the harness does not hold a widget that is gone.
        harness.RemoveWidget(*pad);
        pad.reset();
        scratch = nullptr;
    }
    // A host point: for the 100 x 60 pad at (40, 40) it is (90, 70).
    [[nodiscard]] C2DPoint Centre() const
    {
        const Core::C2DSize size = pad->GetSize();
        return {kPadAt.x + size.width / 2, kPadAt.y + size.height / 2};
    }
    // Sets the values outside any gesture and forgets what was recorded.
    void Start(double xValue, double yValue, double zValue)
    {
        x->SetValue(xValue);
        y->SetValue(yValue);
        z->SetValue(zValue);
        (void)captures.Take();
    }
    // Brings both the pointer and the focus to the pad for the wheel and key events that follow. A
    // failed ASSERT here leaves just this helper, and the test itself runs on.
    void FocusPad()
    {
        harness.MoveTo(Centre());
        pad->SetFocus(true);
        ASSERT_TRUE(pad->HasFocus());
        (void)captures.Take();
    }
    // Window frames are read in screen coordinates, so host points are converted before they are
    // compared.
    [[nodiscard]] Platform::CPoint OnScreen(C2DPoint point)
    {
        return Corvex::Testing::ClientPointOnScreen(harness, point);
    }
    // Serves both kinds of pad. The cast is to a reference, so a handler of another type throws
    // std::bad_cast instead of giving null.
    [[nodiscard]] CScratchPadMouseControl& MouseControl() const
    {
        return dynamic_cast<CScratchPadMouseControl&>(pad->GetMouseHandler());
    }
    [[nodiscard]] CScratchPadKeyboardControl& KeyboardControl() const
    {
        return dynamic_cast<CScratchPadKeyboardControl&>(pad->GetKeyboardHandler());
    }

    CLightWidgetHarness harness{{240, 200}};
    // Starts at 0.5 with a default of 0.1. The three defaults differ, so a reset that mixed up the
    // parameters would show.
    CRecordingParam x{Objects::kParamTypeReal, 0.0, 1.0, 0.5, 0.1};
    CRecordingParam y{Objects::kParamTypeReal, 0.0, 1.0, 0.5, 0.2};
    CRecordingParam z{Objects::kParamTypeReal, 0.0, 1.0, 0.5, 0.3};
    Corvex::Testing::CCaptureOrderLog captures;
    std::unique_ptr<GUI::CLightWidget> pad;
    // Does not own the pad: it points into pad while that is a scratch pad and is null otherwise.
    CParamScratchPad* scratch = nullptr;
};

TEST_F(ScratchPadGesturesTest, ADragKeepsItsOriginAndClampsAtTheEnds)
{
    Start(0.3, 0.5, 0.5);
    const C2DPoint from = Centre();
    harness.MoveTo(from);
    harness.Press();
    // The pixel range is 40, so 20 px add 0.5 to the 0.3 held at the press.
    harness.MoveTo({from.x + 20, from.y});
    EXPECT_NEAR(x->GetValue(), 0.8, 1e-9);
    // 0.3 + 40 / 40 = 1.3 is held at 1.
    harness.MoveTo({from.x + 40, from.y});
    EXPECT_DOUBLE_EQ(x->GetValue(), 1.0);
    // 0.3 + 30 / 40 is still beyond the end.
    harness.MoveTo({from.x + 30, from.y});
    // Counting back from the clamped 1 would give 0.75 here, so this shows that the drag still
    // measures from its origin.
    EXPECT_DOUBLE_EQ(x->GetValue(), 1.0);
    harness.Release();
    EXPECT_DOUBLE_EQ(y->GetValue(), 0.5);
    // The press opens gestures for both x and y, even though the drag runs sideways and y does not
    // change.
    EXPECT_EQ(captures.Take(), (Strings{"x begin", "y begin", "x end", "y end"}));
}

TEST_F(ScratchPadGesturesTest, ShiftMakesTheDragTenTimesFinerWithoutAJump)
{
    Start(0.3, 0.5, 0.5);
    const C2DPoint from = Centre();
    harness.MoveTo(from);
    harness.HoldKey(Platform::Vk::Shift, true);
    harness.Press();
    harness.MoveTo({from.x + 20, from.y});
    harness.Release();
    harness.HoldKey(Platform::Vk::Shift, false);
    // With Shift the 20 px count a tenth: 20 / 400 = 0.05 on top of 0.3.
    EXPECT_NEAR(x->GetValue(), 0.35, 1e-9);
    EXPECT_EQ(captures.Take(), (Strings{"x begin", "y begin", "x end", "y end"}));

    // 12 px at full speed, Shift, 20 px fine.
    harness.LetDoubleClickTimePass();
    Start(0.3, 0.5, 0.5);
    harness.MoveTo(from);
    harness.Press();
    harness.MoveTo({from.x + 12, from.y});
    EXPECT_NEAR(x->GetValue(), 0.6, 1e-9);
    harness.HoldKey(Platform::Vk::Shift, true);
    // The same point again, now with Shift. Measured from the old origin at the fine rate it would
    // fall to 0.3 + 12 / 400 = 0.33, so the drag has to take a new origin at the change of speed.
    harness.MoveTo({from.x + 12, from.y});
    EXPECT_NEAR(x->GetValue(), 0.6, 1e-9);
    harness.MoveTo({from.x + 32, from.y});
    // 0.6 from the fast part plus 20 / 400 from the fine part.
    EXPECT_NEAR(x->GetValue(), 0.65, 1e-9);
    harness.Release();
    harness.HoldKey(Platform::Vk::Shift, false);
    // The change of speed in the middle opens no second gesture.
    EXPECT_EQ(captures.Take(), (Strings{"x begin", "y begin", "x end", "y end"}));
}

TEST_F(ScratchPadGesturesTest, DraggingUpByTheRangeMovesYOverTheWholeRange)
{
    Start(0.5, 0.0, 0.5);
    // Starts at row 55 of 60, so the 40 px upwards end at row 15, still on the pad.
    const C2DPoint from{Centre().x, kPadAt.y + 55};
    harness.MoveTo(from);
    harness.Press();
    harness.MoveTo({from.x, from.y - 20});
    // 20 / 40 = 0.5: the divisor is the pixel range, not the pad's height of 60.
    EXPECT_NEAR(y->GetValue(), 0.5, 1e-9);
    harness.MoveTo({from.x, from.y - 40});
    harness.Release();
    EXPECT_DOUBLE_EQ(y->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.5);
}

TEST_F(ScratchPadGesturesTest, TheResetPressResetsAllThreeWithoutADrag)
{
    for (const bool isCtrl : {false, true})
    {
        SCOPED_TRACE(isCtrl);
        // A new pad for each pass, so the modifier set for Ctrl does not carry over from one pass
        // to another.
        MakeScratchPad(&harness.GetTimerProvider());
        if (isCtrl)
            scratch->GetMouseControl().SetResetModifierKey(3);
        CPadPushCounter onPushed;
        scratch->GetPushableState().GetPushedChangedEvent().AddListener(onPushed);
        // Vk::Menu is the Alt key, which resets as long as no other modifier is set.
        const unsigned modifier = isCtrl ? Platform::Vk::Control : Platform::Vk::Menu;
        Start(0.7, 0.7, 0.7);
        harness.MoveTo(Centre());
        harness.HoldKey(modifier, true);
        harness.Press();
        // Let go before the move below, so that move is an ordinary one with the button held and
        // would drag if the press had started a drag.
        harness.HoldKey(modifier, false);
        EXPECT_DOUBLE_EQ(x->GetValue(), 0.1);
        EXPECT_DOUBLE_EQ(y->GetValue(), 0.2);
        EXPECT_DOUBLE_EQ(z->GetValue(), 0.3);
        EXPECT_FALSE(scratch->GetPushableState().IsPushed());
        // A running drag would add 20 / 40 = 0.5 to both x and y.
        harness.MoveTo({Centre().x + 20, Centre().y - 20});
        harness.Release();
        EXPECT_DOUBLE_EQ(x->GetValue(), 0.1);
        EXPECT_DOUBLE_EQ(y->GetValue(), 0.2);
        // The count also catches a pushed state that was set and cleared again between the checks.
        EXPECT_EQ(onPushed.count, 0);
        // The three gestures overlap: x, y and z are open together before the first one ends.
        EXPECT_EQ(captures.Take(),
            (Strings{"x begin", "y begin", "z begin", "x end", "y end", "z end"}));
        // The counter dies at the end of this pass while the pad lives on, so it must be detached
        // here.
        scratch->GetPushableState().GetPushedChangedEvent().RemoveListener(onPushed);
        harness.LetDoubleClickTimePass();
    }
}

TEST_F(ScratchPadGesturesTest, TheRightButtonResetsAllThreeAsOneGestureEach)
{
    Start(0.7, 0.7, 0.7);
    harness.MoveTo(Centre());
    harness.Press(EMouseButton::Right);
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.1);
    EXPECT_DOUBLE_EQ(y->GetValue(), 0.2);
    EXPECT_DOUBLE_EQ(z->GetValue(), 0.3);
    // The gestures stay open while the button is down; the values are already reset, and the
    // release just closes them.
    EXPECT_EQ(captures.Take(), (Strings{"x begin", "y begin", "z begin"}));
    harness.Release(EMouseButton::Right);
    EXPECT_EQ(captures.Take(), (Strings{"x end", "y end", "z end"}));
}

TEST_F(ScratchPadGesturesTest, TheClickPadPutsXAndYAtThePointThenDrags)
{
    MakeClickPad({101, 41});
    // Far from the values of the point pressed, so a press that left x or y alone would show.
    Start(0.9, 0.9, 0.5);
    harness.MoveTo({kPadAt.x + 50, kPadAt.y + 40});
    harness.Press();
    // Column 50 over the full width of 101, not over 100 as a scale reaching 1 at the last column
    // would have it.
    EXPECT_NEAR(x->GetValue(), 50.0 / 101, 1e-9);
    // The bottom row is 1 / h, not 0.
    EXPECT_NEAR(y->GetValue(), 1.0 / 41, 1e-9);
    // The drag continues from there over the pad's own size.
    harness.MoveTo({kPadAt.x + 60, kPadAt.y + 40});
    EXPECT_NEAR(x->GetValue(), 60.0 / 101, 1e-9);
    harness.MoveTo({kPadAt.x + 60, kPadAt.y + 20});
    // Dragging up by 20 rows adds 20 / 41 to the 1 / 41 of the press.
    EXPECT_NEAR(y->GetValue(), 21.0 / 41, 1e-9);
    harness.Release();
    EXPECT_EQ(captures.Take(), (Strings{"x begin", "y begin", "x end", "y end"}));
}

TEST_F(ScratchPadGesturesTest, AWheelNotchMovesZByOnePosition)
{
    struct Case
    {
        const char* name;
        bool isShift;
        bool isReversed;
        double expected;
    };
    // With 11 positions a step is 1 / 10: 0.5 goes to 0.6, Shift takes a tenth of a step to 0.51,
    // and the reversed wheel goes down to 0.4.
    const Case cases[] = {
        {"one notch", false, false, 0.6},
        {"Shift", true, false, 0.51},
        {"reversed wheel", false, true, 0.4},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // No timer: each notch is its own gesture.
        MakeScratchPad(nullptr);
        scratch->GetZBinding().SetPositionsCount(11);
        scratch->GetMouseControl().SetReverseMouseWheel(row.isReversed);
        FocusPad();
        Start(0.5, 0.5, 0.5);
        if (row.isShift)
            harness.HoldKey(Platform::Vk::Shift, true);
        harness.Wheel(1);
        if (row.isShift)
            harness.HoldKey(Platform::Vk::Shift, false);
        // Start has put z back to 0.5 for this row, so the expected value is the result of a
        // single notch.
        EXPECT_NEAR(z->GetValue(), row.expected, 1e-9);
        EXPECT_DOUBLE_EQ(x->GetValue(), 0.5);
        EXPECT_EQ(captures.Take(), (Strings{"z begin", "z end"}));
        // The Shift notch must not leave the binding in fine mode, or later moves would stay ten
        // times too small.
        EXPECT_FALSE(scratch->GetZBinding().IsFineMode());
    }
}

TEST_F(ScratchPadGesturesTest, NotchesCloseTogetherAreOneGestureEndedByTheTimer)
{
    FocusPad();
    Start(0.5, 0.5, 0.5);
    for (int i = 0; i < 3; ++i)
    {
        harness.Wheel(1);
        // The first notch alone opens the gesture. Taking the log here means the empty log after
        // the loop rules out both a second begin and an early end.
        if (i == 0)
        {
            EXPECT_EQ(captures.Take(), Strings{"z begin"});
        }
        harness.AdvanceClock(100);
    }
    // No positions count is set, so a notch is worth 1 / 40 and three give 0.575.
    EXPECT_NEAR(z->GetValue(), 0.5 + 3.0 / 40, 1e-9);
    EXPECT_TRUE(captures.Take().empty());
    // Stays at -1 if the gesture does not end within the loop, which then fails the lower bound
    // below.
    int endedAfter = -1;
    // Counts from the last notch: 100 ms have passed since then, so the first step of 10 ms
    // reaches 110.
    for (int ms = 110; ms <= 500 && endedAfter < 0; ms += 10)
    {
        harness.AdvanceClock(10);
        if (!captures.Take().empty())
            endedAfter = ms;
    }
    // The wait runs from the last notch. Counted from the first one, 200 ms earlier, a delay of
    // this length would end the gesture too soon.
    EXPECT_GE(endedAfter, 200);
    EXPECT_LE(endedAfter, 400);
    harness.AdvanceClock(1000);
    EXPECT_TRUE(captures.Take().empty());
}

TEST_F(ScratchPadGesturesTest, WithoutADelayEachNotchIsItsOwnGesture)
{
    // A delay of 0 ends the gesture with the notch itself, even though this pad has a timer
    // provider.
    scratch->GetMouseControl().SetWheelEndCaptureDelay(0);
    FocusPad();
    Start(0.5, 0.5, 0.5);
    harness.Wheel(1);
    harness.Wheel(1);
    EXPECT_EQ(captures.Take(), (Strings{"z begin", "z end", "z begin", "z end"}));
}

TEST_F(ScratchPadGesturesTest, DestroyingThePadEndsAPendingWheelGestureAtOnce)
{
    FocusPad();
    Start(0.5, 0.5, 0.5);
    harness.Wheel(1);
    harness.AdvanceClock(100);
    EXPECT_EQ(captures.Take(), Strings{"z begin"});
    // The gesture is still waiting for its timer, so the pad has to close it while it goes;
    // otherwise z would stay captured.
    DropPad();
    EXPECT_EQ(captures.Take(), Strings{"z end"});
    // No tick reaches the gone pad (the address checker would catch one).
    harness.AdvanceClock(1000);
    EXPECT_TRUE(captures.Take().empty());
}

TEST_F(ScratchPadGesturesTest, KeysStepXYAndZ)
{
    struct Case
    {
        const char* name;
        unsigned key;
        int repeats;
        double dx, dy;
    };
    // An arrow moves by 1 / 40 = 0.025, so three repeats give 0.075; the page keys move y by five
    // such steps, 0.125.
    const Case cases[] = {
        {"ArrowRight x3", Platform::Vk::Right, 3, 0.075, 0},
        {"ArrowLeft", Platform::Vk::Left, 1, -0.025, 0},
        {"ArrowUp", Platform::Vk::Up, 1, 0, 0.025},
        {"ArrowDown", Platform::Vk::Down, 1, 0, -0.025},
        {"PgUp", Platform::Vk::Prior, 1, 0, 0.125},
        {"PgDn", Platform::Vk::Next, 1, 0, -0.125},
    };
    FocusPad();
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        Start(0.5, 0.5, 0.5);
        // The repeats belong to one held key, so three of them still make a single begin and end.
        harness.PressKey(row.key, row.repeats);
        EXPECT_NEAR(x->GetValue(), 0.5 + row.dx, 1e-9);
        EXPECT_NEAR(y->GetValue(), 0.5 + row.dy, 1e-9);
        // The axis that moves is the one bracketed; the other one opens no gesture.
        EXPECT_EQ(captures.Take(),
            row.dx != 0 ? (Strings{"x begin", "x end"}) : (Strings{"y begin", "y end"}));
    }
}

TEST_F(ScratchPadGesturesTest, PlusOnAReversedZLowersItsPositionAndRaisesItsValue)
{
    // Reversed, the position runs against the value, so raising the value means lowering the
    // position.
    scratch->GetZBinding().SetReverse(true);
    FocusPad();
    Start(0.5, 0.5, 0.5);
    const double position = scratch->GetZBinding().GetPosition();
    Corvex::Testing::TypeCharacterKey(Platform::Vk::OemPlus, '+');
    EXPECT_NEAR(z->GetValue(), 0.525, 1e-9);
    // Together with the value above this shows that plus follows the value, not the position.
    EXPECT_LT(scratch->GetZBinding().GetPosition(), position);
    EXPECT_EQ(captures.Take(), (Strings{"z begin", "z end"}));
    Corvex::Testing::TypeCharacterKey(Platform::Vk::OemMinus, '-');
    EXPECT_NEAR(z->GetValue(), 0.5, 1e-9);
    EXPECT_EQ(captures.Take(), (Strings{"z begin", "z end"}));
}

TEST_F(ScratchPadGesturesTest, DResetsAllThree)
{
    FocusPad();
    Start(0.7, 0.7, 0.7);
    Corvex::Testing::TypeCharacterKey('D', 'd');
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.1);
    EXPECT_DOUBLE_EQ(y->GetValue(), 0.2);
    EXPECT_DOUBLE_EQ(z->GetValue(), 0.3);
    // As with the reset press, the three gestures open together and then close in the same order.
    EXPECT_EQ(captures.Take(),
        (Strings{"x begin", "y begin", "z begin", "x end", "y end", "z end"}));
}

TEST_F(ScratchPadGesturesTest, LosingTheFocusEndsTheGesturesOfXYAndZ)
{
    FocusPad();
    Start(0.5, 0.5, 0.5);
    // The scan codes are needed for the raw key events below, which press a key without letting it
    // go.
    const unsigned right = Platform::MapVirtualKeyToScanCode(Platform::Vk::Right);
    const unsigned up = Platform::MapVirtualKeyToScanCode(Platform::Vk::Up);
    Platform::Headless::Key(Platform::Vk::Right, right, true);
    CLightWidgetHarness::Pump();
    Platform::Headless::Key(Platform::Vk::Up, up, true);
    CLightWidgetHarness::Pump();
    // A wheel notch holds z until its quiet period is over.
    harness.Wheel(1);
    // Three gestures from two sources are open at once: x and y from the held arrows, z from the
    // wheel.
    EXPECT_EQ(captures.Take(), (Strings{"x begin", "y begin", "z begin"}));
    pad->SetFocus(false);
    // They close in the order x, y, z, before a key is released or the wheel's wait is over.
    EXPECT_EQ(captures.Take(), (Strings{"x end", "y end", "z end"}));
    // Neither the releases nor the wheel timer end anything more.
    Platform::Headless::Key(Platform::Vk::Up, up, false);
    Platform::Headless::Key(Platform::Vk::Right, right, false);
    CLightWidgetHarness::Pump();
    // 1000 ms is well past the 200 to 400 ms a wheel gesture waits, so a timer left running would
    // have fired.
    harness.AdvanceClock(1000);
    EXPECT_TRUE(captures.Take().empty());
}

TEST_F(ScratchPadGesturesTest, ThePushedStateShowsExactlyWhileADragRuns)
{
    CPushableWidgetState& state = scratch->GetPushableState();
    harness.MoveTo(Centre());
    EXPECT_FALSE(state.IsPushed());
    harness.Press();
    EXPECT_TRUE(state.IsPushed());
    // The pointer is over the pad as well, so this also shows that pushed wins over pointer over.
    EXPECT_EQ(state.GetValue(), PushableWidget::kPushed);
    harness.MoveTo({Centre().x + 5, Centre().y});
    EXPECT_TRUE(state.IsPushed());
    harness.Release();
    EXPECT_FALSE(state.IsPushed());
    EXPECT_NE(state.GetValue(), PushableWidget::kPushed);
}

TEST_F(ScratchPadGesturesTest, DoubleClickOpensZsDialogAtThePointer)
{
    for (const bool isClickPad : {false, true})
    {
        SCOPED_TRACE(isClickPad);
        if (isClickPad)
            MakeClickPad({101, 41});
        else
            MakeScratchPad(&harness.GetTimerProvider());
        (void)captures.Take();
        // Away from the centre of both pads, so a dialog opened at the centre would fail the
        // checks on the frame.
        const C2DPoint at{kPadAt.x + 30, kPadAt.y + 12};
        harness.DoubleClick(at);
        // Goes through the helper because scratch is null while the click pad is placed.
        CGUISysParamFineEditDialog* const dialog = MouseControl().GetFineEditDialog();
        ASSERT_NE(dialog, nullptr);
        Platform::CRect frame;
        Platform::GetWindowRect(dialog->GetNativeHandle(), frame);
        EXPECT_EQ(frame.left, OnScreen(at).x);
        EXPECT_EQ(frame.top, OnScreen(at).y);
        EXPECT_TRUE(Platform::IsWindowVisible(dialog->GetNativeHandle()));
        // The host window owns the dialog, which on this platform keeps it above the host.
        EXPECT_EQ(Platform::GetWindow(dialog->GetNativeHandle(), Platform::Gw::Owner),
            harness.GetWindow().GetNativeHandle());
        // The open dialog holds no gesture of z: it makes one for each commit.
        EXPECT_FALSE(HasEntry(captures.Take(), "z begin"));
    }
}

TEST_F(ScratchPadGesturesTest, TheEKeyOpensZsDialogAtThePadsCentre)
{
    FocusPad();
    Corvex::Testing::TypeCharacterKey('E', 'e');
    // The keyboard control is asked for its own dialog; the mouse control keeps another one for
    // the double click.
    CGUISysParamFineEditDialog* const dialog = scratch->GetKeyboardControl().GetFineEditDialog();
    ASSERT_NE(dialog, nullptr);
    Platform::CRect frame;
    Platform::GetWindowRect(dialog->GetNativeHandle(), frame);
    // 100 x 60: half of each.
    EXPECT_EQ(frame.left, OnScreen(kPadAt).x + 50);
    // Half of the height of 60, whatever the pointer's place.
    EXPECT_EQ(frame.top, OnScreen(kPadAt).y + 30);
    // The open dialog holds no gesture of z (the pad's focus loss to it ends the key's own).
    const Strings entries = captures.Take();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "z begin"),
              std::count(entries.begin(), entries.end(), "z end"));
}

TEST_F(ScratchPadGesturesTest, WithoutZNeitherTheDoubleClickNorEOpensADialog)
{
    // Takes z away from both controls, and with it the parameter their dialogs would edit.
    scratch->SetZEnabled(false);
    harness.DoubleClick(Centre());
    FocusPad();
    Corvex::Testing::TypeCharacterKey('E', 'e');
    // Typed once as a small and once as a capital letter, so neither character opens a dialog.
    Corvex::Testing::TypeCharacterKey('E', 'E');
    EXPECT_EQ(scratch->GetMouseControl().GetFineEditDialog(), nullptr);
    EXPECT_EQ(scratch->GetKeyboardControl().GetFineEditDialog(), nullptr);
}

TEST_F(ScratchPadGesturesTest, PixelRangesAreSettingsOfTheScratchPadAndTheClickPadsSize)
{
    scratch->SetXPixelRange(80);
    EXPECT_EQ(scratch->GetXPixelRange(), 80);
    // Setting the range of x leaves y at its 40.
    EXPECT_EQ(scratch->GetYPixelRange(), 40);
    Start(0.3, 0.5, 0.5);
    harness.MoveTo(Centre());
    harness.Press();
    harness.MoveTo({Centre().x + 20, Centre().y});
    harness.Release();
    // 20 / 80 adds 0.25; with the range of 40 it would have been 0.8.
    EXPECT_NEAR(x->GetValue(), 0.55, 1e-9);

    MakeClickPad({120, 41});
    // The cast is unchecked and holds because MakeClickPad has just placed a pad of this type.
    auto& clickPad = static_cast<CGUIInvisibleParamPad&>(*pad);
    // The click pad takes the ranges of x and y from its width and height, while z has no side to
    // follow and keeps 40.
    EXPECT_DOUBLE_EQ(clickPad.GetMouseControl().GetXPixelRange(), 120.0);
    EXPECT_DOUBLE_EQ(clickPad.GetMouseControl().GetYPixelRange(), 41.0);
    EXPECT_DOUBLE_EQ(clickPad.GetMouseControl().GetZPixelRange(), 40.0);
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
