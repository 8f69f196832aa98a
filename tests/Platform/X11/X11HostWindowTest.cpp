// An editor embedded in a host's window as real hosts handle that window, under a window manager:
// the window given to the editor lies inside the host's managed top-level window, and the host
// creates, sizes, shows and moves it in its own order, from its own connection, right after it
// gave it or long after. Whatever the order, the editor's window follows its parent's size and
// paints all over, and after the host's window moved or the editor grew, a click lands on the
// control under the pointer.
#include "X11TestSupport.h"
#include "X11WindowManager.h"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <vector>

namespace Platform::X11::Testing
{

namespace X11HostWindowTestDetail
{

constexpr const char* kEditorClass = "X11HostWindowTestEditor";
constexpr const char* kControlClass = "X11HostWindowTestControl";
constexpr ColorRef kHostedEditorColour = MakeRgb(0, 160, 0);
constexpr std::uint32_t kEditorPixel = 0x00A000;
// The editor's size, and where the host puts its window for it in its own top-level window (below
// a tool bar of its own).
constexpr int kEditorWidth = 300;
constexpr int kEditorHeight = 200;
constexpr int kToolBarHeight = 40;
// Two controls of the editor, one above the other as a name field and a page tab are.
constexpr CRect kNameField{20, 20, 140, 50};
constexpr CRect kPageTab{20, 70, 140, 100};
// How long a click is given to land.
constexpr std::chrono::milliseconds kClickWait{2000};

// Paints itself in the editor's colour, as a skin does.
LResult EditorProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id != Msg::Paint)
        return DefWindowProc(window, id, wParam, lParam);
    PaintSolid(window, kHostedEditorColour);
    return 0;
}

// The controls clicked, in order.
std::vector<WindowHandle> controlsClicked;

LResult ControlProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::LButtonDown)
        controlsClicked.push_back(window);
    return DefWindowProc(window, id, wParam, lParam);
}

// How the host brings its window for the editor about: its size and whether it is shown when the
// host gives it; it gets the editor's size and is shown right after.
struct CHostOrder
{
    const char* name;
    int width;
    int height;
    bool isShown;
};

const CHostOrder kHostOrders[] = {
    {"CreatedTinyAndHiddenThenSizedAndShown", 1, 1, false},
    {"SizedFirstThenShown", kEditorWidth, kEditorHeight, false},
    {"SizedAndShownBefore", kEditorWidth, kEditorHeight, true},
};

} // namespace X11HostWindowTestDetail

using namespace X11HostWindowTestDetail;

