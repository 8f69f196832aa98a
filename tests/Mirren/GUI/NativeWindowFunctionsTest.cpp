// The native window functions that reach a handle's framework object: visibility, focus and
// re-parenting through widgets, opacity through top-level windows, foreign windows natively;
// centring over the owner or the screen, kept on the virtual screen and done again when the move
// changed the window's scale; the top-level window of an object and whether it is active.
#include "Mirren/GUI/NativeWindowFunctions.h"

#include "ChildWindowTestSupport.h"
#include "WindowOnlyWidget.h"

#include "Mirren/Core/Command.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WindowGeometry.h"

#include "Platform/Brush.h"
#include "Platform/Dpi.h"
#include "Platform/Focus.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiTypes.h"
#include "Platform/Headless/Input.h"
#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace Mirren::GUI
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using Platform::WindowHandle;

// A framework child window that records the object operations it is asked for.
class CNativeFunctionsTestWidget final : public CWidget
{
public:
    // Position and size are stored while no native window exists yet; CreateInParent later makes
    // the window from them.
    CNativeFunctionsTestWidget(C2DPoint position, C2DSize size)
    {
        SetPosition(position);
        SetSize(size);
    }

    bool CreateInParent(IWidget* parent) override
    {
        return CreateChildWindow(parent, true, false, 0);
    }
    [[nodiscard]] bool IsShown() const override
    {
        calls.emplace_back("IsShown");
        return CWidget::IsShown();
    }
    // The argument is written into the log, so gaining and losing focus can be told apart. The
    // base call still does the real work, which is what HasFocus and the focus event depend on.
    void SetFocus(bool hasFocus) override
    {
        calls.emplace_back(hasFocus ? "SetFocus(true)" : "SetFocus(false)");
        CWidget::SetFocus(hasFocus);
    }
    void SetParent(IWidget& parent) override
    {
        calls.emplace_back("SetParent");
        CWidget::SetParent(parent);
    }

    // Mutable because IsShown is const and records too. Tests compare the whole list, so an extra,
    // missing or reordered call fails as well.
    mutable std::vector<std::string> calls;
};

// A borderless popup whose outer size is its stored size. Optionally it does not follow DPI
// changes, so that a move onto a monitor of another DPI changes its logical size.
class CNativeFunctionsTestWindow final : public CWindow
{
public:
    bool Create(WindowHandle owner) override
    {
        return CreateNativeWindow(owner,
            {"::_Mirren_GUI_NativeFunctionsTestClass_", 0, Platform::Style::Popup, 0});
    }
    // With the flag set, the DPI message is answered with 0 and never reaches CWindow, so the
    // pixel size stays and the logical size is what changes: 300 wide at 96 DPI becomes 150 at 192
    // DPI.
    void HandleMessage(INativeEvent& event) override
    {
        if (isKeepingPixelSize && event.GetMessageId() == Platform::Msg::DpiChanged)
        {
            event.SetResult(0);
            return;
        }
        CWindow::HandleMessage(event);
    }
    // Records the requested position before passing it on, so the number of entries shows how
    // often CenterWindow placed the window.
    void SetPosition(const C2DPoint& newPosition) override
    {
        placements.push_back(newPosition);
        CWindow::SetPosition(newPosition);
    }

    bool isKeepingPixelSize = false;
    std::vector<C2DPoint> placements;
};

class CNativeFunctionsCounter final : public Core::ICommand
{
public:
    // Counts the notifications of whichever event it is added to. Tests take it off again before
    // it goes out of scope.
    void Execute() override { ++count; }
    int count = 0;
};

class NativeWindowFunctionsTest : public Testing::ChildWindowTest
{
protected:
    // A created widget in the top-level window.
    void CreateInTop(CNativeFunctionsTestWidget& widget)
    {
        // ASSERT_TRUE returns only from this helper: a failed creation marks the test as failed,
        // but the calling test body runs on.
        ASSERT_TRUE(widget.CreateInParent(topWidget));
        // Drops whatever creation itself recorded, so a test sees only the calls it causes.
        widget.calls.clear();
    }

    // Makes a native window with no framework object behind it, which the tests call foreign. The
    // coordinates go to the window system directly, not through a widget's SetPosition and
    // SetSize.
    static WindowHandle PlainWindow(std::uint32_t style, WindowHandle parent, int x, int y,
        int width, int height)
    {
        return MakeWindow(style, parent, x, y, width, height);
    }

