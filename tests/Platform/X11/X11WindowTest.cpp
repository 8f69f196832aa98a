// Top-level windows on the server: their pixels against the headless capture of the same tree,
// the properties a window manager reads, placement both ways, closing, hiding and the DPI.
#include "X11TestSupport.h"

#include "Platform/Backend.h"
#include "Platform/Headless/Desktop.h"

#include <algorithm>
#include <cstring>

namespace Platform::X11::Testing
{

namespace X11WindowTestDetail
{

constexpr const char* kPaintedClass = "X11PaintedTestWindow";

// Fills its client area with the colour kept as its user data; counts its size messages.
int sizeMessages = 0;

LResult PaintedProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::Size)
        ++sizeMessages;
    if (id != Msg::Paint)
        return DefWindowProc(window, id, wParam, lParam);
    PaintSolid(window, static_cast<ColorRef>(GetWindowLongPtr(window, Gwlp::UserData)));
    return 0;
}

// A window property of 8-bit or 32-bit items; empty when the window has none.
std::vector<unsigned long> ReadProperty(Display* display, unsigned long xid, const char* name,
                                        std::string* text = nullptr)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, xid, XInternAtom(display, name, False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success ||
        data == nullptr)
        return items;
    if (format == 8 && text != nullptr)
        text->assign(reinterpret_cast<const char*>(data), count);
    // Xlib hands 32-bit items over as longs, sign-extended.
    if (format == 32)
        for (unsigned long i = 0; i < count; ++i)
            items.push_back(reinterpret_cast<const unsigned long*>(data)[i] & 0xFFFFFFFFul);
    XFree(data);
    return items;
}

bool IsChildOfRoot(Display* display, unsigned long xid)
{
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count);
    const bool found = std::find(children, children + count, xid) != children + count;
    if (children != nullptr)
        XFree(children);
    return found;
}

} // namespace X11WindowTestDetail

using namespace X11WindowTestDetail;

class X11WindowTest : public CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterTestClass(kPaintedClass, &PaintedProcedure);
        sizeMessages = 0;
    }

    WindowHandle MakePainted(std::uint32_t style, const CRect& rect, ColorRef color,
                             WindowHandle parent = kNoWindow)
    {
        const WindowHandle window = MakeWindow(style, rect, parent, kPaintedClass);
        SetWindowLongPtr(window, Gwlp::UserData, static_cast<LongPtr>(color));
        InvalidateRect(window, nullptr, true);
        return window;
    }
};

TEST_F(X11WindowTest, ServerShowsThePixelsOfTheHeadlessCapture)
{
    const WindowHandle top =
        MakePainted(Style::Popup | Style::Caption | Style::Visible | Style::ClipChildren,
                    {40, 50, 240, 200}, MakeRgb(230, 230, 200));
    MakePainted(Style::Child | Style::Visible | Style::ClipSiblings, {10, 10, 70, 60},
                MakeRgb(200, 20, 20), top);
    MakePainted(Style::Child | Style::Visible | Style::ClipSiblings, {50, 40, 150, 110},
                MakeRgb(20, 40, 210), top);
    const unsigned long xid = GetXWindow(top);
    ASSERT_NE(xid, 0u);
    // The blue child lies above the red one where they overlap (children made at the bottom).
    CPoint inRed{20, 20};
    ClientToScreen(top, inRed);
    CRect windowRect;
    GetWindowRect(top, windowRect);
    ASSERT_TRUE(RunUntil(
        [&]
        {
            return IsViewableOnServer(other, xid) &&
                   ReadServerPixel(xid, inRed.x - windowRect.left, inRed.y - windowRect.top) ==
                       0xC81414;
        }));

    cairo_surface_t* const capture = Headless::Capture(top, true);
    ASSERT_NE(capture, nullptr);
    const int width = cairo_image_surface_get_width(capture);
    const int height = cairo_image_surface_get_height(capture);
    ASSERT_EQ(width, windowRect.GetWidth());
    ASSERT_EQ(height, windowRect.GetHeight());
    XImage* const image = XGetImage(other, xid, 0, 0, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const unsigned char* const data = cairo_image_surface_get_data(capture);
    const int stride = cairo_image_surface_get_stride(capture);
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t captured = 0;
            std::memcpy(&captured, data + y * stride + 4 * x, 4);
            const auto shown = static_cast<std::uint32_t>(XGetPixel(image, x, y));
            for (int shift = 0; shift <= 16; shift += 8)
                if (std::abs(static_cast<int>((captured >> shift) & 0xFF) -
                             static_cast<int>((shown >> shift) & 0xFF)) > 2)
                {
                    ++differing;
                    break;
                }
        }
    XDestroyImage(image);
    cairo_surface_destroy(capture);
    EXPECT_EQ(differing, 0);
}

