// Windows made inside a foreign X window, as a host's editor parent is: the wrapper follows the
// foreign window, children in it are X children that follow resizes and paint, and nothing we
// destroy takes the foreign window along; a click on our child gives it the keyboard, and so does
// the host handing it the server's focus; the host gets the keyboard back when the typing in our
// edit box ends or our window goes; our children there are told of each change of the screen.
#include "X11TestSupport.h"

#include "Platform/Display.h"

namespace Platform::X11::Testing
{

namespace X11EmbeddingTestDetail
{

constexpr const char* kFillingClass = "X11FillingTestWindow";
constexpr ColorRef kGreen = MakeRgb(0, 160, 0);

// Paints itself green.
LResult FillingProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id != Msg::Paint)
        return DefWindowProc(window, id, wParam, lParam);
    PaintSolid(window, kGreen);
    return 0;
}

// The wrapper's procedure as an editor view's: its content fills it.
WindowHandle content = kNoWindow;

LResult WrapperProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::Size && IsWindow(content))
        MoveWindow(content, 0, 0, LowWord(lParam), HighWord(lParam));
    return DefWindowProc(window, id, wParam, lParam);
}

constexpr const char* kTypingClass = "X11TypingTestWindow";

// What the typing window got: clicks and the virtual keys pressed.
int clicks = 0;
std::vector<WParam> keysDown;

// Takes the focus on a click, as a control does, and notes the keys that reach it.
LResult TypingProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::LButtonDown)
    {
        ++clicks;
        SetFocus(window);
    }
    if (id == Msg::KeyDown)
        keysDown.push_back(wParam);
    return DefWindowProc(window, id, wParam, lParam);
}

constexpr const char* kOpeningClass = "X11OpeningTestWindow";

// The window a click on the opening window opened, as a double click opens a box to type a value
// in: an edit box, a top-level window of ours owned by the opening window's top-level one, given
// the focus.
WindowHandle opened = kNoWindow;

LResult OpeningProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::LButtonDown && opened == kNoWindow)
    {
        opened = CreateWindowEx(0, kEditClass, "", Style::Popup | Style::Visible, 400, 400, 120,
                                30, GetAncestor(window, Ga::Root), 0, nullptr, nullptr);
        SetFocus(opened);
    }
    return DefWindowProc(window, id, wParam, lParam);
}

constexpr const char* kScreenWatchingClass = "X11ScreenWatchingTestWindow";

// The lParam of each change of the screens told to the watching window.
std::vector<LParam> screenChanges;

LResult ScreenWatchingProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::DisplayChange)
        screenChanges.push_back(lParam);
    return DefWindowProc(window, id, wParam, lParam);
}

} // namespace X11EmbeddingTestDetail

using namespace X11EmbeddingTestDetail;

class X11EmbeddingTest : public CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterTestClass(kFillingClass, &FillingProcedure);
        content = kNoWindow;
        foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 50, 60, 300, 200, 0, 0,
                                      WhitePixel(other, DefaultScreen(other)));
        XMapWindow(other, foreign);
        XSync(other, False);
    }

    void TearDown() override
    {
        if (other != nullptr && foreign != 0)
            XDestroyWindow(other, foreign);
        CX11Test::TearDown();
    }

    // A typing window at (20, 20) in the wrapped foreign window, shown on the server; its
    // clicks and keys start from none.
    void MakeTypingChild(WindowHandle& child, Window& xid)
    {
        RegisterTestClass(kTypingClass, &TypingProcedure);
        clicks = 0;
        keysDown.clear();
        const WindowHandle wrapper = WrapForeignWindow(foreign);
        ASSERT_NE(wrapper, kNoWindow);
        made.push_back(wrapper);
        child = MakeWindow(Style::Child | Style::Visible, {20, 20, 120, 120}, wrapper,
                           kTypingClass);
        xid = GetXWindow(child);
        ASSERT_NE(xid, 0u);
        XSync(GetDisplay(), False);
        ASSERT_TRUE(RunUntil(
            [&]
            {
                XWindowAttributes attributes{};
                return XGetWindowAttributes(other, xid, &attributes) &&
                       attributes.map_state == IsViewable;
            }));
    }

    // Clicks at the point of the foreign window, then moves the pointer away from it.
    void ClickInForeign(int x, int y)
    {
        XTestFakeMotionEvent(other, DefaultScreen(other), 50 + x, 60 + y, CurrentTime);
        XTestFakeButtonEvent(other, Button1, True, CurrentTime);
        XTestFakeButtonEvent(other, Button1, False, CurrentTime);
        XTestFakeMotionEvent(other, DefaultScreen(other), 5, 5, CurrentTime);
        XSync(other, False);
    }

    Window foreign = 0;
};

