// The widget state layer: properties stored without a window, applied to a child window with
// their invalidations and notifications, z-order placements, the parent and owner windows, the
// cursor copy and the delete events.
#include "Mirren/GUI/WidgetRoot.h"

#include "GuiTestSupport.h"
#include "WindowOnlyWidget.h"

#include "Mirren/Core/Command.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Mirren/GUI/WindowProperties.h"

#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <cstdlib>
#include <limits>
#include <vector>

namespace Mirren::GUI
{
namespace
{

using Platform::WindowHandle;

// The state layer over a window given by the test; it records its invalidations and stops the
// program for the operations of the widget base.
class CTestWidgetRoot final : public CWidgetRoot
{
public:
    // Links window and widget in both directions: the handle lets the widget's settings act on the
    // window, and the property lets the window lead back to the widget, as the parent lookup
    // needs. The window itself is made by the test.
    void Attach(WindowHandle handle)
    {
        SetNativeHandle(handle);
        SetWidgetProperty(handle, this);
    }

    void Invalidate(const Core::C2DRectangle& rectangle) override
    {
        // Nothing is painted; tests compare the number and the extent of the recorded rectangles.
        invalidated.push_back(rectangle);
    }
    std::vector<Core::C2DRectangle> invalidated;

    bool IsMouseCaptured() const override { Unused(); }
    bool AddDragSource(IDragDropSource*) override { Unused(); }
    bool RemoveDragSource(IDragDropSource*) override { Unused(); }
    bool AddDropTarget(IDragDropTarget*) override { Unused(); }
    bool RemoveDropTarget(IDragDropTarget*) override { Unused(); }
    System::ITimerProvider& GetTimerProvider() override { Unused(); }
    System::IThreadInvoker& GetThreadInvoker() override { Unused(); }
    void Redraw(const Core::C2DRectangle&, bool) override { Unused(); }
    bool IsTabStop() const override { Unused(); }
    void SetTabStop(bool) override { Unused(); }
    void SetSynchronousUpdate(bool) override { Unused(); }
    void SetPaintOnEraseBackground(bool) override { Unused(); }
    void SetBufferingMode(int) override { Unused(); }
    Graphics::I2DDrawer& GetRecursiveDrawer() override { Unused(); }
    void SetPaintingChild(bool) override { Unused(); }
    void WindowProc(INativeEvent&) override { Unused(); }

private:
    // Being marked as not returning lets the overrides above with a bool or reference result do
    // without a return statement. Aborting makes an unexpected call end the run instead of passing
    // on a made-up value.
    [[noreturn]] static void Unused() { std::abort(); }
};

// Counts the notifications it gets.
class CCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// A cursor reference that counts the live references made from it.
class CCountedCursor final : public ICursor
{
public:
    // Parameter and member refer to the same integer, so the increment reaches the test's own
    // counter.
    explicit CCountedCursor(int& live) : live(live) { ++live; }
    ~CCountedCursor() override { --live; }
    Platform::CursorHandle GetHandle() const override { return Platform::kNoCursor; }
    Platform::CursorHandle GetHandle() override { return Platform::kNoCursor; }
    // The copy shares the counter, so the count covers the original and its copies together.
    ICursor* Clone() const override { return new CCountedCursor(live); }
    ICursor* Clone() override { return new CCountedCursor(live); }

private:
    // Held by reference, so the counter has to be declared before anything that may still own a
    // cursor when it is destroyed.
    int& live;
};

class WidgetRootTest : public Testing::CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        // Neither window gets a widget here; each test attaches its own, or works without one.
        topLevel = MakeWindow(Platform::Style::Popup | Platform::Style::Visible,
                              Platform::kNoWindow, 0, 0, 300, 300);
        child =
            MakeWindow(Platform::Style::Child | Platform::Style::Visible, topLevel, 10, 10, 50, 40);
    }

    WindowHandle topLevel{};
    WindowHandle child{};
};

TEST_F(WidgetRootTest, SettingsWithoutAWindowAreStoredAndNotifiedOnChangeOnly)
{
    CTestWidgetRoot widget;
    CCounter enabled;
    CCounter opacity;
    CCounter visibility;
    widget.GetEnabledChangedEvent().AddListener(enabled);
    widget.GetOpacityEvents().AddListener(opacity);
    widget.GetVisibilityEvents().AddListener(visibility);

    // Widgets start enabled, so this is no change; of the three calls the second alone notifies.
    widget.SetEnabled(true);
    widget.SetEnabled(false);
    widget.SetEnabled(false);
    // Out-of-range and repeated values: 1.5 must not notify, and -2, 0 and NaN together may cause
    // just one notification, leaving the opacity at 0. NaN compares unequal even to itself, so a
    // plain comparison with the stored value would take it for a change.
    widget.SetOpacity(1.5F);
    widget.SetOpacity(-2.0F);
    widget.SetOpacity(0.0F);
    widget.SetOpacity(std::numeric_limits<float>::quiet_NaN());
    widget.SetVisible(false);
    widget.SetVisible(false);
    widget.SetSize({80, 30});
    widget.SetPosition({5, 6});
    widget.MoveBy({1, -1});

    EXPECT_EQ(enabled.count, 1);
    EXPECT_EQ(opacity.count, 1);
    EXPECT_EQ(visibility.count, 1);
    EXPECT_FALSE(widget.IsEnabled());
    EXPECT_EQ(widget.GetOpacity(), 0.0F);
    EXPECT_EQ(widget.GetPosition(), (Core::C2DPoint{6, 5}));
    // With no window to ask, the client area comes from the stored size, starting at the origin.
    EXPECT_EQ(widget.GetClientArea(), (Core::C2DRectangle{0, 0, 80, 30}));
    EXPECT_EQ(widget.GetClientSize(), (Core::C2DSize{80, 30}));
    EXPECT_EQ(widget.GetScaleFactor(), 1.0);
    EXPECT_FALSE(widget.IsShown());
    EXPECT_TRUE(widget.invalidated.empty());
}

