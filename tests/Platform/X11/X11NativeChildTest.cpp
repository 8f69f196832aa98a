// Children that ask for an X window of their own (as a hosted plug-in's editor parent does): the
// X window sits in the nearest ancestor that has one, follows our placement and visibility, shows
// what another program draws in it, and hands the keyboard on to that program's window when our
// focus moves into it.
#include "X11TestSupport.h"

namespace Platform::X11::Testing
{

namespace X11NativeChildTestDetail
{

// Where the server shows the X window in its X parent.
CRect ServerPlace(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    return {attributes.x, attributes.y, attributes.x + attributes.width,
            attributes.y + attributes.height};
}

constexpr unsigned long kEditorColour = 0x3060C0;

} // namespace X11NativeChildTestDetail

using namespace X11NativeChildTestDetail;

class X11NativeChildTest : public CX11Test
{
protected:
    // A top-level window at (100, 80), a plain child in it at (30, 20) and a native child in
    // that one at (10, 15), 200 x 150.
    void MakeTree()
    {
        topLevel = MakeWindow(Style::Popup | Style::Visible, {100, 80, 500, 380});
        middle = MakeWindow(Style::Child | Style::Visible, {30, 20, 330, 260}, topLevel);
        native = MakeWindow(Style::Child | Style::Visible, {10, 15, 210, 165}, middle, kPlainClass,
                            ExStyle::NativeChild);
        ASSERT_NE(native, kNoWindow);
        RunUntil([] { return true; });
    }

    // Another program's window filling the native child, in a known colour, mapped.
    Window MakeEditorWindow(Window parent)
    {
        const Window editor =
            XCreateSimpleWindow(other, parent, 0, 0, 200, 150, 0, 0, kEditorColour);
        XSelectInput(other, editor, KeyPressMask | FocusChangeMask);
        XMapWindow(other, editor);
        XSync(other, False);
        return editor;
    }

    WindowHandle topLevel = kNoWindow;
    WindowHandle middle = kNoWindow;
    WindowHandle native = kNoWindow;
};

TEST_F(X11NativeChildTest, ItsXWindowSitsInTheNearestXWindowAndFollowsOurPlacement)
{
    MakeTree();
    ASSERT_FALSE(HasFatalFailure());
    const Window topXid = GetXWindow(topLevel);
    const Window xid = GetXWindow(native);
    ASSERT_NE(topXid, 0u);
    ASSERT_NE(xid, 0u);
    // The plain child between them stays inside its top-level window's pixels.
    EXPECT_EQ(GetXWindow(middle), 0u);
    XSync(GetDisplay(), False);
    EXPECT_EQ(GetXParent(other, xid), topXid);
    EXPECT_EQ(ServerPlace(other, xid), (CRect{40, 35, 240, 185}));
    ASSERT_TRUE(RunUntil([&] { return IsViewableOnServer(other, xid); }));

    // What the other program draws there is what the top-level window shows.
    MakeEditorWindow(xid);
    ASSERT_TRUE(RunUntil([&] { return ReadServerPixel(topXid, 45, 40) == kEditorColour; }));
    EXPECT_EQ(ReadServerPixel(topXid, 239, 184), kEditorColour);

    // A move of its parent and a resize of its own reach the server.
    MoveWindow(middle, 50, 40, 300, 240);
    MoveWindow(native, 10, 15, 120, 100);
    ASSERT_TRUE(RunUntil([&] { return ServerPlace(other, xid) == CRect{60, 55, 180, 155}; }));

    // Hiding its parent hides it; destroying its parent takes it and what is in it along.
    ShowWindow(middle, Show::Hide);
    ASSERT_TRUE(RunUntil([&] { return !IsViewableOnServer(other, xid); }));
    DestroyWindow(middle);
    ASSERT_TRUE(RunUntil([&] { return GetXChildren(other, topXid).empty(); }));
}

// The window table reuses freed slots: the inner child takes the slot of a window made before
// its X parent, and still gets its X window inside the parent's.
TEST_F(X11NativeChildTest, NestedNativeChildrenAreMadeParentFirst)
{
    const WindowHandle earlier = MakeWindow(Style::Popup, {0, 0, 10, 10});
    MakeTree();
    ASSERT_FALSE(HasFatalFailure());
    DestroyWindow(earlier);
    const WindowHandle inner = MakeWindow(Style::Child | Style::Visible, {5, 6, 55, 46}, native,
                                          kPlainClass, ExStyle::NativeChild);
    const Window innerXid = GetXWindow(inner);
    ASSERT_NE(innerXid, 0u);
    XSync(GetDisplay(), False);
    EXPECT_EQ(GetXParent(other, innerXid), GetXWindow(native));
    EXPECT_EQ(ServerPlace(other, innerXid), (CRect{5, 6, 55, 46}));
}

// The host (our window system) moves its focus into the native child: the server's keyboard
// goes on to the other program's window inside, which gets the keys with the pointer elsewhere
// and no click.
TEST_F(X11NativeChildTest, OurFocusMovingInGivesTheKeyboardToTheWindowInside)
{
    MakeTree();
    ASSERT_FALSE(HasFatalFailure());
    const Window editor = MakeEditorWindow(GetXWindow(native));
    ASSERT_TRUE(RunUntil([&] { return IsViewableOnServer(other, editor); }));
    XTestFakeMotionEvent(other, DefaultScreen(other), 5, 5, CurrentTime);
    XSync(other, False);

    SetFocus(native);
    ASSERT_TRUE(RunUntil([&] { return GetXFocus(other) == editor; }));
    EXPECT_EQ(GetFocus(), native);

    PressKey(XK_a);
    XEvent event{};
    ASSERT_TRUE(RunUntil([&] { return XCheckTypedWindowEvent(other, editor, KeyPress, &event); }));
    EXPECT_EQ(event.xkey.keycode, XKeysymToKeycode(other, XK_a));
}

} // namespace Platform::X11::Testing