TEST_F(X11EmbeddingTest, AChildInAForeignWindowFollowsItsResizesAndPaints)
{
    const WindowHandle wrapper = WrapForeignWindow(foreign);
    ASSERT_NE(wrapper, kNoWindow);
    made.push_back(wrapper);
    EXPECT_EQ(WrapForeignWindow(foreign), wrapper);
    CRect rect;
    GetWindowRect(wrapper, rect);
    EXPECT_EQ(rect, (CRect{50, 60, 350, 260}));
    SetWindowProcedure(wrapper, &WrapperProcedure);

    content = MakeWindow(Style::Child | Style::Visible, {0, 0, 300, 200}, wrapper, kFillingClass);
    const unsigned long xid = GetXWindow(content);
    ASSERT_NE(xid, 0u);
    XSync(GetDisplay(), False);
    EXPECT_EQ(GetXChildren(other, foreign), std::vector<Window>{xid});
    ASSERT_TRUE(RunUntil([&] { return ReadServerPixel(xid, 10, 10) == 0x00A000; }));

    // The host sizes its window: the wrapper hears of it, its content follows and paints.
    XResizeWindow(other, foreign, 400, 250);
    XSync(other, False);
    ASSERT_TRUE(RunUntil(
        [&]
        {
            XWindowAttributes attributes{};
            XGetWindowAttributes(other, xid, &attributes);
            return attributes.width == 400 && attributes.height == 250 &&
                   ReadServerPixel(xid, 390, 240) == 0x00A000;
        }));
    GetWindowRect(wrapper, rect);
    EXPECT_EQ(rect, (CRect{50, 60, 450, 310}));

    // Destroying our child and then the wrapper leaves the foreign window as it was.
    DestroyWindow(content);
    ASSERT_TRUE(RunUntil([&] { return GetXChildren(other, foreign).empty(); }));
    DestroyWindow(wrapper);
    RunUntil([] { return true; });
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(other, foreign, &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.width, 400);
}

