/*
 * Drives a plug-in editor window through opening, sizing, titling, idling, key forwarding and
 * closing, on a headless desktop whose clock and message queue the tests advance by hand. A fake
 * editor counts the calls it receives and a fake owner window stores its keys; the tests compare
 * these records with what the platform reports for the native window. AttachEditor is the main way
 * in: given an editor it makes the window and calls Open, given null it closes the current editor.
 * An editor declared after the window in a test body dies before it, so such an editor, once
 * attached, is detached before the test ends.
 */
#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/WindowGeometry.h"

#include "Platform/DefaultProcedure.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using Platform::WindowHandle;

// An editor that records what the window asks of it.
class CEditorWindowTestEditor final : public Plugin::IPluginEditor
{
public:
    [[nodiscard]] Core::C2DSize GetSize() const override { return size; }
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override { return sizeEvents; }
    bool Open(WindowHandle parent) override
    {
        // Counted before the result is worked out, since the return value depends on which Open
        // this is.
        ++opens;
        openedIn = parent;
        // The child takes the size the editor has at this moment, and is made even when this Open
        // then answers false.
        if (childClass != nullptr)
            child = Platform::CreateWindowEx(
                childExStyle, childClass, "", Platform::Style::Child | Platform::Style::Visible, 0,
                0, size.width, size.height, parent, 0, nullptr, nullptr);
        // With failFromOpen at 3, opens 1 and 2 satisfy opens <= 2 and succeed, and the third
        // fails; with 1 the very first fails, as 1 <= 0 is false. Zero needs its own test, because
        // opens <= -1 never holds.
        return opens <= failFromOpen - 1 || failFromOpen == 0;
    }
    void Close() override { ++closes; }
    // Takes no scale: GetSize keeps its answer whatever scale is offered, which lets the DPI test
    // expect 300 by 200 afterwards.
    bool SetScale(double) override { return false; }
    void Idle() override { ++idles; }

    void Resize(Core::C2DSize newSize)
    {
        // The size is stored before the notification, so a listener that calls GetSize from within
        // it reads the new one.
        size = newSize;
        sizeEvents.Notify();
    }

    Core::C2DSize size{300, 200};
    Core::CEventProvider sizeEvents;
    // 0: every Open succeeds; n: the n-th and later Opens fail.
    int failFromOpen = 0;
    int opens = 0;
    int closes = 0;
    int idles = 0;
    WindowHandle openedIn = Platform::kNoWindow;
    // When set, Open makes a child window of the class in the parent, with the extended style.
    const char* childClass = nullptr;
    std::uint32_t childExStyle = 0;
    // Holds the child of the latest Open. Close does not reset it, so a test that opens the editor
    // in several windows must compare it after the newest attach.
    WindowHandle child = Platform::kNoWindow;
};

// The skin's widget window: records the keys it is sent, and may send each one back.
class CEditorWindowTestOwner final : public GUI::CFrameWindow
{
public:
    // Keys stop here and are not passed to the base class; other messages take the normal frame
    // window path.
    void WindowProc(GUI::INativeEvent& event) override
    {
        const auto id = event.GetMessageId();
        if (id == Platform::Msg::KeyDown || id == Platform::Msg::KeyUp)
        {
            // Stored before the echo, because SendMessage runs the receiver's procedure before it
            // returns: a key forwarded back re-enters this function and appends its own entry
            // after this one.
            keys.emplace_back(id, event.GetWParam());
            if (echoTo != Platform::kNoWindow)
                Platform::SendMessage(echoTo, id, event.GetWParam(), event.GetLParam());
            return;
        }
        CFrameWindow::WindowProc(event);
    }
    std::vector<std::pair<Platform::MessageId, Platform::WParam>> keys;
    // While this is set, each key received is sent back, so it is up to the receiving window to
    // stop forwarding and end the recursion.
    WindowHandle echoTo = Platform::kNoWindow;
};

// The editor and info are members, so they outlive a window declared in a test body; that window
// is also gone before TearDown resets the desktop.
class PluginEditorWindowTest : public testing::Test
{
protected:
    void SetUp() override { Platform::Headless::Reset(); }
    void TearDown() override { Platform::Headless::Reset(); }

    [[nodiscard]] static std::string Title(const CPluginEditorWindow& window)
    {
        return Platform::GetWindowText(window.GetNativeHandle());
    }
    // Measures the area inside the frame, which is what compares directly with the editor's size.
    // A failed query is reported but does not stop the calling test.
    [[nodiscard]] static Core::C2DSize Client(const CPluginEditorWindow& window)
    {
        Platform::CRect client;
        EXPECT_TRUE(Platform::GetClientRect(window.GetNativeHandle(), client));
        return {client.GetWidth(), client.GetHeight()};
    }

    CEditorWindowTestEditor editor;
    DataModel::CObjectInfo info{"Room Reverb"};
};