TEST_F(WidgetRootTest, AChildWindowFollowsTheSettingsAndIsRepainted)
{
    CTestWidgetRoot widget;
    widget.Attach(child);
    // Gives the widget the size its window already has; the rectangles expected below are built
    // from it. Sizing adds no invalidation of its own here, since exactly three are expected in
    // the end.
    widget.SetSize({50, 40});
    EXPECT_EQ(widget.GetOwnerWindowHandle(), topLevel);

    widget.SetEnabled(false);
    EXPECT_FALSE(Platform::IsWindowEnabled(child));
    widget.SetVisible(false);
    EXPECT_FALSE(Platform::IsWindowVisible(child));
    widget.SetVisible(true);
    EXPECT_TRUE(widget.IsShown());
    // Disabling, hiding (before) and showing (after) each repaint the whole widget.
    EXPECT_EQ(widget.invalidated,
              (std::vector<Core::C2DRectangle>(3, Core::C2DRectangle{0, 0, 50, 40})));

    widget.SetPosition({20, 25});
    // The window and the widget's own state are checked separately, as they could drift apart.
    // Moving by (-5, 5) from (20, 25) gives (15, 30) in both.
    EXPECT_EQ(GetChildPosition(child), (Core::C2DPoint{20, 25}));
    widget.MoveBy({-5, 5});
    EXPECT_EQ(GetChildPosition(child), (Core::C2DPoint{15, 30}));
    EXPECT_EQ(widget.GetPosition(), (Core::C2DPoint{15, 30}));

    widget.Destroy();
    EXPECT_FALSE(widget.IsCreated());
    EXPECT_FALSE(Platform::IsWindow(child));
}

TEST_F(WidgetRootTest, PlacementsInTheZOrderAndTheParentWidget)
{
    // Earlier siblings lie above later ones, so the order from the top starts as child, second,
    // third. The steps below turn it into second, third, child; then child, second, third; then
    // second, third, child again; and finally second, child, third.
    const WindowHandle second = MakeWindow(Platform::Style::Child, topLevel, 0, 0, 10, 10);
    const WindowHandle third = MakeWindow(Platform::Style::Child, topLevel, 0, 0, 10, 10);
    Testing::CWindowOnlyWidget parent(topLevel);
    Testing::CWindowOnlyWidget thirdWidget(third);
    CTestWidgetRoot widget;
    widget.Attach(child);
    // Both lookups are functions because the order changes between the checks and has to be read
    // anew each time.
    const auto topChild = [&] { return Platform::GetWindow(topLevel, Platform::Gw::Child); };
    const auto bottomChild = [&] { return Platform::GetWindow(child, Platform::Gw::HwndLast); };

    widget.SendToBack();
    EXPECT_EQ(bottomChild(), child);
    widget.BringToFront();
    EXPECT_EQ(topChild(), child);
    widget.PlaceBelow(thirdWidget);
    EXPECT_EQ(bottomChild(), child);
    widget.PlaceAbove(thirdWidget);
    EXPECT_EQ(Platform::GetWindow(third, Platform::Gw::HwndPrev), child);
    // Together with the line before, this fixes the whole order: being above the third window must
    // not mean going to the very top.
    EXPECT_EQ(Platform::GetWindow(child, Platform::Gw::HwndPrev), second);

    // Checked before the top-level window is attached to another widget below, which replaces the
    // parent as the widget that window leads to.
    EXPECT_EQ(widget.GetParentWidget(), &parent);
    CTestWidgetRoot topLevelWidget;
    topLevelWidget.Attach(topLevel);
    EXPECT_EQ(topLevelWidget.GetParentWidget(), nullptr);
    // Puts the parent back as the window's widget before the local widgets are destroyed, so the
    // window is not left pointing to one that goes first.
    SetWidgetProperty(topLevel, &parent);
}

TEST_F(WidgetRootTest, TheWidgetKeepsItsOwnCursorCopyAndAnnouncesItsDeletion)
{
    int live = 0;
    // Counter and listener are declared outside the block because the widget still uses them while
    // it is being destroyed at the block's end.
    CCounter deleted;
    {
        CTestWidgetRoot widget;
        widget.GetDeleteEvents().AddListener(deleted);
        {
            CCountedCursor given(live);
            widget.SetCursor(&given);
            // One for the cursor given and one for the widget's copy; when the given one goes out
            // of scope, the copy remains.
            EXPECT_EQ(live, 2);
        }
        EXPECT_NE(widget.GetCursor(), nullptr);
        // Given its own copy back, the widget keeps one copy.
        widget.SetCursor(widget.GetCursor());
        // The argument was the very object the widget held, so it must not be released before it
        // has been copied or recognised. Reading its handle below then uses the cursor that is
        // left.
        EXPECT_EQ(live, 1);
        ASSERT_NE(widget.GetCursor(), nullptr);
        EXPECT_EQ(widget.GetCursor()->GetHandle(), Platform::kNoCursor);
        widget.SetCursor(nullptr);
        EXPECT_EQ(live, 0);
        CCountedCursor again(live);
        widget.SetCursor(&again);
        // The block ends with two live cursors: the local one is destroyed first, then the widget,
        // which must release its copy for the count to reach 0.
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 0);
    EXPECT_EQ(deleted.count, 1);
}

} // namespace
} // namespace Mirren::GUI
