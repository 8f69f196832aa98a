// A text box of an editor in a host's window whose host keeps the keyboard on a 1x1 window of its
// own (its focus window) and moves it back there right after the editor took it, on a desktop with
// a window manager (openbox on the suite's Xvfb; skipped without it): a click into the box gives it
// the keyboard every time, what is typed reaches it and Return hands the keyboard back to the
// host. A move of the keyboard to another program's window, or to the host's a while after the
// click, stays.
#include "X11ManagedDesktop.h"

#include "tests/Support/X11KeyboardTaker.h"

#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace Platform::X11::Testing
{

namespace X11HostFocusWindowTestDetail
{

constexpr int kToolBarHeight = 40;
constexpr int kEditorWidth = 400;
constexpr int kEditorHeight = 240;
constexpr CRect kBox{20, 20, 220, 44};
// How long the host waits before it moves the keyboard back to its focus window.
constexpr std::chrono::milliseconds kHostDelay{1};
constexpr int kRounds = 50;

// The host's own connection and event loop, on a thread of its own: its top-level window, the
// window it gives the editor, and its 1x1 focus window. Armed, it moves the keyboard back to its
// focus window once, kHostDelay after the focus left it (for our window, or for its top-level
// window, which the window manager focuses at the click).
class CFocusTakingHost
{
public:
    bool Start(const std::string& displayName)
    {
        if (!taker.Open(displayName))
            return false;
        Display* const display = taker.GetDisplay();
        const Window root = DefaultRootWindow(display);
        top = XCreateSimpleWindow(display, root, 100, 100, kEditorWidth,
                                  kEditorHeight + kToolBarHeight, 0, 0,
                                  WhitePixel(display, DefaultScreen(display)));
        XStoreName(display, top, "host");
        parent = XCreateSimpleWindow(display, top, 0, kToolBarHeight, kEditorWidth,
                                     kEditorHeight, 0, 0, 0);
        focusWindow = XCreateSimpleWindow(display, top, 0, 0, 1, 1, 0, 0, 0);
        XMapWindow(display, parent);
        XMapWindow(display, focusWindow);
        XMapWindow(display, top);
        taker.Watch(focusWindow, focusWindow, kHostDelay,
                    [](const XFocusChangeEvent& change) { return change.mode == NotifyNormal; });
        return true;
    }

    // The next time the focus leaves the focus window, it comes back there.
    void Arm() { taker.Arm(); }

    bool HasTaken() const { return taker.hasTaken.load(); }

    Window top = 0;
    Window parent = 0;
    Window focusWindow = 0;

private:
    Corvex::Testing::CX11KeyboardTaker taker;
};

class X11HostFocusWindowTest : public CManagedDesktopTest
{
protected:
    void SetUp() override
    {
        CManagedDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(host.Start(server->GetName()));
        ASSERT_TRUE(RunUntil([&] { return IsFramedThere(host.top); }));
        wrapper = WrapForeignWindow(host.parent);
        ASSERT_NE(wrapper, kNoWindow);
        made.push_back(wrapper);
        editor = MakeWindow(Style::Child | Style::Visible, {0, 0, kEditorWidth, kEditorHeight},
                            wrapper);
        box = MakeWindow(Style::Child | Style::Visible, kBox, editor, kEditClass);
        ASSERT_TRUE(RunUntil([&] { return IsMappedThere(GetXWindow(editor)); }));
    }

    // The host's top-level window, which had it before the click (the window manager focused it
    // at the click), or its focus window.
    bool IsWithTheHost(Window focused) { return focused == host.top || focused == host.focusWindow; }

    // The host's focus window has the keyboard, as the host keeps it.
    void GiveTheHostTheKeyboard()
    {
        XSetInputFocus(other, host.focusWindow, RevertToParent, CurrentTime);
        XSync(other, False);
    }

    CFocusTakingHost host;
    WindowHandle wrapper = kNoWindow;
    WindowHandle editor = kNoWindow;
    WindowHandle box = kNoWindow;
};

// Fifty rounds of a click into the box, two letters and Return, the host moving the keyboard to
// its focus window right after each click: each time the box gets the keyboard back, the letters
// reach it, and Return hands the keyboard back to the host.
TEST_F(X11HostFocusWindowTest, AClickIntoTheBoxGivesItTheKeyboardEveryTime)
{
    const Window editorXid = GetXWindow(editor);
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        SetWindowText(box, "");
        GiveTheHostTheKeyboard();
        ASSERT_TRUE(RunUntil([&] { return GetXFocus(other) == host.focusWindow; }));
        host.Arm();

        ClickMiddleOf(box);
        ASSERT_TRUE(RunUntil([&] { return host.HasTaken(); }))
            << "the host did not see the keyboard go";
        ASSERT_TRUE(RunUntil([&] { return GetXFocus(other) == editorXid && GetFocus() == box; }))
            << "the box did not get the keyboard back from the host's focus window";
        const KeySym letter = XK_a + round % 26;
        PressKey(letter);
        PressKey(XK_b);
        XSync(other, False);
        const std::string typed = std::string(1, static_cast<char>('a' + round % 26)) + "b";
        ASSERT_TRUE(RunUntil([&] { return GetWindowText(box) == typed; }))
            << "what was typed reached the box as \"" << GetWindowText(box) << "\"";
        PressKey(XK_Return);
        XSync(other, False);
        ASSERT_TRUE(RunUntil([&] { return IsWithTheHost(GetXFocus(other)); }))
            << "Return did not hand the keyboard back to the host";
    }
}

// Where the keyboard goes otherwise after the click, it stays: to another program's window right
// after it, or to the host's focus window a while after it (the host's user clicked there).
TEST_F(X11HostFocusWindowTest, AMoveOfTheKeyboardElsewhereStays)
{
    const Window elsewhere = XCreateSimpleWindow(other, DefaultRootWindow(other), 600, 500, 100,
                                                 80, 0, 0, 0);
    XMapWindow(other, elsewhere);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([&] { return IsFramedThere(elsewhere); }));
    const struct
    {
        const char* name;
        Window target;
        std::chrono::milliseconds after;
    } kCases[] = {
        {"another program's window, right after the click", elsewhere, kHostDelay},
        {"the host's focus window, a second after the click", host.focusWindow,
         std::chrono::milliseconds(1000)},
    };
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(test.name);
        GiveTheHostTheKeyboard();
        ASSERT_TRUE(RunUntil([&] { return GetXFocus(other) == host.focusWindow; }));
        ClickMiddleOf(box);
        ASSERT_TRUE(
            RunUntil([&] { return GetXFocus(other) == GetXWindow(editor) && GetFocus() == box; }));
        const auto moveAt = std::chrono::steady_clock::now() + test.after;
        RunUntil([&] { return std::chrono::steady_clock::now() > moveAt; });
        XSetInputFocus(other, test.target, RevertToParent, CurrentTime);
        XSync(other, False);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        RunUntil([&] { return std::chrono::steady_clock::now() > end; });
        EXPECT_EQ(GetXFocus(other), test.target);
    }
    XDestroyWindow(other, elsewhere);
}

} // namespace X11HostFocusWindowTestDetail

} // namespace Platform::X11::Testing
