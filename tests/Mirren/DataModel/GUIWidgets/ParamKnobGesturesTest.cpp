// The knob gestures on the headless desktop, through the invisible knob bound to a recording
// parameter: drags, the reset press and button, wheel notches and their timed end, the keys; each
// gesture reaches the parameter as exactly one begin and one end.
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamKnob.h"

#include "Mirren/DataModel/GUIWidgets/GUISysParamFineEditDialog.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "Platform/Keyboard.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"
#include "tests/Support/CharacterKeyTyping.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"
#include "tests/Support/TranslatedKeys.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// Plays drags, wheel notches and keys on an invisible knob and checks the resulting value and the
// number of gestures the parameter sees. Start sets the value and stores the counts, and
// ExpectOneBracket then demands exactly one begin and one end since that point. The knob gets the
// harness's timers by default; some tests rebuild it with others or without any, since the end of
// a wheel gesture depends on them. Time passes when a test advances the harness clock, so delays
// can be checked exactly. The later tests follow the fine edit dialog that the mouse or the
// keyboard opens.
constexpr C2DPoint kKnobAt{40, 80};
// The middle of the 40 x 40 knob placed at (40, 80). Drags start here, and up to 80 pixels upwards
// still stay inside the window.
constexpr C2DPoint kKnobCentre{60, 100};

// One parameter serves every knob that a test builds, so its counts keep growing. Its default
// value is 0.3, away from the starting values, so a reset can be recognised.
class ParamKnobGesturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.IsShown());
        MakeKnob(&harness.GetTimerProvider());
    }
    void TearDown() override { DropKnob(); }

    // A null timers pointer is allowed and gives a knob whose wheel notches end their gesture at
    // once. The previous knob is dropped first, so loops can call this for each case.
    void MakeKnob(System::ITimerProvider* timers)
    {
        DropKnob();
        knob = std::make_unique<CGUIInvisibleParamKnob>(&param.Get(), timers);
        knob->SetSize({40, 40});
        harness.AddWidget(*knob, kKnobAt, false);
    }
    // Also a step under test: destroying the knob must close a gesture that is still open. It does
    // nothing if the knob has gone already, as when TearDown follows such a test.
    void DropKnob()
    {
        if (!knob)
            return;
        harness.RemoveWidget(*knob);
        knob.reset();
    }
    // Sets the value outside any gesture and forgets what the parameter recorded.
    void Start(double value)
    {
        // This write comes before the counts are stored, so it is not part of what
        // ExpectOneBracket measures.
        param->SetValue(value);
        (void)param.TakeLog();
        beginsBefore = param.GetBeginCount();
        endsBefore = param.GetEndCount();
    }
    void ExpectOneBracket()
    {
        // Differences, not totals, because the parameter outlives the knobs that use it.
        EXPECT_EQ(param.GetBeginCount() - beginsBefore, 1);
        EXPECT_EQ(param.GetEndCount() - endsBefore, 1);
    }
    // A left drag from the centre by (dx, dy), in steps of a few pixels.
    void Drag(int dx, int dy)
    {
        harness.MoveTo(kKnobCentre);
        harness.Press();
        const int steps = 5;
        // Integer division rounds the points on the way, but the last one is exact: dy = -48 gives
        // -9, -19, -28, -38, -48. Small steps also check that the moves add up without loss.
        for (int i = 1; i <= steps; ++i)
            harness.MoveTo({kKnobCentre.x + dx * i / steps, kKnobCentre.y + dy * i / steps});
        harness.Release();
        // Drags start from the same point, so without this pause the next press could become a
        // double click.
        harness.LetDoubleClickTimePass();
    }
    [[nodiscard]] Platform::CPoint OnScreen(C2DPoint point)
    {
        return Corvex::Testing::ClientPointOnScreen(harness, point);
    }
    // Puts the pointer over the knob for the wheel and gives it the focus for the keys. Call it
    // again after MakeKnob, since a new knob does not inherit the focus.
    void FocusKnob()
    {
        harness.MoveTo(kKnobCentre);
        knob->SetFocus(true);
        ASSERT_TRUE(knob->HasFocus());
    }

    CLightWidgetHarness harness{{200, 200}};
    CRecordingParam param{Objects::kParamTypeReal, 0.0, 1.0, 0.5, 0.3};
    std::unique_ptr<CGUIInvisibleParamKnob> knob;
    int beginsBefore = 0;
    int endsBefore = 0;
};

