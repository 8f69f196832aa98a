// The server's input through the shared routing: XTest clicks, a drag under capture, keys with
// Shift, a character of the server's layout that ours lacks, dead keys of the server's layouts
// composed as the desktop composes them, and the wheel.
#include "X11TestSupport.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Platform::X11::Testing
{

namespace X11InputTestDetail
{

constexpr const char* kRecordingClass = "X11RecordingTestWindow";

struct CRecorded
{
    WindowHandle window = kNoWindow;
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

std::vector<CRecorded> recorded;

bool IsRecordedKind(MessageId id)
{
    return id == Msg::LButtonDown || id == Msg::LButtonUp || id == Msg::MouseWheel ||
           id == Msg::KeyDown || id == Msg::Char || id == Msg::MouseMove;
}

// Records input and captures the mouse while its left button is down.
LResult RecordingProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (IsRecordedKind(id))
        recorded.push_back({window, id, wParam, lParam});
    if (id == Msg::LButtonDown)
        SetCapture(window);
    if (id == Msg::LButtonUp)
        ReleaseCapture();
    return DefWindowProc(window, id, wParam, lParam);
}

const CRecorded* FindLast(WindowHandle window, MessageId id)
{
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it)
        if (it->window == window && it->id == id)
            return &*it;
    return nullptr;
}

} // namespace X11InputTestDetail

using namespace X11InputTestDetail;

class X11InputTest : public CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterTestClass(kRecordingClass, &RecordingProcedure);
        recorded.clear();
        top = MakeWindow(Style::Popup | Style::Visible | Style::ClipChildren, {100, 100, 400, 300},
                         kNoWindow, kRecordingClass);
        left = MakeWindow(Style::Child | Style::Visible, {0, 0, 150, 200}, top, kRecordingClass);
        right = MakeWindow(Style::Child | Style::Visible, {150, 0, 300, 200}, top, kRecordingClass);
        xid = GetXWindow(top);
        ASSERT_TRUE(RunUntil(
            [&]
            {
                XWindowAttributes attributes{};
                return XGetWindowAttributes(other, xid, &attributes) &&
                       attributes.map_state == IsViewable;
            }));
    }

    // The pointer to the screen point, and what it caused routed.
    void MoveTo(int x, int y)
    {
        // From outside our windows first, so that the move is one even where the pointer is.
        XTestFakeMotionEvent(other, DefaultScreen(other), 0, 0, CurrentTime);
        XTestFakeMotionEvent(other, DefaultScreen(other), x, y, CurrentTime);
        XSync(other, False);
        ASSERT_TRUE(RunUntil(
            [&]
            {
                if (recorded.empty() || recorded.back().id != Msg::MouseMove)
                    return false;
                CPoint point{SignedLowWord(recorded.back().lParam),
                             SignedHighWord(recorded.back().lParam)};
                ClientToScreen(recorded.back().window, point);
                return point.x == x && point.y == y;
            }));
    }

    // Whether the server still has the window among the root's children.
    bool IsRootsChild(unsigned long window)
    {
        Window rootReturn = 0;
        Window parentReturn = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(other, DefaultRootWindow(other), &rootReturn, &parentReturn, &children,
                       &count) == 0)
            return false;
        const bool isChild = std::find(children, children + count, window) != children + count;
        XFree(children);
        return isChild;
    }

    // Presses and releases the physical button, or the key of the keysym.
    void Click(unsigned button, bool isDown)
    {
        XTestFakeButtonEvent(other, button, isDown ? True : False, CurrentTime);
        XSync(other, False);
    }

    void Key(KeySym keysym, bool isDown)
    {
        XTestFakeKeyEvent(other, XKeysymToKeycode(other, keysym), isDown ? True : False,
                          CurrentTime);
        XSync(other, False);
    }

    WindowHandle top = kNoWindow;
    WindowHandle left = kNoWindow;
    WindowHandle right = kNoWindow;
    unsigned long xid = 0;
};