// The screen's work area is the one the desktop tells on the root (_NET_WORKAREA), followed as
// it changes; what surrounds a foreign window on the desktop is its place in the host's
// top-level window and the frame told for that (_NET_FRAME_EXTENTS: left, right, top, bottom),
// or a frame guessed while a window manager runs and tells none.
TEST_F(X11EmbeddingTest, TheWorkAreaAndTheFrameAroundAForeignWindowAreTheDesktops)
{
    const Window root = DefaultRootWindow(other);
    const int width = DisplayWidth(other, DefaultScreen(other));
    const int height = DisplayHeight(other, DefaultScreen(other));
    const auto setCardinals = [&](Window window, const char* name, std::vector<long> values)
    {
        XChangeProperty(other, window, XInternAtom(other, name, False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                        static_cast<int>(values.size()));
        XSync(other, False);
    };
    const auto workArea = []
    {
        CMonitorInfo info;
        return GetMonitorInfo(GetPrimaryMonitor(), info) ? info.work : CRect{};
    };
    for (const int panel : {24, 40})
    {
        setCardinals(root, "_NET_WORKAREA", {0, panel, width, height - panel - 30});
        EXPECT_TRUE(RunUntil([&] { return workArea() == CRect{0, panel, width, height - 30}; }))
            << "a panel of " << panel;
    }

    // The host's top-level window at (40, 30), the foreign window at (10, 15) in it.
    const Window top = XCreateSimpleWindow(other, root, 40, 30, 400, 300, 0, 0, 0);
    XReparentWindow(other, foreign, top, 10, 15);
    XMapWindow(other, top);
    XSync(other, False);
    const WindowHandle wrapper = WrapForeignWindow(foreign);
    ASSERT_NE(wrapper, kNoWindow);
    made.push_back(wrapper);
    EXPECT_EQ(GetSurroundOnDesktop(wrapper), (CRect{10, 15, 0, 0})) << "no window manager";
    setCardinals(top, "_NET_FRAME_EXTENTS", {2, 3, 20, 4});
    EXPECT_EQ(GetSurroundOnDesktop(wrapper), (CRect{12, 35, 3, 4})) << "a frame told";
    XDeleteProperty(other, top, XInternAtom(other, "_NET_FRAME_EXTENTS", False));
    const long check = static_cast<long>(top);
    XChangeProperty(other, root, XInternAtom(other, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
    XSync(other, False);
    const CRect guessed = GetSurroundOnDesktop(wrapper);
    EXPECT_GE(guessed.top, 30) << "a manager that tells no frame: a title bar is guessed";
    EXPECT_GT(guessed.right, 0);
    EXPECT_GT(guessed.bottom, 0);
    XDeleteProperty(other, root, XInternAtom(other, "_NET_SUPPORTING_WM_CHECK", False));
    XDeleteProperty(other, root, XInternAtom(other, "_NET_WORKAREA", False));
    XReparentWindow(other, foreign, root, 50, 60);
    XDestroyWindow(other, top);
    XSync(other, False);
}

// A child in a foreign window, as an editor in a host's, is told when the screen changes: when
// the desktop's work area changes, and when the root window takes another size (the server's
// screen resized), which lays the screen's monitor anew at that size with its DPI; a work area
// or a size told again unchanged tells nothing. The server here cannot resize its screen: the
// root's size change is sent as the server sends it, a ConfigureNotify of the root.
TEST_F(X11EmbeddingTest, AChildInAForeignWindowIsToldOfEachChangeOfTheScreen)
{
    RegisterTestClass(kScreenWatchingClass, &ScreenWatchingProcedure);
    screenChanges.clear();
    const WindowHandle wrapper = WrapForeignWindow(foreign);
    ASSERT_NE(wrapper, kNoWindow);
    made.push_back(wrapper);
    MakeWindow(Style::Child | Style::Visible, {0, 0, 100, 100}, wrapper, kScreenWatchingClass);
    const Window root = DefaultRootWindow(other);
    const int width = DisplayWidth(other, DefaultScreen(other));
    const int height = DisplayHeight(other, DefaultScreen(other));
    const unsigned dpi = GetMonitorDpi(GetPrimaryMonitor());
    const LParam fullSize = width | (height << 16);
    const auto setWorkArea = [&](std::vector<long> values)
    {
        XChangeProperty(other, root, XInternAtom(other, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                        static_cast<int>(values.size()));
        XSync(other, False);
    };
    const auto resizeRoot = [&](int newWidth, int newHeight)
    {
        XEvent event{};
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.event = root;
        event.xconfigure.window = root;
        event.xconfigure.width = newWidth;
        event.xconfigure.height = newHeight;
        XSendEvent(other, root, False, StructureNotifyMask, &event);
        XSync(other, False);
    };
    const auto monitor = []
    {
        CMonitorInfo info;
        return GetMonitorInfo(GetPrimaryMonitor(), info) ? info : CMonitorInfo{};
    };
    const struct
    {
        const char* what;
        std::function<void()> change;
        std::vector<LParam> told;
        CRect screen;
        CRect work;
    } cases[] = {
        {"a panel comes", [&] { setWorkArea({0, 0, width, height - 40}); }, {fullSize},
         {0, 0, width, height}, {0, 0, width, height - 40}},
        {"the same work area again", [&] { setWorkArea({0, 0, width, height - 40}); }, {},
         {0, 0, width, height}, {0, 0, width, height - 40}},
        {"the screen goes to 640x400", [&] { resizeRoot(640, 400); }, {640 | (400 << 16)},
         {0, 0, 640, 400}, {0, 0, 640, 400}},
        {"the same size again", [&] { resizeRoot(640, 400); }, {}, {0, 0, 640, 400},
         {0, 0, 640, 400}},
        {"the screen's size back", [&] { resizeRoot(width, height); }, {fullSize},
         {0, 0, width, height}, {0, 0, width, height - 40}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SyncOther();
        screenChanges.clear();
        c.change();
        // The server handled what the change sent, our connection read it, and what that posted
        // was delivered.
        SyncOther();
        RunUntil([] { return true; });
        EXPECT_EQ(screenChanges, c.told);
        EXPECT_EQ(monitor().monitor, c.screen);
        EXPECT_EQ(monitor().work, c.work);
        EXPECT_EQ(GetMonitorDpi(GetPrimaryMonitor()), dpi);
        EXPECT_EQ(GetMonitorCount(), 1);
    }
    XDeleteProperty(other, root, XInternAtom(other, "_NET_WORKAREA", False));
    XSync(other, False);
}

// The host's window holds the server's focus; the pointer leaves our child after the click, so
// that the key goes where the server's focus is, not to the window under the pointer. A click on
// the child itself leaves the host its keys; a click on a box in it takes them.
TEST_F(X11EmbeddingTest, AClickOnABoxInAForeignWindowTakesTheKeyboardFromTheHost)
{
    WindowHandle child = kNoWindow;
    Window xid = 0;
    MakeTypingChild(child, xid);
    ASSERT_FALSE(HasFatalFailure());
    const WindowHandle box = MakeWindow(Style::Child | Style::Visible, {50, 10, 90, 30}, child,
                                        kEditClass);
    XSetInputFocus(other, foreign, RevertToParent, CurrentTime);
    XSync(other, False);

    XTestFakeMotionEvent(other, DefaultScreen(other), 50 + 20 + 10, 60 + 20 + 10, CurrentTime);
    XTestFakeButtonEvent(other, Button1, True, CurrentTime);
    XTestFakeButtonEvent(other, Button1, False, CurrentTime);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([] { return clicks == 1; }));
    SyncOther();
    EXPECT_EQ(GetXFocus(other), foreign) << "a click on a window that is no box took the keys";

    XTestFakeMotionEvent(other, DefaultScreen(other), 50 + 20 + 60, 60 + 20 + 20, CurrentTime);
    XTestFakeButtonEvent(other, Button1, True, CurrentTime);
    XTestFakeButtonEvent(other, Button1, False, CurrentTime);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([&] { return GetFocus() == box && GetXFocus(other) == xid; }));

    XTestFakeMotionEvent(other, DefaultScreen(other), 5, 5, CurrentTime);
    PressKey(XK_a);
    XSync(other, False);
    EXPECT_TRUE(RunUntil([&] { return GetWindowText(box) == "a"; }));
}

// The host hands the server's focus to our child (as it does when its user tabs into the
// editor): our focus follows at once, and a key goes to the child with no click before it.
TEST_F(X11EmbeddingTest, AChildInAForeignWindowTakesTheFocusTheHostHandsIt)
{
    WindowHandle child = kNoWindow;
    Window xid = 0;
    MakeTypingChild(child, xid);
    ASSERT_FALSE(HasFatalFailure());
    XTestFakeMotionEvent(other, DefaultScreen(other), 5, 5, CurrentTime);
    XSetInputFocus(other, xid, RevertToParent, CurrentTime);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([&] { return GetFocus() == child; }));

    PressKey(XK_a);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([] { return !keysDown.empty(); }));
    EXPECT_EQ(keysDown, std::vector<WParam>{'A'});
    EXPECT_EQ(clicks, 0);
}

// The host's window holds the server's focus; a click on our edit box takes it, and the text
// typed with the pointer elsewhere reaches the box. The host's window gets the keyboard back when
// Return or Escape ends the typing, or when our window goes with the keyboard.
TEST_F(X11EmbeddingTest, TheHostsWindowGetsTheKeyboardBackWhenTheTypingEnds)
{
    struct CCase
    {
        const char* name;
        // The key that ends the typing; 0: our window is destroyed instead.
        KeySym end;
    };
    for (const CCase& test : {CCase{"Return", XK_Return}, CCase{"Escape", XK_Escape},
                              CCase{"our window destroyed", 0}})
    {
        SCOPED_TRACE(test.name);
        const WindowHandle wrapper = WrapForeignWindow(foreign);
        ASSERT_NE(wrapper, kNoWindow);
        const WindowHandle edit =
            MakeWindow(Style::Child | Style::Visible, {20, 20, 220, 44}, wrapper, kEditClass);
        ASSERT_NE(edit, kNoWindow);
        const Window xid = GetXWindow(edit);
        ASSERT_TRUE(RunUntil(
            [&]
            {
                XWindowAttributes attributes{};
                return XGetWindowAttributes(other, xid, &attributes) &&
                       attributes.map_state == IsViewable;
            }));
        XSetInputFocus(other, foreign, RevertToParent, CurrentTime);
        XSync(other, False);

        ClickInForeign(30, 30);
        ASSERT_TRUE(RunUntil([&] { return GetFocus() == edit && GetXFocus(other) == xid; }))
            << "the click did not give our box the keyboard";
        PressKey(XK_o);
        PressKey(XK_k);
        XSync(other, False);
        ASSERT_TRUE(RunUntil([&] { return GetWindowText(edit) == "ok"; }))
            << "what was typed did not reach the box";
        EXPECT_EQ(GetXFocus(other), xid) << "the box lost the keyboard before the typing ended";

        if (test.end != 0)
        {
            PressKey(test.end);
            XSync(other, False);
        }
        else
            DestroyWindow(edit);
        EXPECT_TRUE(RunUntil([&] { return GetXFocus(other) == foreign; }))
            << "the host's window did not get the keyboard back";
        DestroyWindow(wrapper);
        RunUntil([] { return true; });
    }
}

// The click that takes the keyboard from the host's window opens a window of ours and focuses
// it (a double click opening the box a value is typed in): the focus the click gave the server
// arrives after, and leaves our focus in the window opened. What is typed reaches the box there,
// and Return hands the keyboard back to the host's window.
TEST_F(X11EmbeddingTest, AWindowTheTakingClickOpenedKeepsTheFocus)
{
    RegisterTestClass(kOpeningClass, &OpeningProcedure);
    opened = kNoWindow;
    const WindowHandle wrapper = WrapForeignWindow(foreign);
    ASSERT_NE(wrapper, kNoWindow);
    made.push_back(wrapper);
    const WindowHandle opener =
        MakeWindow(Style::Child | Style::Visible, {20, 20, 120, 120}, wrapper, kOpeningClass);
    const Window xid = GetXWindow(opener);
    ASSERT_TRUE(RunUntil(
        [&]
        {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(other, xid, &attributes) &&
                   attributes.map_state == IsViewable;
        }));
    XSetInputFocus(other, foreign, RevertToParent, CurrentTime);
    XSync(other, False);

    ClickInForeign(30, 30);
    ASSERT_TRUE(RunUntil([&] { return opened != kNoWindow; }));
    // The focus events of the click's taking have come and gone.
    SyncOther();
    SyncOther();
    EXPECT_EQ(GetFocus(), opened);
    PressKey(XK_o);
    PressKey(XK_k);
    XSync(other, False);
    EXPECT_TRUE(RunUntil([&] { return GetWindowText(opened) == "ok"; }))
        << "what was typed did not reach the box opened";
    PressKey(XK_Return);
    XSync(other, False);
    EXPECT_TRUE(RunUntil([&] { return GetXFocus(other) == foreign; }))
        << "the host's window did not get the keyboard back";
    if (IsWindow(opened))
        DestroyWindow(opened);
    opened = kNoWindow;
}

TEST_F(X11EmbeddingTest, AForeignWindowDestroyedByItsOwnerTakesItsWrapperAlong)
{
    const WindowHandle wrapper = WrapForeignWindow(foreign);
    ASSERT_NE(wrapper, kNoWindow);
    const WindowHandle child =
        MakeWindow(Style::Child | Style::Visible, {0, 0, 100, 100}, wrapper, kFillingClass);
    ASSERT_NE(GetXWindow(child), 0u);
    RunUntil([] { return true; });
    XDestroyWindow(other, foreign);
    foreign = 0;
    XSync(other, False);
    ASSERT_TRUE(RunUntil([&] { return !IsWindow(wrapper); }));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(X11EmbeddingTest, AnIdOfNoWindowIsRefused)
{
    XDestroyWindow(other, foreign);
    XSync(other, False);
    EXPECT_EQ(WrapForeignWindow(foreign), kNoWindow);
    foreign = 0;
    EXPECT_EQ(WrapForeignWindow(0), kNoWindow);
}

} // namespace Platform::X11::Testing
