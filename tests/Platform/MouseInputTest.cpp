// Mouse input: which window a point reaches, the messages a press-move-release sequence brings
// in order (Msg::SetCursor, Mk bits, double clicks, hover and leave), the capture, activation by
// a click, the wheel (what is under the pointer) and the frame's hit-test answers.
#include "InputTestSupport.h"

#include "Platform/Focus.h"
#include "Platform/Metrics.h"
#include "Platform/Mouse.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <future>
#include <thread>

namespace
{

using namespace Platform;
using Headless::EMouseButton;
using MouseInputIds = std::vector<MessageId>;

// The tests inject raw input through the Headless calls, let Headless::Pump route and dispatch it,
// and then read what a message spy recorded. Injected input goes through the queue, so a check on
// a message has to come after the pump, and a spy has to exist before the pump that it is meant to
// observe.
class MouseInputTest : public Testing::CInputTest
{
protected:
    // The press and the release are both injected before the single Pump, so the click lands
    // wherever the pointer already is. A move injected just before and not yet pumped is routed in
    // that same Pump, ahead of the press.
    static void Click(EMouseButton button = EMouseButton::Left)
    {
        Headless::MouseButton(button, true);
        Headless::MouseButton(button, false);
        Headless::Pump();
    }
};

// Rectangles are left, top, right, bottom in the parent's client area, so a point's expected
// client position is the point less the sum of the origins. For the grandchild that is 100 + 10 +
// 10 = 120 on both axes, which turns (125, 125) into (5, 5).
TEST_F(MouseInputTest, PointsReachTheDeepestShownEnabledWindow)
{
    using namespace Testing;
    // A popup at (100, 100) sized 300 x 200 with children placed in it.
    const WindowHandle top = Make(kArrowClass, kNoWindow, {100, 100, 400, 300});
    const WindowHandle child = Make(kArrowClass, top, {10, 10, 110, 110});
    const WindowHandle grandchild = Make(kArrowClass, child, {10, 10, 50, 50});
    // Made first, so above the second where they overlap.
    const WindowHandle upper = Make(kArrowClass, top, {200, 10, 260, 70});
    // On the screen this covers (330, 140) to (390, 200) and its sibling (300, 110) to (360, 170).
    // The point (335, 145) is in both and (385, 195) in this one alone, so the two cases separate
    // stacking order from plain containment.
    const WindowHandle lower = Make(kArrowClass, top, {230, 40, 290, 100});
    const WindowHandle disabled = Make(kArrowClass, top, {10, 150, 60, 190}, Style::Disabled);
    // An enabled child fills most of the disabled one and contains the tested point (115, 255).
    // The expected answer is still the popup, so a disabled window must hide its whole subtree
    // from the search, not just itself.
    Make(kArrowClass, disabled, {0, 0, 50, 40});
    const WindowHandle hidden = Make(kArrowClass, top, {100, 150, 150, 190});
    ShowWindow(hidden, Show::Hide);
    // It has the same rectangle as the sibling made next, which lies below it. The point must go
    // on to that sibling and not up to the parent, as it does for a disabled or hidden child.
    Make(kPassThroughClass, top, {200, 150, 250, 190});
    const WindowHandle under = Make(kArrowClass, top, {200, 150, 250, 190});
    // A disabled popup above another window keeps the point from it.
    const WindowHandle behind = Make(kArrowClass, kNoWindow, {480, 80, 700, 300});
    // The expected result needs this popup, made later, to lie above the one before it, while
    // among children the one made first is on top. Its enabled child again covers the tested point
    // (550, 150) and must not receive it.
    const WindowHandle disabledTop =
        Make(kArrowClass, kNoWindow, {500, 100, 600, 200}, Style::Disabled);
    Make(kArrowClass, disabledTop, {0, 0, 100, 100});
    const struct
    {
        const char* name;
        CPoint point;
        WindowHandle expected;
        CPoint client;
    } kCases[] = {
        {"grandchild", {125, 125}, grandchild, {5, 5}},
        {"child around it", {170, 170}, child, {60, 60}},
        {"the popup", {390, 290}, top, {290, 190}},
        {"upper of two siblings", {335, 145}, upper, {35, 35}},
        {"lower where alone", {385, 195}, lower, {55, 55}},
        {"disabled child: its parent", {115, 255}, top, {15, 155}},
        {"hidden child: its parent", {205, 255}, top, {105, 155}},
        {"pass-through child: the one below", {305, 255}, under, {5, 5}},
        {"disabled popup: nobody", {550, 150}, kNoWindow, {}},
        {"beside the disabled popup", {650, 250}, behind, {170, 170}},
        {"outside every window", {1000, 900}, kNoWindow, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new spy for each case keeps the moves of earlier cases out of the count below.
        Headless::CMessageSpy spy;
        Headless::MouseMove(c.point.x, c.point.y);
        Headless::Pump();
        const auto moves = Only(spy, Msg::MouseMove);
        if (c.expected == kNoWindow)
        {
            // The spy is not tied to a window, so this rules out a move to any window, including
            // the one that lies under the disabled popup.
            EXPECT_TRUE(moves.empty());
            continue;
        }
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].window, c.expected);
        EXPECT_EQ(moves[0].lParam, MakeLParam(c.client.x, c.client.y));
        // The direct query has to agree with the routing of real input, so the two lookups cannot
        // drift apart unnoticed.
        EXPECT_EQ(WindowFromPoint(c.point), c.expected);
    }
    // The capture holder takes every point, also outside every window, in its client
    // coordinates (signed 16-bit words).
    ASSERT_EQ(SetCapture(grandchild), kNoWindow);
    for (const CPoint point : {CPoint{550, 150}, CPoint{1000, 900}, CPoint{5, 5}})
    {
        Headless::CMessageSpy spy;
        Headless::MouseMove(point.x, point.y);
        Headless::Pump();
        const auto moves = Only(spy, Msg::MouseMove);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].window, grandchild);
        // The holder's client origin is at (120, 120) on the screen. The point (5, 5) therefore
        // arrives as 5 - 120 = -115 on each axis, which is lost if the words are read as unsigned.
        EXPECT_EQ(SignedLowWord(moves[0].lParam), point.x - 120);
        EXPECT_EQ(SignedHighWord(moves[0].lParam), point.y - 120);
        // While a window holds the capture, a move brings no cursor request, so the cursor stays
        // as it was.
        EXPECT_TRUE(Only(spy, Msg::SetCursor).empty());
    }
}

