// Window geometry: screen positions in 96-DPI units whatever the thread's awareness, with the
// thread's context restored after every call, failed ones included; children in logical units;
// the virtual-screen clamp and the position probe.
#include "Mirren/GUI/WindowGeometry.h"

#include "GuiTestSupport.h"

#include "Platform/Dpi.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{
namespace
{

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Platform::DpiAwarenessContext;
using Platform::WindowHandle;

// One primary monitor at 144 DPI; windows made by a per-monitor-aware thread.
class WindowGeometryTest : public Testing::CGuiTest
{
protected:
    // At 144 DPI one logical unit is 1.5 physical pixels. The thread must be per-monitor aware
    // before the window is made, so that 300, 150, 300, 150 are taken as physical pixels: the
    // window is then 200 by 100 in logical units.
    void SetUp() override
    {
        CGuiTest::SetUp();
        UseOneMonitorAt144Dpi();
        Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
        window = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 300, 150, 300, 150);
        ASSERT_NE(window, Platform::kNoWindow);
    }

    // Reads the rectangle in real pixels even when the test has put the thread in another context,
    // then puts that context back. Without the last step, a check of the thread's context after
    // this call would see the helper's setting instead of the tested function's.
    static Platform::CRect PhysicalRect(WindowHandle of)
    {
        const DpiAwarenessContext previous =
            Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
        Platform::CRect rect;
        Platform::GetWindowRect(of, rect);
        Platform::SetThreadDpiAwarenessContext(previous);
        return rect;
    }

    WindowHandle window = Platform::kNoWindow;
};

// The same logical point must land on the same pixels in each context: 300 * 1.5 = 450 and 150 *
// 1.5 = 225.
TEST_F(WindowGeometryTest, FramePositionsAreIn96DpiUnitsForEveryContext)
{
    const DpiAwarenessContext kContexts[] = {Platform::DpiContext::PerMonitorAware,
        Platform::DpiContext::SystemAware, Platform::DpiContext::Unaware};
    for (const DpiAwarenessContext context : kContexts)
    {
        SCOPED_TRACE(context);
        Platform::SetThreadDpiAwarenessContext(context);
        ASSERT_TRUE(SetFramePosition(window, C2DPoint{300, 150}));
        EXPECT_EQ(GetFrameOrigin(window), (C2DPoint{300, 150}));
        EXPECT_EQ(PhysicalRect(window).left, 450);
        EXPECT_EQ(PhysicalRect(window).top, 225);
        // PhysicalRect restores what it found, so this compares the context that SetFramePosition
        // and GetFrameOrigin left behind.
        EXPECT_EQ(Platform::GetThreadDpiAwarenessContext(), context);
    }
}

TEST_F(WindowGeometryTest, TheThreadContextComesBackWhenTheCallFails)
{
    // Destroying the window first makes each later call fail on a dead handle. A getter then
    // answers a zero point and a setter answers false, and the context is checked after both
    // kinds.
    ASSERT_TRUE(Platform::DestroyWindow(window));
    EXPECT_EQ(GetFrameOrigin(window), (C2DPoint{}));
    EXPECT_EQ(Platform::GetThreadDpiAwarenessContext(), Platform::DpiContext::PerMonitorAware);
    EXPECT_FALSE(SetFramePosition(window, C2DPoint{1, 1}));
    C2DPoint point{1, 1};
    EXPECT_FALSE(ClientToScreenPoint(window, point));
    EXPECT_EQ(Platform::GetThreadDpiAwarenessContext(), Platform::DpiContext::PerMonitorAware);
}

