// Monitors and DPI: how a window on a 144-DPI monitor looks to unaware and per-monitor threads,
// what moving it to another DPI tells it, the awareness contexts, the frame table scaled by DPI,
// the metrics and the table of DPI entry points.
#include "WindowTestSupport.h"

#include "Platform/Cursor.h"
#include "Platform/Display.h"
#include "Platform/Dpi.h"
#include "Platform/Headless/Input.h"
#include "Platform/Headless/MessageSpy.h"
#include "Platform/Messages.h"
#include "Platform/Metrics.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace
{

using namespace Platform;
using Ids = std::vector<MessageId>;

// The left monitor is the primary one at 96 DPI; the right one is at 144.
constexpr CRect kLeftMonitor{0, 0, 1920, 1080};
// 2880 x 1620 physical pixels, which at 144 / 96 = 1.5 is 1920 x 1080 in 96-DPI units. It touches
// the left monitor at x = 1920 and is 540 pixels taller, which leaves an area below the left one
// that belongs to neither.
constexpr CRect kRightMonitor{1920, 0, 4800, 1620};

// What a window of the test class was told of its DPI change, and what it answers.
struct CDpiAnswers
{
    // A copy of the rectangle that lParam points to, so the tests can read it after the message
    // has been handled.
    CRect suggested;
    // The new DPI, once in the low word and once in the high word. Zero means that no
    // Msg::DpiChanged has come since the last clearing.
    WParam dpiChangedWParam = 0;
    WParam scaledSizeWParam = 0;
    // While false, the procedure declines Msg::GetDpiScaledSize and the window is offered its size
    // scaled in proportion; when true, it hands back the answer below.
    bool answersSize = false;
    CSize answer;
};
// Carries data both ways: the procedure writes what it was told, and a test sets the size to
// answer. A test must fill in that size before the move, because the question is asked during
// SetWindowPos.
CDpiAnswers answers;

// Msg::DpiChanged is recorded but the suggested rectangle is not applied, so a window here keeps
// the size it had. That lets the tests look at the suggestion apart from any resizing.
LResult DpiProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::DpiChanged)
    {
        answers.dpiChangedWParam = wParam;
        answers.suggested = *reinterpret_cast<const CRect*>(lParam);
        return 0;
    }
    if (id == Msg::GetDpiScaledSize)
    {
        // Recorded before the choice below, so the DPI asked about is known even when the
        // procedure declines to answer.
        answers.scaledSizeWParam = wParam;
        if (!answers.answersSize)
            return 0;
        *reinterpret_cast<CSize*>(lParam) = answers.answer;
        return 1;
    }
    return DefWindowProc(window, id, wParam, lParam);
}

class DpiTest : public Testing::CWindowTest
{
protected:
    // The existing monitors are removed before the two of this fixture are added, so counts and
    // virtual-screen sizes depend on these two alone. The class is registered here because
    // MakeDpiWindow creates its windows by that name.
    void SetUp() override
    {
        CWindowTest::SetUp();
        answers = {};
        CWindowClass dpiClass;
        dpiClass.procedure = &DpiProcedure;
        dpiClass.module = GetThisModule();
        dpiClass.name = "DpiTestWindow";
        ASSERT_TRUE(RegisterClass(dpiClass));
        Headless::RemoveMonitors();
        left = Headless::AddMonitor(kLeftMonitor, 96);
        right = Headless::AddMonitor(kRightMonitor, 144);
    }

    // A popup of the test class made by a thread of that context, which the thread keeps.
    static WindowHandle MakeDpiWindow(DpiAwarenessContext context, const CRect& rect)
    {
        // The window takes the context its thread has at creation, and the rectangle is read in
        // that context's units. The context stays set after the return, so what a test does next
        // on this thread runs under it too.
        SetThreadDpiAwarenessContext(context);
        return CreateWindowEx(0, "DpiTestWindow", "", Style::Popup | Style::Visible, rect.left,
            rect.top, rect.GetWidth(), rect.GetHeight(), kNoWindow, 0, GetThisModule(), nullptr);
    }

    MonitorHandle left = kNoMonitor;
    MonitorHandle right = kNoMonitor;
};