TEST_F(MouseInputTest, SetCursorGoesToTheChildThenItsParentBeforeEachMove)
{
    const WindowHandle top = Make(Testing::kArrowClass, kNoWindow, {0, 0, 200, 200});
    const WindowHandle child = Make(Testing::kHandClass, top, {50, 50, 150, 150});
    Headless::Pump();
    Headless::CMessageSpy spy;
    Headless::MouseMove(60, 60);
    Headless::Pump();
    // The whole sequence over all windows is compared, so an extra or missing message fails too.
    // One hit test is enough for the move, and both cursor requests come before it is delivered.
    EXPECT_EQ(spy.GetIds(),
              (MouseInputIds{Msg::NcHitTest, Msg::SetCursor, Msg::SetCursor, Msg::MouseMove}));
    EXPECT_EQ(spy.GetWindows(Msg::SetCursor), (std::vector<WindowHandle>{child, top}));
    const auto setCursor = Only(spy, Msg::SetCursor);
    EXPECT_EQ(setCursor[0].wParam, static_cast<WParam>(child));
    // The low word carries the hit-test code and the high word the mouse message that caused the
    // request, so a handler can tell a move from a press.
    EXPECT_EQ(setCursor[0].lParam, MakeLParam(HitTest::Client, Msg::MouseMove));
    // The parent was asked as well, yet the child's hand remains: the parent's arrow must not
    // replace the cursor of the window under the pointer.
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, Idc::Hand));

    // The point (10, 10) lies outside the child, which starts at (50, 50), so now the parent's own
    // class decides the cursor.
    Headless::MouseMove(10, 10);
    Headless::Pump();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, Idc::Arrow));
    CPoint position;
    ASSERT_TRUE(GetCursorPos(position));
    EXPECT_EQ(position, (CPoint{10, 10}));
}