TEST_F(WindowGeometryTest, SizesAndChildPositionsAreLogical)
{
    // The outer size in pixels, 300 by 150, divided by 1.5. The call below with false gives the
    // undivided pixels.
    EXPECT_EQ(GetOuterSize(window), (C2DSize{200, 100}));
    EXPECT_EQ(GetOuterSizeByKind(window, false), (C2DSize{300, 150}));
    ASSERT_TRUE(SetOuterSize(window, C2DSize{100, 40}));
    EXPECT_EQ(PhysicalRect(window).GetWidth(), 150);
    // A plain popup has no frame, so its client size equals the outer size just set.
    EXPECT_EQ(GetClientSize(window), (C2DSize{100, 40}));

    const WindowHandle child = MakeWindow(Platform::Style::Child | Platform::Style::Visible, window,
        0, 0, 30, 30);
    ASSERT_TRUE(SetChildPosition(child, C2DPoint{10, 20}));
    EXPECT_EQ(GetChildPosition(child), (C2DPoint{10, 20}));
    // Ten logical units from the parent's edge are 15 pixels. The popup's lack of a frame lets the
    // two outer rectangles be compared directly.
    EXPECT_EQ(PhysicalRect(child).left - PhysicalRect(window).left, 15);
    ASSERT_TRUE(MoveChildBy(child, C2DPoint{2, -4}));
    EXPECT_EQ(GetChildPosition(child), (C2DPoint{12, 16}));
    // In 96-DPI units of the screen: 18 physical pixels over 1.5.
    EXPECT_EQ(GetChildPositionInParentFrame(child), (C2DPoint{12, 16}));
    // A top-level window has no child position: setting one is refused and reading one gives the
    // zero point.
    EXPECT_FALSE(SetChildPosition(window, C2DPoint{1, 1}));
    EXPECT_EQ(GetChildPosition(window), (C2DPoint{}));
}

TEST_F(WindowGeometryTest, ClientSizeOfAFramedWindowAddsTheFrame)
{
    const WindowHandle framed = MakeWindow(Platform::Style::OverlappedWindow, Platform::kNoWindow,
        0, 0, 300, 300);
    // An overlapped window has a caption and borders, so the outer size must exceed the 120 by 80
    // asked for.
    ASSERT_TRUE(SetClientSize(framed, C2DSize{120, 80}));
    EXPECT_EQ(GetClientSize(framed), (C2DSize{120, 80}));
    const C2DRectangle area = GetClientArea(framed);
    EXPECT_EQ(area.width, 120);
    EXPECT_GT(area.y, 0);
}

TEST_F(WindowGeometryTest, RectanglesAreKeptOnTheVirtualScreen)
{
    // Replaces the fixture's monitor, so the virtual screen is exactly 1920 by 1080 with no
    // scaling in the numbers below.
    Platform::Headless::RemoveMonitors();
    Platform::Headless::AddMonitor({0, 0, 1920, 1080}, 96);
    // Past the right edge, x becomes 1920 - 500 = 1420; past the bottom, y becomes 1080 - 100 =
    // 980. A rectangle wider than the screen cannot fit, and there the left edge wins: 1920 - 2500
    // would be negative, so x is 0.
    const struct
    {
        C2DRectangle rect;
        C2DPoint kept;
    } kCases[] = {
        {{1900, 10, 500, 100}, {1420, 10}},
        {{-50, 10, 500, 100}, {0, 10}},
        {{100, 1050, 500, 100}, {100, 980}},
        {{100, 10, 2500, 100}, {0, 10}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.rect.x);
        EXPECT_EQ(KeepOnVirtualScreen(c.rect), c.kept);
    }
}

TEST_F(WindowGeometryTest, TheProbeFindsThePhysicalPlaceOfALogicalPoint)
{
    // For the aware thread 100 * 1.5 = 150 and 50 * 1.5 = 75. An unaware thread works in 96-DPI
    // coordinates throughout, so its point comes back unchanged.
    EXPECT_EQ(ProbePosition(C2DPoint{100, 50}), (C2DPoint{150, 75}));
    Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::Unaware);
    EXPECT_EQ(ProbePosition(C2DPoint{100, 50}), (C2DPoint{100, 50}));
}

TEST_F(WindowGeometryTest, HitTestAsksTheWindow)
{
    // The fixture makes the window without the visible style, so it is shown before being asked
    // about a point.
    Platform::ShowWindow(window, Platform::Show::Show);
    EXPECT_TRUE(HitTest(window, C2DPoint{5, 5}));
}

} // namespace
} // namespace Mirren::GUI
