// The keyboard on a desktop with a window manager (openbox on the suite's Xvfb; skipped without
// it), with another program's window beside ours: after Alt+Tab away and back the keys type
// again (the manager took Alt's release); a click on a control of an editor in a host's window
// leaves the host its keys; the box being edited there gets the keyboard back when the host's
// window is activated again.
#include "X11ManagedDesktop.h"

#include "Platform/Mouse.h"

#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <utility>
#include <string>
#include <thread>

namespace Platform::X11::Testing
{

namespace X11KeyboardFocusTestDetail
{

constexpr int kToolBarHeight = 40;
constexpr int kEditorWidth = 400;
constexpr int kEditorHeight = 240;
constexpr CRect kBox{20, 20, 220, 44};
constexpr CRect kControl{20, 80, 120, 120};

class X11KeyboardFocusTest : public CManagedDesktopTest
{
protected:
    void SetUp() override
    {
        CManagedDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Another program's window, which the manager frames and Alt+Tab reaches.
        elsewhere = XCreateSimpleWindow(other, DefaultRootWindow(other), 600, 420, 160, 120, 0,
                                        0, WhitePixel(other, DefaultScreen(other)));
        XStoreName(other, elsewhere, "elsewhere");
        XMapWindow(other, elsewhere);
        XSync(other, False);
        ASSERT_TRUE(RunUntil([&] { return IsFramedThere(elsewhere); }));
    }

    void TearDown() override
    {
        if (other != nullptr && elsewhere != 0)
            XDestroyWindow(other, elsewhere);
        if (other != nullptr && hostTop != 0)
            XDestroyWindow(other, hostTop);
        CManagedDesktopTest::TearDown();
    }

    // Alt+Tab through the server, as the musician types it: the manager takes Tab and, at Alt's
    // release, gives the next window the focus.
    void AltTab()
    {
        const KeyCode alt = XKeysymToKeycode(other, XK_Alt_L);
        const KeyCode tab = XKeysymToKeycode(other, XK_Tab);
        // The manager sees each key after the one before it took effect (its grab at Tab).
        for (const auto& [code, isDown] :
             {std::pair{alt, True}, std::pair{tab, True}, std::pair{tab, False},
              std::pair{alt, False}})
        {
            XTestFakeKeyEvent(other, code, isDown, CurrentTime);
            SyncOther();
            Wait(std::chrono::milliseconds(50));
        }
    }

    static void Wait(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        RunUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }

    void Type(const char* text)
    {
        for (const char* c = text; *c != 0; ++c)
            PressKey(static_cast<KeySym>(*c));
        XSync(other, False);
    }

    // A host's top-level window of the test's, with the window it gives the editor, the editor
    // and a box and a control in it; the host's top-level window hears its keys.
    void MakeHost()
    {
        hostTop = XCreateSimpleWindow(other, DefaultRootWindow(other), 120, 120, kEditorWidth,
                                      kEditorHeight + kToolBarHeight, 0, 0,
                                      WhitePixel(other, DefaultScreen(other)));
        XStoreName(other, hostTop, "host");
        XSelectInput(other, hostTop, KeyPressMask | FocusChangeMask);
        const Window parent = XCreateSimpleWindow(other, hostTop, 0, kToolBarHeight,
                                                  kEditorWidth, kEditorHeight, 0, 0, 0);
        XMapWindow(other, parent);
        XMapWindow(other, hostTop);
        XSync(other, False);
        ASSERT_TRUE(RunUntil([&] { return IsFramedThere(hostTop); }));
        const WindowHandle wrapper = WrapForeignWindow(parent);
        ASSERT_NE(wrapper, kNoWindow);
        made.push_back(wrapper);
        editor = MakeWindow(Style::Child | Style::Visible, {0, 0, kEditorWidth, kEditorHeight},
                            wrapper);
        box = MakeWindow(Style::Child | Style::Visible, kBox, editor, kEditClass);
        control = MakeWindow(Style::Child | Style::Visible, kControl, editor);
        ASSERT_TRUE(RunUntil([&] { return IsMappedThere(GetXWindow(editor)); }));
    }

    // Whether the host's top-level window heard a press of the key since the last call.
    bool HasHostHeard(KeySym keysym)
    {
        const KeyCode code = XKeysymToKeycode(other, keysym);
        bool isHeard = false;
        XEvent event;
        while (XCheckTypedWindowEvent(other, hostTop, KeyPress, &event))
            isHeard = isHeard || event.xkey.keycode == code;
        return isHeard;
    }

    // Clicks into the box and types a letter there: the box is being edited, with the keyboard.
    void EditTheBox()
    {
        SetWindowText(box, "");
        ClickMiddleOf(box);
        ASSERT_TRUE(RunUntil(
            [&] { return GetFocus() == box && GetXFocus(other) == GetXWindow(editor); }));
        Type("a");
        ASSERT_TRUE(RunUntil([&] { return GetWindowText(box) == "a"; }));
    }

