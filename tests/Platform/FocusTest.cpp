// Focus and activation: the order of their messages, what disabling, hiding and destroying take
// away, a window brought to the foreground, and the last active popup of an owner.
#include "InputTestSupport.h"

#include "Platform/Focus.h"
#include "Platform/WindowTree.h"

namespace
{

using namespace Platform;

// Each test builds windows through the fixture, moves the focus or activation, and checks both the
// calls' return values and the resulting state. Where message order matters, a spy records what
// was sent and Steps reduces the record to the three message kinds concerned, so unrelated traffic
// cannot break a comparison.
class FocusTest : public Testing::CInputTest
{
protected:
    // The defaulted equality compares all four members, so comparing two vectors of steps checks
    // the order, the number of messages, their receivers and both parameters at once.
    struct CStep
    {
        WindowHandle window;
        MessageId id;
        WParam wParam;
        LParam lParam;
        friend bool operator==(const CStep&, const CStep&) = default;
    };

    // The focus and activation messages the spy saw, in order.
    static std::vector<CStep> Steps(const Headless::CMessageSpy& spy)
    {
        std::vector<CStep> steps;
        for (const auto& m : spy.GetMessages())
            if (m.id == Msg::Activate || m.id == Msg::SetFocus || m.id == Msg::KillFocus)
                steps.push_back({m.window, m.id, m.wParam, m.lParam});
        return steps;
    }
};

TEST_F(FocusTest, FocusAndActivationMessagesInOrder)
{
    // Two top-level windows with one child each, so that moving the focus from a1 to b1 also has
    // to move the activation from a to b.
    const WindowHandle a = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
    const WindowHandle a1 = Make(Testing::kArrowClass, a, {0, 0, 10, 10});
    const WindowHandle b = Make(Testing::kArrowClass, kNoWindow, {200, 0, 300, 100});
    const WindowHandle b1 = Make(Testing::kArrowClass, b, {0, 0, 10, 10});
    const auto w = [](WindowHandle h) { return static_cast<WParam>(h); };
    // Activate carries the other window in lParam, while SetFocus and KillFocus carry it in
    // wParam, hence the two conversions.
    const auto l = [](WindowHandle h) { return ToLParam(h); };

    Headless::CMessageSpy spy;
    // The return value is the previous focus, none here. The top-level window is activated before
    // its child receives the focus.
    EXPECT_EQ(SetFocus(a1), kNoWindow);
    EXPECT_TRUE((Steps(spy) == std::vector<CStep>{
                     {a, Msg::Activate, Wa::Active, 0},
                     {a1, Msg::SetFocus, 0, 0},
                 }));

    spy.Clear();
    // Both activation messages come before the focus pair, and each message names the window on
    // the other side of the change.
    EXPECT_EQ(SetFocus(b1), a1);
    EXPECT_TRUE((Steps(spy) == std::vector<CStep>{
                     {a, Msg::Activate, Wa::Inactive, l(b)},
                     {b, Msg::Activate, Wa::Active, l(a)},
                     {a1, Msg::KillFocus, w(b1), 0},
                     {b1, Msg::SetFocus, w(a1), 0},
                 }));
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b1);

    // Activating a window gives it the focus through its default procedure.
    spy.Clear();
    // Given the child a1, the call activates its top-level window a, and the focus lands on a
    // itself, not on a1.
    EXPECT_EQ(SetActiveWindow(a1), b);
    EXPECT_TRUE((Steps(spy) == std::vector<CStep>{
                     {b, Msg::Activate, Wa::Inactive, l(a)},
                     {a, Msg::Activate, Wa::Active, l(b)},
                     {b1, Msg::KillFocus, w(a), 0},
                     {a, Msg::SetFocus, w(b1), 0},
                 }));
    EXPECT_EQ(GetFocus(), a);