TEST_F(MouseInputTest, ButtonsAndModifiersInMkBits)
{
    const WindowHandle window = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
    // The move is pumped before the spy exists, so the first step does not find it among its
    // messages.
    Headless::MouseMove(5, 5);
    Headless::Pump();
    Headless::CMessageSpy spy(window);
    // The steps build on each other: a button or key stays down until a later step releases it, so
    // they cannot be reordered or removed alone. The bits show the state after the change. When
    // the left button goes up, for example, its own bit is already gone while the right button,
    // Shift and Control remain.
    const struct
    {
        // The lambdas capture nothing, which lets them convert to this plain function pointer.
        void (*inject)();
        MessageId id;
        // For the keys this is the virtual key code. For the extra buttons the high word names the
        // button that changed and the low word holds the Mk bits, so releasing the first one still
        // reports it above while its bit below is cleared.
        WParam wParam;
    } kSteps[] = {
        {[] { Headless::Key(Vk::Shift, 0x2A, true); }, Msg::KeyDown, Vk::Shift},
        {[] { Headless::MouseButton(EMouseButton::Left, true); }, Msg::LButtonDown,
            Mk::LButton | Mk::Shift},
        {[] { Headless::MouseMove(6, 7); }, Msg::MouseMove, Mk::LButton | Mk::Shift},
        {[] { Headless::Key(Vk::Control, 0x1D, true); }, Msg::KeyDown, Vk::Control},
        {[] { Headless::MouseButton(EMouseButton::Right, true); }, Msg::RButtonDown,
            Mk::LButton | Mk::RButton | Mk::Shift | Mk::Control},
        {[] { Headless::MouseButton(EMouseButton::Left, false); }, Msg::LButtonUp,
            Mk::RButton | Mk::Shift | Mk::Control},
        {[] { Headless::MouseButton(EMouseButton::Middle, true); }, Msg::MButtonDown,
            Mk::RButton | Mk::MButton | Mk::Shift | Mk::Control},
        {[] { Headless::Key(Vk::Shift, 0x2A, false); }, Msg::KeyUp, Vk::Shift},
        {[] { Headless::MouseButton(EMouseButton::Extra1, true); }, Msg::XButtonDown,
            (WParam{XButton::First} << 16) | Mk::RButton | Mk::MButton | Mk::XButton1 |
                Mk::Control},
        {[] { Headless::MouseButton(EMouseButton::Extra2, true); }, Msg::XButtonDown,
            (WParam{XButton::Second} << 16) | Mk::RButton | Mk::MButton | Mk::XButton1 |
                Mk::XButton2 | Mk::Control},
        {[] { Headless::MouseButton(EMouseButton::Extra1, false); }, Msg::XButtonUp,
            (WParam{XButton::First} << 16) | Mk::RButton | Mk::MButton | Mk::XButton2 |
                Mk::Control},
    };
    // Key messages go to the focus window, and the spy watches this window alone, so without the
    // focus the Shift and Control steps would find nothing.
    SetFocus(window);
    int step = 0;
    for (const auto& s : kSteps)
    {
        SCOPED_TRACE(step++);
        // Clearing before the injection limits the count to this step, and for the first step it
        // also drops what taking the focus sent.
        spy.Clear();
        s.inject();
        Headless::Pump();
        std::vector<Headless::CSpiedMessage> found = Only(spy, s.id);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].wParam, s.wParam);
    }
}