    // The window rectangle in pixels, read by a per-monitor-aware thread.
    static Platform::CRect PhysicalRect(WindowHandle window)
    {
        // The rectangle a thread is given depends on its DPI awareness, so the thread is switched
        // for this one query and then put back, leaving the caller's awareness as it was.
        const Platform::DpiAwarenessContext previous =
            Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
        Platform::CRect rect;
        Platform::GetWindowRect(window, rect);
        Platform::SetThreadDpiAwarenessContext(previous);
        return rect;
    }
};

TEST_F(NativeWindowFunctionsTest, VisibilityAndFocusOfAWidgetGoThroughTheWidget)
{
    CNativeFunctionsTestWidget widget({10, 10}, {40, 30});
    CreateInTop(widget);
    CNativeFunctionsCounter focusChanges;
    widget.GetFocusEvents().AddListener(focusChanges);
    // The functions under test get only this handle and have to find the widget from it.
    const WindowHandle handle = widget.GetNativeHandle();

    EXPECT_TRUE(IsShown(handle));
    SetFocusTo(handle);
    // One entry per request: the visibility query and the focus change each went through the
    // widget exactly once.
    EXPECT_EQ(widget.calls, (std::vector<std::string>{"IsShown", "SetFocus(true)"}));
    EXPECT_TRUE(widget.HasFocus());
    EXPECT_EQ(focusChanges.count, 1);

    // Only the top-level window is hidden and the widget's own state is left alone, yet the widget
    // no longer counts as shown: visibility includes the ancestors.
    Platform::ShowWindow(topLevel, Platform::Show::Hide);
    EXPECT_FALSE(IsShown(handle));
    // The counter is declared after the widget and is therefore destroyed first, so it must be off
    // the event before the widget is torn down.
    widget.GetFocusEvents().RemoveListener(focusChanges);
}

TEST_F(NativeWindowFunctionsTest, VisibilityAndFocusOfAForeignWindowAreNative)
{
    const WindowHandle foreign = PlainWindow(Platform::Style::Child | Platform::Style::Visible,
        topLevel, 0, 0, 20, 20);
    EXPECT_TRUE(IsShown(foreign));
    SetFocusTo(foreign);
    EXPECT_EQ(Platform::GetFocus(), foreign);
    Platform::ShowWindow(foreign, Platform::Show::Hide);
    EXPECT_FALSE(IsShown(foreign));
    // The null handle is a valid question and is answered with false.
    EXPECT_FALSE(IsShown(Platform::kNoWindow));
    // Asking wraps nothing: the window stays foreign.
    EXPECT_FALSE(IsFrameworkWidget(foreign));
    // The counterpart to the foreign window: the same check does say true for a window that has a
    // widget.
    EXPECT_TRUE(IsFrameworkWidget(topLevel));
}

TEST_F(NativeWindowFunctionsTest, ReparentingUsesTheWidgetOnlyWhenBothSidesAreWidgets)
{
    CNativeFunctionsTestWidget child({0, 0}, {20, 20});
    CNativeFunctionsTestWidget container({30, 30}, {60, 60});
    CreateInTop(child);
    CreateInTop(container);
    const WindowHandle foreign = PlainWindow(Platform::Style::Child | Platform::Style::Visible,
        topLevel, 100, 0, 40, 40);

    // Widget into widget: the call goes through SetParent of the child, and the native parent
    // follows.
    Reparent(child.GetNativeHandle(), container.GetNativeHandle());
    EXPECT_EQ(child.calls, (std::vector<std::string>{"SetParent"}));
    EXPECT_EQ(Platform::GetParent(child.GetNativeHandle()), container.GetNativeHandle());

    child.calls.clear();
    // The new parent has no widget to hand to SetParent, so the child's log stays empty although
    // its native parent does change.
    Reparent(child.GetNativeHandle(), foreign);
    EXPECT_TRUE(child.calls.empty());
    EXPECT_EQ(Platform::GetParent(child.GetNativeHandle()), foreign);

    // The reverse mix, a foreign child in a widget's window, is native as well and does not turn
    // the child into a widget.
    Reparent(foreign, container.GetNativeHandle());
    EXPECT_EQ(Platform::GetParent(foreign), container.GetNativeHandle());
    EXPECT_FALSE(IsFrameworkWidget(foreign));
}

