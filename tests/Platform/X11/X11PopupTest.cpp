// Tooltips, menus and drop-down lists on a desktop with a window manager (openbox): each is a
// pop-up the manager leaves alone (placed by us, named by its type, never framed), a tip is
// painted and goes when the pointer leaves or its owner closes, and Escape closes a menu opened
// from a window inside a host's window.
#include "X11ManagedDesktop.h"

#include "Platform/ControlSupport.h"

#include <X11/keysym.h>

namespace Platform::X11::Testing
{

namespace X11PopupTestDetail
{

// A window property of 32-bit items; empty when the window has none.
std::vector<unsigned long> ReadAtomList(Display* display, unsigned long xid, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, xid, XInternAtom(display, name, False), 0, 64, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success ||
        data == nullptr)
        return items;
    if (format == 32)
        for (unsigned long i = 0; i < count; ++i)
            items.push_back(reinterpret_cast<const unsigned long*>(data)[i]);
    XFree(data);
    return items;
}

int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// Whether the window is shown on the server; false too when it is gone.
bool IsViewableThere(Display* display, unsigned long xid)
{
    const XErrorHandler former = XSetErrorHandler(&IgnoreError);
    XWindowAttributes attributes{};
    const bool isViewable = xid != 0 && XGetWindowAttributes(display, xid, &attributes) &&
                            attributes.map_state == IsViewable;
    XSetErrorHandler(former);
    return isViewable;
}

constexpr const char* kTrackingClass = "X11PopupTrackingTestWindow";

// The tooltip the tracking window's pointer leaving deactivates, as a widget's tooltip is.
WindowHandle trackedTooltip = kNoWindow;

// Asks for the pointer's leaving; its leaving hides the tip.
LResult TrackingProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::MouseMove)
    {
        CTrackMouseEvent track;
        track.flags = Tme::Leave;
        track.window = window;
        TrackMouseEvent(track);
    }
    if (id == Msg::MouseLeave && IsWindow(trackedTooltip))
    {
        SendMessage(trackedTooltip, Ttm::Activate, 0, 0);
        SendMessage(trackedTooltip, Ttm::Activate, 1, 0);
    }
    if (id == Msg::Timer && wParam == kModalStepTimer)
        RunModalStep();
    return DefWindowProc(window, id, wParam, lParam);
}

constexpr const char* kContextClass = "X11PopupContextTestWindow";

// The menu a right press opens, as a control's context menu; what it answered, once closed.
MenuHandle contextMenu = kNoMenu;
int contextAnswer = -1;

LResult ContextProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::RButtonDown)
    {
        CPoint point;
        GetCursorPos(point);
        contextAnswer = TrackPopupMenu(contextMenu, Tpm::ReturnCmd | Tpm::RightButton, point.x + 4,
                                       point.y + 4, 0, window, nullptr);
        return 0;
    }
    if (id == Msg::Timer && wParam == kModalStepTimer)
        RunModalStep();
    return DefWindowProc(window, id, wParam, lParam);
}

MenuHandle MakeMenu()
{
    const MenuHandle menu = CreatePopupMenu();
    for (const char* text : {"Learn", "Forget", "Reset"})
    {
        CMenuItemInfo info;
        info.mask = Miim::FType | Miim::State | Miim::Id | Miim::String;
        info.type = Mft::String;
        info.state = Mfs::Enabled;
        info.id = static_cast<std::uint32_t>(GetMenuItemCount(menu) + 1);
        std::string copy = text;
        info.text = copy.data();
        InsertMenuItem(menu, static_cast<std::uint32_t>(GetMenuItemCount(menu)), true, info);
    }
    return menu;
}

} // namespace X11PopupTestDetail

using namespace X11PopupTestDetail;