TEST_F(X11WindowTest, PropertiesTellTheWindowManagerWhatEachWindowIs)
{
    const WindowHandle owner =
        MakeWindow(Style::OverlappedWindow | Style::Visible, {10, 10, 310, 210});
    SetWindowText(owner, "Grüße ✓");
    const WindowHandle fixed =
        MakeWindow(Style::Popup | Style::Caption | Style::Visible, {400, 10, 520, 90});
    const WindowHandle tool =
        MakeWindow(Style::Popup | Style::Caption | Style::Visible, {20, 300, 120, 360}, owner,
                   kPlainClass, ExStyle::ToolWindow);
    const WindowHandle popup = MakeWindow(Style::Popup | Style::Visible, {30, 30, 90, 90}, owner);
    const WindowHandle layered =
        MakeWindow(Style::Popup | Style::Caption | Style::Visible, {600, 10, 700, 110}, kNoWindow,
                   kPlainClass, ExStyle::Layered);
    SetLayeredWindowAttributes(layered, 0, 128, Lwa::Alpha);
    ASSERT_TRUE(RunUntil([&] { return IsViewableOnServer(other, GetXWindow(popup)); }));
    XSync(GetDisplay(), False);

    std::string title;
    ReadProperty(other, GetXWindow(owner), "_NET_WM_NAME", &title);
    EXPECT_EQ(title, "Grüße ✓");
    EXPECT_EQ(ReadProperty(other, GetXWindow(tool), "WM_TRANSIENT_FOR"),
              std::vector<unsigned long>{GetXWindow(owner)});
    EXPECT_EQ(ReadProperty(other, GetXWindow(tool), "_NET_WM_WINDOW_TYPE"),
              std::vector<unsigned long>{XInternAtom(other, "_NET_WM_WINDOW_TYPE_UTILITY", False)});
    XWindowAttributes attributes{};
    XGetWindowAttributes(other, GetXWindow(popup), &attributes);
    EXPECT_TRUE(attributes.override_redirect);
    XGetWindowAttributes(other, GetXWindow(tool), &attributes);
    EXPECT_FALSE(attributes.override_redirect);

    // Without a sizing frame the size is fixed; with one it is free.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(other, GetXWindow(fixed), &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMaxSize) != 0 && (hints.flags & PMinSize) != 0);
    EXPECT_EQ(hints.max_width, 120);
    EXPECT_EQ(hints.min_height, 80);
    ASSERT_TRUE(XGetWMNormalHints(other, GetXWindow(owner), &hints, &supplied));
    EXPECT_EQ(hints.flags & PMaxSize, 0);

    const auto opacity = ReadProperty(other, GetXWindow(layered), "_NET_WM_WINDOW_OPACITY");
    ASSERT_EQ(opacity.size(), 1u);
    EXPECT_EQ(opacity[0], 128ul * (0xFFFFFFFFul / 255));
    EXPECT_TRUE(ReadProperty(other, GetXWindow(owner), "_NET_WM_WINDOW_OPACITY").empty());
}

// The window table hands out the slot freed last first: after two windows closed, the owner takes
// the later slot and the window it owns the earlier one, as in a host that has opened and closed
// editors before. The owned window still names its owner.
TEST_F(X11WindowTest, AnOwnedWindowNamesItsOwnerWhateverSlotsTheyReuse)
{
    const WindowHandle first = MakeWindow(Style::Popup, {0, 0, 50, 50});
    const WindowHandle second = MakeWindow(Style::Popup, {0, 0, 50, 50});
    DestroyWindow(first);
    DestroyWindow(second);
    const WindowHandle owner =
        MakeWindow(Style::OverlappedWindow | Style::Visible, {10, 10, 310, 210});
    const WindowHandle tool =
        MakeWindow(Style::Popup | Style::Caption | Style::Visible, {20, 300, 120, 360}, owner,
                   kPlainClass, ExStyle::ToolWindow);
    ASSERT_TRUE(RunUntil([&] { return IsViewableOnServer(other, GetXWindow(tool)); }));
    XSync(GetDisplay(), False);

    EXPECT_EQ(ReadProperty(other, GetXWindow(tool), "WM_TRANSIENT_FOR"),
              std::vector<unsigned long>{GetXWindow(owner)});
}