TEST_F(NativeWindowFunctionsTest, OpacityOfATopLevelWindowGoesThroughTheWindow)
{
    CNativeFunctionsTestWindow window;
    window.SetSize({80, 60});
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    CNativeFunctionsCounter opacityChanges;
    window.GetOpacityEvents().AddListener(opacityChanges);
    const WindowHandle handle = window.GetNativeHandle();

    EXPECT_TRUE(IsOpaque(handle));
    SetOpacityOf(handle, 0.5F);
    // 0.5 and 1.0 are exact in binary floating point, so comparing for equality is sound here.
    EXPECT_EQ(window.GetOpacity(), 0.5F);
    EXPECT_EQ(opacityChanges.count, 1);
    EXPECT_FALSE(IsOpaque(handle));
    SetOpacityOf(handle, 1.0F);
    EXPECT_EQ(window.GetOpacity(), 1.0F);
    // Full opacity makes the window count as opaque again, so IsOpaque follows the current value
    // and not whether opacity was ever set.
    EXPECT_TRUE(IsOpaque(handle));
    window.GetOpacityEvents().RemoveListener(opacityChanges);
}

TEST_F(NativeWindowFunctionsTest, OpacityOfAForeignWindowIsTheLayeredAlpha)
{
    const WindowHandle foreign = PlainWindow(Platform::Style::Popup | Platform::Style::Visible,
        Platform::kNoWindow, 0, 0, 50, 50);
    SetOpacityOf(foreign, 0.5F);
    EXPECT_FALSE(IsOpaque(foreign));
    std::uint8_t alpha = 0;
    // Asserted, because alpha means nothing if the query fails. The null arguments skip the values
    // that the test does not need.
    ASSERT_TRUE(Platform::GetLayeredWindowAttributes(foreign, nullptr, &alpha, nullptr));
    // 0.5 * 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(alpha, 127);
    SetOpacityOf(foreign, 1.0F);
    EXPECT_TRUE(IsOpaque(foreign));
}

TEST_F(NativeWindowFunctionsTest, ScaleFactorsAndSizesAt144Dpi)
{
    UseOneMonitorAt144Dpi();
    // A window takes its DPI awareness from the thread that creates it, so this has to come before
    // the windows below are made.
    Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
    const WindowHandle top = PlainWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 300,
        150);
    const WindowHandle child = PlainWindow(Platform::Style::Child, top, 0, 0, 90, 60);

    // Without a window there is no DPI to ask for, and the factor falls back to 1.
    EXPECT_EQ(GetScaleFactor(Platform::kNoWindow), 1.0);
    // 144 / 96 = 1.5. The logical sizes below are pixels divided by that, so 300 x 150 gives 200 x
    // 100 and the child's 90 x 60 gives 60 x 40; the physical sizes stay undivided.
    EXPECT_EQ(GetScaleFactor(top), 1.5);
    EXPECT_EQ(GetWindowSize(top), (C2DSize{200, 100}));
    EXPECT_EQ(GetWindowSizePhysical(top), (C2DSize{300, 150}));
    EXPECT_EQ(GetWindowSize(child), (C2DSize{60, 40}));
    EXPECT_EQ(GetWindowSizePhysical(child), (C2DSize{90, 60}));
}

TEST_F(NativeWindowFunctionsTest, AWidgetAnswersItsOwnSize)
{
    CNativeFunctionsTestWidget widget({0, 0}, {40, 30});
    CreateInTop(widget);
    // Resized after creation, so an answer left over from the initial 40 x 30 would fail. The
    // literal size below also catches the case where both sides agree on a wrong value.
    widget.SetSize({70, 20});
    EXPECT_EQ(GetWindowSize(widget.GetNativeHandle()), widget.GetSize());
    EXPECT_EQ(GetWindowSize(widget.GetNativeHandle()), (C2DSize{70, 20}));
}

