// The editor of a hosted VST3 plug-in on an X server of the test's own: opened in a window the
// test wraps from a foreign X window (as a host's editor parent), the view receives an X child of
// it, makes its own X window there through a connection of its own, is served its run-loop timer
// and descriptor on the GUI thread of the X11 backend, and is taken off the server again on
// Close. In our own top-level window the view's parent is a native child: the window shows what
// the view draws, and the view takes the keys once our focus moves in. Skipped, with the reason,
// where Xvfb is not installed.
#include "Mirren/Audio/PluginHost/VST3Host/VST3EditorAdapter.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/RecordedBundle.h"

// Last: it includes Xlib.
#include "tests/Platform/X11/X11TestSupport.h"

#include <pthread.h>

#include <cstring>
#include <memory>

namespace Mirren::Audio::VST3Host::DisplayTests
{

using namespace Testing;
using Platform::X11::Testing::CX11Test;
using Platform::X11::Testing::GetXChildren;

Core::C2DSize ServerSize(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return Core::C2DSize(-1, -1);
    return Core::C2DSize(attributes.width, attributes.height);
}

class VST3EditorDisplayTest : public CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(bundle.record, nullptr);
        std::strncpy(bundle.record->displayName, server->GetName().c_str(),
                     sizeof(bundle.record->displayName) - 1);
        adapter = LoadVST3Plugin(bundle.path.c_str(), ClassId(kSingle));
        ASSERT_NE(adapter, nullptr);
        editor = dynamic_cast<CVST3EditorAdapter*>(adapter->GetEditor());
        ASSERT_NE(editor, nullptr);
        // The host's window, made by another program.
        foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 40, 30, 800, 600, 0, 0,
                                      WhitePixel(other, DefaultScreen(other)));
        XMapWindow(other, foreign);
        XSync(other, False);
        bundle.Clear();
    }

    void TearDown() override
    {
        // The view goes before the display it is on.
        adapter.reset();
        if (bundle.record != nullptr)
            bundle.record->displayName[0] = 0;
        if (other != nullptr && foreign != 0)
            XDestroyWindow(other, foreign);
        CX11Test::TearDown();
    }

    // Opens the editor in a window wrapped from the host's.
    void OpenInTheHostsWindow()
    {
        const Platform::WindowHandle hosting = Platform::X11::WrapForeignWindow(foreign);
        ASSERT_NE(hosting, Platform::kNoWindow);
        made.push_back(hosting);
        ASSERT_TRUE(editor->Open(hosting));
    }

    CRecordedBundle bundle{kMainBundle};
    std::unique_ptr<CVST3PluginAdapter> adapter;
    CVST3EditorAdapter* editor = nullptr;
    Window foreign = 0;
};

TEST_F(VST3EditorDisplayTest, TheViewMakesItsWindowInANativeChildOfTheHostingWindow)
{
    OpenInTheHostsWindow();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(bundle.Count("View.window"), 1);

    // The view's parent is the X window of our child in the host's window, the view's size, and
    // holds the view's own window.
    const unsigned long parentId = Platform::X11::GetXWindow(editor->GetViewParent());
    ASSERT_NE(parentId, 0u);
    EXPECT_EQ(bundle.record->viewParent, parentId);
    EXPECT_EQ(GetXChildren(other, foreign), std::vector<Window>{parentId});
    EXPECT_EQ(GetXChildren(other, parentId), std::vector<Window>{bundle.record->viewWindow});
    EXPECT_EQ(ServerSize(other, parentId), Core::C2DSize(400, 300));

    // A size the view asks for reaches our child on the server.
    Steinberg::ViewRect larger{0, 0, 520, 390};
    EXPECT_EQ(editor->resizeView(editor->GetView(), &larger), Steinberg::kResultOk);
    ASSERT_TRUE(RunUntil([&] { return ServerSize(other, parentId) == Core::C2DSize(520, 390); }));
    EXPECT_EQ(ServerSize(other, bundle.record->viewWindow), Core::C2DSize(520, 390));

    // Removed on Close: the view's window and our child leave the host's window, which stays.
    editor->Close();
    EXPECT_EQ(bundle.Count("View.removed"), 1);
    ASSERT_TRUE(RunUntil([&] { return GetXChildren(other, foreign).empty(); }));
    EXPECT_EQ(ServerSize(other, foreign), Core::C2DSize(800, 600));
}

TEST_F(VST3EditorDisplayTest, TimerAndDescriptorRunOnTheGUIThreadWhileAttached)
{
    OpenInTheHostsWindow();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(bundle.Count("View.registered"), 1);
    ASSERT_NE(bundle.record->viewWindow, 0u);
    ASSERT_TRUE(RunUntil([&] { return bundle.Count("View.timer") >= 1; }));
    EXPECT_EQ(bundle.record->timerThread, static_cast<unsigned long>(pthread_self()));

    const uint64_t one = 1;
    ASSERT_EQ(write(bundle.record->viewDescriptor, &one, sizeof(one)),
              static_cast<ssize_t>(sizeof(one)));
    ASSERT_TRUE(RunUntil([&] { return bundle.Count("View.descriptor") == 1; }));
    EXPECT_EQ(bundle.record->descriptorThread, static_cast<unsigned long>(pthread_self()));
}

// Our own top-level window, whose other children are drawn into its pixels: the view's parent
// is a native child with an X window there, the top-level window shows what the view draws,
// and the view gets the keys typed once our focus moves into its parent, with no click.
TEST_F(VST3EditorDisplayTest, TheViewShowsInOurOwnWindowAndTakesTheKeysOnceFocused)
{
    const Platform::WindowHandle topLevel =
        MakeWindow(Platform::Style::Popup | Platform::Style::Visible, {60, 50, 860, 650});
    const unsigned long topId = Platform::X11::GetXWindow(topLevel);
    ASSERT_NE(topId, 0u);
    ASSERT_TRUE(editor->Open(topLevel));
    ASSERT_EQ(bundle.Count("View.window"), 1);
    const unsigned long parentId = Platform::X11::GetXWindow(editor->GetViewParent());
    ASSERT_NE(parentId, 0u);
    EXPECT_EQ(GetXChildren(other, topId), std::vector<Window>{parentId});
    EXPECT_EQ(GetXChildren(other, parentId), std::vector<Window>{bundle.record->viewWindow});

    // The view's background, and the square it draws from its timer.
    const int inside = kViewSquareLeft + kViewSquareSide / 2;
    ASSERT_TRUE(RunUntil([&] { return ReadServerPixel(topId, inside, inside) == kViewSquare; }));
    EXPECT_EQ(ReadServerPixel(topId, 5, 5), kViewBackground);
    EXPECT_EQ(ReadServerPixel(topId, 399, 299), kViewBackground);

    XTestFakeMotionEvent(other, DefaultScreen(other), 5, 5, CurrentTime);
    Platform::SetFocus(editor->GetViewParent());
    ASSERT_TRUE(RunUntil(
        [&]
        {
            Window focused = 0;
            int revert = 0;
            XGetInputFocus(other, &focused, &revert);
            return focused == bundle.record->viewWindow;
        }));
    PressKey(XK_a);
    XSync(other, False);
    ASSERT_TRUE(RunUntil([&] { return bundle.record->viewKeys == 1; }));
    EXPECT_EQ(bundle.record->viewKeycode, XKeysymToKeycode(other, XK_a));
}

} // namespace Mirren::Audio::VST3Host::DisplayTests