TEST_F(X11WindowTest, PlacementFollowsTheServerAndTheServerFollowsUs)
{
    const WindowHandle window =
        MakePainted(Style::Popup | Style::Caption | Style::ThickFrame | Style::Visible,
                    {100, 100, 300, 250}, MakeRgb(0, 128, 0));
    const unsigned long xid = GetXWindow(window);
    ASSERT_TRUE(RunUntil([&] { return IsViewableOnServer(other, xid); }));

    // Another program (a window manager) moves and sizes it.
    sizeMessages = 0;
    XMoveResizeWindow(other, xid, 150, 160, 260, 180);
    XSync(other, False);
    CRect rect;
    ASSERT_TRUE(RunUntil([&] { return GetWindowRect(window, rect) && rect.GetWidth() == 260; }));
    EXPECT_EQ(rect, (CRect{150, 160, 410, 340}));
    EXPECT_GE(sizeMessages, 1);

    // We move it.
    MoveWindow(window, 20, 30, 120, 90);
    ASSERT_TRUE(RunUntil([] { return true; }));
    XSync(GetDisplay(), False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(other, xid, &attributes);
    EXPECT_EQ(attributes.x, 20);
    EXPECT_EQ(attributes.y, 30);
    EXPECT_EQ(attributes.width, 120);
    EXPECT_EQ(attributes.height, 90);
}

TEST_F(X11WindowTest, TheServersFocusActivatesAndDeactivatesOurWindows)
{
    const WindowHandle first =
        MakeWindow(Style::OverlappedWindow | Style::Visible, {10, 10, 200, 150});
    const WindowHandle second =
        MakeWindow(Style::OverlappedWindow | Style::Visible, {220, 10, 400, 150});
    ASSERT_TRUE(RunUntil(
        [&]
        {
            return IsViewableOnServer(other, GetXWindow(first)) &&
                   IsViewableOnServer(other, GetXWindow(second));
        }));
    // Another program's window, which takes the focus last.
    const Window foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 200, 50, 50,
                                               0, 0, 0);
    XMapWindow(other, foreign);
    XSync(other, False);

    const struct
    {
        Window focus;
        WindowHandle active;
    } steps[] = {
        {GetXWindow(first), first},
        {GetXWindow(second), second},
        {foreign, kNoWindow},
        {GetXWindow(first), first},
        {PointerRoot, kNoWindow},
    };
    for (const auto& step : steps)
    {
        // Focus can only go to a viewable window: wait for the foreign one on the way.
        ASSERT_TRUE(RunUntil(
            [&] { return step.focus == PointerRoot || IsViewableOnServer(other, step.focus); }));
        XSetInputFocus(other, step.focus, RevertToNone, CurrentTime);
        XSync(other, False);
        EXPECT_TRUE(RunUntil([&] { return GetActiveWindow() == step.active; }))
            << "focus on " << step.focus;
    }
    XDestroyWindow(other, foreign);
    XSync(other, False);
}

// A window brought forward (one the user asks for again) rises above the windows on the server,
// another program's window that covered it included, and takes the server's focus, which
// activates it.
TEST_F(X11WindowTest, AWindowBroughtForwardRisesAndTakesTheServersFocus)
{
    const WindowHandle chosen =
        MakeWindow(Style::OverlappedWindow | Style::Visible, {10, 10, 200, 150});
    const WindowHandle covering =
        MakeWindow(Style::OverlappedWindow | Style::Visible, {60, 40, 260, 190});
    ASSERT_TRUE(RunUntil(
        [&]
        {
            return IsViewableOnServer(other, GetXWindow(chosen)) &&
                   IsViewableOnServer(other, GetXWindow(covering));
        }));
    const Window foreign =
        XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 300, 300, 0, 0, 0);
    XMapRaised(other, foreign);
    XSetInputFocus(other, foreign, RevertToNone, CurrentTime);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([&] { return IsViewableOnServer(other, foreign); }));
    // Bottom first: the place of a window among the root's children.
    const auto stackPlace = [&](Window window)
    {
        const std::vector<Window> children = GetXChildren(other, DefaultRootWindow(other));
        const auto found = std::find(children.begin(), children.end(), window);
        return found == children.end() ? -1 : static_cast<int>(found - children.begin());
    };
    ASSERT_LT(stackPlace(GetXWindow(chosen)), stackPlace(foreign));

    ASSERT_TRUE(SetForegroundWindow(chosen));
    XSync(GetDisplay(), False);
    EXPECT_TRUE(RunUntil([&] {
        return stackPlace(GetXWindow(chosen)) > stackPlace(foreign) &&
               stackPlace(GetXWindow(chosen)) > stackPlace(GetXWindow(covering));
    }));
    EXPECT_EQ(GetXFocus(other), GetXWindow(chosen));
    EXPECT_EQ(GetActiveWindow(), chosen);
    XDestroyWindow(other, foreign);
    XSync(other, False);
}