TEST_F(PluginEditorWindowTest, OpensTheEditorInItsWindowSizedToIt)
{
    CPluginEditorWindow window(nullptr);
    ASSERT_TRUE(window.AttachEditor(&editor, &info, Platform::kNoWindow, false));
    EXPECT_EQ(editor.opens, 1);
    EXPECT_EQ(editor.openedIn, window.GetNativeHandle());
    EXPECT_EQ(Client(window), (Core::C2DSize{300, 200}));

    // No message is pumped between the resize and the check, so the window has to follow the
    // notification without waiting for the queue.
    editor.Resize({400, 200});
    EXPECT_EQ(Client(window), (Core::C2DSize{400, 200}));
}

// An editor taller (or wider) than the screen, as a generic editor of hundreds of parameters is:
// the window, its frame included, stays within the screen's work area, the editor cut at its
// edge; an editor that fits again gets its whole size back.
TEST_F(PluginEditorWindowTest, AnEditorLargerThanTheScreenIsKeptWithinItsWorkArea)
{
    // Leaves a single monitor of 1600 by 1000, so the outer sizes expected below do not depend on
    // the screens the desktop starts with.
    Platform::Headless::RemoveMonitors();
    Platform::Headless::AddMonitor({0, 0, 1600, 1000}, 96);
    struct CCase
    {
        const char* name;
        Core::C2DSize editorSize;
        // Whether the editor is cut across and down: the window then spans the work area that
        // way, and shows the editor's whole size the other.
        bool isCutAcross;
        bool isCutDown;
    };
    // For "taller", 400 fits in 1600 and keeps its client width, while 6000 exceeds 1000 and
    // brings the outer height to exactly 1000. "wider" swaps the axes, and "both" cuts each of
    // them, so a limit on one axis cannot leak into the other unnoticed.
    for (const CCase& test : {CCase{"taller", {400, 6000}, false, true},
                              CCase{"wider", {5000, 300}, true, false},
                              CCase{"both", {5000, 6000}, true, true}})
    {
        SCOPED_TRACE(test.name);
        // Set directly rather than through Resize: the size must be in place before the attach,
        // and the previous round left it at 300 by 200.
        editor.size = test.editorSize;
        CPluginEditorWindow window(nullptr);
        ASSERT_TRUE(window.AttachEditor(&editor, &info, Platform::kNoWindow, false));
        Platform::CRect outer;
        ASSERT_TRUE(Platform::GetWindowRect(window.GetNativeHandle(), outer));
        const Core::C2DSize client = Client(window);
        // A cut axis is measured on the outer rectangle, since the frame counts towards the work
        // area; an uncut one is measured on the client area, where the editor's whole size must
        // show.
        if (test.isCutAcross)
            EXPECT_EQ(outer.GetWidth(), 1600);
        else
            EXPECT_EQ(client.width, test.editorSize.width);
        if (test.isCutDown)
            EXPECT_EQ(outer.GetHeight(), 1000);
        else
            EXPECT_EQ(client.height, test.editorSize.height);

        // 300 by 200 fits on both axes, so the earlier cut must not linger in the window's size.
        editor.Resize({300, 200});
        EXPECT_EQ(Client(window), (Core::C2DSize{300, 200}));
    }
}

TEST_F(PluginEditorWindowTest, TitleIsThePrefixFollowedByThePluginName)
{
    CPluginEditorWindow window(nullptr);
    window.SetTitlePrefix("Slot 1: ");
    ASSERT_TRUE(window.AttachEditor(&editor, &info, Platform::kNoWindow, false));
    EXPECT_EQ(Title(window), "Slot 1: Room Reverb");
    // The prefix is joined to the name as it stands: "Slot 1: " brings its own colon and space,
    // while "A" gives "ARoom Reverb".
    window.SetTitlePrefix("A");
    EXPECT_EQ(Title(window), "ARoom Reverb");

    // The same prefix again leaves a title set meanwhile alone.
    window.SetTitle("other");
    window.SetTitlePrefix("A");
    EXPECT_EQ(Title(window), "other");

    // A new attach builds the title afresh, replacing "other". The prefix "A" is kept from before,
    // and without an info the name falls back to "Plug-In".
    ASSERT_TRUE(window.AttachEditor(&editor, nullptr, Platform::kNoWindow, false));
    EXPECT_EQ(Title(window), "APlug-In");
}