    Window elsewhere = 0;
    Window hostTop = 0;
    WindowHandle editor = kNoWindow;
    WindowHandle box = kNoWindow;
    WindowHandle control = kNoWindow;
};

// A box of our own framed window: Alt+Tab to the other program's window and back, a click into
// the box, and what is typed reaches it (the manager took Alt's release, which must not leave Alt
// held).
TEST_F(X11KeyboardFocusTest, AfterAltTabAwayAndBackTheBoxTypesAgain)
{
    const WindowHandle ownBox = MakeWindow(Style::Child | Style::Visible, kBox, owner, kEditClass);
    const Window ownerXid = GetXWindow(owner);
    SetForegroundWindow(owner);
    ClickMiddleOf(ownBox);
    ASSERT_TRUE(RunUntil([&] { return GetFocus() == ownBox && GetXFocus(other) == ownerXid; }));
    Type("a");
    ASSERT_TRUE(RunUntil([&] { return GetWindowText(ownBox) == "a"; }));

    AltTab();
    ASSERT_TRUE(RunUntil([&] { return GetXFocus(other) == elsewhere; }))
        << "Alt+Tab gave the other program's window the keyboard";
    AltTab();
    ASSERT_TRUE(RunUntil([&] { return GetXFocus(other) == ownerXid; }))
        << "Alt+Tab gave our window the keyboard back";
    // Past the double-click time, so that this click only places the caret (a double click
    // would select the word typed, which "bc" would then replace).
    std::this_thread::sleep_for(std::chrono::milliseconds(kDoubleClickMs + 100));
    ClickMiddleOf(ownBox);
    ASSERT_TRUE(RunUntil([&] { return GetFocus() == ownBox; }));
    Type("bc");
    EXPECT_TRUE(RunUntil([&] { return GetWindowText(ownBox) == "abc"; }))
        << "the box holds \"" << GetWindowText(ownBox) << "\"";
    EXPECT_EQ(GetKeyState(static_cast<int>(Vk::Menu)) & 0x8000, 0) << "Alt is held";
}

// A click on a control of the editor (not a box) or on an empty place of it leaves the keyboard
// with the host: Space reaches the host's window.
TEST_F(X11KeyboardFocusTest, AClickOnAControlLeavesTheHostItsKeys)
{
    ASSERT_NO_FATAL_FAILURE(MakeHost());
    const struct
    {
        const char* name;
        WindowHandle* window;
    } kPlaces[] = {{"a control", &control}, {"an empty place of the editor", &editor}};
    for (const auto& place : kPlaces)
    {
        SCOPED_TRACE(place.name);
        XSetInputFocus(other, hostTop, RevertToParent, CurrentTime);
        XSync(other, False);
        ASSERT_TRUE(RunUntil([&] { return GetXFocus(other) == hostTop; }));
        HasHostHeard(XK_space);
        CRect rect;
        GetWindowRect(*place.window, rect);
        // Away from the box, which lies in the editor's top left.
        XTestFakeMotionEvent(other, DefaultScreen(other), rect.left + 10, rect.bottom - 10,
                             CurrentTime);
        XTestFakeButtonEvent(other, Button1, True, CurrentTime);
        XTestFakeButtonEvent(other, Button1, False, CurrentTime);
        XSync(other, False);
        SyncOther();
        PressKey(XK_space);
        XSync(other, False);
        EXPECT_TRUE(RunUntil([&] { return HasHostHeard(XK_space); }))
            << "Space did not reach the host's window";
        EXPECT_EQ(GetXFocus(other), hostTop);
    }
}

// While the box is being edited, the host's window is activated again: by Alt+Tab back to it from
// another program's window, by a click on its title bar, or by the window manager at another
// program's request. What is typed
// next reaches the box.
TEST_F(X11KeyboardFocusTest, TheBoxBeingEditedGetsTheKeyboardBackWhenTheHostIsActivated)
{
    ASSERT_NO_FATAL_FAILURE(MakeHost());
    const auto activate = [&](Window window) { Activate(window); };
    const struct
    {
        const char* name;
        std::function<void()> act;
    } kActivations[] = {
        {"Alt+Tab back from the other program's window",
         [&]
         {
             activate(elsewhere);
             ASSERT_TRUE(RunUntil([&] { return GetXFocus(other) == elsewhere; }));
             AltTab();
         }},
        {"a click on the host's title bar",
         [&]
         {
             XWindowAttributes attributes{};
             XGetWindowAttributes(other, hostTop, &attributes);
             Window child = 0;
             int x = 0;
             int y = 0;
             XTranslateCoordinates(other, hostTop, DefaultRootWindow(other), 0, 0, &x, &y,
                                   &child);
             XTestFakeMotionEvent(other, DefaultScreen(other), x + attributes.width / 2, y - 8,
                                  CurrentTime);
             XTestFakeButtonEvent(other, Button1, True, CurrentTime);
             XTestFakeButtonEvent(other, Button1, False, CurrentTime);
             XSync(other, False);
         }},
        {"the window manager, asked by another program, after the other program's window",
         [&]
         {
             activate(elsewhere);
             ASSERT_TRUE(RunUntil([&] { return GetXFocus(other) == elsewhere; }));
             activate(hostTop);
         }},
    };
    for (const auto& activation : kActivations)
    {
        SCOPED_TRACE(activation.name);
        // The manager has the host's window as the active one, as after the musician's click.
        Activate(hostTop);
        ASSERT_TRUE(RunUntil([&] { return GetXFocus(other) == hostTop; }));
        ASSERT_NO_FATAL_FAILURE(EditTheBox());
        activation.act();
        // The manager has handled the whole click or key (it may give the focus again at a
        // button's release).
        SyncOther();
        Wait(std::chrono::milliseconds(100));
        ASSERT_TRUE(RunUntil([&] { return GetXFocus(other) == GetXWindow(editor); }))
            << "the box did not get the keyboard back";
        Type("bc");
        EXPECT_TRUE(RunUntil([&] { return GetWindowText(box) == "abc"; }))
            << "the box holds \"" << GetWindowText(box) << "\"";
        PressKey(XK_Return);
        XSync(other, False);
        ASSERT_TRUE(RunUntil([&] { return GetXFocus(other) != GetXWindow(editor); }));
    }
}

} // namespace X11KeyboardFocusTestDetail

} // namespace Platform::X11::Testing