TEST_F(X11InputTest, ClicksAndADragReachTheWindowsUnderThePointerAndTheCapture)
{
    MoveTo(100 + 200, 100 + 50);
    Click(1, true);
    Click(1, false);
    ASSERT_TRUE(RunUntil([&] { return FindLast(right, Msg::LButtonUp) != nullptr; }));
    const CRecorded* const down = FindLast(right, Msg::LButtonDown);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(SignedLowWord(down->lParam), 50);
    EXPECT_EQ(SignedHighWord(down->lParam), 50);
    EXPECT_EQ(FindLast(left, Msg::LButtonDown), nullptr);

    // A drag from the left window over the right one stays with the left (its capture).
    recorded.clear();
    MoveTo(100 + 20, 100 + 30);
    Click(1, true);
    MoveTo(100 + 180, 100 + 40);
    Click(1, false);
    ASSERT_TRUE(RunUntil([&] { return FindLast(left, Msg::LButtonUp) != nullptr; }));
    const CRecorded* const dragged = FindLast(left, Msg::MouseMove);
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(SignedLowWord(dragged->lParam), 180);
    EXPECT_EQ(SignedHighWord(dragged->lParam), 40);
    EXPECT_NE(dragged->wParam & Mk::LButton, 0u);
    EXPECT_EQ(FindLast(right, Msg::LButtonUp), nullptr);
}

// A host closes its editor mid-drag: the window that took the press goes with the button held,
// and the release comes over the host's window. The next move over a window of ours is no drag.
TEST_F(X11InputTest, AButtonReleasedAfterItsWindowWentIsUpAtTheNextMove)
{
    MoveTo(100 + 20, 100 + 30);
    Click(1, true);
    ASSERT_TRUE(RunUntil([&] { return FindLast(left, Msg::LButtonDown) != nullptr; }));
    DestroyWindow(top);
    // Gone from the server, as a closed editor is long before the musician lets go.
    ASSERT_TRUE(RunUntil([&] { return !IsRootsChild(xid); }));
    XTestFakeMotionEvent(other, DefaultScreen(other), 5, 5, CurrentTime);
    Click(1, false);

    const WindowHandle again = MakeWindow(Style::Popup | Style::Visible, {100, 100, 400, 300},
                                          kNoWindow, kRecordingClass);
    const unsigned long againXid = GetXWindow(again);
    ASSERT_TRUE(RunUntil(
        [&]
        {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(other, againXid, &attributes) &&
                   attributes.map_state == IsViewable;
        }));
    recorded.clear();
    MoveTo(100 + 50, 100 + 60);
    EXPECT_EQ(recorded.back().window, again);
    EXPECT_EQ(recorded.back().wParam & Mk::LButton, 0u);
    EXPECT_EQ(GetAsyncKeyState(static_cast<int>(Vk::LButton)) & 0x8000, 0);
}

TEST_F(X11InputTest, WheelButtonsGiveOneStepEachWay)
{
    MoveTo(100 + 30, 100 + 30);
    // The wheel goes where the keys go.
    SetFocus(left);
    const struct
    {
        unsigned button;
        int delta;
    } cases[] = {{4, 120}, {5, -120}};
    for (const auto& c : cases)
    {
        recorded.clear();
        Click(c.button, true);
        Click(c.button, false);
        ASSERT_TRUE(RunUntil([&] { return FindLast(left, Msg::MouseWheel) != nullptr; }));
        EXPECT_EQ(SignedHighWord(static_cast<LParam>(FindLast(left, Msg::MouseWheel)->wParam)),
                  c.delta);
        // The release of a wheel button is no input of ours.
        EXPECT_EQ(std::count_if(recorded.begin(), recorded.end(),
                                [this](const CRecorded& r)
                                { return r.window == left && r.id == Msg::MouseWheel; }),
                  1);
    }
}

