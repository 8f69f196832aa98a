// SetWindowPos: what each flag lets change, read back through GetWindow order and rectangles,
// with the messages that report it; top-most bands, owned windows and coordinate mapping.
#include "WindowTestSupport.h"

#include "Platform/Headless/MessageSpy.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <vector>

namespace
{

using namespace Platform;
using WindowPosIds = std::vector<MessageId>;

class WindowPosTest : public Testing::CWindowTest
{
protected:
    // The children of parent from the top of the z-order down.
    static std::vector<WindowHandle> ChildrenTopDown(WindowHandle parent)
    {
        std::vector<WindowHandle> order;
        // Gw::Child gives the topmost child and HwndNext steps downwards until kNoWindow. A parent
        // without children gives an empty list.
        for (WindowHandle w = GetWindow(parent, Gw::Child); w != kNoWindow;
             w = GetWindow(w, Gw::HwndNext))
            order.push_back(w);
        return order;
    }
};

TEST_F(WindowPosTest, ChildrenAreMadeAtTheBottomAndWalkBothWays)
{
    // Each new child goes below its siblings, so creation order equals order from the top. The
    // later tests rely on this when they name children a, b and c.
    const WindowHandle parent = MakeWindow(0, kNoWindow);
    const WindowHandle a = MakeWindow(Style::Child, parent);
    const WindowHandle b = MakeWindow(Style::Child, parent);
    const WindowHandle c = MakeWindow(Style::Child, parent);
    EXPECT_EQ(ChildrenTopDown(parent), (std::vector<WindowHandle>{a, b, c}));
    EXPECT_EQ(GetWindow(b, Gw::HwndFirst), a);
    EXPECT_EQ(GetWindow(b, Gw::HwndLast), c);
    EXPECT_EQ(GetWindow(b, Gw::HwndPrev), a);
    EXPECT_EQ(GetWindow(a, Gw::HwndPrev), kNoWindow);
    EXPECT_EQ(GetWindow(c, Gw::HwndNext), kNoWindow);
    EXPECT_TRUE(IsChild(parent, c));
    EXPECT_FALSE(IsChild(c, parent));
}

TEST_F(WindowPosTest, FlagTableAgainstOrderRectanglesAndMessages)
{
    // The children start as a, b, c from the top, each at (10, 20) sized 30 x 40; the call moves
    // c to (1, 2), sized 3 x 4, above a where the flags allow it.
    const struct
    {
        const char* name;
        // The table is built before the windows exist, so "below a" cannot hold a real handle. The
        // value 2 is a marker that the loop swaps for a's handle.
        WindowHandle placeIndex;  // 0: top, 1: bottom, 2: just below a
        std::uint32_t flags;
        const char* order;
        // Relative to the parent's origin. The loop shifts it to screen coordinates before
        // comparing.
        CRect rect;
        WindowPosIds messages;
    } kCases[] = {
        {"0x21D moves only", kPlaceTop, 0x21D, "abc", {1, 2, 31, 42},
            {Msg::WindowPosChanging, Msg::WindowPosChanged, Msg::Move}},
        {"0x213 reorders only", kPlaceTop, 0x213, "cab", {10, 20, 40, 60},
            {Msg::WindowPosChanging, Msg::WindowPosChanged}},
        {"0x631B to the top", kPlaceTop, 0x631B, "cab", {10, 20, 40, 60},
            {Msg::WindowPosChanging, Msg::WindowPosChanged}},
        {"bottom, sized", kPlaceBottom, Swp::NoMove, "abc", {10, 20, 13, 24},
            {Msg::WindowPosChanging, Msg::WindowPosChanged, Msg::Size}},
        {"below a, moved and sized", WindowHandle{2}, 0, "acb", {1, 2, 4, 6},
            {Msg::WindowPosChanging, Msg::WindowPosChanged, Msg::Size, Msg::Move}},
        {"nothing changes", kPlaceTop, Swp::NoMove | Swp::NoSize | Swp::NoZOrder, "abc",
            {10, 20, 40, 60}, {Msg::WindowPosChanging, Msg::WindowPosChanged}},
        {"no changing message", kPlaceTop, Swp::NoSendChanging | Swp::NoSize | Swp::NoZOrder,
            "abc", {1, 2, 31, 42}, {Msg::WindowPosChanged, Msg::Move}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // gtest runs SetUp once per test, not once per row, so each row resets the headless state
        // and sets the fixture up again. Order, positions and messages then owe nothing to the row
        // before.
        Headless::Reset();
        SetUp();
        const WindowHandle parent = MakeWindow(0, kNoWindow, {100, 200, 300, 400});
        const WindowHandle children[] = {MakeWindow(Style::Child, parent, {10, 20, 40, 60}),
            MakeWindow(Style::Child, parent, {10, 20, 40, 60}),
            MakeWindow(Style::Child, parent, {10, 20, 40, 60})};
        const WindowHandle insertAfter =
            c.placeIndex == WindowHandle{2} ? children[0] : c.placeIndex;
        // Attached after creation and limited to c, so neither the creation messages nor anything
        // sent to the parent or siblings enters the expected lists.
        Headless::CMessageSpy spy(children[2]);

        EXPECT_TRUE(SetWindowPos(children[2], insertAfter, 1, 2, 3, 4, c.flags));

        std::string order;
        // The window's index in children becomes its letter, so index 2 gives 'c'. A window not
        // found there would get index 3 and show up as 'd', failing the comparison.
        for (const WindowHandle w : ChildrenTopDown(parent))
            order += static_cast<char>('a' + (std::find(children, children + 3, w) - children));
        EXPECT_EQ(order, c.order);
        CRect rect;
        ASSERT_TRUE(GetWindowRect(children[2], rect));
        // GetWindowRect answers in screen coordinates and the parent sits at (100, 200). For the
        // first row {1, 2, 31, 42} becomes {101, 202, 131, 242}.
        EXPECT_EQ(rect, (CRect{c.rect.left + 100, c.rect.top + 200, c.rect.right + 100,
            c.rect.bottom + 200}));
        EXPECT_EQ(spy.GetIds(), c.messages);
    }
}

TEST_F(WindowPosTest, TopMostWindowsStayAboveAndOwnedWindowsFollowTheirOwner)
{
    const WindowHandle owner = MakeWindow(0, kNoWindow);
    const WindowHandle owned = MakeWindow(Style::Popup, owner);
    const WindowHandle other = MakeWindow(0, kNoWindow);
    const WindowHandle topMost = MakeWindow(0, kNoWindow);
    // Placing a window with kPlaceTopMost also sets its TopMost extended style, and later
    // placements use that band.
    ASSERT_TRUE(SetWindowPos(topMost, kPlaceTopMost, 0, 0, 0, 0, 0x213));
    EXPECT_NE(GetWindowLongPtr(topMost, Gwlp::ExStyle) & ExStyle::TopMost, 0);

    // kPlaceTop means the top of the window's own band, so an ordinary window lands directly
    // beneath topMost and not above it.
    ASSERT_TRUE(SetWindowPos(other, kPlaceTop, 0, 0, 0, 0, Swp::NoMove | Swp::NoSize));
    EXPECT_EQ(GetWindow(other, Gw::HwndPrev), topMost) << "top of the ordinary band";

    // Without Swp::NoOwnerZOrder the owned window comes along, just above its owner.
    ASSERT_TRUE(SetWindowPos(owner, kPlaceTop, 0, 0, 0, 0, Swp::NoMove | Swp::NoSize));
    EXPECT_EQ(GetWindow(owner, Gw::HwndPrev), owned);
    // From the top the order is now topMost, owned, owner. The next call puts other between
    // topMost and owned, which shows that the pair does not stay pinned under the band.
    EXPECT_EQ(GetWindow(owned, Gw::HwndPrev), topMost);

    ASSERT_TRUE(SetWindowPos(other, kPlaceTop, 0, 0, 0, 0, 0x213));
    EXPECT_EQ(GetWindow(other, Gw::HwndNext), owned);

    // Sending a top-most window to the bottom also takes it out of the band, so the style bit has
    // to be cleared.
    ASSERT_TRUE(SetWindowPos(topMost, kPlaceBottom, 0, 0, 0, 0, 0x213));
    EXPECT_EQ(GetWindowLongPtr(topMost, Gwlp::ExStyle) & ExStyle::TopMost, 0);
}

TEST_F(WindowPosTest, AChangingHandlerMayAlterThePlacement)
{
    const WindowHandle window = MakeWindow(0, kNoWindow, {0, 0, 10, 10});
    // Captures nothing, which is what lets the unary plus below turn it into the plain function
    // pointer that SetWindowProcedure takes.
    static const auto limitWidth = [](WindowHandle w, MessageId id, WParam wp, LParam lp)
    {
        // lParam points at the placement still being decided, so writing to it changes the result.
        // The message then goes on to DefWindowProc as usual.
        if (id == Msg::WindowPosChanging)
            reinterpret_cast<CWindowPlacement*>(lp)->width = 50;
        return DefWindowProc(w, id, wp, lp);
    };
    SetWindowProcedure(window, +limitWidth);
    ASSERT_TRUE(MoveWindow(window, 5, 5, 500, 60));
    CRect rect;
    ASSERT_TRUE(GetWindowRect(window, rect));
    // The requested width of 500 was replaced by 50, so right is 5 + 50 = 55. The height was left
    // alone, so bottom is 5 + 60 = 65.
    EXPECT_EQ(rect, (CRect{5, 5, 55, 65}));
}

TEST_F(WindowPosTest, ClientAndScreenCoordinatesMapThroughEveryAncestor)
{
    const WindowHandle top = MakeWindow(0, kNoWindow, {100, 50, 400, 350});
    const WindowHandle child = MakeWindow(Style::Child, top, {10, 20, 110, 70});
    // The negative left edge puts this window partly outside its parent, so the mapping is also
    // tested with an offset that subtracts.
    const WindowHandle grandchild = MakeWindow(Style::Child, child, {-5, 3, 15, 13});
    CPoint point{1, 2};
    ASSERT_TRUE(ClientToScreen(grandchild, point));
    // The grandchild's origin on screen is (100 + 10 - 5, 50 + 20 + 3) = (105, 73), and adding (1,
    // 2) gives (106, 75).
    EXPECT_EQ(point, (CPoint{106, 75}));
    ASSERT_TRUE(ScreenToClient(child, point));
    // The child's origin is (110, 70), so (106, 75) maps to (-4, 5). A point outside the client
    // area keeps its negative value and is not clamped.
    EXPECT_EQ(point, (CPoint{-4, 5}));
    CRect client;
    ASSERT_TRUE(GetClientRect(child, client));
    // The client rectangle starts at zero whatever the window's position: 110 - 10 = 100 wide and
    // 70 - 20 = 50 high.
    EXPECT_EQ(client, (CRect{0, 0, 100, 50}));
    // Destroying the top window takes its descendants along, so the handles of child and
    // grandchild are stale and the queries must return false.
    DestroyWindow(top);
    EXPECT_FALSE(ClientToScreen(grandchild, point));
    EXPECT_FALSE(GetWindowRect(child, client));
}

} // namespace
