// Our top-level windows on a desktop with a window manager (openbox on the suite's Xvfb; skipped
// without it): a window with a caption draws its own frame, so it asks the manager for no
// decorations and gets none, yet stays a managed window (framed, kept with and above its owner,
// given the focus); a window without a caption asks nothing; a drag on our caption moves the window
// through the manager, and the move ends with the button; a window brought forward comes above
// the window clicked after it, with the focus.
#include "X11ManagedDesktop.h"

#include <string>
#include <vector>

namespace Platform::X11::Testing
{
namespace X11ManagedFrameTestDetail
{

using X11ManagedFrameTest = CManagedDesktopTest;

// The window manager hints' flag that says the decorations are given, and where they are.
constexpr long kDecorationsFlag = 1L << 1;
constexpr std::size_t kDecorationsItem = 2;

struct CFrameCase
{
    const char* name;
    std::uint32_t style;
    std::uint32_t exStyle;
    bool isOwned;
    bool drawsItsOwnFrame;
};

const CFrameCase kFrameCases[] = {
    {"an overlapped window", Style::OverlappedWindow | Style::Visible, 0, false, true},
    {"an owned dialog with a close box",
     Style::Popup | Style::Caption | Style::SysMenu | Style::Visible, 0, true, true},
    {"an owned tool window with a caption", Style::Popup | Style::Caption | Style::Visible,
     ExStyle::ToolWindow, true, true},
    {"an unowned pop-up with a border and no caption",
     Style::Popup | Style::Border | Style::Visible, 0, false, false},
};

// The place of the X window's frame (its ancestor on the root) in the root's stacking order,
// bottom first; -1 when it is not there.
int FindStackingPlace(Display* display, Window xid)
{
    const Window root = DefaultRootWindow(display);
    for (Window parent = GetXParent(display, xid); parent != root && parent != 0;
         parent = GetXParent(display, xid))
        xid = parent;
    Window rootReturn = 0;
    Window parentReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    int place = -1;
    if (XQueryTree(display, root, &rootReturn, &parentReturn, &children, &count))
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == xid)
                place = static_cast<int>(i);
    if (children != nullptr)
        XFree(children);
    return place;
}

TEST_F(X11ManagedFrameTest, ACaptionedWindowGetsNoDecorationsOfTheManagerAndStaysManaged)
{
    for (const CFrameCase& frameCase : kFrameCases)
    {
        SCOPED_TRACE(frameCase.name);
        const WindowHandle window =
            MakeWindow(frameCase.style, {220, 160, 540, 400}, frameCase.isOwned ? owner : kNoWindow,
                       kPlainClass, frameCase.exStyle);
        ASSERT_NE(window, kNoWindow);
        const unsigned long xid = GetXWindow(window);
        ASSERT_TRUE(RunUntil([&] { return IsFramedThere(xid); }))
            << "the window manager manages the window";
        const std::vector<long> hints = ReadLongs(xid, "_MOTIF_WM_HINTS");
        if (!frameCase.drawsItsOwnFrame)
        {
            EXPECT_TRUE(hints.empty())
                << "a window without a caption leaves its frame to the manager";
            DestroyWindow(window);
            continue;
        }
        ASSERT_GT(hints.size(), kDecorationsItem);
        EXPECT_NE(hints[0] & kDecorationsFlag, 0);
        EXPECT_EQ(hints[kDecorationsItem], 0);
        EXPECT_TRUE(RunUntil(
            [&] {
                return ReadLongs(xid, "_NET_FRAME_EXTENTS") == std::vector<long>{0, 0, 0, 0};
            }))
            << "the manager adds nothing around the window";
        EXPECT_TRUE(RunUntil(
            [&]
            {
                CRect rect;
                GetWindowRect(window, rect);
                int x = 0;
                int y = 0;
                Window child = 0;
                XTranslateCoordinates(other, xid, DefaultRootWindow(other), 0, 0, &x, &y, &child);
                return rect.left == x && rect.top == y;
            }))
            << "the window is where the window system has it";
        EXPECT_EQ(GetTransientFor(xid), frameCase.isOwned ? GetXWindow(owner) : 0ul);
        EXPECT_TRUE(RunUntil(
            [&] {
                return FindStackingPlace(other, xid) > FindStackingPlace(other, GetXWindow(owner));
            }))
            << "the new window shows above the owner";
        EXPECT_TRUE(RunUntil([&] { return GetActiveWindow() == window; }))
            << "the manager gives the new window the focus";
        DestroyWindow(window);
    }
}

// A window that loses its caption asks the manager for its frame again.
TEST_F(X11ManagedFrameTest, AWindowThatLosesItsCaptionNoLongerAsksForNoDecorations)
{
    const WindowHandle window =
        MakeWindow(Style::Popup | Style::Caption | Style::Visible, {220, 160, 540, 400}, owner);
    const unsigned long xid = GetXWindow(window);
    ASSERT_TRUE(
        RunUntil([&] { return IsFramedThere(xid) && !ReadLongs(xid, "_MOTIF_WM_HINTS").empty(); }));
    SetWindowLongPtr(window, Gwlp::Style, Style::Popup | Style::Border | Style::Visible);
    SetWindowPos(window, kNoWindow, 0, 0, 0, 0,
                 Swp::NoMove | Swp::NoSize | Swp::NoZOrder | Swp::FrameChanged);
    EXPECT_TRUE(RunUntil([&] { return ReadLongs(xid, "_MOTIF_WM_HINTS").empty(); }));
}

// The top and bottom rows (window coordinates) of the caption band at the window's column x.
void FindCaptionRows(WindowHandle window, int x, int& top, int& bottom)
{
    CRect rect;
    GetWindowRect(window, rect);
    top = -1;
    bottom = -1;
    for (int y = rect.top; y < rect.bottom && (top < 0 || bottom < 0); ++y)
    {
        const bool isCaption = SendMessage(window, Msg::NcHitTest, 0,
                                           MakeLParam(rect.left + x, y)) == HitTest::Caption;
        if (isCaption && top < 0)
            top = y - rect.top;
        else if (!isCaption && top >= 0)
            bottom = y - rect.top - 1;
    }
}

TEST_F(X11ManagedFrameTest, ADragOnOurCaptionMovesTheWindowThroughTheManagerUntilTheRelease)
{
    const WindowHandle window =
        MakeWindow(Style::Popup | Style::Caption | Style::SysMenu | Style::Visible,
                   {220, 160, 540, 400}, owner);
    const unsigned long xid = GetXWindow(window);
    ASSERT_TRUE(RunUntil([&] { return IsFramedThere(xid) && GetActiveWindow() == window; }));
    ASSERT_TRUE(RunUntil(
        [&] {
            return ReadLongs(xid, "_NET_FRAME_EXTENTS") == std::vector<long>{0, 0, 0, 0};
        }));
    CRect before;
    GetWindowRect(window, before);
    int captionTop = 0;
    int captionBottom = 0;
    FindCaptionRows(window, 60, captionTop, captionBottom);
    ASSERT_GE(captionTop, 0) << "the window has a caption";
    const int screen = DefaultScreen(other);
    const int x = before.left + 60;
    const int y = before.top + (captionTop + captionBottom) / 2;
    const CPoint drag{70, 45};
    XTestFakeMotionEvent(other, screen, x, y, CurrentTime);
    XTestFakeButtonEvent(other, Button1, True, CurrentTime);
    XSync(other, False);
    // The manager takes the pointer once our press reached it: the pointer goes back and forth
    // by a pixel at the target until the window there follows. The manager tells us the place
    // at the end of the move.
    const auto readShown = [&]
    {
        CPoint shown;
        Window child = 0;
        XTranslateCoordinates(other, xid, DefaultRootWindow(other), 0, 0, &shown.x, &shown.y,
                              &child);
        return shown;
    };
    const CPoint target{before.left + drag.x, before.top + drag.y};
    int round = 0;
    const bool isMoved = RunUntil(
        [&]
        {
            if (readShown() == target)
                return true;
            const int wobble = (round++ / 5) % 2;
            XTestFakeMotionEvent(other, screen, x + drag.x - wobble, y + drag.y, CurrentTime);
            XSync(other, False);
            return false;
        });
    // The manager may still have a step off the target to take: the pointer ends there.
    XTestFakeMotionEvent(other, screen, x + drag.x, y + drag.y, CurrentTime);
    XSync(other, False);
    EXPECT_TRUE(RunUntil([&] { return readShown() == target; }));
    XTestFakeButtonEvent(other, Button1, False, CurrentTime);
    SyncOther();
    const CPoint shown = readShown();
    ASSERT_TRUE(isMoved) << "the window is at " << shown.x << "," << shown.y << " on the server, "
                         << "was at " << before.left << "," << before.top;
    CRect moved;
    EXPECT_TRUE(RunUntil(
        [&]
        {
            GetWindowRect(window, moved);
            return moved.left == target.x && moved.top == target.y;
        }))
        << "the window system has the window at " << moved.left << "," << moved.top;
    EXPECT_EQ(moved.GetWidth(), before.GetWidth());
    EXPECT_EQ(moved.GetHeight(), before.GetHeight());
    // Released, the pointer moves alone.
    XTestFakeMotionEvent(other, screen, x + drag.x + 50, y + drag.y + 30, CurrentTime);
    SyncOther();
    SyncOther();
    EXPECT_EQ(readShown(), target) << "the move ends with the button";
    CRect after;
    GetWindowRect(window, after);
    EXPECT_EQ(after, moved);
    // And the window takes clicks as before: a click on its close box closes it.
    const int closeY = moved.top + (captionTop + captionBottom) / 2;
    int closeX = moved.right - 1;
    while (closeX > moved.left &&
           SendMessage(window, Msg::NcHitTest, 0, MakeLParam(closeX, closeY)) != HitTest::Close)
        --closeX;
    ASSERT_GT(closeX, moved.left) << "the window has a close box";
    XTestFakeMotionEvent(other, screen, closeX - 2, closeY, CurrentTime);
    XTestFakeButtonEvent(other, Button1, True, CurrentTime);
    XTestFakeButtonEvent(other, Button1, False, CurrentTime);
    XSync(other, False);
    EXPECT_TRUE(RunUntil([&] { return !IsWindow(window); }));
}

// A window brought forward (one the user asks for again) is raised by the manager above the
// window that was clicked after it, and is given the focus: the manager stacks frames, so the
// window asks it rather than raising itself inside its frame.
TEST_F(X11ManagedFrameTest, AWindowBroughtForwardComesAboveTheClickedWindowWithTheFocus)
{
    const WindowHandle chosen = MakeWindow(
        Style::Popup | Style::Caption | Style::SysMenu | Style::Visible, {150, 150, 450, 400});
    const unsigned long chosenXid = GetXWindow(chosen);
    const unsigned long ownerXid = GetXWindow(owner);
    ASSERT_TRUE(RunUntil([&] { return IsFramedThere(chosenXid); }));
    // The user clicks the other window: the manager raises it and gives it the focus.
    Activate(ownerXid);
    ASSERT_TRUE(RunUntil([&] {
        return FindStackingPlace(other, ownerXid) > FindStackingPlace(other, chosenXid) &&
               GetActiveWindow() == owner;
    }));

    ASSERT_TRUE(SetForegroundWindow(chosen));
    const auto hasFocus = [&] { return GetXFocus(other) == chosenXid; };
    EXPECT_TRUE(RunUntil([&] {
        return FindStackingPlace(other, chosenXid) > FindStackingPlace(other, ownerXid) &&
               hasFocus();
    }));
    EXPECT_EQ(GetActiveWindow(), chosen);
}

} // namespace X11ManagedFrameTestDetail
} // namespace Platform::X11::Testing