TEST_F(X11InputTest, KeysWithShiftAndACharacterOfTheServersLayoutReachTheFocus)
{
    MoveTo(100 + 30, 100 + 30);
    SetFocus(left);
    Key(XK_Shift_L, true);
    Key(XK_a, true);
    Key(XK_a, false);
    Key(XK_Shift_L, false);
    ASSERT_TRUE(RunUntil([&] { return FindLast(left, Msg::Char) != nullptr; }));
    const CRecorded* const keyDown = FindLast(left, Msg::KeyDown);
    ASSERT_NE(keyDown, nullptr);
    EXPECT_EQ(keyDown->wParam, WParam{'A'});
    EXPECT_EQ(FindLast(left, Msg::Char)->wParam, WParam{'A'});

    // A spare key of the server's layout gives é, which our own layout has no key for.
    const int spare = FindSpareKeycode();
    ASSERT_NE(spare, 0);
    KeySym eacute = XK_eacute;
    XChangeKeyboardMapping(other, spare, 1, &eacute, 1);
    SyncOther();
    recorded.clear();
    XTestFakeKeyEvent(other, static_cast<unsigned>(spare), True, CurrentTime);
    XTestFakeKeyEvent(other, static_cast<unsigned>(spare), False, CurrentTime);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([&] { return FindLast(left, Msg::Char) != nullptr; }));
    const auto characters = std::count_if(recorded.begin(), recorded.end(),
                                          [](const CRecorded& r) { return r.id == Msg::Char; });
    EXPECT_EQ(characters, 1);
    EXPECT_EQ(FindLast(left, Msg::Char)->wParam, WParam{0xE9});
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(other, spare, 1, &none, 1);
    XSync(other, False);
}

// A dead key and a letter on the German, French and Spanish layouts (set on the server as a
// desktop sets them) type the letter with its accent, once, as the other programs there do.
TEST_F(X11InputTest, DeadKeysOfTheServersLayoutCompose)
{
    if (std::system("command -v setxkbmap >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "setxkbmap is not installed (package x11-xkb-utils)";
    const struct
    {
        const char* layout;
        KeySym dead;
        KeySym letter;
        char16_t typed;
    } kCases[] = {
        {"de", XK_dead_acute, XK_e, u'\u00E9'},
        {"de", XK_dead_circumflex, XK_e, u'\u00EA'},
        {"fr", XK_dead_circumflex, XK_e, u'\u00EA'},
        {"es", XK_dead_acute, XK_a, u'\u00E1'},
    };
    MoveTo(100 + 30, 100 + 30);
    SetFocus(left);
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(std::string(test.layout) + " " + XKeysymToString(test.dead));
        const std::string command =
            "setxkbmap -display " + server->GetName() + " -layout " + test.layout;
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The layout's key codes, read afresh.
        Display* const keys = XOpenDisplay(server->GetName().c_str());
        ASSERT_NE(keys, nullptr);
        const KeyCode dead = XKeysymToKeycode(keys, test.dead);
        const KeyCode letter = XKeysymToKeycode(keys, test.letter);
        XCloseDisplay(keys);
        ASSERT_NE(dead, 0);
        ASSERT_NE(letter, 0);
        SyncOther();
        recorded.clear();
        for (const KeyCode code : {dead, letter})
        {
            XTestFakeKeyEvent(other, code, True, CurrentTime);
            XTestFakeKeyEvent(other, code, False, CurrentTime);
        }
        XSync(other, False);
        ASSERT_TRUE(RunUntil([&] { return FindLast(left, Msg::Char) != nullptr; }));
        SyncOther();
        std::u16string chars;
        for (const CRecorded& r : recorded)
            if (r.id == Msg::Char)
                chars.push_back(static_cast<char16_t>(r.wParam));
        EXPECT_EQ(chars, std::u16string(1, test.typed));
    }
    const std::string back = "setxkbmap -display " + server->GetName() + " -layout us";
    EXPECT_EQ(std::system(back.c_str()), 0);
    SyncOther();
}

} // namespace Platform::X11::Testing