// The default range is 60 pixels for the whole span: 0.2 + 30 / 60 = 0.7. A range of 120 halves
// that to 0.45, and a range of 0 moves nothing instead of dividing by zero, though the gesture is
// still bracketed.
TEST_F(ParamKnobGesturesTest, DragsMoveByTheirPixelRange)
{
    struct Case
    {
        const char* name;
        int dx, dy;
        bool isHorizontal;
        int pixelRange;
        double expected;
    };
    const Case cases[] = {
        {"up 30", 0, -30, false, -1, 0.7},
        {"up 48 clamps", 0, -48, false, -1, 1.0},
        {"up 80 clamps", 0, -80, false, -1, 1.0},
        {"down 30 clamps", 0, 30, false, -1, 0.0},
        {"horizontal right 30", 30, 0, true, -1, 0.7},
        {"horizontal ignores y", 0, -30, true, -1, 0.2},
        {"range 120", 0, -30, false, 120, 0.45},
        {"range 0 moves nothing", 0, -30, false, 0, 0.2},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        MakeKnob(&harness.GetTimerProvider());
        knob->SetHorizontal(row.isHorizontal);
        // A negative range in the table keeps the default of the knob; 0 is a real setting and is
        // passed on.
        if (row.pixelRange >= 0)
            knob->SetPixelRange(row.pixelRange);
        Start(0.2);
        Drag(row.dx, row.dy);
        EXPECT_NEAR(param->GetValue(), row.expected, 1e-9);
        ExpectOneBracket();
    }
}

// With Shift 30 pixels count as 30 / 600 = 0.05. In the second part the fine stretch adds to what
// was reached before it: 0.2 + 0.2 + 0.05 + 0.2 = 0.65.
TEST_F(ParamKnobGesturesTest, ShiftDragIsTenTimesFinerAndChangingItMidDragDoesNotJump)
{
    Start(0.2);
    harness.HoldKey(Platform::Vk::Shift, true);
    Drag(0, -30);
    harness.HoldKey(Platform::Vk::Shift, false);
    EXPECT_NEAR(param->GetValue(), 0.25, 1e-9);
    ExpectOneBracket();

    // 12 px at full speed, 30 px fine, 12 px at full speed again.
    Start(0.2);
    harness.MoveTo(kKnobCentre);
    harness.Press();
    harness.MoveTo({kKnobCentre.x, kKnobCentre.y - 12});
    EXPECT_NEAR(param->GetValue(), 0.4, 1e-9);
    harness.HoldKey(Platform::Vk::Shift, true);
    // Moves to the same point, so the knob sees Shift held without any distance. Measuring the
    // whole drag anew at the fine rate would drop the value to 0.2 + 12 / 600 = 0.22.
    harness.MoveTo({kKnobCentre.x, kKnobCentre.y - 12});
    EXPECT_NEAR(param->GetValue(), 0.4, 1e-9);
    harness.MoveTo({kKnobCentre.x, kKnobCentre.y - 42});
    EXPECT_NEAR(param->GetValue(), 0.45, 1e-9);
    harness.HoldKey(Platform::Vk::Shift, false);
    // The same in the other direction: 42 pixels at full speed would give 0.9, but the value has
    // to stay at 0.45.
    harness.MoveTo({kKnobCentre.x, kKnobCentre.y - 42});
    EXPECT_NEAR(param->GetValue(), 0.45, 1e-9);
    harness.MoveTo({kKnobCentre.x, kKnobCentre.y - 54});
    EXPECT_NEAR(param->GetValue(), 0.65, 1e-9);
    harness.Release();
    ExpectOneBracket();
}