TEST_F(DpiTest, WindowOnA144DpiMonitorSeenFromUnawareAndPerMonitorThreads)
{
    // The rectangle is in physical pixels, since the creating thread is per-monitor aware, and
    // lies wholly on the right monitor.
    const WindowHandle window =
        MakeDpiWindow(DpiContext::PerMonitorAware, {2010, 150, 2610, 450});
    ASSERT_NE(window, kNoWindow);
    EXPECT_EQ(MonitorFromWindow(window, MonitorDefault::ToNull), right);
    EXPECT_EQ(GetDpiForWindow(window), 144u);

    CRect rect;
    ASSERT_TRUE(GetWindowRect(window, rect));
    EXPECT_EQ(rect, (CRect{2010, 150, 2610, 450}));
    CPoint point{10, 10};
    ASSERT_TRUE(ClientToScreen(window, point));
    // A popup without border or caption has its client area at its corner, so (10, 10) is simply
    // added to (2010, 150).
    EXPECT_EQ(point, (CPoint{2020, 160}));

    // Physical pixels divided by 1.5, origin and size each rounded half away from zero.
    SetThreadDpiAwarenessContext(DpiContext::Unaware);
    ASSERT_TRUE(GetWindowRect(window, rect));
    // 2010 / 1.5 = 1340 and 150 / 1.5 = 100 for the origin, 600 / 1.5 = 400 and 300 / 1.5 = 200
    // for the size. The division starts at the desktop's origin, not the monitor's, so the result
    // falls in the range of x that the left monitor also covers.
    EXPECT_EQ(rect, (CRect{1340, 100, 1740, 300}));
    ASSERT_TRUE(GetClientRect(window, rect));
    EXPECT_EQ(rect, (CRect{0, 0, 400, 200}));
    point = {10, 10};
    ASSERT_TRUE(ClientToScreen(window, point));
    // The offset is in the caller's units: 1340 + 10 and 100 + 10, with no scaling of the 10.
    EXPECT_EQ(point, (CPoint{1350, 110}));
    ASSERT_TRUE(ScreenToClient(window, point));
    EXPECT_EQ(point, (CPoint{10, 10}));
    // The window keeps its own context: its DPI does not depend on who asks.
    EXPECT_EQ(GetDpiForWindow(window), 144u);
    // The pointer over the window, from both kinds of thread.
    Headless::MouseMove(2311, 451);
    CPoint cursor;
    ASSERT_TRUE(GetCursorPos(cursor));
    // 2311 / 1.5 = 1540.67 and 451 / 1.5 = 300.67, which round up to 1541 and 301. The odd
    // position is chosen so that cutting off the fraction would fail.
    EXPECT_EQ(cursor, (CPoint{1541, 301}));
    SetThreadDpiAwarenessContext(DpiContext::PerMonitorAwareV2);
    ASSERT_TRUE(GetCursorPos(cursor));
    EXPECT_EQ(cursor, (CPoint{2311, 451}));
    // Over the 96-DPI monitor both see the same.
    Headless::MouseMove(101, 51);
    SetThreadDpiAwarenessContext(DpiContext::Unaware);
    ASSERT_TRUE(GetCursorPos(cursor));
    EXPECT_EQ(cursor, (CPoint{101, 51}));

    // An unaware thread sets positions and sizes in its units too.
    ASSERT_TRUE(SetWindowPos(window, kNoWindow, 1400, 100, 300, 100, Swp::NoZOrder));
    // Back to physical pixels to see what was really set: 1400 * 1.5 = 2100, 100 * 1.5 = 150, and
    // the size 300 x 100 becomes 450 x 150.
    SetThreadDpiAwarenessContext(DpiContext::PerMonitorAware);
    ASSERT_TRUE(GetWindowRect(window, rect));
    EXPECT_EQ(rect, (CRect{2100, 150, 2550, 300}));
}