class X11PopupTest : public CManagedDesktopSuite
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InitCommonControls();
        RegisterTestClass(kTrackingClass, &TrackingProcedure);
        RegisterTestClass(kContextClass, &ContextProcedure);
        trackedTooltip = kNoWindow;
        contextAnswer = -1;
        XTestFakeMotionEvent(other, DefaultScreen(other), 1000, 750, CurrentTime);
        XSync(other, False);
    }

    void TearDown() override
    {
        if (contextMenu != kNoMenu)
            DestroyMenu(contextMenu);
        contextMenu = kNoMenu;
        if (foreign != 0 && other != nullptr)
            XDestroyWindow(other, foreign);
        foreign = 0;
        CX11Test::TearDown();
    }

    // A top-level window of the class, shown and framed by the window manager.
    WindowHandle MakeFramedWindow(const char* className, const CRect& rect)
    {
        const WindowHandle window =
            MakeWindow(Style::OverlappedWindow | Style::Visible, rect, kNoWindow, className);
        const Window root = DefaultRootWindow(other);
        EXPECT_TRUE(RunUntil(
            [&]
            {
                const Window xid = GetXWindow(window);
                return IsViewableThere(other, xid) && GetXParent(other, xid) != root;
            }))
            << "the window manager frames an ordinary window";
        return window;
    }

    // The pop-up's X window: placed by us (the manager never redirects it), a child of the root
    // (never put in a frame) and named by the type the desktop gives that kind of pop-up.
    void ExpectUnframedPopup(WindowHandle popup, const char* type)
    {
        const Window xid = GetXWindow(popup);
        ASSERT_NE(xid, 0u);
        // A manager that framed it did so at its mapping.
        SyncOther();
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(other, xid, &attributes));
        EXPECT_TRUE(attributes.override_redirect);
        EXPECT_EQ(attributes.map_state, IsViewable);
        EXPECT_EQ(GetXParent(other, xid), DefaultRootWindow(other)) << "not in a frame";
        EXPECT_TRUE(ReadAtomList(other, xid, "_NET_FRAME_EXTENTS").empty());
        EXPECT_EQ(ReadAtomList(other, xid, "_NET_WM_WINDOW_TYPE"),
                  std::vector<unsigned long>{XInternAtom(other, type, False)});
    }

    Window foreign = 0;
};

// A tooltip made as a widget makes it (with no pop-up style of its own), shown by resting over
// its tool: unframed, painted in the tip's colour, gone when the pointer leaves and when its
// owner closes.
TEST_F(X11PopupTest, ATooltipIsAnUnframedPaintedTipThatGoesWithThePointerAndItsOwner)
{
    const WindowHandle owner = MakeFramedWindow(kTrackingClass, {100, 100, 500, 400});
    ASSERT_FALSE(HasFailure());
    const WindowHandle tip =
        CreateWindowEx(0, kTooltipClass, nullptr, Tts::AlwaysTip | Tts::NoPrefix, 0, 0, 0, 0, owner,
                       0, nullptr, nullptr);
    ASSERT_NE(tip, kNoWindow);
    trackedTooltip = tip;
    CToolInfo info;
    info.flags = Ttf::IdIsHwnd | Ttf::Subclass;
    info.window = owner;
    info.id = static_cast<std::uintptr_t>(owner);
    info.text = "Gain -6.0 dB";
    ASSERT_EQ(SendMessage(tip, Ttm::AddTool, 0, reinterpret_cast<LParam>(&info)), 1);

    CRect client;
    GetWindowRect(owner, client);
    XTestFakeMotionEvent(other, DefaultScreen(other), client.left + 150, client.top + 150,
                         CurrentTime);
    XTestFakeMotionEvent(other, DefaultScreen(other), client.left + 152, client.top + 150,
                         CurrentTime);
    XSync(other, False);
    ASSERT_TRUE(
        RunUntil([&] { return IsWindowVisible(tip) && IsViewableThere(other, GetXWindow(tip)); }));
    ExpectUnframedPopup(tip, "_NET_WM_WINDOW_TYPE_TOOLTIP");
    const ColorRef background = GetSysColor(SysColor::InfoBackground);
    const std::uint32_t expected =
        ((background & 0xFF) << 16) | (background & 0xFF00) | ((background >> 16) & 0xFF);
    EXPECT_TRUE(RunUntil([&] { return ReadServerPixel(GetXWindow(tip), 2, 2) == expected; }))
        << std::hex << "the tip shows " << ReadServerPixel(GetXWindow(tip), 2, 2)
        << ", not its colour " << expected;

    XTestFakeMotionEvent(other, DefaultScreen(other), 1000, 750, CurrentTime);
    XSync(other, False);
    const Window tipXid = GetXWindow(tip);
    EXPECT_TRUE(RunUntil([&] { return !IsViewableThere(other, tipXid); }))
        << "the pointer left the tool";

    // Shown again, then its owner closes.
    XTestFakeMotionEvent(other, DefaultScreen(other), client.left + 150, client.top + 150,
                         CurrentTime);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([&] { return IsViewableThere(other, tipXid); }));
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_TRUE(RunUntil([&] { return !IsViewableThere(other, tipXid); }))
        << "the tip went with its owner";
}