// The cases sit on both sides of each limit: a gap of 500 ms still pairs and 501 ms does not, and
// a shift of 2 pixels still pairs and 3 does not. The plain class gets an ordinary press even at a
// gap and place that would pair.
TEST_F(MouseInputTest, DoubleClicksOnlyForClassesThatAskWithinTimeAndPlace)
{
    const struct
    {
        const char* name;
        const char* className;
        std::int64_t gapMs;
        int moveX;
        MessageId second;
    } kCases[] = {
        {"double-click class", Testing::kDoubleClickClass, 100, 0, Msg::LButtonDblClk},
        {"at the time limit", Testing::kDoubleClickClass, 500, 2, Msg::LButtonDblClk},
        {"plain class", Testing::kArrowClass, 100, 0, Msg::LButtonDown},
        {"too late", Testing::kDoubleClickClass, 501, 0, Msg::LButtonDown},
        {"too far", Testing::kDoubleClickClass, 100, 3, Msg::LButtonDown},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const WindowHandle window = Make(c.className, kNoWindow, {0, 0, 100, 100});
        Headless::MouseMove(50, 50);
        Click();
        // The test moves the clock by hand, so the gap between the two presses is exact and does
        // not depend on how fast the test runs.
        Headless::AdvanceClock(c.gapMs);
        Headless::MouseMove(50 + c.moveX, 50);
        Headless::CMessageSpy spy(window);
        Click();
        const MouseInputIds ids = spy.GetIds();
        // The move before the click is still queued when the spy starts, so the list holds more
        // than the click, and the press is searched for instead of compared by position.
        EXPECT_NE(std::find(ids.begin(), ids.end(), c.second), ids.end());
        // A press after a double click begins again.
        spy.Clear();
        // No time passes and the pointer stays put, so this press is well within both limits of
        // the one before. After a double click it must still be an ordinary press. In the other
        // cases it may itself complete a pair, so its kind is not checked there.
        Click();
        const MouseInputIds third = spy.GetIds();
        if (c.second == Msg::LButtonDblClk)
        {
            EXPECT_NE(std::find(third.begin(), third.end(), Msg::LButtonDown), third.end());
        }
        DestroyWindow(window);
        // Twice the 500 ms limit, so the last press of this case cannot pair with the first press
        // of the next one.
        Headless::AdvanceClock(1000);
    }
}

TEST_F(MouseInputTest, HoverAfterTheHoverTimeAndNotAfterAFivePixelMove)
{
    const WindowHandle window = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
    Headless::MouseMove(50, 50);
    Headless::Pump();
    Headless::CMessageSpy spy(window);
    CTrackMouseEvent track{Tme::Hover, window};
    ASSERT_TRUE(TrackMouseEvent(track));
    // The request leaves the hover time at its default, which the two steps pin down: nothing at
    // 399 ms, the message at 399 + 1 = 400 ms.
    Headless::AdvanceClock(399);
    Headless::Pump();
    EXPECT_TRUE(Only(spy, Msg::MouseHover).empty());
    Headless::AdvanceClock(1);
    Headless::Pump();
    auto hovers = Only(spy, Msg::MouseHover);
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(hovers[0].lParam, MakeLParam(50, 50));
    // Once only.
    Headless::AdvanceClock(1000);
    Headless::Pump();
    EXPECT_EQ(Only(spy, Msg::MouseHover).size(), 1u);

    // A 2-pixel move stays within the hover rectangle; a 5-pixel one starts the time again.
    spy.Clear();
    // A hover report ends its request, so tracking has to be asked for again before a second hover
    // can come.
    ASSERT_TRUE(TrackMouseEvent(track));
    Headless::AdvanceClock(200);
    Headless::MouseMove(52, 50);
    Headless::AdvanceClock(100);
    Headless::MouseMove(57, 50);
    // Counted from the request, the clock is now at 200 + 100 + 300 = 600 ms, past the 400 ms that
    // would give a hover without the restart. Since the move at 300 ms, just 300 ms have passed.
    // The next 100 ms complete the 400, so the restart counts from when the move was injected and
    // not from the pump.
    Headless::AdvanceClock(300);
    Headless::Pump();
    EXPECT_TRUE(Only(spy, Msg::MouseHover).empty());
    Headless::AdvanceClock(100);
    Headless::Pump();
    hovers = Only(spy, Msg::MouseHover);
    ASSERT_EQ(hovers.size(), 1u);
    // The hover reports where the pointer is now, not where it was when tracking was requested.
    EXPECT_EQ(hovers[0].lParam, MakeLParam(57, 50));
}