TEST_F(DpiTest, WindowDpiFollowsItsContext)
{
    // Each window lies on the 144-DPI monitor, so the differences come from the context alone. The
    // two per-monitor contexts report that monitor's DPI.
    const struct
    {
        DpiAwarenessContext context;
        unsigned dpi;
    } kCases[] = {
        {DpiContext::Unaware, 96},
        // System-aware windows are at the primary monitor's DPI.
        {DpiContext::SystemAware, 96},
        {DpiContext::PerMonitorAware, 144},
        {DpiContext::PerMonitorAwareV2, 144},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.context);
        const WindowHandle window = MakeDpiWindow(c.context, {2000, 100, 2100, 200});
        // MakeDpiWindow switches the thread's context on each pass, and each window must report
        // the one it was made under.
        EXPECT_EQ(GetWindowDpiAwarenessContext(window), c.context);
        EXPECT_EQ(GetDpiForWindow(window), c.dpi);
    }
    // No window gives 0, not a default of 96, so a caller that divides by the result has to check
    // it first.
    EXPECT_EQ(GetDpiForWindow(kNoWindow), 0u);
}

TEST_F(DpiTest, MovingToAnotherDpiTellsPerMonitorWindowsWithTheSuggestedRectangle)
{
    // Only the second per-monitor version asks for a size and tells the children. The first gets
    // Msg::DpiChanged alone, and the other two hear nothing because their DPI does not depend on
    // the monitor.
    const struct
    {
        DpiAwarenessContext context;
        Ids messages;  // to the window, its child and its grandchild, in order
    } kCases[] = {
        {DpiContext::Unaware, {}},
        {DpiContext::SystemAware, {}},
        {DpiContext::PerMonitorAware, {Msg::DpiChanged}},
        {DpiContext::PerMonitorAwareV2,
            {Msg::GetDpiScaledSize, Msg::DpiChangedBeforeParent, Msg::DpiChangedBeforeParent,
                Msg::DpiChanged, Msg::DpiChangedAfterParent, Msg::DpiChangedAfterParent}},
    };
    const Ids kWatched{Msg::GetDpiScaledSize, Msg::DpiChangedBeforeParent, Msg::DpiChanged,
        Msg::DpiChangedAfterParent};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.context);
        // Cleared on each pass, so that a suggestion recorded for one context cannot satisfy the
        // checks of the next.
        answers = {};
        const WindowHandle window = MakeDpiWindow(c.context, {2010, 150, 2610, 450});
        const WindowHandle child = MakeWindow(Style::Child | Style::Visible, window, {0, 0, 9, 9});
        const WindowHandle grandchild =
            MakeWindow(Style::Child | Style::Visible, child, {0, 0, 5, 5});
        // The spy starts after the three windows exist, which keeps their creation out of the
        // record.
        Headless::CMessageSpy spy;
        // The move crosses from the right monitor to the left and leaves the size alone, so what
        // is seen comes from the change of monitor.
        ASSERT_TRUE(SetWindowPos(window, kNoWindow, 100, 100, 0, 0, Swp::NoSize | Swp::NoZOrder));
        Ids seen;
        std::vector<WindowHandle> receivers;
        // A move sends other messages as well; only the watched ones are kept. Ids and receivers
        // are pushed together, so the same index in both lists means the same message.
        for (const auto& m : spy.GetMessages())
            if (std::find(kWatched.begin(), kWatched.end(), m.id) != kWatched.end())
            {
                seen.push_back(m.id);
                receivers.push_back(m.window);
            }
        EXPECT_EQ(seen, c.messages);
        // A context that is told nothing has no recorded rectangle or DPI to check.
        if (c.messages.empty())
            continue;
        // Children are told bottom-up before the window and top-down after it.
        if (c.context == DpiContext::PerMonitorAwareV2)
        {
            EXPECT_EQ(receivers, (std::vector<WindowHandle>{
                                     window, grandchild, child, window, child, grandchild}));
        }
        // 96 in both words, the new DPI across and down.
        EXPECT_EQ(answers.dpiChangedWParam, (WParam{96} << 16) | 96);
        // 600 x 300 at 144 DPI is 400 x 200 at 96, where the window now stands.
        EXPECT_EQ(answers.suggested, (CRect{100, 100, 500, 300}));
        // The window's DPI follows its monitor even though the procedure ignored the suggested
        // rectangle.
        EXPECT_EQ(GetDpiForWindow(window), 96u);
    }
}