TEST_F(X11WindowTest, ClosingTheDisplayGivesBackTheBackendItReplaced)
{
    // The headless desktop installed before a display opens is the backend again once it
    // closes: its virtual clock drives the timers, as before.
    Close();
    Headless::Reset();
    IBackend* const headless = &GetBackend();
    ASSERT_TRUE(GetBackend().IsClockVirtual());
    ASSERT_TRUE(Open(server->GetName().c_str()));
    EXPECT_NE(&GetBackend(), headless);
    Close();
    EXPECT_EQ(&GetBackend(), headless);
    EXPECT_TRUE(GetBackend().IsClockVirtual());
}

TEST_F(X11WindowTest, HidingUnmapsClosingDestroysAndTheDisplayDpiIsTheMonitors)
{
    const WindowHandle window =
        MakeWindow(Style::OverlappedWindow | Style::Visible, {10, 10, 200, 150});
    const unsigned long xid = GetXWindow(window);
    ASSERT_TRUE(RunUntil([&] { return IsViewableOnServer(other, xid); }));
    ShowWindow(window, Show::Hide);
    ASSERT_TRUE(RunUntil([&] { return !IsViewableOnServer(other, xid); }));
    ShowWindow(window, Show::Show);
    ASSERT_TRUE(RunUntil([&] { return IsViewableOnServer(other, xid); }));

    // The window manager's close button: WM_DELETE_WINDOW, which the default procedure ends in
    // the window's destruction.
    RequestWindowClose(other, xid);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([&] { return !IsWindow(window); }));
    XSync(GetDisplay(), False);
    EXPECT_FALSE(IsChildOfRoot(other, xid));

    EXPECT_EQ(GetMonitorDpi(GetPrimaryMonitor()), 96u);
    Close();
    const char resources[] = "Xft.dpi:\t144\n";
    XChangeProperty(other, DefaultRootWindow(other), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(resources),
                    static_cast<int>(sizeof(resources) - 1));
    XSync(other, False);
    ASSERT_TRUE(Open(server->GetName().c_str()));
    EXPECT_EQ(GetMonitorDpi(GetPrimaryMonitor()), 144u);
    XDeleteProperty(other, DefaultRootWindow(other), XA_RESOURCE_MANAGER);
    XSync(other, False);
}

// A test's own connection asks about a window that the window system destroyed meanwhile, as a
// desktop test's questions may: the question answers nothing, the error ends no program, and
// the window system's connection goes on working.
TEST_F(X11WindowTest, AQuestionAboutAGoneWindowEndsNothing)
{
    Display* const display = GetDisplay();
    const Window xid = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 20, 20, 0,
                                           0, 0);
    XMapWindow(display, xid);
    XSync(display, False);
    ASSERT_TRUE(IsViewableOnServer(other, xid));
    XDestroyWindow(display, xid);
    XSync(display, False);
    const int errorsBefore = Corvex::Testing::CountToleratedXErrors();
    XWindowAttributes attributes{};
    EXPECT_EQ(XGetWindowAttributes(other, xid, &attributes), 0);
    XMapWindow(other, xid);
    XSync(other, False);
    EXPECT_EQ(Corvex::Testing::CountToleratedXErrors(), errorsBefore + 2);
    const WindowHandle next =
        MakeWindow(Style::OverlappedWindow | Style::Visible, {20, 20, 120, 100});
    EXPECT_TRUE(RunUntil([&] { return IsViewableOnServer(other, GetXWindow(next)); }));
}

TEST_F(X11WindowTest, TheReachableDisplayIsTheHostsElseDisplays)
{
    Close();
    const char* const former = std::getenv("DISPLAY");
    const std::string kept = former != nullptr ? former : "";
    // A host's display that cannot be reached gives way to DISPLAY's; without either nothing
    // opens and the backend stays.
    setenv("DISPLAY", server->GetName().c_str(), 1);
    EXPECT_TRUE(OpenReachableDisplay(":9999"));
    EXPECT_TRUE(IsOpen());
    Close();
    unsetenv("DISPLAY");
    EXPECT_FALSE(OpenReachableDisplay(":9999"));
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(OpenReachableDisplay(server->GetName().c_str()));
    if (former != nullptr)
        setenv("DISPLAY", kept.c_str(), 1);
}

} // namespace Platform::X11::Testing