TEST_F(ParamKnobGesturesTest, TheResetModifierResetsWithoutStartingADrag)
{
    for (const bool isCtrl : {false, true})
    {
        SCOPED_TRACE(isCtrl);
        MakeKnob(&harness.GetTimerProvider());
        if (isCtrl)
            knob->GetMouseControl().SetResetModifierKey(3);
        const unsigned modifier = isCtrl ? Platform::Vk::Control : Platform::Vk::Menu;
        Start(0.2);
        harness.MoveTo(kKnobCentre);
        harness.HoldKey(modifier, true);
        harness.Press();
        // Letting the modifier go before the motion shows that the press alone decides between
        // reset and drag.
        harness.HoldKey(modifier, false);
        EXPECT_DOUBLE_EQ(param->GetValue(), 0.3);
        // No drag follows: the motion moves nothing, and the release ends nothing more.
        harness.MoveTo({kKnobCentre.x, kKnobCentre.y - 30});
        harness.Release();
        EXPECT_DOUBLE_EQ(param->GetValue(), 0.3);
        ExpectOneBracket();
        // The next pass presses at the same spot and must not complete a double click.
        harness.LetDoubleClickTimePass();
    }
    // The other modifier is no reset: the press starts a drag.
    MakeKnob(&harness.GetTimerProvider());
    Start(0.2);
    harness.MoveTo(kKnobCentre);
    harness.HoldKey(Platform::Vk::Control, true);
    // The knob was rebuilt, so its reset key is the default again and Control has no special
    // meaning. The 30 pixels then add 0.5 to 0.2.
    harness.Press();
    harness.HoldKey(Platform::Vk::Control, false);
    harness.MoveTo({kKnobCentre.x, kKnobCentre.y - 30});
    harness.Release();
    EXPECT_NEAR(param->GetValue(), 0.7, 1e-9);
}

// The default is written at the press, while the gesture stays open until the button is released.
TEST_F(ParamKnobGesturesTest, TheRightButtonResetsAsOneGesture)
{
    Start(0.2);
    harness.MoveTo(kKnobCentre);
    harness.Press(EMouseButton::Right);
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.3);
    EXPECT_EQ(param.GetEndCount(), endsBefore);
    harness.Release(EMouseButton::Right);
    ExpectOneBracket();
}

// With 11 positions a notch is 1/10 of the range. A continuous parameter takes one pixel of the
// 60-pixel range instead, 1/60. Shift divides either by ten, and a reversed wheel changes the
// sign.
TEST_F(ParamKnobGesturesTest, AWheelNotchMovesOnePositionOrAPixelShare)
{
    struct Case
    {
        const char* name;
        int positions;
        bool isShift;
        bool isReversed;
        int notches;
        double expected;
    };
    const Case cases[] = {
        {"11 positions", 11, false, false, 1, 0.6},
        {"11 positions, Shift", 11, true, false, 1, 0.51},
        {"11 positions, reversed wheel", 11, false, true, 1, 0.4},
        {"11 positions, two back", 11, false, false, -2, 0.3},
        {"continuous", -1, false, false, 1, 0.5 + 1.0 / 60},
        {"continuous, Shift", -1, true, false, 1, 0.5 + 1.0 / 600},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // No timer: each notch is its own gesture.
        MakeKnob(nullptr);
        // A count of -1 leaves the parameter continuous, which selects the pixel share.
        knob->GetBinding().SetPositionsCount(row.positions);
        knob->GetMouseControl().SetReverseMouseWheel(row.isReversed);
        FocusKnob();
        Start(0.5);
        if (row.isShift)
            harness.HoldKey(Platform::Vk::Shift, true);
        // Two notches sent in one call, as in the row with -2, still make one bracket.
        harness.Wheel(row.notches);
        if (row.isShift)
            harness.HoldKey(Platform::Vk::Shift, false);
        EXPECT_NEAR(param->GetValue(), row.expected, 1e-9);
        ExpectOneBracket();
        // Fine mode must not stay on in the binding after a notch with Shift, or later moves would
        // be ten times too small.
        EXPECT_FALSE(knob->GetBinding().IsFineMode());
    }
}