TEST_F(MouseInputTest, HoverComesToAWaitingLoopAndLeaveWhenThePointerLeaves)
{
    const WindowHandle window = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
    const WindowHandle other = Make(Testing::kArrowClass, kNoWindow, {200, 0, 300, 100});
    Headless::MouseMove(50, 50);
    Headless::Pump();
    CTrackMouseEvent track{Tme::Hover | Tme::Leave, window};
    ASSERT_TRUE(TrackMouseEvent(track));
    // A waiting loop's clock jumps to the hover time.
    CMessage message;
    // The loop has no other message to return, so the call would wait. It must come back with the
    // hover without the test advancing the clock itself.
    ASSERT_EQ(GetMessage(message, kNoWindow, 0, 0), 1);
    EXPECT_EQ(message.id, Msg::MouseHover);
    EXPECT_EQ(message.window, window);

    Headless::CMessageSpy spy(window);
    // The point (250, 50) is over the other window. The hover that was already reported must not
    // have ended the leave half of the same request.
    Headless::MouseMove(250, 50);
    Headless::Pump();
    EXPECT_EQ(Only(spy, Msg::MouseLeave).size(), 1u);
    // Tracking a window the pointer is not over reports the leave at once.
    spy.Clear();
    ASSERT_TRUE(TrackMouseEvent(track));
    Headless::Pump();
    EXPECT_EQ(Only(spy, Msg::MouseLeave).size(), 1u);
    // A query overwrites the structure with the tracking in force. No window in it means that the
    // leave just reported has ended the request, its hover half included.
    CTrackMouseEvent query{Tme::Query};
    ASSERT_TRUE(TrackMouseEvent(query));
    EXPECT_EQ(query.window, kNoWindow);
    // Cancelled tracking reports nothing.
    CTrackMouseEvent onOther{Tme::Leave, other};
    ASSERT_TRUE(TrackMouseEvent(onOther));
    onOther.flags = Tme::Leave | Tme::Cancel;
    ASSERT_TRUE(TrackMouseEvent(onOther));
    Headless::CMessageSpy otherSpy(other);
    // The pointer goes from the tracked window to the first one, a move that would bring the leave
    // message if the cancellation had not worked.
    Headless::MouseMove(50, 50);
    Headless::Pump();
    EXPECT_TRUE(Only(otherSpy, Msg::MouseLeave).empty());
}

TEST_F(MouseInputTest, CaptureChangesAreToldToTheLoser)
{
    const WindowHandle a = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
    const WindowHandle b = Make(Testing::kArrowClass, kNoWindow, {200, 0, 300, 100});
    Headless::CMessageSpy spy;
    // The call returns the previous holder, which is none here, so the first capture notifies
    // nobody and exactly two changes are expected below.
    EXPECT_EQ(SetCapture(a), kNoWindow);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(GetCapture(), b);
    EXPECT_TRUE(ReleaseCapture());
    // With no holder left, the release reports failure and sends no further message.
    EXPECT_FALSE(ReleaseCapture());
    const auto changes = Only(spy, Msg::CaptureChanged);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].window, a);
    // The loser learns who takes over. On a plain release nobody does, so the second change
    // carries 0.
    EXPECT_EQ(changes[0].lParam, ToLParam(b));
    EXPECT_EQ(changes[1].window, b);
    EXPECT_EQ(changes[1].lParam, 0);
    // A disabled holder gives the capture up; a destroyed one is forgotten.
    SetCapture(a);
    EnableWindow(a, false);
    EXPECT_EQ(GetCapture(), kNoWindow);
    SetCapture(b);
    DestroyWindow(b);
    EXPECT_EQ(GetCapture(), kNoWindow);
}