TEST_F(PluginEditorWindowTest, TitleReadsLoadingWhileTheEditorOpens)
{
    CPluginEditorWindow window(nullptr);
    std::string titleDuringOpen;
    class CTitleReader final : public Plugin::IPluginEditor
    {
    public:
        explicit CTitleReader(std::string& title) : title(title) {}
        [[nodiscard]] Core::C2DSize GetSize() const override { return {100, 100}; }
        [[nodiscard]] Core::IEventProvider& GetSizeEvents() override { return events; }
        bool Open(WindowHandle parent) override
        {
            // The loading title can be caught only from inside Open, because the attach puts the
            // plug-in's name there before it returns.
            title = Platform::GetWindowText(parent);
            return true;
        }
        void Close() override {}
        bool SetScale(double) override { return false; }
        void Idle() override {}
        std::string& title;
        Core::CEventProvider events;
    } reader(titleDuringOpen);
    ASSERT_TRUE(window.AttachEditor(&reader, &info, Platform::kNoWindow, false));
    EXPECT_EQ(titleDuringOpen, "Loading...");
    // The reader is declared after the window and so is destroyed first; detaching here keeps the
    // window from holding an editor that no longer exists.
    window.AttachEditor(nullptr, nullptr, Platform::kNoWindow, false);
}

TEST_F(PluginEditorWindowTest, NullEditorClosesTheCurrentOneAndAnswersFalse)
{
    CPluginEditorWindow window(nullptr);
    ASSERT_TRUE(window.AttachEditor(&editor, &info, Platform::kNoWindow, false));
    // Taken before the detach, so that the platform can still be asked about the old handle once
    // the window object has let go of it.
    const WindowHandle native = window.GetNativeHandle();

    // The info is still given, which shows that the null editor alone decides the outcome.
    EXPECT_FALSE(window.AttachEditor(nullptr, &info, Platform::kNoWindow, false));
    EXPECT_EQ(editor.closes, 1);
    EXPECT_FALSE(window.IsCreated());
    EXPECT_FALSE(Platform::IsWindow(native));
    EXPECT_EQ(window.GetEditor(), nullptr);
}

TEST_F(PluginEditorWindowTest, FailedOpenLeavesNoWindowAndNothingToClose)
{
    // Makes the first Open fail. An editor that never opened must not be closed either, hence the
    // zero closes expected below.
    editor.failFromOpen = 1;
    CPluginEditorWindow window(nullptr);
    EXPECT_FALSE(window.AttachEditor(&editor, &info, Platform::kNoWindow, false));
    EXPECT_FALSE(window.IsCreated());
    EXPECT_EQ(editor.opens, 1);
    EXPECT_EQ(editor.closes, 0);
    // 200 ms is four idle periods of 50 ms, enough to expose a timer left running for the editor
    // that failed to open.
    Platform::Headless::AdvanceClock(200);
    Platform::Headless::Pump();
    EXPECT_EQ(editor.idles, 0);
}

TEST_F(PluginEditorWindowTest, ClosingByTheUserThenDetachingClosesTheEditorOnce)
{
    CPluginEditorWindow window(nullptr);
    ASSERT_TRUE(window.AttachEditor(&editor, &info, Platform::kNoWindow, false));
    window.Destroy(); // what the close box does
    EXPECT_EQ(editor.closes, 1);
    EXPECT_FALSE(window.IsEditorOpen());

    CEditorWindowTestEditor next;
    // The first editor was already closed by Destroy, so replacing it must not close it a second
    // time: its count stays at 1.
    ASSERT_TRUE(window.AttachEditor(&next, &info, Platform::kNoWindow, false));
    EXPECT_EQ(editor.closes, 1);
    EXPECT_EQ(next.opens, 1);
    EXPECT_FALSE(window.AttachEditor(nullptr, nullptr, Platform::kNoWindow, false));
    EXPECT_EQ(next.closes, 1);
}

TEST_F(PluginEditorWindowTest, IdlesTheEditorEveryFiftyMilliseconds)
{
    CPluginEditorWindow window(nullptr);
    ASSERT_TRUE(window.AttachEditor(&editor, &info, Platform::kNoWindow, false));
    // Handles whatever the attach left in the queue, so that idles caused by opening fall into the
    // baseline and not into the count.
    Platform::Headless::Pump();
    const int before = editor.idles;
    // One period at a time, each followed by a pump, so four periods give four idles even if timer
    // messages due together would be merged into one.
    for (int step = 0; step < 4; ++step)
    {
        Platform::Headless::AdvanceClock(50);
        Platform::Headless::Pump();
    }
    EXPECT_EQ(editor.idles - before, 4);

    // Detaching must stop the timer: the 500 ms that follow would otherwise bring further idles,
    // and the difference has to stay at 4.
    window.AttachEditor(nullptr, nullptr, Platform::kNoWindow, false);
    Platform::Headless::AdvanceClock(500);
    Platform::Headless::Pump();
    EXPECT_EQ(editor.idles - before, 4);
}

