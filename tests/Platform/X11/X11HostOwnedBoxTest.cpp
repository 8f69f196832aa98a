// The boxes and dialogs an editor in a host's window opens, on a desktop with a window manager
// (openbox on the suite's Xvfb; skipped without it): owned by the window the host gave the editor,
// each stays above the host's top-level window after a click in the editor, which raises the
// host's window, and keeps the keyboard (the click, on an editor the box holds disabled, brings
// the box forward); the window manager is told the host's top-level window as the one each stays
// above, not the window inside it that the host gave.
#include "X11ManagedDesktop.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Platform::X11::Testing
{

namespace X11HostOwnedBoxTestDetail
{

constexpr const char* kEditorClass = "X11HostOwnedBoxTestEditor";
// The host's top-level window, its tool bar above the window it gives the editor, and the spot
// clicked in the editor: beside every box, which opens near the editor's top-left corner.
constexpr CRect kHostRect{100, 100, 800, 600};
constexpr int kToolBarHeight = 40;
constexpr int kEditorWidth = 700;
constexpr int kEditorHeight = 460;
constexpr CPoint kClickSpot{660, 420};

LResult EditorProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id != Msg::Paint)
        return DefWindowProc(window, id, wParam, lParam);
    PaintSolid(window, MakeRgb(0, 160, 0));
    return 0;
}

// One of the editor's modal boxes: its class, how the editor opens it (returning once it is
// closed), and whether its owner is the editor's window itself, a child of the window the host
// gave, rather than the window the host gave.
struct CBox
{
    const char* name;
    const char* className;
    std::function<void(WindowHandle owner)> open;
    bool isOwnedByEditor;

    friend std::ostream& operator<<(std::ostream& out, const CBox& box) { return out << box.name; }
};

void OpenSaveDialog(WindowHandle owner)
{
    char file[512] = "Stage.preset";
    COpenFileName record;
    record.owner = owner;
    record.file = file;
    record.maxFile = sizeof(file);
    record.title = "Save Preset";
    record.flags = Ofn::OverwritePrompt;
    [[maybe_unused]] const bool isSaved = GetSaveFileName(record);
}

const CBox kBoxes[] = {
    {"SaveDialog", kFileDialogWindowClass, &OpenSaveDialog, false},
    {"ErrorBox", kMessageBoxWindowClass,
     [](WindowHandle owner)
     {
         MessageBox(owner, "The name \"a/b\" holds a character a file name cannot.",
                    "Save Preset", Mb::Ok | Mb::IconError);
     },
     true},
    {"OverwriteQuestion", kMessageBoxWindowClass,
     [](WindowHandle owner)
     {
         MessageBox(owner, "Stage.preset already exists.\nDo you want to replace it?",
                    "Save Preset", Mb::YesNo | Mb::IconWarning);
     },
     false},
};

class X11HostOwnedBoxTest : public CManagedDesktopTest,
                            public ::testing::WithParamInterface<CBox>
{
protected:
    void SetUp() override
    {
        CManagedDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterTestClass(kEditorClass, &EditorProcedure);
        // The host: its top-level window, which the manager frames, and inside it the window it
        // gives the editor, below its tool bar.
        hostWindow = XCreateSimpleWindow(other, DefaultRootWindow(other), kHostRect.left,
                                         kHostRect.top, kHostRect.GetWidth(),
                                         kHostRect.GetHeight(), 0, 0,
                                         WhitePixel(other, DefaultScreen(other)));
        XStoreName(other, hostWindow, "host");
        parent = XCreateSimpleWindow(other, hostWindow, 0, kToolBarHeight, kEditorWidth,
                                     kEditorHeight, 0, 0, 0);
        XMapWindow(other, parent);
        XMapWindow(other, hostWindow);
        XSync(other, False);
        ASSERT_TRUE(RunUntil([&] { return IsFramedThere(hostWindow); }));
        wrapper = WrapForeignWindow(parent);
        ASSERT_NE(wrapper, kNoWindow);
        made.push_back(wrapper);
        editor = MakeWindow(Style::Child | Style::Visible, {0, 0, kEditorWidth, kEditorHeight},
                            wrapper, kEditorClass);
        ASSERT_TRUE(RunUntil([&] { return IsMappedThere(GetXWindow(editor)); }));
    }

    void TearDown() override
    {
        if (other != nullptr && hostWindow != 0)
            XDestroyWindow(other, hostWindow);
        CManagedDesktopTest::TearDown();
    }

    // Whether the box's frame lies above the host's on the screen (the root's children go from
    // the bottom up).
    bool IsAboveTheHost(Window box)
    {
        const Window boxFrame = FindXWindowOnRoot(other, box);
        const Window hostFrame = FindXWindowOnRoot(other, hostWindow);
        const std::vector<Window> stack = GetXChildren(other, DefaultRootWindow(other));
        const auto boxAt = std::find(stack.begin(), stack.end(), boxFrame);
        const auto hostAt = std::find(stack.begin(), stack.end(), hostFrame);
        return boxAt != stack.end() && hostAt != stack.end() && boxAt > hostAt;
    }

    // Clicks the spot of the editor through the server.
    void ClickInEditor()
    {
        CRect rect;
        GetWindowRect(editor, rect);
        XTestFakeMotionEvent(other, DefaultScreen(other), rect.left + kClickSpot.x,
                             rect.top + kClickSpot.y, CurrentTime);
        XTestFakeButtonEvent(other, Button1, True, CurrentTime);
        XTestFakeButtonEvent(other, Button1, False, CurrentTime);
        XSync(other, False);
    }

    // A modal step after Return was pressed: the box has gone, or the test fails once the
    // server's time limit has passed, and the box goes.
    void ExpectReturnToAnswer(const WindowHandle& shown)
    {
        GetModalSteps().push_back(
            [this, &shown]
            {
                if (!IsWindow(shown))
                    return true;
                if (std::chrono::steady_clock::now() - waitingSince <=
                    std::chrono::milliseconds(kServerWaitMs))
                    return false;
                ADD_FAILURE() << "Return did not answer the box";
                DestroyWindow(shown);
                return true;
            });
    }

    Window hostWindow = 0;
    Window parent = 0;
    WindowHandle wrapper = kNoWindow;
    WindowHandle editor = kNoWindow;
};