// A notch has no release to end it, so the timer closes the gesture after a quiet period. Three
// notches 100 ms apart keep the same gesture open and add 3 / 60 to the value.
TEST_F(ParamKnobGesturesTest, WheelNotchesCloseTogetherAreOneGestureEndedByTheTimer)
{
    FocusKnob();
    Start(0.5);
    for (int i = 0; i < 3; ++i)
    {
        harness.Wheel(1);
        harness.AdvanceClock(100);
    }
    EXPECT_NEAR(param->GetValue(), 0.55, 1e-9);
    EXPECT_EQ(param.GetBeginCount() - beginsBefore, 1);
    // 100 ms after the last notch: still open.
    EXPECT_EQ(param.GetEndCount(), endsBefore);
    // Ends between 200 and 400 ms after the last notch.
    int endedAfter = -1;
    // Starts at 110 because 100 ms have already passed since the last notch. The loop stops at the
    // first end it sees; if none comes, endedAfter stays -1 and the lower bound fails.
    for (int ms = 110; ms <= 500 && endedAfter < 0; ms += 10)
    {
        harness.AdvanceClock(10);
        if (param.GetEndCount() != endsBefore)
            endedAfter = ms;
    }
    EXPECT_GE(endedAfter, 200);
    EXPECT_LE(endedAfter, 400);
    ExpectOneBracket();
    // The timer is gone: nothing more comes.
    harness.AdvanceClock(1000);
    ExpectOneBracket();
}

// Timers are available here, but with a delay of 0 they are not waited for: two notches make two
// complete gestures.
TEST_F(ParamKnobGesturesTest, WithoutADelayEachNotchEndsAtOnce)
{
    knob->GetMouseControl().wheelEndCaptureDelayMs = 0;
    FocusKnob();
    Start(0.5);
    harness.Wheel(1);
    ExpectOneBracket();
    harness.Wheel(1);
    EXPECT_EQ(param.GetBeginCount() - beginsBefore, 2);
    EXPECT_EQ(param.GetEndCount() - endsBefore, 2);
}

TEST_F(ParamKnobGesturesTest, DestroyingTheKnobEndsAPendingWheelGesture)
{
    FocusKnob();
    Start(0.5);
    harness.Wheel(1);
    harness.AdvanceClock(100);
    // The gesture has to be open at this point, otherwise the end seen after the knob is dropped
    // would prove nothing.
    EXPECT_EQ(param.GetEndCount(), endsBefore);
    DropKnob();
    ExpectOneBracket();
    // No tick reaches the gone knob (the address checker would catch one).
    harness.AdvanceClock(1000);
    ExpectOneBracket();
}

// The mouse button is still held when the knob goes, so its destruction has to deliver the end.
// The release afterwards finds no knob.
TEST_F(ParamKnobGesturesTest, ADragRunningAtDestructionEndsItsGesture)
{
    Start(0.2);
    harness.MoveTo(kKnobCentre);
    harness.Press();
    harness.MoveTo({kKnobCentre.x, kKnobCentre.y - 6});
    DropKnob();
    ExpectOneBracket();
    harness.Release();
}

// An arrow moves one pixel share of 1/60, a page key five of them, and Shift makes an arrow step
// ten times finer. A repeated key adds a step for each repeat but remains one gesture.
TEST_F(ParamKnobGesturesTest, KeysStepThePosition)
{
    struct Case
    {
        const char* name;
        unsigned key;
        bool isShift;
        int repeats;
        double expected;
    };
    const Case cases[] = {
        {"ArrowUp", Platform::Vk::Up, false, 1, 0.5 + 1.0 / 60},
        {"ArrowRight", Platform::Vk::Right, false, 1, 0.5 + 1.0 / 60},
        {"ArrowDown", Platform::Vk::Down, false, 1, 0.5 - 1.0 / 60},
        {"ArrowLeft", Platform::Vk::Left, false, 1, 0.5 - 1.0 / 60},
        {"ArrowUp, Shift", Platform::Vk::Up, true, 1, 0.5 + 1.0 / 600},
        {"PgUp", Platform::Vk::Prior, false, 1, 0.5 + 5.0 / 60},
        {"PgDn", Platform::Vk::Next, false, 1, 0.5 - 5.0 / 60},
        {"ArrowUp repeated 3 times", Platform::Vk::Up, false, 3, 0.5 + 3.0 / 60},
    };
    // One call is enough, because this loop keeps the same knob.
    FocusKnob();
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        Start(0.5);
        if (row.isShift)
            harness.HoldKey(Platform::Vk::Shift, true);
        harness.PressKey(row.key, row.repeats);
        if (row.isShift)
            harness.HoldKey(Platform::Vk::Shift, false);
        EXPECT_NEAR(param->GetValue(), row.expected, 1e-9);
        ExpectOneBracket();
    }
}