TEST_F(PluginEditorWindowTest, DpiChangeMovesToTheSuggestedCornerAndKeepsTheEditorSize)
{
    CPluginEditorWindow window(nullptr);
    ASSERT_TRUE(window.AttachEditor(&editor, &info, Platform::kNoWindow, false));
    // The suggested rectangle is 100 by 50, unlike the editor's 300 by 200, so the checks can tell
    // that only its corner is used and its size ignored.
    Platform::CRect suggested{400, 300, 500, 350};
    // Both 16-bit halves carry the new DPI, 144. The message holds a pointer to the local
    // rectangle, which is fine because SendMessage returns only after it has been handled.
    Platform::SendMessage(window.GetNativeHandle(), Platform::Msg::DpiChanged, (144u << 16) | 144u,
                          reinterpret_cast<Platform::LParam>(&suggested));
    EXPECT_EQ(GUI::GetFrameOrigin(window.GetNativeHandle()), (Core::C2DPoint{400, 300}));
    EXPECT_EQ(Client(window), (Core::C2DSize{300, 200}));
}

TEST_F(PluginEditorWindowTest, KeysReachTheOwnerAndAnEchoIsForwardedOnceMore)
{
    struct Case
    {
        bool echo;
        size_t expected;
    };
    // Without an echo the owner records the key once. With it, the owner records the key and sends
    // it back, the window forwards it again for a second record, and the next echo is dropped: 2
    // in all, not an endless exchange.
    for (const Case c : {Case{false, 1}, Case{true, 2}})
    {
        SCOPED_TRACE(c.echo);
        CEditorWindowTestOwner owner;
        ASSERT_TRUE(owner.Create(Platform::kNoWindow));
        CPluginEditorWindow window(&owner);
        ASSERT_TRUE(window.AttachEditor(&editor, &info, owner.GetNativeHandle(), false));
        // Can be set only after the attach, as the window has no native handle before it.
        if (c.echo)
            owner.echoTo = window.GetNativeHandle();
        Platform::SendMessage(window.GetNativeHandle(), Platform::Msg::KeyDown, 0x41, 0x1E0001);
        ASSERT_EQ(owner.keys.size(), c.expected);
        for (const auto& [id, wParam] : owner.keys)
        {
            EXPECT_EQ(id, Platform::Msg::KeyDown);
            EXPECT_EQ(wParam, Platform::WParam{0x41});
        }
        window.AttachEditor(nullptr, nullptr, Platform::kNoWindow, false);
    }
}

TEST_F(PluginEditorWindowTest, OwnerWithoutWindowDetachesAndAttachesNothing)
{
    CPluginEditorWindow window(nullptr);
    ASSERT_TRUE(window.AttachEditor(&editor, &info, Platform::kNoWindow, false));
    CEditorWindowTestOwner owner; // never created
    CEditorWindowTestEditor next;
    // An owner without a native window counts as no place to open in: the current editor is still
    // closed, but the next one is not opened in an unowned window instead.
    window.AttachEditorToOwner(&next, &info, &owner, false);
    EXPECT_EQ(editor.closes, 1);
    EXPECT_EQ(next.opens, 0);
    EXPECT_FALSE(window.IsCreated());
}

// Activated, the window hands the focus it gets to an editor in a native child of it (a hosted
// view's parent, with a window of its own on a display), so that keys reach the editor with no
// click; an editor in a plain child leaves the focus, and so the keys, to the window.
TEST_F(PluginEditorWindowTest, ActivationFocusesAnEditorInANativeChildOnly)
{
    Platform::CWindowClass childClass;
    childClass.procedure = &Platform::DefWindowProc;
    childClass.name = "EditorWindowTestChild";
    Platform::CWindowClass existing;
    // The class may already be registered, for instance when the test is repeated in one process,
    // so it is registered only if the lookup finds nothing.
    if (!Platform::GetClassInfo(childClass.name, nullptr, existing))
    {
        ASSERT_TRUE(Platform::RegisterClass(childClass));
    }
    const struct
    {
        std::uint32_t exStyle;
        bool isChildFocused;
    } kCases[] = {
        {Platform::ExStyle::NativeChild, true},
        {0, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.exStyle);
        // Both fields must be set before the attach, because Open reads them to make the child.
        editor.childClass = childClass.name;
        editor.childExStyle = c.exStyle;
        CPluginEditorWindow window(nullptr);
        ASSERT_TRUE(window.AttachEditor(&editor, &info, Platform::kNoWindow, false));
        ASSERT_NE(editor.child, Platform::kNoWindow);
        Platform::ShowWindow(window.GetNativeHandle(), Platform::Show::Show);
        // Activation is what triggers the hand-over of focus, so it comes after the editor has its
        // child and the window is shown.
        Platform::SetActiveWindow(window.GetNativeHandle());
        EXPECT_EQ(Platform::GetFocus(), c.isChildFocused ? editor.child : window.GetNativeHandle());
    }
}

} // namespace
} // namespace Mirren::Audio::PluginHost
