// Routing of mouse and keyboard input into a hosted light widget tree: the tree searches, the
// capture, hover, clicks, focus and auto focus, the wheel and keys, and widgets leaving the tree
// while they hold the focus or the capture.
#include "DragDropTestSupport.h"
#include "LightWidgetTestSupport.h"
#include "WidgetBaseTestSupport.h"

#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/LightWidgetAdapterDragSource.h"
#include "Mirren/GUI/LightWidgetAdapterInputManager.h"
#include "Mirren/GUI/LightWidgetAdapterKeyboardTarget.h"
#include "Mirren/GUI/LightWidgetAdapterMouseTarget.h"
#include "Mirren/GUI/LightWidgetSearch.h"
#include "Mirren/GUI/MouseTarget.h"
#include "Mirren/GUI/Win32Events.h"
#include "Platform/Focus.h"
#include "Platform/Keyboard.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Styles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::GUI
{
namespace LightInputRoutingTestLocal
{

using Core::C2DPoint;
using Testing::CBoxWidget;
using Testing::CPointerEvent;
using Testing::CLog;
using Testing::CLoggedBox;

// A tree under a root of 200 x 100 that takes no mouse itself, hosted by a widget window, with
// the routing objects of its host.
class LightInputRoutingTest : public Testing::WidgetBaseTest
{
protected:
    void SetUp() override
    {
        WidgetBaseTest::SetUp();
        topLevel = MakeWindow(Platform::Style::OverlappedWindow | Platform::Style::Visible,
                              Platform::kNoWindow, 0, 0, 400, 300);
        // The child window lies at the origin of its parent and has the root's size, so points in
        // the window's client area are also points of the root.
        window = CreateAttached(host, Platform::Style::Child | Platform::Style::Visible, topLevel,
                                0, 0, 200, 100);
        root.SetMouseSensitive(false);
        // The manager needs the router when it is constructed, so the router can only be given the
        // manager afterwards. This has to happen before the first input is routed.
        router.SetInputManager(&manager);
        root.SetHost(&host, &manager);
    }

    void TearDown() override
    {
        // Owners detach their widgets before deleting them, the children first.
        for (auto box = boxes.rbegin(); box != boxes.rend(); ++box)
            (*box)->widget->SetParent(nullptr, 0, nullptr);
        // The boxes delete their widgets here, so by now no parent may still refer to them. Going
        // backwards above detaches a child before its parent because Add puts the parent into the
        // list first.
        boxes.clear();
        root.RemoveAllChildren();
        root.SetHost(nullptr, nullptr);
        WidgetBaseTest::TearDown();
    }

    // A logged box added on top of the parent (the root when null).
    CBoxWidget& Add(const char* name, Core::C2DRectangle area, CBoxWidget* parent = nullptr)
    {
        // The area is relative to the parent. The list owns the box and the parent does not, which
        // is what the 0 passed to AddChild stands for. The returned reference stays valid as the
        // list grows, since only the pointers to the boxes move.
        boxes.push_back(std::make_unique<CLoggedBox>(log, name, area));
        CBoxWidget& widget = *boxes.back()->widget;
        (parent != nullptr ? static_cast<ILightWidget&>(*parent) : root)
            .AddChild(&widget, 0, nullptr);
        return widget;
    }

    // The point is in the window's client coordinates. The flag tells whether a button is down
    // once the event has happened: true for a press or a drag, false for the last release.
    CPointerEvent At(int x, int y, bool isButtonHeld = false) const
    {
        return CPointerEvent(window, {x, y}, isButtonHeld);
    }

    Platform::WindowHandle topLevel{};
    Platform::WindowHandle window{};
    Testing::CTestWidget host;
    CBoxWidget root{{200, 100}};
    // The order of declaration matters from here on: the manager is constructed with the router
    // and keys with the manager. The log comes before the boxes that write to it, so it is
    // destroyed after them.
    CLightWidgetAdapter::CMouseTarget router{host, root};
    CLightWidgetAdapter::CInputManager manager{host, root, router};
    CLightWidgetAdapter::CKeyboardTarget keys{manager};
    CLog log;
    std::vector<std::unique_ptr<CLoggedBox>> boxes;
};

// The release is made over the box, which gets it as an ordinary event at 15 - 10 = 5 on both
// axes. No click follows because the press did not go to that box.
TEST_F(LightInputRoutingTest, APressOnEmptySpaceCapturesNothingAndItsReleaseClicksNothing)
{
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    router.OnLeftButtonDown(At(100, 50, true));
    EXPECT_EQ(manager.GetCapture(), nullptr);

    router.OnLeftButtonUp(At(15, 15));

    EXPECT_EQ(log, (CLog{"a up 5,5"}));
    EXPECT_FALSE(a.HasFocus());
}

TEST_F(LightInputRoutingTest, TheCaptureGetsTheReleaseTheClickAndTheMovesOutside)
{
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    Add("b", {50, 10, 20, 20});
    router.OnMouseMove(At(15, 15));
    router.OnLeftButtonDown(At(15, 15, true));
    EXPECT_EQ(manager.GetCapture(), &a);

    router.OnMouseMove(At(20, 15, true));
    // The pointer is now over b, but a holds the capture: a is told once that the pointer left and
    // then keeps getting moves, here at 55 - 10 = 45. Nothing reaches b, not even an enter.
    router.OnMouseMove(At(55, 15, true));
    router.OnMouseMove(At(56, 15, true));
    router.OnLeftButtonUp(At(56, 15));

    // The click follows the release although the pointer is outside the widget. No focus entry
    // appears because the press only requests the window's native focus, and the test does not
    // deliver the event that completes it.
    EXPECT_EQ(log, (CLog{"a enter 5,5", "a down 5,5", "a move 10,5", "a leave", "a move 45,5",
                         "a move 46,5", "a up 46,5", "a click 46,5"}));
    EXPECT_EQ(manager.GetCapture(), nullptr);
}

TEST_F(LightInputRoutingTest, TwoButtonsKeepTheCaptureUntilTheLastRelease)
{
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    router.OnLeftButtonDown(At(15, 15, true));
    router.OnRightButtonDown(At(15, 15, true));
    // The right button is still down, hence the true. The left click is reported at once, at 60 -
    // 10 = 50, while the capture stays for the button that remains.
    router.OnLeftButtonUp(At(60, 60, true));
    EXPECT_EQ(manager.GetCapture(), &a);

    router.OnRightButtonUp(At(60, 60));

    EXPECT_EQ(manager.GetCapture(), nullptr);
    // The second press focuses the widget again; by then the window has the native focus.
    EXPECT_EQ(log, (CLog{"a down 5,5", "a focus", "a right down 5,5", "a up 50,50",
                         "a click 50,50", "a right up 50,50", "a right click 50,50"}));
}

TEST_F(LightInputRoutingTest, TheLaterSiblingTakesTheMouseUnlessItCannot)
{
    struct Case
    {
        const char* name;
        void (*change)(ILightWidget&);
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"as added", [](ILightWidget&) {}, "later"},
        {"hidden", [](ILightWidget& w) { w.SetVisible(false); }, "earlier"},
        {"disabled", [](ILightWidget& w) { w.SetEnabled(false); }, "earlier"},
        {"not mouse sensitive", [](ILightWidget& w) { w.SetMouseSensitive(false); }, "earlier"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBoxWidget& earlier = Add("earlier", {10, 10, 40, 40});
        CBoxWidget& later = Add("later", {30, 30, 40, 40});
        c.change(later);

        // The two areas overlap from 30 up to 50 on both axes, so the point lies in both. The
        // search is called directly, which keeps capture and hover out of the result.
        ILightWidget* found = FindMouseTarget(root, {35, 35});

        EXPECT_EQ(found, std::string(c.expected) == "later" ? &later : &earlier);
        // Detaching both leaves the root empty for the next case. The widgets themselves stay in
        // the fixture's list until TearDown.
        later.SetParent(nullptr, 0, nullptr);
        earlier.SetParent(nullptr, 0, nullptr);
    }
}

TEST_F(LightInputRoutingTest, AChildHoldsItsLeftAndTopEdgesButNotItsRightAndBottom)
{
    CBoxWidget& parent = Add("parent", {10, 20, 100, 60});
    // Relative to the parent, the child starts at 10 + 10 = 20 across and 20 + 20 = 40 down. With
    // a size of 30 it covers 20 to 49 and 40 to 69, so 50 and 70 already belong to the parent.
    CBoxWidget& child = Add("child", {10, 20, 30, 30}, &parent);
    const struct
    {
        C2DPoint point;
        ILightWidget* expected;
    } cases[] = {
        {{20, 40}, &child},   // top-left corner
        {{49, 69}, &child},   // last pixel inside
        {{50, 40}, &parent},  // right edge
        {{20, 70}, &parent},  // bottom edge
        {{19, 40}, &parent},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(FindMouseTarget(root, c.point), c.expected);
    }
}

TEST_F(LightInputRoutingTest, TheWheelGoesOnlyToTheFocusWidget)
{
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    Add("b", {50, 10, 20, 20});
    // The high word of wParam holds the wheel's turn; 120 is one notch forward.
    CWin32NativeEvent message(window, Platform::Msg::MouseWheel, 120u << 16, 0);
    router.OnMouseMove(At(55, 15));
    router.OnMouseWheel(CWin32MouseWheelEvent(message));
    // The window must have the native focus first, or the widget's focus would wait for it and the
    // widget would not be told yet.
    Platform::SetFocus(window);
    a.SetFocus(true);
    log.clear();

    // The pointer still rests over b from the earlier move, so the entry for a shows that the
    // focus decides and the hover does not.
    router.OnMouseWheel(CWin32MouseWheelEvent(message));

    EXPECT_EQ(log, (CLog{"a wheel"}));
}

TEST_F(LightInputRoutingTest, APressOnAWidgetWithoutFocusFocusesTheTopMostFocusableUnderIt)
{
    Platform::SetFocus(window);
    CBoxWidget& panel = Add("panel", {10, 10, 100, 60});
    CBoxWidget& label = Add("label", {10, 10, 20, 20}, &panel);
    label.SetAcceptFocus(false);
    // The point lies in the label, which starts at 20,20 in the root. The label refuses the focus,
    // so the search goes on to the panel beneath it.
    router.OnLeftButtonDown(At(25, 25, true));
    router.OnLeftButtonUp(At(25, 25));
    EXPECT_EQ(manager.GetFocus(), &panel);

    panel.SetAcceptFocus(false);
    // The panel still holds the focus from the first press. Without clearing it, the check below
    // could not show that the second press focuses nobody.
    manager.SetFocus(nullptr);
    router.OnLeftButtonDown(At(25, 25, true));
    EXPECT_EQ(manager.GetFocus(), nullptr);
}

TEST_F(LightInputRoutingTest, EnteringANonFocusableWidgetAutoFocusesItsParentInTheActiveWindow)
{
    const Platform::WindowHandle other = MakeWindow(
        Platform::Style::OverlappedWindow | Platform::Style::Visible, Platform::kNoWindow, 500, 0,
        100, 100);
    CBoxWidget& panel = Add("panel", {10, 10, 100, 60});
    CBoxWidget& label = Add("label", {10, 10, 20, 20}, &panel);
    label.SetAcceptFocus(false);
    panel.SetAutoFocus(true);
    Platform::SetFocus(window);

    Platform::SetActiveWindow(other);
    // The same point is entered twice, with the host's top-level window inactive and then active,
    // so only the activation can explain the different outcome.
    router.OnMouseEnter(At(25, 25));
    EXPECT_EQ(manager.GetFocus(), nullptr);
    // Leaving ends the hover, so that the second enter counts as a new entry into the label.
    router.OnMouseLeave(Private::CDummyEvent());

    Platform::SetActiveWindow(topLevel);
    // Activating a top-level window can put the native focus on that window itself, so the host's
    // child window is given it again.
    Platform::SetFocus(window);
    router.OnMouseEnter(At(25, 25));
    EXPECT_EQ(manager.GetFocus(), &panel);
}

TEST_F(LightInputRoutingTest, KeysGoToTheFocusWidgetAndLosingTheWindowFocusEndsFocusAndCapture)
{
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    CWin32NativeEvent message(window, Platform::Msg::KeyDown, Platform::Vk::Return, 0);
    const CWin32KeyEvent key(message);
    EXPECT_FALSE(keys.WantsKey(key));

    Platform::SetFocus(window);
    router.OnLeftButtonDown(At(15, 15, true));
    ASSERT_EQ(manager.GetFocus(), &a);
    EXPECT_TRUE(keys.WantsKey(key));
    keys.OnKeyDown(key);
    // The button was never released, so the widget holds both focus and capture at this point.
    // Both end together, and the log shows no release or click made up for the interrupted press.
    keys.OnKillFocus(Private::CDummyEvent());

    EXPECT_EQ(manager.GetFocus(), nullptr);
    EXPECT_EQ(manager.GetCapture(), nullptr);
    EXPECT_EQ(log, (CLog{"a focus", "a down 5,5", "a key", "a unfocus"}));
}

TEST_F(LightInputRoutingTest, FocusWaitsForTheWindowsNativeFocus)
{
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    Platform::SetFocus(topLevel);

    // With the focus elsewhere, this call moves the native focus to the host's window and records
    // the widget as the focus, but does not tell the widget. It learns of the focus only when the
    // window's own focus event arrives, which the test delivers by hand below.
    a.SetFocus(true);

    EXPECT_EQ(Platform::GetFocus(), window);
    EXPECT_EQ(manager.GetFocus(), &a);
    EXPECT_TRUE(log.empty());
    keys.OnSetFocus(Private::CDummyEvent());
    EXPECT_EQ(log, (CLog{"a focus"}));
}

TEST_F(LightInputRoutingTest, RemovingTheFocusedWidgetTellsItAndClearsTheFocus)
{
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    Platform::SetFocus(window);
    a.SetFocus(true);
    log.clear();

    // Detaching is enough to end the focus: the widget is told once, while it still exists, and
    // its state returns to normal.
    a.SetParent(nullptr, 0, nullptr);

    EXPECT_EQ(log, (CLog{"a unfocus"}));
    EXPECT_EQ(manager.GetFocus(), nullptr);
    EXPECT_EQ(a.GetState().GetValue(), IWidgetBase::kNormal);
}

// A widget that held the focus, the capture and the hover leaves the tree without being
// detached; the next move, release and key must find nothing of it (run under a memory checker).
TEST_F(LightInputRoutingTest, InputAfterAHeldWidgetLeftWithoutDetachingRunsClean)
{
    enum class ERemoval
    {
        // In the first case the child leaves its parent while the parent stays in the tree; in the
        // second the whole branch goes, so the held widget is two levels below the one that
        // removes it.
        kParentRemovesAll,
        kParentDestroyedWithTheRoot,
    };
    for (const ERemoval removal :
         {ERemoval::kParentRemovesAll, ERemoval::kParentDestroyedWithTheRoot})
    {
        SCOPED_TRACE(static_cast<int>(removal));
        // These widgets belong to their parents, which the 1 passed to AddChild says, and are not
        // in the fixture's list. Removing them also deletes them, so panel and child must not be
        // followed after that.
        auto* panel = new CBoxWidget({100, 60});
        root.AddChild(panel, 1, nullptr);
        auto* child = new CBoxWidget({20, 20});
        panel->AddChild(child, 1, nullptr);
        Platform::SetFocus(window);
        router.OnMouseMove(At(5, 5));
        router.OnLeftButtonDown(At(5, 5, true));
        // The child must hold capture, focus and hover before it is removed; otherwise the null
        // checks afterwards would prove nothing.
        ASSERT_EQ(manager.GetCapture(), child);
        ASSERT_EQ(manager.GetFocus(), child);
        ASSERT_EQ(router.GetHover(), child);

        if (removal == ERemoval::kParentRemovesAll)
            panel->RemoveAllChildren();
        else
            root.RemoveAllChildren();

        EXPECT_EQ(manager.GetCapture(), nullptr);
        EXPECT_EQ(manager.GetFocus(), nullptr);
        EXPECT_EQ(router.GetHover(), nullptr);
        // The button still counts as held, so this move and the release after it are what a
        // forgotten capture would pass to the deleted child.
        router.OnMouseMove(At(6, 6, true));
        router.OnLeftButtonUp(At(6, 6));
        CWin32NativeEvent message(window, Platform::Msg::KeyDown, Platform::Vk::Return, 0);
        keys.OnKeyDown(CWin32KeyEvent(message));
        // After the first kind of removal the panel is still in the root and has to go before the
        // next round; after the second kind the root is already empty.
        root.RemoveAllChildren();
    }
}

TEST_F(LightInputRoutingTest, DragSourcesAndDropTypesAreCountedPerWidget)
{
    CBoxWidget& a = Add("a", {10, 10, 20, 20});
    CBoxWidget& b = Add("b", {50, 10, 20, 20});
    Testing::CAcceptingSource source;
    a.AddDragSource(&source);
    b.AddDragSource(&source);
    // One source registered with two widgets counts as two, so each registration has to be matched
    // by its own removal.
    EXPECT_EQ(manager.GetDragSourceCount(), 2);
    a.RemoveDragSource(&source);
    EXPECT_EQ(manager.GetDragSourceCount(), 1);

    IDragDropSource* found = nullptr;
    EXPECT_EQ(FindDragSourceAt(root, {55, 15}, found), &b);
    EXPECT_EQ(found, &source);
    // A search that finds nothing also resets the source it reports, so the result of the search
    // before does not linger in found.
    EXPECT_EQ(FindDragSourceAt(root, {15, 15}, found), nullptr);
    EXPECT_EQ(found, nullptr);
    // The source is a local of the test while the widget lives until TearDown, so it has to be
    // taken off before it goes out of scope.
    b.RemoveDragSource(&source);
    EXPECT_EQ(manager.GetDragSourceCount(), 0);
}

// A drag begun in the host reaches the source under the press point with that point, as the
// event, in the source widget's own coordinates, where the source's own points are.
TEST_F(LightInputRoutingTest, ADragSourceGetsThePressPointInItsWidgetsCoordinates)
{
    Add("a", {10, 10, 20, 20});
    CBoxWidget& b = Add("b", {50, 10, 20, 20});
    Testing::CAcceptingSource source;
    b.AddDragSource(&source);
    CLightWidgetAdapterDragSource adapter(root);
    // The press point and the event are passed separately, and both must be translated: 55 - 50 =
    // 5 and 17 - 10 = 7 in the coordinates of b.
    EXPECT_EQ(adapter.BeginDrag({55, 17}, Testing::CTestMouseEvent({55, 17})), 0);
    EXPECT_EQ(source.beginPressPoint, (C2DPoint{5, 7}));
    EXPECT_EQ(source.beginEventPosition, (C2DPoint{5, 7}));
    b.RemoveDragSource(&source);
}

} // namespace LightInputRoutingTestLocal
} // namespace Mirren::GUI