TEST_F(DpiTest, AVersion2WindowAnswersItsOwnScaledSize)
{
    const WindowHandle window =
        MakeDpiWindow(DpiContext::PerMonitorAwareV2, {100, 100, 500, 300});
    // Set before the move, as the window is asked during it. In proportion, 400 x 200 would become
    // 600 x 300; 321 x 123 is unlike that, so finding it in the suggestion proves that the answer
    // was used.
    answers.answersSize = true;
    answers.answer = {321, 123};
    ASSERT_TRUE(SetWindowPos(window, kNoWindow, 2000, 50, 0, 0, Swp::NoSize | Swp::NoZOrder));
    // The question carries the DPI the window is moving to, not the 96 it comes from.
    EXPECT_EQ(answers.scaledSizeWParam, 144u);
    // The new position plus the answered size: 2000 + 321 = 2321 and 50 + 123 = 173.
    EXPECT_EQ(answers.suggested, (CRect{2000, 50, 2321, 173}));
    EXPECT_EQ(GetDpiForWindow(window), 144u);
    // Moving within the monitor tells it nothing more.
    answers = {};
    ASSERT_TRUE(SetWindowPos(window, kNoWindow, 2100, 60, 0, 0, Swp::NoSize | Swp::NoZOrder));
    // The record was cleared before this move, so a zero shows that no Msg::DpiChanged arrived.
    EXPECT_EQ(answers.dpiChangedWParam, 0u);
}

TEST_F(DpiTest, AwarenessContexts)
{
    // Several contexts share one awareness: both per-monitor versions give PerMonitorAware, and
    // the GDI-scaled one gives Unaware. Code that must tell the versions apart has to compare
    // contexts. Values that name no context give Invalid.
    const struct
    {
        DpiAwarenessContext context;
        int awareness;
    } kCases[] = {
        {DpiContext::Unaware, DpiAwareness::Unaware},
        {DpiContext::SystemAware, DpiAwareness::SystemAware},
        {DpiContext::PerMonitorAware, DpiAwareness::PerMonitorAware},
        {DpiContext::PerMonitorAwareV2, DpiAwareness::PerMonitorAware},
        {DpiContext::UnawareGdiScaled, DpiAwareness::Unaware},
        {0, DpiAwareness::Invalid},
        {-6, DpiAwareness::Invalid},
        {17, DpiAwareness::Invalid},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.context);
        EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(c.context), c.awareness);
    }
    EXPECT_TRUE(AreDpiAwarenessContextsEqual(DpiContext::PerMonitorAwareV2,
        DpiContext::PerMonitorAwareV2));
    EXPECT_FALSE(AreDpiAwarenessContextsEqual(DpiContext::PerMonitorAware,
        DpiContext::PerMonitorAwareV2));
    // A value that is no context equals nothing, itself included, so this comparison is more than
    // a test of two numbers.
    EXPECT_FALSE(AreDpiAwarenessContextsEqual(0, 0));

    // Asserts the starting point of the next lines: a thread that has set nothing is unaware.
    EXPECT_EQ(GetThreadDpiAwarenessContext(), DpiContext::Unaware);
    // The return value is the previous context, which a caller can keep to restore it later.
    EXPECT_EQ(SetThreadDpiAwarenessContext(DpiContext::PerMonitorAwareV2), DpiContext::Unaware);
    // An unknown context is refused with 0, and the line below shows that the thread keeps the one
    // it had.
    EXPECT_EQ(SetThreadDpiAwarenessContext(42), 0);
    EXPECT_EQ(GetThreadDpiAwarenessContext(), DpiContext::PerMonitorAwareV2);
    // The process's context can be set once.
    EXPECT_TRUE(SetProcessDpiAwarenessContext(DpiContext::SystemAware));
    EXPECT_FALSE(SetProcessDpiAwarenessContext(DpiContext::PerMonitorAware));
    // The older function shares the once-only setting with the newer one, so it is refused as
    // well, with an error code where the other returns false.
    EXPECT_EQ(SetProcessDpiAwareness(DpiAwareness::PerMonitorAware), kAccessDenied);
    int awareness = -1;
    // A null process stands for the calling one. The answer is still the first setting, so neither
    // refused attempt changed it.
    EXPECT_EQ(GetProcessDpiAwareness(nullptr, &awareness), kOk);
    EXPECT_EQ(awareness, DpiAwareness::SystemAware);
}