TEST_F(X11PopupTest, AMenuAndADropDownListAreUnframedPopups)
{
    const WindowHandle owner = MakeFramedWindow(kTrackingClass, {100, 100, 500, 400});
    ASSERT_FALSE(HasFailure());

    const WindowHandle combo = MakeWindow(Style::Child | Style::Visible | Cbs::DropDownList,
                                          {20, 20, 220, 44}, owner, kComboBoxClass);
    for (const char* text : {"50 %", "100 %", "150 %"})
        SendMessage(combo, Cb::AddString, 0, reinterpret_cast<LParam>(text));
    SendMessage(combo, Cb::ShowDropDown, 1, 0);
    std::vector<WindowHandle> lists;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            lists = FindShownWindows(kDropListClass);
            return lists.size() == 1 && IsViewableThere(other, GetXWindow(lists[0]));
        }));
    {
        SCOPED_TRACE("drop-down list");
        ExpectUnframedPopup(lists[0], "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
    }
    SendMessage(combo, Cb::ShowDropDown, 0, 0);

    contextMenu = MakeMenu();
    bool wasChecked = false;
    WhenShown(kMenuWindowClass, 1,
              [&](WindowHandle shown)
              {
                  SCOPED_TRACE("menu");
                  ExpectUnframedPopup(shown, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
                  wasChecked = true;
                  // A press outside the menu cancels it.
                  XTestFakeMotionEvent(other, DefaultScreen(other), 1000, 750, CurrentTime);
                  XTestFakeButtonEvent(other, Button1, True, CurrentTime);
                  XTestFakeButtonEvent(other, Button1, False, CurrentTime);
              });
    SetTimer(owner, kModalStepTimer, 10);
    EXPECT_EQ(TrackPopupMenu(contextMenu, Tpm::ReturnCmd, 150, 150, 0, owner, nullptr), 0);
    KillTimer(owner, kModalStepTimer);
    EXPECT_TRUE(wasChecked);
}

// A right press on an editor's control inside a host's window opens its menu; the press gave
// the control's X window the server's focus, whose arrival comes while the menu is open. Escape
// still closes the menu.
TEST_F(X11PopupTest, EscapeClosesAMenuOpenedInAHostsWindow)
{
    foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 200, 150, 400, 300, 0, 0,
                                  WhitePixel(other, DefaultScreen(other)));
    XMapWindow(other, foreign);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([&] { return IsViewableThere(other, foreign); }));
    const WindowHandle wrapper = WrapForeignWindow(foreign);
    ASSERT_NE(wrapper, kNoWindow);
    made.push_back(wrapper);
    const WindowHandle control =
        MakeWindow(Style::Child | Style::Visible, {0, 0, 400, 300}, wrapper, kContextClass);
    ASSERT_TRUE(RunUntil([&] { return IsViewableThere(other, GetXWindow(control)); }));
    contextMenu = MakeMenu();
    SetTimer(control, kModalStepTimer, 10);

    WhenShown(kMenuWindowClass, 1, [this](WindowHandle) { PressKey(XK_Escape); });
    // Escape has had its time when the menu is still open: the test closes it itself.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    bool wasLeftOpen = false;
    GetModalSteps().push_back(
        [&]
        {
            if (FindShownWindows(kMenuWindowClass).empty())
                return true;
            if (std::chrono::steady_clock::now() < end)
                return false;
            wasLeftOpen = true;
            XTestFakeMotionEvent(other, DefaultScreen(other), 1000, 750, CurrentTime);
            XTestFakeButtonEvent(other, Button1, True, CurrentTime);
            XTestFakeButtonEvent(other, Button1, False, CurrentTime);
            XSync(other, False);
            return true;
        });
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(other, foreign, DefaultRootWindow(other), 100, 100, &x, &y, &child);
    XTestFakeMotionEvent(other, DefaultScreen(other), x, y, CurrentTime);
    XTestFakeButtonEvent(other, Button3, True, CurrentTime);
    XTestFakeButtonEvent(other, Button3, False, CurrentTime);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([] { return GetModalSteps().empty(); }));
    KillTimer(control, kModalStepTimer);
    EXPECT_FALSE(wasLeftOpen) << "Escape left the menu open";
    EXPECT_EQ(contextAnswer, 0);
    EXPECT_TRUE(FindShownWindows(kMenuWindowClass).empty());
}

} // namespace Platform::X11::Testing