class X11HostWindowTest : public CX11Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!CWindowManager::IsInstalled())
        {
            skipReason = "openbox is not installed (package openbox): the tests of embedding "
                         "under a window manager are skipped";
            return;
        }
        if (!CXvfbServer::IsInstalled())
        {
            skipReason = "Xvfb is not installed (package xvfb): the X11 tests are skipped";
            return;
        }
        server = new CXvfbServer();
        manager = new CWindowManager();
        std::string reason;
        if (!server->Start(reason, "1600x1000x24") ||
            !manager->Start(server->GetName(), reason, kServerWaitMs))
            failReason = reason;
    }

    static void TearDownTestSuite()
    {
        delete manager;
        manager = nullptr;
        CX11Test::TearDownTestSuite();
    }

    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterTestClass(kEditorClass, &EditorProcedure);
        RegisterTestClass(kControlClass, &ControlProcedure);
        controlsClicked.clear();
        // The host's own top-level window, which the window manager frames and places.
        const int screen = DefaultScreen(other);
        hostWindow = XCreateSimpleWindow(other, DefaultRootWindow(other), 100, 100, 400, 300, 0,
                                         0, WhitePixel(other, screen));
        XStoreName(other, hostWindow, "host");
        XMapWindow(other, hostWindow);
        XSync(other, False);
        ASSERT_TRUE(WaitUntil([&] { return IsShownOnServer(hostWindow); }));
    }

    void TearDown() override
    {
        if (other != nullptr && hostWindow != 0)
            XDestroyWindow(other, hostWindow);
        CX11Test::TearDown();
    }

    [[nodiscard]] bool IsShownOnServer(Window window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(other, window, &attributes) &&
               attributes.map_state == IsViewable;
    }

    // Waits on the other connection alone (our GUI thread runs too) until the condition holds.
    static bool WaitUntil(const std::function<bool()>& isDone) { return RunUntil(isDone); }

    // The window's place on the screen, as the server has it.
    [[nodiscard]] CPoint ScreenOrigin(Window window) const
    {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(other, window, DefaultRootWindow(other), 0, 0, &x, &y, &child);
        return {x, y};
    }

    // The host's window for the editor, as the order has it.
    void MakeParent(const CHostOrder& order)
    {
        parent = XCreateSimpleWindow(other, hostWindow, 0, kToolBarHeight,
                                     static_cast<unsigned>(order.width),
                                     static_cast<unsigned>(order.height), 0, 0, 0);
        if (order.isShown)
            XMapWindow(other, parent);
        XSync(other, False);
    }

    // The editor opens in the host's window, as a plug-in does in its attaching: a window of its
    // own size with two controls in it. Nothing is flushed or read on our connection after it
    // until the host acted.
    void AttachEditor()
    {
        wrapper = WrapForeignWindow(parent);
        ASSERT_NE(wrapper, kNoWindow);
        made.push_back(wrapper);
        editor = MakeWindow(Style::Child | Style::Visible, {0, 0, kEditorWidth, kEditorHeight},
                            wrapper, kEditorClass);
        nameField = MakeWindow(Style::Child | Style::Visible, kNameField, editor, kControlClass);
        pageTab = MakeWindow(Style::Child | Style::Visible, kPageTab, editor, kControlClass);
    }

    // The host gives its window the editor's size and shows it.
    void FitAndShowParent(int width, int height)
    {
        XResizeWindow(other, parent, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        XMapWindow(other, parent);
        XSync(other, False);
    }

    // Whether the server shows the editor painted all over (its corners and middle), in a parent
    // whose place and size our window for it has.
    [[nodiscard]] bool IsEditorShown(int width, int height)
    {
        const Window xid = GetXWindow(editor);
        if (xid == 0 || !IsShownOnServer(xid))
            return false;
        for (const CPoint point : {CPoint{2, 2}, CPoint{width - 3, 2}, CPoint{2, height - 3},
                                   CPoint{width - 3, height - 3}, CPoint{width / 2, height / 2}})
            if (ReadServerPixel(xid, point.x, point.y) != kEditorPixel)
                return false;
        XWindowAttributes attributes{};
        XGetWindowAttributes(other, parent, &attributes);
        const CPoint origin = ScreenOrigin(parent);
        CRect placed;
        GetWindowRect(wrapper, placed);
        return placed == CRect{origin.x, origin.y, origin.x + attributes.width,
                               origin.y + attributes.height};
    }

    // Clicks the middle of the control where the server shows it; the controls that got it.
    std::vector<WindowHandle> ClickOn(const CRect& control)
    {
        controlsClicked.clear();
        const CPoint origin = ScreenOrigin(GetXWindow(editor));
        const int x = origin.x + (control.left + control.right) / 2;
        const int y = origin.y + (control.top + control.bottom) / 2;
        XTestFakeMotionEvent(other, DefaultScreen(other), x, y, CurrentTime);
        XTestFakeButtonEvent(other, Button1, True, CurrentTime);
        XTestFakeButtonEvent(other, Button1, False, CurrentTime);
        XSync(other, False);
        // A click that lands nowhere shows as none; one that lands comes well within the wait.
        const auto end = std::chrono::steady_clock::now() + kClickWait;
        RunUntil([&]
                 { return !controlsClicked.empty() || std::chrono::steady_clock::now() > end; });
        return controlsClicked;
    }

    // The host moves its window by (dx, dy) through the window manager; true once it is there.
    bool MoveHostWindow(int dx, int dy)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(other, hostWindow, &attributes);
        const CPoint before = ScreenOrigin(parent);
        const CPoint frameBefore = ScreenOrigin(hostWindow);
        XMoveWindow(other, hostWindow, frameBefore.x + dx - attributes.border_width,
                    frameBefore.y + dy - attributes.border_width);
        XSync(other, False);
        return WaitUntil(
            [&]
            {
                const CPoint now = ScreenOrigin(parent);
                return now.x != before.x || now.y != before.y;
            });
    }

    static inline CWindowManager* manager = nullptr;
    Window hostWindow = 0;
    Window parent = 0;
    WindowHandle wrapper = kNoWindow;
    WindowHandle editor = kNoWindow;
    WindowHandle nameField = kNoWindow;
    WindowHandle pageTab = kNoWindow;
};