TEST_F(DpiTest, MonitorsFromPoints)
{
    // The right and bottom edges of a monitor are outside it: x = 1920 already belongs to the
    // right one, whose last pixel is (4799, 1619). Below or left of both monitors the flag
    // decides, as for (100, 1500), which lies under the left monitor.
    const struct
    {
        CPoint point;
        unsigned flags;
        bool isRight;
    } kCases[] = {
        {{5, 5}, MonitorDefault::ToNull, false},
        {{1920, 0}, MonitorDefault::ToNull, true},
        {{4799, 1619}, MonitorDefault::ToNull, true},
        {{100, 1500}, MonitorDefault::ToPrimary, false},
        {{4000, 1700}, MonitorDefault::ToNearest, true},
        {{-50, 10}, MonitorDefault::ToNearest, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(MonitorFromPoint(c.point, c.flags), c.isRight ? right : left);
    }
    // The point that ToPrimary gave to the left monitor belongs to none when no fallback is asked
    // for.
    EXPECT_EQ(MonitorFromPoint({100, 1500}, MonitorDefault::ToNull), kNoMonitor);
    unsigned dpiX = 0;
    unsigned dpiY = 0;
    EXPECT_EQ(GetDpiForMonitor(right, MonitorDpiType::Effective, &dpiX, &dpiY), kOk);
    EXPECT_EQ(dpiX, 144u);
    EXPECT_EQ(dpiY, 144u);
    // A handle to no monitor is reported through the result code, so the code must be checked
    // before the DPI values are used.
    EXPECT_EQ(GetDpiForMonitor(kNoMonitor, MonitorDpiType::Effective, &dpiX, &dpiY),
        kInvalidArgument);
    CMonitorInfo info;
    ASSERT_TRUE(GetMonitorInfo(left, info));
    EXPECT_EQ(info.monitor, kLeftMonitor);
    EXPECT_EQ(info.flags, MonitorInfoFlag::Primary);
    ASSERT_TRUE(GetMonitorInfo(right, info));
    EXPECT_EQ(info.flags, 0u);
}

TEST_F(DpiTest, FramesAdjustedAt96And144Dpi)
{
    // Each part is scaled and rounded by itself before adding. An overlapped frame is 1 + 3 = 4 at
    // 96 DPI, and at 144 it is 2 + 5 = 7, not 4 * 1.5 = 6; its top is 22 + 4 = 26, then 33 + 7 =
    // 40. The small caption adds 16 (24), the client edge 2 (3) and the menu 20 (30).
    const struct
    {
        const char* name;
        std::uint32_t style;
        std::uint32_t exStyle;
        bool hasMenu;
        CRect at96;
        CRect at144;
    } kCases[] = {
        // Border line 1 and thick band 3 (2 and 5 at 144), caption 22 (33).
        {"overlapped", Style::OverlappedWindow, 0, false, {-4, -26, 104, 54},
            {-7, -40, 107, 57}},
        {"border", Style::Popup | Style::Border, 0, false, {-1, -1, 101, 51}, {-2, -2, 102, 52}},
        {"dialog frame", Style::Popup | Style::DialogFrame, 0, false, {-3, -3, 103, 53},
            {-5, -5, 105, 55}},
        {"tool window", Style::Popup | Style::Caption, ExStyle::ToolWindow, false,
            {-1, -17, 101, 51}, {-2, -26, 102, 52}},
        {"client edge and menu", Style::Popup, ExStyle::ClientEdge, true, {-2, -22, 102, 52},
            {-3, -33, 103, 53}},
        {"none", Style::Popup, 0, false, {0, 0, 100, 50}, {0, 0, 100, 50}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The rectangle goes in as the wanted client area and is widened in place to the whole
        // window, so it has to be set again before the second call.
        CRect rect{0, 0, 100, 50};
        ASSERT_TRUE(AdjustWindowRectEx(rect, c.style, c.hasMenu, c.exStyle));
        EXPECT_EQ(rect, c.at96);
        rect = {0, 0, 100, 50};
        ASSERT_TRUE(AdjustWindowRectExForDpi(rect, c.style, c.hasMenu, c.exStyle, 144));
        EXPECT_EQ(rect, c.at144);
        // The window below is created without a menu, so its client area would come out 20 pixels
        // taller than the adjustment allowed for.
        if (c.hasMenu)
            continue;
        // A window of the adjusted size has the client area asked for.
        const WindowHandle window = CreateWindowEx(c.exStyle, Testing::kPlainClass, "", c.style,
            0, 0, c.at96.GetWidth(), c.at96.GetHeight(), kNoWindow, 0, GetThisModule(), nullptr);
        CRect client;
        ASSERT_TRUE(GetClientRect(window, client));
        EXPECT_EQ(client, (CRect{0, 0, 100, 50}));
    }
    CRect unchanged{1, 2, 3, 4};
    // A DPI of 0 is refused, and the rectangle must come back exactly as it went in.
    EXPECT_FALSE(AdjustWindowRectExForDpi(unchanged, Style::Border, false, 0, 0));
    EXPECT_EQ(unchanged, (CRect{1, 2, 3, 4}));
}

TEST_F(DpiTest, SystemMetrics)
{
    // The screen size is the primary monitor's alone, while the virtual screen spans both: 4800
    // wide and as tall as the taller one, 1620. An unknown index gives 0, which is also a valid
    // value for some metrics.
    const struct
    {
        int index;
        int value;
    } kCases[] = {
        {Sm::CxScreen, 1920},
        {Sm::CyScreen, 1080},
        {Sm::CxIcon, 32},
        {Sm::CyIcon, 32},
        {Sm::CxDrag, 4},
        {Sm::CyDrag, 4},
        {Sm::SwapButton, 0},
        {Sm::XVirtualScreen, 0},
        {Sm::YVirtualScreen, 0},
        {Sm::CxVirtualScreen, 4800},
        {Sm::CyVirtualScreen, 1620},
        {Sm::CMonitors, 2},
        {9999, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetSystemMetrics(c.index), c.value);
    }
    // The icon grows with the DPI, 32 * 1.5 = 48, but the screen size on the next line stays as it
    // is: it is a measured extent, not a drawn element.
    EXPECT_EQ(GetSystemMetricsForDpi(Sm::CxIcon, 144), 48);
    EXPECT_EQ(GetSystemMetricsForDpi(Sm::CxScreen, 144), 1920);
    // The metric is read afresh at each call, so it follows the setting both ways.
    Headless::SetSwapButtons(true);
    EXPECT_EQ(GetSystemMetrics(Sm::SwapButton), 1);
    Headless::SetSwapButtons(false);
    EXPECT_EQ(GetSystemMetrics(Sm::SwapButton), 0);
}

TEST_F(DpiTest, AnUnawareThreadSeesAHighDpiPrimaryScreenIn96DpiUnits)
{
    // The fixture's two monitors give way to a single one at 144 DPI, which makes the primary
    // screen itself the scaled one.
    Headless::RemoveMonitors();
    Headless::AddMonitor({0, 0, 2880, 1620}, 144);
    // Windows it makes are placed in its units too.
    const WindowHandle window = MakeDpiWindow(DpiContext::Unaware, {100, 100, 300, 200});
    // The thread is still unaware here, so the child's rectangle is in 96-DPI units like its
    // parent's.
    const WindowHandle child = MakeWindow(Style::Child | Style::Visible, window, {10, 10, 30, 20});
    CRect rect;
    ASSERT_TRUE(GetWindowRect(window, rect));
    EXPECT_EQ(rect, (CRect{100, 100, 300, 200}));
    ASSERT_TRUE(GetWindowRect(child, rect));
    // The parent's (100, 100) plus the child's (10, 10), and a size of 20 x 10, all in the unaware
    // thread's units.
    EXPECT_EQ(rect, (CRect{110, 110, 130, 120}));
    SetThreadDpiAwarenessContext(DpiContext::PerMonitorAware);
    ASSERT_TRUE(GetWindowRect(window, rect));
    // The same window in physical pixels, each edge times 1.5: 100 becomes 150, 300 becomes 450
    // and 200 becomes 300.
    EXPECT_EQ(rect, (CRect{150, 150, 450, 300}));
    ASSERT_TRUE(GetWindowRect(child, rect));
    // The child scales from its screen position: 110 * 1.5 = 165, 130 * 1.5 = 195, 120 * 1.5 =
    // 180.
    EXPECT_EQ(rect, (CRect{165, 165, 195, 180}));
    SetThreadDpiAwarenessContext(DpiContext::Unaware);

    // 2880 / 1.5 = 1920 and 1620 / 1.5 = 1080, so the screen agrees with the units in which this
    // thread places its windows.
    EXPECT_EQ(GetSystemMetrics(Sm::CxScreen), 1920);
    EXPECT_EQ(GetSystemMetrics(Sm::CyScreen), 1080);
    EXPECT_EQ(GetSystemMetrics(Sm::CxIcon), 32);
    SetThreadDpiAwarenessContext(DpiContext::SystemAware);
    // A system-aware thread works at the primary monitor's DPI, now 144, so it gets the true
    // pixels and an icon of 32 * 1.5 = 48.
    EXPECT_EQ(GetSystemMetrics(Sm::CxScreen), 2880);
    EXPECT_EQ(GetSystemMetrics(Sm::CxIcon), 48);
}

// Each change of the monitors or of a work area is posted to every window, shown or not, each
// top-level window before its children, and to no message-only window, with the primary
// monitor's size as it is after that change; a test laying its monitors anew tells twice.
TEST_F(DpiTest, AChangeOfTheScreensIsPostedToEveryWindow)
{
    const WindowHandle top = MakeWindow(Style::Popup | Style::Visible, kNoWindow, {0, 0, 400, 300});
    const WindowHandle child = MakeWindow(Style::Child | Style::Visible, top, {0, 0, 200, 100});
    // Neither this child nor the popup below is visible, yet both must be told; the message-only
    // window is the one that must be missing.
    const WindowHandle grandchild = MakeWindow(Style::Child, child, {0, 0, 20, 10});
    const WindowHandle hidden = MakeWindow(Style::Popup, kNoWindow, {500, 0, 600, 100});
    const WindowHandle messageOnly = MakeWindow(0, kMessageParent);
    ASSERT_NE(grandchild, kNoWindow);
    ASSERT_NE(messageOnly, kNoWindow);
    // The cases run in order on the same screens: the second monitor starts at x = 1280, where the
    // one laid by the first case ends. Laying anew counts twice because removing and adding are
    // each a change. The size has the primary's width in the low word and its height in the high
    // word, so the last two cases leave it alone.
    const struct
    {
        const char* what;
        std::function<void()> change;
        std::size_t times;
        LParam size;
    } cases[] = {
        {"monitors laid anew",
         [] {
             Headless::RemoveMonitors();
             Headless::AddMonitor({0, 0, 1280, 800}, 96);
         },
         2, 1280 | (800 << 16)},
        {"a second monitor", [] { Headless::AddMonitor({1280, 0, 3200, 1080}, 96); }, 1,
         1280 | (800 << 16)},
        {"a work area",
         [] { EXPECT_TRUE(Headless::SetWorkArea(GetPrimaryMonitor(), {0, 0, 1280, 760})); }, 1,
         1280 | (800 << 16)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Empties the queue before the spy starts, so that messages left from the set-up are not
        // counted for this case.
        Headless::Pump();
        Headless::CMessageSpy spy;
        c.change();
        // The messages are posted, so none may reach a window until the queue is pumped.
        EXPECT_TRUE(spy.GetWindows(Msg::DisplayChange).empty()) << "sent inside the change";
        Headless::Pump();
        const std::vector<WindowHandle> told = spy.GetWindows(Msg::DisplayChange);
        // Four windows are told for each change, the message-only one not among them. It is an
        // assertion because taking the last four below needs at least that many.
        ASSERT_EQ(told.size(), 4 * c.times);
        // The last round of messages: every window once, parents first.
        const std::vector<WindowHandle> last(told.end() - 4, told.end());
        // A multiset ignores the order but still shows a window told twice. The order among
        // top-level windows is left open; only parent before child is checked below.
        EXPECT_EQ(std::multiset<WindowHandle>(last.begin(), last.end()),
                  (std::multiset<WindowHandle>{top, child, grandchild, hidden}));
        const auto at = [&](WindowHandle window)
        { return std::find(last.begin(), last.end(), window) - last.begin(); };
        EXPECT_LT(at(top), at(child));
        EXPECT_LT(at(child), at(grandchild));
        const std::vector<Headless::CSpiedMessage> messages = spy.GetMessages();
        // Searching from the end finds the message of the last change, whose size describes the
        // screens as they finally stand.
        const auto lastMessage = std::find_if(messages.rbegin(), messages.rend(),
            [](const Headless::CSpiedMessage& m) { return m.id == Msg::DisplayChange; });
        ASSERT_NE(lastMessage, messages.rend());
        EXPECT_EQ(lastMessage->wParam, 32u);
        EXPECT_EQ(lastMessage->lParam, c.size);
    }
    // A work area for a dead monitor changes nothing and tells nobody.
    Headless::CMessageSpy spy;
    // A default handle names no monitor. The call reports false, and the pump that follows shows
    // that nothing was queued either.
    EXPECT_FALSE(Headless::SetWorkArea(MonitorHandle{}, {0, 0, 10, 10}));
    Headless::Pump();
    EXPECT_TRUE(spy.GetWindows(Msg::DisplayChange).empty());
}

TEST_F(DpiTest, TheEntryPointTableIsAllOrNone)
{
    const CDpiApi* const api = GetDpiApi();
    ASSERT_NE(api, nullptr);
    // The entries have different function types, so they are cast to one pointer type to be
    // checked in a single loop. The list is kept by hand: an entry added to the table is only
    // tested once it is added here.
    const void* const entries[] = {
        reinterpret_cast<const void*>(api->setProcessDpiAwarenessContext),
        reinterpret_cast<const void*>(api->setThreadDpiAwarenessContext),
        reinterpret_cast<const void*>(api->getDpiForWindow),
        reinterpret_cast<const void*>(api->getWindowDpiAwarenessContext),
        reinterpret_cast<const void*>(api->getThreadDpiAwarenessContext),
        reinterpret_cast<const void*>(api->getAwarenessFromDpiAwarenessContext),
        reinterpret_cast<const void*>(api->adjustWindowRectExForDpi),
        reinterpret_cast<const void*>(api->areDpiAwarenessContextsEqual),
        reinterpret_cast<const void*>(api->enableNonClientDpiScaling),
        reinterpret_cast<const void*>(api->getSystemMetricsForDpi),
        reinterpret_cast<const void*>(api->setProcessDpiAwareness),
        reinterpret_cast<const void*>(api->getProcessDpiAwareness),
        reinterpret_cast<const void*>(api->getDpiForMonitor)};
    for (const void* const entry : entries)
        EXPECT_NE(entry, nullptr);
    unsigned dpiX = 0;
    unsigned dpiY = 0;
    // Calls through the table, since a pointer that is not null does not yet show that it leads to
    // the right function.
    EXPECT_EQ(api->getDpiForMonitor(right, MonitorDpiType::Effective, &dpiX, &dpiY), kOk);
    EXPECT_EQ(dpiX, 144u);
    CRect rect{0, 0, 10, 10};
    // The table's function takes the rectangle by pointer, where the one called directly in the
    // frame test takes a reference.
    ASSERT_TRUE(api->adjustWindowRectExForDpi(&rect, Style::Popup | Style::Border, false, 0, 96));
    EXPECT_EQ(rect, (CRect{-1, -1, 11, 11}));

    // Without DPI support there is no table at all, so a caller has one pointer to test and need
    // not check each entry. The reset brings the support back.
    Headless::SetDpiSupport(false);
    EXPECT_EQ(GetDpiApi(), nullptr);
    Headless::Reset();
    EXPECT_NE(GetDpiApi(), nullptr);
}

} // namespace