// Reversing the binding turns the arrows around, since they move the position. Plus and minus work
// on the value itself, so plus still raises it.
TEST_F(ParamKnobGesturesTest, PlusAndMinusMoveTheValueWhateverTheDirection)
{
    knob->GetBinding().SetReverse(true);
    FocusKnob();
    Start(0.5);
    Corvex::Testing::TypeCharacterKey(Platform::Vk::OemPlus, '+');
    EXPECT_NEAR(param->GetValue(), 0.5 + 1.0 / 60, 1e-9);
    ExpectOneBracket();
    Start(0.5);
    Corvex::Testing::TypeCharacterKey(Platform::Vk::OemMinus, '-');
    EXPECT_NEAR(param->GetValue(), 0.5 - 1.0 / 60, 1e-9);
    ExpectOneBracket();
    Start(0.5);
    harness.PressKey(Platform::Vk::Up);
    EXPECT_NEAR(param->GetValue(), 0.5 - 1.0 / 60, 1e-9);
    ExpectOneBracket();
}

TEST_F(ParamKnobGesturesTest, DResetsToTheDefault)
{
    FocusKnob();
    // The knob takes both letter cases, whereas the stepping button takes the lower case alone.
    for (const char key : {'d', 'D'})
    {
        SCOPED_TRACE(key);
        Start(0.2);
        Corvex::Testing::TypeCharacterKey('D', key);
        EXPECT_DOUBLE_EQ(param->GetValue(), 0.3);
        ExpectOneBracket();
    }
}

// A gesture begun by key down normally ends at key up. If the focus goes first, the end comes with
// the focus loss, and the late key up must not send a second one.
TEST_F(ParamKnobGesturesTest, FocusLossEndsAHeldKey)
{
    FocusKnob();
    Start(0.5);
    const unsigned scanCode = Platform::MapVirtualKeyToScanCode(Platform::Vk::Up);
    Platform::Headless::Key(Platform::Vk::Up, scanCode, true);
    CLightWidgetHarness::Pump();
    EXPECT_EQ(param.GetBeginCount() - beginsBefore, 1);
    EXPECT_EQ(param.GetEndCount(), endsBefore);
    // The key is still down here.
    knob->SetFocus(false);
    ExpectOneBracket();
    Platform::Headless::Key(Platform::Vk::Up, scanCode, false);
    CLightWidgetHarness::Pump();
    ExpectOneBracket();
}

// Focus alone is not enough once the keyboard control is off. The empty log rules out a gesture
// without a value as well as a written one.
TEST_F(ParamKnobGesturesTest, WithKeysDisabledEveryKeyPassesOn)
{
    knob->GetKeyboardControl().SetEnabled(false);
    FocusKnob();
    Start(0.5);
    harness.PressKey(Platform::Vk::Up);
    Corvex::Testing::TypeCharacterKey('D', 'd');
    Corvex::Testing::TypeCharacterKey(Platform::Vk::OemPlus, '+');
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.5);
    EXPECT_TRUE(param.TakeLog().empty());
}

// The dialog is a separate window, owned by the host window, that stays on top and has its top
// left corner at the pointer.
TEST_F(ParamKnobGesturesTest, DoubleClickOpensTheFineEditDialogAtThePointer)
{
    harness.DoubleClick(kKnobCentre);
    CGUISysParamFineEditDialog* const first = knob->GetMouseControl().GetFineEditDialog();
    ASSERT_NE(first, nullptr);
    // Kept as a plain handle so that the end of the test can ask about this window without using
    // first, which the second opening may have made invalid.
    const Platform::WindowHandle window = first->GetNativeHandle();
    ASSERT_NE(window, Platform::kNoWindow);
    EXPECT_TRUE(Platform::IsWindowVisible(window));
    EXPECT_EQ(Platform::GetWindow(window, Platform::Gw::Owner),
        harness.GetWindow().GetNativeHandle());
    EXPECT_NE(static_cast<std::uint32_t>(
                  Platform::GetWindowLongPtr(window, Platform::Gwlp::ExStyle)) &
            Platform::ExStyle::TopMost,
        0u);
    Platform::CRect frame;
    Platform::GetWindowRect(window, frame);
    // Window rectangles are in screen coordinates, so the pointer position is converted from the
    // client area before the comparison.
    const Platform::CPoint pointer = OnScreen(kKnobCentre);
    EXPECT_EQ(frame.left, pointer.x);
    EXPECT_EQ(frame.top, pointer.y);
    // Typing a value and Enter set it.
    Start(0.5);
    Corvex::Testing::TypeTranslated("0.25");
    Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.25);
    // A second opening replaces the first dialog.
    harness.DoubleClick(kKnobCentre);
    EXPECT_NE(knob->GetMouseControl().GetFineEditDialog(), nullptr);
    // The old window must be gone, not just hidden, or reopening would pile up dialogs.
    EXPECT_FALSE(Platform::IsWindow(window));
}