class X11HostWindowOrderTest : public X11HostWindowTest,
                               public ::testing::WithParamInterface<CHostOrder>
{
};

TEST_P(X11HostWindowOrderTest, TheEditorFollowsItsParentAndPaintsAllOver)
{
    MakeParent(GetParam());
    AttachEditor();
    ASSERT_FALSE(HasFatalFailure());
    FitAndShowParent(kEditorWidth, kEditorHeight);
    EXPECT_TRUE(RunUntil([&] { return IsEditorShown(kEditorWidth, kEditorHeight); }))
        << "the editor is not painted all over its parent";

    // Later the host moves and sizes its window, and its window for the editor with it.
    XWindowAttributes attributes{};
    XGetWindowAttributes(other, hostWindow, &attributes);
    XMoveResizeWindow(other, hostWindow, attributes.x + 60, attributes.y + 45, 500, 400);
    XResizeWindow(other, parent, kEditorWidth + 40, kEditorHeight + 30);
    XSync(other, False);
    EXPECT_TRUE(RunUntil([&] { return IsEditorShown(kEditorWidth, kEditorHeight); }))
        << "the editor is not painted, or its parent's size is not ours, after the host's "
           "window moved and grew";
}

INSTANTIATE_TEST_SUITE_P(HostOrders, X11HostWindowOrderTest, ::testing::ValuesIn(kHostOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// After the host's window moved (a little, and a long way), a click lands on the control under
// the pointer, not on the one that was there before the move or on nothing.
TEST_F(X11HostWindowTest, AfterTheHostsWindowMovedAClickLandsOnTheControlUnderThePointer)
{
    MakeParent(kHostOrders[2]);
    AttachEditor();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunUntil([&] { return IsEditorShown(kEditorWidth, kEditorHeight); }));
    ASSERT_EQ(ClickOn(kNameField), std::vector<WindowHandle>{nameField});

    for (const CPoint move : {CPoint{0, 45}, CPoint{400, 300}, CPoint{-250, -120}})
    {
        ASSERT_TRUE(MoveHostWindow(move.x, move.y));
        EXPECT_EQ(ClickOn(kNameField), std::vector<WindowHandle>{nameField})
            << "moved by " << move.x << ", " << move.y;
        EXPECT_EQ(ClickOn(kPageTab), std::vector<WindowHandle>{pageTab})
            << "moved by " << move.x << ", " << move.y;
    }
}

// The editor grows (its zoom changed) and the host follows with its windows; the grown editor
// paints all over and its controls, moved with the zoom, take the clicks.
TEST_F(X11HostWindowTest, AfterTheEditorGrewAndTheHostFollowedItPaintsAndTakesTheClicks)
{
    MakeParent(kHostOrders[2]);
    AttachEditor();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunUntil([&] { return IsEditorShown(kEditorWidth, kEditorHeight); }));

    constexpr int kGrownWidth = kEditorWidth * 3 / 2;
    constexpr int kGrownHeight = kEditorHeight * 3 / 2;
    const CRect grownField{kNameField.left * 3 / 2, kNameField.top * 3 / 2,
                           kNameField.right * 3 / 2, kNameField.bottom * 3 / 2};
    const CRect grownTab{kPageTab.left * 3 / 2, kPageTab.top * 3 / 2, kPageTab.right * 3 / 2,
                         kPageTab.bottom * 3 / 2};
    MoveWindow(editor, 0, 0, kGrownWidth, kGrownHeight);
    MoveWindow(nameField, grownField.left, grownField.top, grownField.GetWidth(),
               grownField.GetHeight());
    MoveWindow(pageTab, grownTab.left, grownTab.top, grownTab.GetWidth(), grownTab.GetHeight());
    // The host grows its windows for the new size; the window manager may move the larger one.
    XResizeWindow(other, hostWindow, kGrownWidth, kGrownHeight + kToolBarHeight);
    FitAndShowParent(kGrownWidth, kGrownHeight);
    EXPECT_TRUE(RunUntil([&] { return IsEditorShown(kGrownWidth, kGrownHeight); }));
    EXPECT_EQ(ClickOn(grownField), std::vector<WindowHandle>{nameField});
    ASSERT_TRUE(MoveHostWindow(30, 60));
    EXPECT_EQ(ClickOn(grownTab), std::vector<WindowHandle>{pageTab});
}

} // namespace Platform::X11::Testing