// The press is on the child, but it is the popup that holds it that becomes active. The activation
// and the focus change must both be finished when the child gets its press, so that its handler
// already sees the new state.
TEST_F(MouseInputTest, APressActivatesItsTopLevelWindowBeforeItsMessage)
{
    const WindowHandle top = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
    const WindowHandle child = Make(Testing::kArrowClass, top, {10, 10, 50, 50});
    // These numbers are x, y, width and height, unlike the edges given to Make, so the popup
    // covers (200, 0) to (300, 100).
    const WindowHandle noActivate = CreateWindowEx(ExStyle::NoActivate, Testing::kArrowClass, "",
        Style::Popup | Style::Visible, 200, 0, 100, 100, kNoWindow, 0, GetThisModule(), nullptr);
    Headless::MouseMove(20, 20);
    Headless::CMessageSpy spy;
    Click();
    // Only these three kinds are kept, in the order they came. Cursor, hit-test and release
    // messages also pass the spy and would make the comparison depend on details that other tests
    // cover.
    MouseInputIds seen;
    for (const auto& m : spy.GetMessages())
        if (m.id == Msg::Activate || m.id == Msg::SetFocus || m.id == Msg::LButtonDown)
            seen.push_back(m.id);
    EXPECT_EQ(seen, (MouseInputIds{Msg::Activate, Msg::SetFocus, Msg::LButtonDown}));
    EXPECT_EQ(Only(spy, Msg::Activate)[0].wParam, Wa::ClickActive);
    EXPECT_EQ(Only(spy, Msg::LButtonDown)[0].window, child);
    EXPECT_EQ(GetActiveWindow(), top);
    Headless::MouseMove(250, 50);
    Click();
    // The second click hit the popup with the no-activate style, so the first window has to stay
    // active.
    EXPECT_EQ(GetActiveWindow(), top);
    (void)noActivate;
}

TEST_F(MouseInputTest, SwappedButtonsExchangeMessagesAndLogicalState)
{
    Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
    Headless::SetSwapButtons(true);
    Headless::MouseMove(10, 10);
    Headless::CMessageSpy spy;
    Headless::MouseButton(EMouseButton::Left, true);
    // The top bit of the 16-bit state marks a key as down, so down reads as negative. The
    // asynchronous state is already right before the pump and names the physical button, which the
    // swap does not change.
    EXPECT_LT(GetAsyncKeyState(Vk::LButton), 0);
    EXPECT_GE(GetAsyncKeyState(Vk::RButton), 0);
    Headless::Pump();
    EXPECT_EQ(Only(spy, Msg::RButtonDown).size(), 1u);
    EXPECT_TRUE(Only(spy, Msg::LButtonDown).empty());
    // This state follows the messages, so it is read after the pump, and it names the swapped
    // button: a physical left press counts as the right one.
    EXPECT_LT(GetKeyState(Vk::RButton), 0);
    EXPECT_GE(GetKeyState(Vk::LButton), 0);
    EXPECT_EQ(GetSystemMetrics(Sm::SwapButton), 1);
}

// The wheel turns what is under the pointer whatever holds the focus (a window of another
// program included), except while a window holds the capture; over no window, the focus (below).
TEST_F(MouseInputTest, TheWheelTurnsTheWindowUnderThePointerUnlessAWindowHoldsTheCapture)
{
    const WindowHandle left = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
    const WindowHandle edit = Make(Testing::kArrowClass, left, {10, 10, 50, 50});
    const WindowHandle right = Make(Testing::kArrowClass, kNoWindow, {200, 0, 300, 100});
    const WindowHandle knob = Make(Testing::kArrowClass, right, {10, 10, 50, 50});
    const struct
    {
        const char* name;
        WindowHandle focus;
        WindowHandle capture;
        CPoint pointer;
        WindowHandle expected;
    } kCases[] = {
        {"over a child of another window", edit, kNoWindow, {230, 30}, knob},
        {"over a window, no focus anywhere", kNoWindow, kNoWindow, {280, 80}, right},
        {"over the focus window", edit, kNoWindow, {30, 30}, edit},
        {"the capture", edit, left, {230, 30}, left},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SetFocus(c.focus);
        // The capture is set after the focus and before the move, so it is in force when the wheel
        // turns. In its case the pointer is over the knob of the other window, and still the
        // holder gets the wheel.
        if (c.capture != kNoWindow)
            SetCapture(c.capture);
        Headless::MouseMove(c.pointer.x, c.pointer.y);
        Headless::Pump();
        Headless::CMessageSpy spy;
        Headless::Wheel(120);
        Headless::Pump();
        const auto wheels = Only(spy, Msg::MouseWheel);
        // An unhandled wheel message climbs to the parent and may be seen more than once, so just
        // the first receiver is compared.
        ASSERT_FALSE(wheels.empty());
        EXPECT_EQ(wheels[0].window, c.expected);
        // The wheel carries screen coordinates, unlike a mouse move: (230, 30) stays as it is,
        // although it is (20, 20) in the knob's client area.
        EXPECT_EQ(wheels[0].lParam, MakeLParam(c.pointer.x, c.pointer.y));
        // Runs after the cases without a capture too, where it simply reports failure. It keeps a
        // holder from taking the wheel in a later case.
        ReleaseCapture();
    }
}