    // The same focus again says nothing.
    spy.Clear();
    EXPECT_EQ(SetFocus(a), a);
    EXPECT_TRUE(Steps(spy).empty());
    // Giving up the focus sends KillFocus with no successor and leaves the activation alone.
    EXPECT_EQ(SetFocus(kNoWindow), a);
    EXPECT_TRUE((Steps(spy) == std::vector<CStep>{{a, Msg::KillFocus, 0, 0}}));
    EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(FocusTest, FocusLeavesAWindowDisabledHiddenOrDestroyed)
{
    const WindowHandle top = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
    const struct
    {
        const char* name;
        void (*takeAway)(WindowHandle);
        // Whether the child is told of its loss: a destroyed window loses the focus without a
        // KillFocus.
        bool isKillFocusSent;
    } kCases[] = {
        {"disabled", [](WindowHandle w) { EnableWindow(w, false); }, true},
        {"hidden", [](WindowHandle w) { ShowWindow(w, Show::Hide); }, true},
        {"parent disabled", [](WindowHandle w) { EnableWindow(GetParent(w), false); }, true},
        {"destroyed", [](WindowHandle w) { DestroyWindow(w); }, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EnableWindow(top, true);
        // A new middle window for each case keeps the one that "parent disabled" disables out of
        // the next case, and spares top.
        const WindowHandle middle = Make(Testing::kArrowClass, top, {0, 0, 50, 50});
        const WindowHandle child = Make(Testing::kArrowClass, middle, {0, 0, 10, 10});
        ASSERT_NE(SetFocus(child), child);
        ASSERT_EQ(GetFocus(), child);
        // Made after the child has taken the focus, so that the spy sees just what takeAway
        // causes.
        Headless::CMessageSpy spy(child);
        c.takeAway(child);
        EXPECT_EQ(GetFocus(), kNoWindow);
        EXPECT_EQ(!Only(spy, Msg::KillFocus).empty(), c.isKillFocusSent);
        DestroyWindow(middle);
    }
    // Such windows cannot take it.
    const WindowHandle disabled =
        Make(Testing::kArrowClass, top, {0, 0, 10, 10}, Style::Disabled);
    const WindowHandle hidden = Make(Testing::kArrowClass, top, {0, 0, 10, 10});
    ShowWindow(hidden, Show::Hide);
    // With top holding the focus, a successful SetFocus would return top, so kNoWindow below can
    // only mean a refusal.
    SetFocus(top);
    EXPECT_EQ(SetFocus(disabled), kNoWindow);
    EXPECT_EQ(SetFocus(hidden), kNoWindow);
    EXPECT_EQ(GetFocus(), top);
}

// A window brought to the foreground from a child of its comes to the top of the z-order and
// becomes the active window, the focus in it; a top-most one stays top-most; a hidden or
// disabled one is left where it is.
TEST_F(FocusTest, AWindowBroughtToTheForegroundIsOnTopAndActive)
{
    const WindowHandle behind = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
    const WindowHandle child = Make(Testing::kArrowClass, behind, {0, 0, 10, 10});
    const WindowHandle front = Make(Testing::kArrowClass, kNoWindow, {50, 50, 150, 150});
    const WindowHandle topMost = Make(Testing::kArrowClass, kNoWindow, {300, 0, 400, 100});
    // NoMove and NoSize make the zero coordinates ignored, so just the z-order changes.
    SetWindowPos(topMost, kPlaceTopMost, 0, 0, 0, 0, Swp::NoMove | Swp::NoSize | Swp::NoActivate);
    SetFocus(front);
    // Walks the top-level windows from the top of the z-order down; whichever of the two is met
    // first is the upper one. With front over behind, above(front, behind) stops at front and
    // returns true. If neither is found the answer is false.
    const auto above = [](WindowHandle window, WindowHandle other)
    {
        for (WindowHandle w = GetWindow(GetDesktopWindow(), Gw::Child); w != kNoWindow;
             w = GetWindow(w, Gw::HwndNext))
            if (w == window || w == other)
                return w == window;
        return false;
    };
    // The raise below proves something only if behind starts out underneath.
    ASSERT_TRUE(above(front, behind));

    EXPECT_TRUE(SetForegroundWindow(child));
    EXPECT_TRUE(above(behind, front));
    EXPECT_TRUE(above(topMost, behind)) << "a top-most window stays above";
    EXPECT_EQ(GetActiveWindow(), behind);
    // The focus goes to the top-level window, not to the child that was passed.
    EXPECT_EQ(GetFocus(), behind);
    EXPECT_TRUE(SetForegroundWindow(topMost));
    EXPECT_NE(GetWindowLongPtr(topMost, Gwlp::ExStyle) & ExStyle::TopMost, 0);

    ShowWindow(front, Show::Hide);
    EXPECT_FALSE(SetForegroundWindow(front));
    EnableWindow(behind, false);
    EXPECT_FALSE(SetForegroundWindow(behind));
    // Neither refused call took the activation from topMost.
    EXPECT_EQ(GetActiveWindow(), topMost);
}

TEST_F(FocusTest, TheLastActivePopupOfAnOwner)
{
    const WindowHandle owner = Make(Testing::kArrowClass, kNoWindow, {0, 0, 100, 100});
    // The popup style makes the window passed as parent an owner, so these are top-level windows
    // rather than children.
    const auto makeOwned = [owner]
    {
        return CreateWindowEx(0, Testing::kArrowClass, "", Style::Popup | Style::Visible, 10, 10,
            50, 50, owner, 0, GetThisModule(), nullptr);
    };
    const WindowHandle first = makeOwned();
    const WindowHandle second = makeOwned();
    // Both popups are visible, but until one has been activated the answer is the owner itself.
    EXPECT_EQ(GetLastActivePopup(owner), owner);
    SetActiveWindow(first);
    EXPECT_EQ(GetLastActivePopup(owner), first);
    SetActiveWindow(second);
    EXPECT_EQ(GetLastActivePopup(owner), second);
    ShowWindow(second, Show::Hide);
    // Hiding the last active popup falls back to the owner, not to first, although first is still
    // visible and was active earlier.
    EXPECT_EQ(GetLastActivePopup(owner), owner);
    EXPECT_EQ(GetLastActivePopup(kNoWindow), kNoWindow);
    // A disabled window cannot be activated.
    EnableWindow(first, false);
    // Still visible, first is refused for being disabled alone.
    EXPECT_EQ(SetActiveWindow(first), kNoWindow);
}

} // namespace