// With fine edit on click, a click that moved nothing opens the dialog at once; a drag, even one
// that comes back to where it began, does not, nor does a click with fine edit off.
TEST_F(ParamKnobGesturesTest, FineEditOnClickOpensTheDialogAtAStillClickOnly)
{
    // Two flags decide together: fine edit has to be enabled and set to open on a click. The rows
    // turn off one at a time.
    const struct
    {
        const char* name;
        bool isOnClick;
        bool isEnabled;
        bool moves;
        bool opens;
    } cases[] = {
        {"still click", true, true, false, true},
        {"drag there and back", true, true, true, false},
        {"flag off", false, true, false, false},
        {"fine edit off", true, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        knob->GetMouseControl().isFineEditOnClick = c.isOnClick;
        knob->GetMouseControl().isFineEditEnabled = c.isEnabled;
        // Every row clicks the same spot, and a double click would open the dialog by another way.
        harness.LetDoubleClickTimePass();
        harness.MoveTo(kKnobCentre);
        harness.Press();
        if (c.moves)
        {
            // Ten pixels out and back leave the pointer where it was pressed, so comparing start
            // and end positions alone would wrongly call this a still click.
            harness.MoveTo({kKnobCentre.x, kKnobCentre.y - 10});
            harness.MoveTo(kKnobCentre);
        }
        harness.Release();
        CGUISysParamFineEditDialog* const dialog = knob->GetMouseControl().GetFineEditDialog();
        // A dialog object does not prove an open dialog, so its window has to exist and be visible
        // too. The null test comes first because the others use the pointer.
        const bool isOpen = dialog != nullptr && dialog->GetNativeHandle() != Platform::kNoWindow &&
                            Platform::IsWindowVisible(dialog->GetNativeHandle());
        EXPECT_EQ(isOpen, c.opens);
        if (isOpen)
        {
            Start(0.5);
            // Shows that the dialog opened by a click is bound to the parameter like the one from
            // a double click, and that it takes the typed keys.
            Corvex::Testing::TypeTranslated("0.25");
            Corvex::Testing::PressKeyTranslated(Platform::Vk::Return);
            EXPECT_DOUBLE_EQ(param->GetValue(), 0.25);
        }
    }
}

// FocusKnob leaves the pointer at (60, 100), but the dialog must open at the knob's corner, (40,
// 80). The position therefore comes from the widget and not from the pointer. The keyboard control
// keeps its own dialog, apart from that of the mouse control.
TEST_F(ParamKnobGesturesTest, TheEKeyOpensTheDialogAtTheWidgetsOrigin)
{
    FocusKnob();
    Corvex::Testing::TypeCharacterKey('E', 'e');
    CGUISysParamFineEditDialog* const dialog = knob->GetKeyboardControl().GetFineEditDialog();
    ASSERT_NE(dialog, nullptr);
    Platform::CRect frame;
    Platform::GetWindowRect(dialog->GetNativeHandle(), frame);
    const Platform::CPoint origin = OnScreen(kKnobAt);
    EXPECT_EQ(frame.left, origin.x);
    EXPECT_EQ(frame.top, origin.y);
}

// Mouse and keyboard have separate flags, so both are cleared and both ways of opening are tried.
// Neither control may even create a dialog.
TEST_F(ParamKnobGesturesTest, WithTheFineEditFlagOffNothingOpens)
{
    knob->GetMouseControl().isFineEditEnabled = false;
    knob->GetKeyboardControl().isFineEditEnabled = false;
    harness.DoubleClick(kKnobCentre);
    FocusKnob();
    Corvex::Testing::TypeCharacterKey('E', 'e');
    EXPECT_EQ(knob->GetMouseControl().GetFineEditDialog(), nullptr);
    EXPECT_EQ(knob->GetKeyboardControl().GetFineEditDialog(), nullptr);
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