TEST_F(MouseInputTest, TheWheelTurnsTheFocusWindowAndClimbsToItsParent)
{
    const WindowHandle top = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
    const WindowHandle child = Make(Testing::kArrowClass, top, {10, 10, 50, 50});
    SetFocus(child);
    // The point (300, 40) is outside both windows, which is what makes the wheel fall back to the
    // focus.
    Headless::MouseMove(300, 40);
    Headless::CMessageSpy spy;
    Headless::Wheel(-240);
    Headless::Pump();
    const auto wheels = Only(spy, Msg::MouseWheel);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].window, child);
    EXPECT_EQ(wheels[1].window, top);
    // The high word of the wParam is a signed distance. -240 is stored as 0xFF10, which reads as
    // 65296 until it is cast to 16 signed bits.
    EXPECT_EQ(static_cast<std::int16_t>(HighWord(static_cast<LParam>(wheels[0].wParam))), -240);
    EXPECT_EQ(wheels[0].lParam, MakeLParam(300, 40));
}

TEST_F(MouseInputTest, TheCloseBoxClosesOnAPressAndAReleaseOverIt)
{
    const WindowHandle window = CreateWindowEx(0, Testing::kArrowClass, "",
        Style::OverlappedWindow | Style::Visible, 100, 100, 200, 150, kNoWindow, 0,
        GetThisModule(), nullptr);
    // All four inputs are injected before the single Pump, so the release is already waiting when
    // the press is handled.
    const auto click = [](CPoint press, CPoint release)
    {
        Headless::MouseMove(press.x, press.y);
        Headless::MouseButton(Headless::EMouseButton::Left, true);
        Headless::MouseMove(release.x, release.y);
        Headless::MouseButton(Headless::EMouseButton::Left, false);
        Headless::Pump();
    };
    // Pressed on the caption or released beside the box: no click on it.
    click({250, 115}, {285, 115});
    EXPECT_TRUE(IsWindow(window));
    click({285, 115}, {250, 115});
    EXPECT_TRUE(IsWindow(window));
    // Both ends lie in the box, which spans x 277 to 292 and y 107 to 122 on the screen. The
    // default handling of the close then destroys the window.
    click({285, 115}, {285, 115});
    EXPECT_FALSE(IsWindow(window));
}