// The box opens above the host's window; a click in the editor raises the host's window, and the
// box stays above it, with the keyboard: Return answers it.
TEST_P(X11HostOwnedBoxTest, AfterAClickInTheEditorTheBoxStaysAboveTheHostAndTakesReturn)
{
    const CBox& box = GetParam();
    WindowHandle shown = kNoWindow;
    bool wasJudged = false;
    GetModalSteps().push_back(
        [&]
        {
            const std::vector<WindowHandle> boxes = FindShownWindows(box.className);
            if (boxes.empty() || !IsShownAsPainted(boxes.front()))
                return false;
            shown = boxes.front();
            EXPECT_EQ(GetTransientFor(GetXWindow(shown)), hostWindow)
                << "the manager is not told the host's top-level window as the box's owner";
            EXPECT_TRUE(IsAboveTheHost(GetXWindow(shown))) << "the box opened below the host";
            ClickInEditor();
            askedManager = 0;
            waitingSince = std::chrono::steady_clock::now();
            return true;
        });
    // Once the manager has handled the click (it raises the host's window and gives it the
    // keyboard as it goes) and the box has the keyboard again.
    GetModalSteps().push_back(
        [&]
        {
            const bool isLate = std::chrono::steady_clock::now() - waitingSince >
                                std::chrono::milliseconds(kServerWaitMs);
            const bool isSettled =
                HasManagerCaughtUp(GetXWindow(shown)) && GetXFocus(other) == GetXWindow(shown);
            if (!isSettled && !isLate)
                return false;
            EXPECT_TRUE(IsAboveTheHost(GetXWindow(shown)))
                << "the box went below the host's window after a click in the editor";
            EXPECT_EQ(GetXFocus(other), GetXWindow(shown))
                << "the box did not get the keyboard back after a click in the editor";
            wasJudged = true;
            PressKey(XK_Return);
            XSync(other, False);
            waitingSince = std::chrono::steady_clock::now();
            return true;
        });
    ExpectReturnToAnswer(shown);
    box.open(box.isOwnedByEditor ? editor : wrapper);
    EXPECT_TRUE(wasJudged);
    EXPECT_FALSE(IsWindow(shown));
}

// The box is modal to the window manager too (_NET_WM_STATE_MODAL, kept above the host's
// top-level window): a click on the host's title bar while it is up leaves it the keyboard, and
// Return answers it.
TEST_P(X11HostOwnedBoxTest, AClickOnTheHostsTitleBarLeavesTheBoxTheKeyboard)
{
    const CBox& box = GetParam();
    WindowHandle shown = kNoWindow;
    bool wasJudged = false;
    GetModalSteps().push_back(
        [&]
        {
            const std::vector<WindowHandle> boxes = FindShownWindows(box.className);
            if (boxes.empty() || !IsShownAsPainted(boxes.front()))
                return false;
            shown = boxes.front();
            const Window xid = GetXWindow(shown);
            const Atom modal = XInternAtom(other, "_NET_WM_STATE_MODAL", False);
            const std::vector<long> states = ReadLongs(xid, "_NET_WM_STATE");
            EXPECT_NE(std::find(states.begin(), states.end(), static_cast<long>(modal)),
                      states.end())
                << "the box is not modal to the window manager";
            EXPECT_EQ(GetTransientFor(xid), hostWindow);
            Window child = 0;
            int x = 0;
            int y = 0;
            XTranslateCoordinates(other, hostWindow, DefaultRootWindow(other), 0, 0, &x, &y,
                                  &child);
            XTestFakeMotionEvent(other, DefaultScreen(other), x + kHostRect.GetWidth() / 2, y - 8,
                                 CurrentTime);
            XTestFakeButtonEvent(other, Button1, True, CurrentTime);
            XTestFakeButtonEvent(other, Button1, False, CurrentTime);
            XSync(other, False);
            askedManager = 0;
            waitingSince = std::chrono::steady_clock::now();
            return true;
        });
    GetModalSteps().push_back(
        [&]
        {
            const bool isLate = std::chrono::steady_clock::now() - waitingSince >
                                std::chrono::milliseconds(kServerWaitMs);
            // The manager's answer to the click comes within its handling of it.
            const bool isSettled = HasManagerCaughtUp(GetXWindow(shown)) &&
                                   std::chrono::steady_clock::now() - waitingSince >
                                       std::chrono::milliseconds(200);
            if (!isSettled && !isLate)
                return false;
            EXPECT_EQ(GetXFocus(other), GetXWindow(shown))
                << "the box lost the keyboard to a click on the host's title bar";
            wasJudged = true;
            PressKey(XK_Return);
            XSync(other, False);
            waitingSince = std::chrono::steady_clock::now();
            return true;
        });
    ExpectReturnToAnswer(shown);
    box.open(box.isOwnedByEditor ? editor : wrapper);
    EXPECT_TRUE(wasJudged);
    EXPECT_FALSE(IsWindow(shown));
}

INSTANTIATE_TEST_SUITE_P(Boxes, X11HostOwnedBoxTest, ::testing::ValuesIn(kBoxes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace X11HostOwnedBoxTestDetail

} // namespace Platform::X11::Testing