TEST_F(NativeWindowFunctionsTest, CentringOverTheOwnerOrTheScreenStaysOnTheVirtualScreen)
{
    // The expected position is the owner's origin plus half the size difference, then clamped. For
    // "inside", 500 + (400 - 200) / 2 = 600 and 400 + (300 - 100) / 2 = 500. For "past the bottom
    // right", 1820 - 100 = 1720 would end at 2020, so x is pulled back to 1920 - 300 = 1620, and y
    // likewise to 1080 - 200 = 880. With no owner the 1920 x 1080 screen is centred over: (1920 -
    // 300) / 2 = 810.
    const struct
    {
        const char* name;
        Core::C2DRectangle owner;  // empty: no owner
        C2DSize size;
        C2DPoint position;
    } kCases[] = {
        {"inside", {500, 400, 400, 300}, {200, 100}, {600, 500}},
        // Overhangs 100 on the left and right and 50 above and below.
        {"larger", {500, 400, 100, 100}, {300, 200}, {400, 350}},
        // -100.5 truncates toward zero.
        {"odd overhang", {500, 400, 100, 100}, {301, 201}, {400, 350}},
        {"past the top left", {0, 0, 100, 100}, {300, 200}, {0, 0}},
        {"past the bottom right", {1820, 980, 100, 100}, {300, 200}, {1620, 880}},
        {"no owner", {}, {300, 200}, {810, 440}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        WindowHandle owner = Platform::kNoWindow;
        // A zero width marks the case without an owner; the handle then stays null and the window
        // is created unowned.
        if (c.owner.width > 0)
            owner = PlainWindow(Platform::Style::Popup | Platform::Style::Visible,
                Platform::kNoWindow, c.owner.x, c.owner.y, c.owner.width, c.owner.height);
        CNativeFunctionsTestWindow window;
        window.SetSize(c.size);
        ASSERT_TRUE(window.Create(owner));
        // Forgets placements from the setup, so the count below belongs to CenterWindow alone.
        window.placements.clear();

        CenterWindow(window);
        EXPECT_EQ(window.GetPosition(), c.position);
        // The scale does not change here, so one placement has to be enough.
        EXPECT_EQ(window.placements.size(), 1u);
        // Destroying an owner also destroys the windows it owns, so the native window goes first
        // and its object follows at the end of the iteration.
        if (owner != Platform::kNoWindow)
            Platform::DestroyWindow(owner);
    }
}

TEST_F(NativeWindowFunctionsTest, CentringRunsAgainWhenTheMoveChangedTheScale)
{
    // The window starts on a 96-DPI monitor; its owner is on a 192-DPI one to the right.
    Platform::Headless::RemoveMonitors();
    Platform::Headless::AddMonitor({0, 0, 1920, 1080}, 96);
    // The rectangle is given as left, top, right, bottom, so this monitor is 3840 pixels wide and
    // begins where the first one ends.
    Platform::Headless::AddMonitor({1920, 0, 5760, 2160}, 192);
    Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
    const WindowHandle owner = PlainWindow(Platform::Style::Popup | Platform::Style::Visible,
        Platform::kNoWindow, 3840, 400, 800, 400);
    CNativeFunctionsTestWindow window;
    // Must be set before the move, since the DPI message arrives during it.
    window.isKeepingPixelSize = true;
    window.SetSize({300, 150});
    ASSERT_TRUE(window.Create(owner));
    window.placements.clear();

    // The first placement is worked out for 300 x 150 logical units. Arriving on the 192-DPI
    // monitor halves that size, so the position no longer fits and has to be computed once more.
    CenterWindow(window);
    // Half the logical size at twice the DPI, centred for that size.
    EXPECT_EQ(window.GetSize(), (C2DSize{150, 75}));
    EXPECT_EQ(window.placements.size(), 2u);
    // Both rectangles are read in pixels, so the margins can be compared without going through the
    // scale being tested.
    const Platform::CRect ownerRect = PhysicalRect(owner);
    const Platform::CRect rect = PhysicalRect(window.GetNativeHandle());
    EXPECT_EQ(rect.left - ownerRect.left, ownerRect.right - rect.right);
    // One logical unit is two pixels here. The owner is 200 units high and the window 75, which
    // leaves 62.5 units on each side; rounding that half unit makes the two margins differ by up
    // to 2 pixels. Horizontally 400 - 150 halves evenly, so the check above is exact.
    EXPECT_LE(std::abs((rect.top - ownerRect.top) - (ownerRect.bottom - rect.bottom)), 2);

    // Centred again where it is, the size stays and one placement does.
    window.placements.clear();
    CenterWindow(window);
    EXPECT_EQ(window.placements.size(), 1u);
}

TEST_F(NativeWindowFunctionsTest, TheTopLevelWindowOfAnObjectAndWhetherItIsActive)
{
    CNativeFunctionsTestWidget container({0, 0}, {80, 80});
    CreateInTop(container);
    CNativeFunctionsTestWidget inner({5, 5}, {20, 20});
    ASSERT_TRUE(inner.CreateInParent(&container));
    // Never created, so it has no native window; it stands for that case in the checks below.
    CNativeFunctionsTestWidget unmade({0, 0}, {10, 10});
    CNativeFunctionsTestWindow window;
    window.SetSize({50, 50});
    ASSERT_TRUE(window.Create(Platform::kNoWindow));

    // The inner widget sits two levels down, so the search has to go past its direct parent.
    EXPECT_EQ(GetTopLevelWindow(inner), topLevel);
    EXPECT_EQ(GetTopLevelWindow(window), window.GetNativeHandle());
    EXPECT_EQ(GetTopLevelWindow(unmade), Platform::kNoWindow);
    // A child window taken out of its parent has no top-level window.
    const WindowHandle orphan = PlainWindow(Platform::Style::Child, topLevel, 0, 0, 9, 9);
    Platform::SetParent(orphan, Platform::kNoWindow);
    // These two assertions secure the setup: the window has lost its parent but still counts as a
    // child. Otherwise the expectation below would test an ordinary top-level window.
    ASSERT_EQ(Platform::GetParent(orphan), Platform::kNoWindow);
    ASSERT_TRUE(IsChildWindow(orphan));
    const Testing::CWindowOnlyWidget orphanWidget(orphan);
    EXPECT_EQ(GetTopLevelWindow(orphanWidget), Platform::kNoWindow);

    // Activation moves from one top-level window to the other, and both answers must swap with it.
    Platform::SetActiveWindow(topLevel);
    EXPECT_TRUE(IsInActiveWindow(inner));
    EXPECT_FALSE(IsInActiveWindow(window));
    Platform::SetActiveWindow(window.GetNativeHandle());
    EXPECT_FALSE(IsInActiveWindow(inner));
    EXPECT_TRUE(IsInActiveWindow(window));
    // No native window is never in the active window, also when none is active.
    Platform::SetActiveWindow(Platform::kNoWindow);
    // With nothing active, the active window and the top-level window of the uncreated widget are
    // both the null handle. Merely comparing the two would wrongly say true.
    ASSERT_EQ(Platform::GetActiveWindow(), Platform::kNoWindow);
    EXPECT_FALSE(IsInActiveWindow(unmade));
}

TEST_F(NativeWindowFunctionsTest, PointsOfAnObjectAndTheCursor)
{
    CNativeFunctionsTestWidget widget({10, 20}, {40, 30});
    CreateInTop(widget);
    C2DPoint point{1, 2};
    ASSERT_TRUE(ClientToScreenOf(widget, point));
    // The widget lies at (10, 20) in its parent, so its client point (1, 2) is 11 and 22 from the
    // top-level window's origin. Converting back must restore the start value.
    EXPECT_EQ(point, (C2DPoint{kTopLeft + 11, kTopLeft + 22}));
    ASSERT_TRUE(ScreenToClientOf(widget, point));
    EXPECT_EQ(point, (C2DPoint{1, 2}));

    CNativeFunctionsTestWidget unmade({0, 0}, {10, 10});
    // Without a native window the conversion reports failure and leaves the point untouched.
    EXPECT_FALSE(ClientToScreenOf(unmade, point));
    EXPECT_EQ(point, (C2DPoint{1, 2}));

    Platform::Headless::MouseMove(kTopLeft + 5, kTopLeft + 7);
    EXPECT_EQ(GetCursorPosition(), (C2DPoint{kTopLeft + 5, kTopLeft + 7}));
}

TEST_F(NativeWindowFunctionsTest, SystemColorsByKind)
{
    // A system colour comes packed into one value, so it is split into its channels to compare
    // with a CColor.
    const auto colorOf = [](int index)
    {
        const Platform::ColorRef colour = Platform::GetSysColor(index);
        return Core::CColor(static_cast<std::uint8_t>(Platform::GetRedValue(colour)),
            static_cast<std::uint8_t>(Platform::GetGreenValue(colour)),
            static_cast<std::uint8_t>(Platform::GetBlueValue(colour)));
    };
    const Core::CColor text = colorOf(Platform::SysColor::WindowText);
    const Core::CColor background = colorOf(Platform::SysColor::Window);
    // If both colours were equal, the table could not tell kind 0 from kinds 1 to 3.
    ASSERT_NE(text, background);
    // Kinds 1 to 3 share the window background. The values just outside the range, -1 and 4, give
    // a default-constructed colour.
    const struct
    {
        int kind;
        Core::CColor color;
    } kCases[] = {{-1, {}}, {0, text}, {1, background}, {2, background}, {3, background},
        {4, {}}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(GetSystemColor(c.kind), c.color);
    }
}

} // namespace
} // namespace Mirren::GUI