// The window covers (100, 100) to (299, 249), so the client area begins at (104, 126). The close
// box ends 4 + 3 pixels before the right edge, at 293, and is 16 wide, so it starts at 277: x =
// 276 and x = 293 are the first caption pixels on either side.
TEST_F(MouseInputTest, TheFrameAnswersHitTestsAndMakesNonClientMessages)
{
    // Border line 1 and band 3 around, caption 22 below them: the client area starts at (4, 26).
    const WindowHandle window = CreateWindowEx(0, Testing::kArrowClass, "",
        Style::OverlappedWindow | Style::Visible, 100, 100, 200, 150, kNoWindow, 0,
        GetThisModule(), nullptr);
    const struct
    {
        CPoint point;
        long hitCode;
        std::uintptr_t cursor;
    } kCases[] = {
        {{150, 150}, HitTest::Client, Idc::Arrow},
        {{150, 110}, HitTest::Caption, Idc::Arrow},
        // The close box: 16 pixels square, 3 in from the caption bar's top, bottom and right.
        {{285, 115}, HitTest::Close, Idc::Arrow},
        {{277, 107}, HitTest::Close, Idc::Arrow},
        {{276, 115}, HitTest::Caption, Idc::Arrow},
        {{293, 115}, HitTest::Caption, Idc::Arrow},
        {{101, 150}, HitTest::Left, Idc::SizeWe},
        {{298, 150}, HitTest::Right, Idc::SizeWe},
        {{150, 101}, HitTest::Top, Idc::SizeNs},
        {{150, 248}, HitTest::Bottom, Idc::SizeNs},
        {{100, 100}, HitTest::TopLeft, Idc::SizeNwse},
        {{299, 249}, HitTest::BottomRight, Idc::SizeNwse},
        {{299, 100}, HitTest::TopRight, Idc::SizeNesw},
        {{100, 249}, HitTest::BottomLeft, Idc::SizeNesw},
        {{300, 150}, HitTest::Nowhere, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.hitCode);
        EXPECT_EQ(SendMessage(window, Msg::NcHitTest, 0, MakeLParam(c.point.x, c.point.y)),
            c.hitCode);
        // The point at x = 300 is the first column past the window. No move reaches the window
        // from there, so there is no cursor to check.
        if (c.cursor == 0)
            continue;
        // Without this, a cursor left by the previous case with the same shape would pass even if
        // the move had set none.
        SetCursor(kNoCursor);
        Headless::CMessageSpy spy(window);
        Headless::MouseMove(c.point.x, c.point.y);
        Headless::Pump();
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, c.cursor));
        const MessageId move = c.hitCode == HitTest::Client ? Msg::MouseMove : Msg::NcMouseMove;
        const auto moves = Only(spy, move);
        ASSERT_EQ(moves.size(), 1u);
        if (move == Msg::NcMouseMove)
        {
            // A non-client move carries the hit code and the screen position, where a client move
            // has the Mk bits and client coordinates.
            EXPECT_EQ(moves[0].wParam, static_cast<WParam>(c.hitCode));
            EXPECT_EQ(moves[0].lParam, MakeLParam(c.point.x, c.point.y));
        }
    }
}

// Between the start of the thread and the join there must be no ASSERT: it would return early and
// destroy a joinable thread, which ends the process.
TEST_F(MouseInputTest, InputForAWindowOfAnotherThreadReachesItsQueue)
{
    std::promise<WindowHandle> made;
    std::promise<CMessage> pressed;
    std::thread other(
        [&]
        {
            // Created on this thread, so the window's messages go to this thread's queue and the
            // loop below has to fetch them.
            const WindowHandle window = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
            made.set_value(window);
            CMessage message;
            while (GetMessage(message, kNoWindow, 0, 0) > 0)
            {
                if (message.id == Msg::LButtonDown)
                {
                    // The message is handed over before the window goes, and the window is
                    // destroyed on the thread that made it.
                    pressed.set_value(message);
                    DestroyWindow(window);
                    return;
                }
                DispatchMessage(message);
            }
        });
    // Waiting here makes sure the window exists before input is injected at its place.
    const WindowHandle window = made.get_future().get();
    Headless::MouseMove(30, 40);
    Headless::MouseButton(EMouseButton::Left, true);
    // The GUI thread routes it, asking the other thread's window, and hands it over.
    Headless::Pump();
    // This thread pumps no more from here on, so the press must already have been handed over when
    // Pump returned, or this wait would not end.
    const CMessage message = pressed.get_future().get();
    other.join();
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.lParam, MakeLParam(30, 40));
    EXPECT_EQ(message.wParam, Mk::LButton);
}

} // namespace
