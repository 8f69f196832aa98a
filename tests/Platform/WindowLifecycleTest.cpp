// Creation and destruction in the model's message order, seen by a spy, with refusals and
// destruction from inside handlers.
#include "WindowTestSupport.h"

#include "Platform/Headless/MessageSpy.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <vector>

namespace
{

using namespace Platform;
using Headless::CMessageSpy;
using WindowLifecycleIds = std::vector<MessageId>;

// What the scripted procedure answers to the creation messages, and whom it destroys when.
struct CScript
{
    // The procedure returns this early when it differs from 1. The default of 1 lets NcCreate go
    // on to DefWindowProc.
    LResult ncCreateAnswer = 1;
    LResult createAnswer = 0;
    // Zero switches this off, so a message whose id is 0 cannot serve as the trigger.
    MessageId destroySelfAt = 0;
    // May name the window that is itself being destroyed, which is how a nested DestroyWindow is
    // provoked. kNoWindow switches it off.
    WindowHandle destroyOnDestroy = kNoWindow;
    void* seenCreateParams = nullptr;
};
// Global because a window procedure is a plain function with nowhere to carry a test's state.
// Tests write it before sending messages, and the procedure writes seenCreateParams back.
CScript gScript;

// Creation answers return at once, while the two destroy steps fall through, so Destroy and the
// trigger message still get default handling after the script has acted.
LResult ScriptedProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::NcCreate && gScript.ncCreateAnswer != 1)
        return gScript.ncCreateAnswer;
    if (id == Msg::Create)
    {
        // For Create, lParam carries the address of a creation record. Just the caller's pointer
        // is taken out of it, so nothing here depends on how long the record lives.
        gScript.seenCreateParams = reinterpret_cast<const CCreateRecord*>(lParam)->lpCreateParams;
        return gScript.createAnswer;
    }
    if (id == Msg::Destroy && gScript.destroyOnDestroy != kNoWindow)
    {
        // Runs while the outer DestroyWindow is still on the stack. The nested call must report
        // false and must not start a second round of Destroy messages.
        EXPECT_FALSE(DestroyWindow(gScript.destroyOnDestroy)) << "already being destroyed";
    }
    if (gScript.destroySelfAt != 0 && id == gScript.destroySelfAt)
    {
        // After this returns the handle is already dead, yet the code below still passes it to
        // DefWindowProc, which has to cope with that.
        EXPECT_TRUE(DestroyWindow(window));
    }
    return DefWindowProc(window, id, wParam, lParam);
}

class WindowLifecycleTest : public Testing::CWindowTest
{
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        // The script outlives each fixture, so without this reset a refusal or destroy trigger set
        // by one test would leak into the next one's windows.
        gScript = CScript();
        CWindowClass scripted;
        scripted.procedure = &ScriptedProcedure;
        scripted.module = GetThisModule();
        scripted.name = "Scripted";
        // A fatal failure in SetUp keeps the test body from running, so no test tries to create
        // windows of an unregistered class.
        ASSERT_TRUE(RegisterClass(scripted));
    }

    // Position (5, 6) and size 70 x 80 are fixed here because the creation test expects the same
    // numbers in its Move and Size messages.
    static WindowHandle MakeScripted(std::uint32_t style, WindowHandle parent, void* params)
    {
        return CreateWindowEx(0, "Scripted", "title", style, 5, 6, 70, 80, parent, 0,
            GetThisModule(), params);
    }
};

TEST_F(WindowLifecycleTest, CreationSendsNcCreateCreateSizeMoveThenShows)
{
    // The spy must exist before the window does, or the creation messages would be missed. It has
    // no window filter because the handle is not known yet.
    CMessageSpy spy;
    int params = 0;
    const WindowHandle window = MakeScripted(Style::Visible, kNoWindow, &params);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(spy.GetIds(window),
              (WindowLifecycleIds{Msg::NcCreate, Msg::Create, Msg::Size, Msg::Move, Msg::ShowWindow,
                                  Msg::WindowPosChanging, Msg::WindowPosChanged}));
    EXPECT_EQ(gScript.seenCreateParams, &params);
    const auto messages = spy.GetMessages();
    // Indices 2 and 3 are Size and Move in the order checked above. This list is not filtered by
    // window, so the indices hold as long as no other window receives a message first.
    EXPECT_EQ(messages[2].lParam, MakeLParam(70, 80));
    EXPECT_EQ(messages[3].lParam, MakeLParam(5, 6));
    EXPECT_EQ(GetWindowText(window), "title");
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(WindowLifecycleTest, RefusedCreationDestroysTheWindowAndReturnsNull)
{
    // Refusing at Create with -1 comes after NcCreate was accepted, so both Destroy and NcDestroy
    // follow. Refusing at NcCreate with 0 means Create is never sent, and NcDestroy alone cleans
    // up.
    const struct
    {
        LResult ncCreateAnswer;
        LResult createAnswer;
        WindowLifecycleIds expected;
    } kCases[] = {
        {1, -1, {Msg::NcCreate, Msg::Create, Msg::Destroy, Msg::NcDestroy}},
        {0, 0, {Msg::NcCreate, Msg::NcDestroy}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.ncCreateAnswer);
        gScript.ncCreateAnswer = c.ncCreateAnswer;
        gScript.createAnswer = c.createAnswer;
        // Made anew for each case, so the second list does not begin with the first case's
        // messages.
        CMessageSpy spy;
        EXPECT_EQ(MakeScripted(Style::Visible, kNoWindow, nullptr), kNoWindow);
        EXPECT_EQ(spy.GetIds(), c.expected);
        // The caller got no handle back, so the first spied message is the source for it. The
        // assertion comes first because front() on an empty list is undefined.
        ASSERT_FALSE(spy.GetMessages().empty());
        EXPECT_FALSE(IsWindow(spy.GetMessages().front().window));
    }
}

TEST_F(WindowLifecycleTest, DestroyingAParentDestroysOwnedWindowsThenTheTreeInOrder)
{
    // The popup names first as its parent but ends up owned by the top-level window above it, so
    // it goes down with parent and not as part of first's subtree.
    const WindowHandle parent = MakeWindow(0, kNoWindow);
    const WindowHandle first = MakeWindow(Style::Child, parent);
    const WindowHandle second = MakeWindow(Style::Child, parent);
    const WindowHandle grandchild = MakeWindow(Style::Child, first);
    const WindowHandle owned = MakeWindow(Style::Popup, first);
    ASSERT_EQ(GetWindow(owned, Gw::Owner), parent) << "the owner is the top-level window";
    CMessageSpy spy;

    EXPECT_TRUE(DestroyWindow(parent));

    // Destroy runs from the top down: parent, first, grandchild, second. NcDestroy runs children
    // before their parent: grandchild, first, second, parent. The owned window leads both lists.
    EXPECT_EQ(spy.GetWindows(Msg::Destroy), (std::vector<WindowHandle>{owned, parent, first,
        grandchild, second}));
    EXPECT_EQ(spy.GetWindows(Msg::NcDestroy), (std::vector<WindowHandle>{owned, grandchild,
        first, second, parent}));
    for (const WindowHandle window : {parent, first, second, grandchild, owned})
        EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowLifecycleTest, DestroyFromInsideItsOwnHandlerIsSafeAndHappensOnce)
{
    const WindowHandle window = MakeScripted(0, kNoWindow, nullptr);
    gScript.destroySelfAt = Msg::User;
    // User makes the procedure destroy its window, the resulting Destroy makes it try again and
    // get false, and NcDestroy then ends the window. Each destruction message therefore appears
    // once.
    gScript.destroyOnDestroy = window;
    CMessageSpy spy(window);

    EXPECT_EQ(SendMessage(window, Msg::User, 0, 0), 0);

    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(spy.GetIds(), (WindowLifecycleIds{Msg::User, Msg::Destroy, Msg::NcDestroy}));
    EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(WindowLifecycleTest, CloseAndTheCloseCommandDestroyByDefault)
{
    const WindowHandle closed = MakeWindow(0, kNoWindow);
    const WindowHandle commanded = MakeWindow(0, kNoWindow);
    // Watches just the window that gets the command, to show that SysCommand leads to a Close
    // message rather than destroying the window directly.
    CMessageSpy spy(commanded);
    SendMessage(closed, Msg::Close, 0, 0);
    // The low four bits of the command are the system's own and are ignored.
    SendMessage(commanded, Msg::SysCommand, SysCommand::Close | 0x2, 0);
    EXPECT_FALSE(IsWindow(closed));
    EXPECT_FALSE(IsWindow(commanded));
    EXPECT_EQ(spy.GetIds(),
              (WindowLifecycleIds{Msg::SysCommand, Msg::Close, Msg::Destroy, Msg::NcDestroy}));
}

TEST_F(WindowLifecycleTest, SetParentShowAndEnableSendTheirMessagesOnlyOnChange)
{
    const WindowHandle first = MakeWindow(0, kNoWindow);
    const WindowHandle second = MakeWindow(0, kNoWindow);
    const WindowHandle child = MakeWindow(Style::Child, first, {3, 4, 13, 14});
    CMessageSpy spy(child);

    // The result is the previous parent. The move accounts for the first two messages in the list
    // below.
    EXPECT_EQ(SetParent(child, second), first);
    // ShowWindow returns whether the window was visible before, so the first call gives false. The
    // second gives true and adds no messages.
    EXPECT_FALSE(ShowWindow(child, Show::Show));
    EXPECT_TRUE(ShowWindow(child, Show::ShowNA));
    // EnableWindow returns whether the window was disabled before: false, then true for the repeat
    // that sends nothing, then true again when it is re-enabled.
    EXPECT_FALSE(EnableWindow(child, false));
    EXPECT_TRUE(EnableWindow(child, false));
    EXPECT_TRUE(EnableWindow(child, true));
    EXPECT_TRUE(ShowWindow(child, Show::Hide));

    EXPECT_EQ(
        spy.GetIds(),
        (WindowLifecycleIds{Msg::WindowPosChanging, Msg::WindowPosChanged, Msg::ShowWindow,
                            Msg::WindowPosChanging, Msg::WindowPosChanged, Msg::Enable, Msg::Enable,
                            Msg::ShowWindow, Msg::WindowPosChanging, Msg::WindowPosChanged}));
    const auto messages = spy.GetMessages();
    // Indices follow the list above: 2 and 7 are the ShowWindow messages for showing and hiding, 5
    // and 6 the Enable messages for disabling and enabling.
    EXPECT_EQ(messages[2].wParam, 1u);
    EXPECT_EQ(messages[5].wParam, 0u);
    EXPECT_EQ(messages[6].wParam, 1u);
    EXPECT_EQ(messages[7].wParam, 0u);
    EXPECT_EQ(GetParent(child), second);
    EXPECT_EQ(GetWindow(second, Gw::Child), child);
    EXPECT_EQ(GetWindow(first, Gw::Child), kNoWindow);
    CRect rect;
    ASSERT_TRUE(GetWindowRect(child, rect));
    CRect parentRect;
    ASSERT_TRUE(GetWindowRect(second, parentRect));
    EXPECT_EQ(rect.left - parentRect.left, 3) << "the position keeps its numbers";
    // second is the child's parent by now, so accepting this would close a loop in the tree.
    EXPECT_EQ(SetParent(second, child), kNoWindow) << "a window cannot go inside itself";
}

TEST_F(WindowLifecycleTest, VisibilityFollowsAncestorsAndDisabledStateFollowsTheStyle)
{
    const WindowHandle parent = MakeWindow(0, kNoWindow);
    // The child carries the Visible style from the start, so showing the parent alone is enough to
    // change the answer.
    const WindowHandle child = MakeWindow(Style::Child | Style::Visible, parent);
    EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";
    ShowWindow(parent, Show::Show);
    EXPECT_TRUE(IsWindowVisible(child));
    const WindowHandle disabled = MakeWindow(Style::Disabled, kNoWindow);
    EXPECT_FALSE(IsWindowEnabled(disabled));
    EXPECT_TRUE(IsWindowEnabled(parent));
}

TEST_F(WindowLifecycleTest, MessageOnlyWindowsLiveUnderTheMessageRoot)
{
    // kMessageParent is passed where a parent handle goes, but the real parent found through
    // GetAncestor is a root window of its own. GetParent still reports none.
    const WindowHandle window = MakeWindow(0, kMessageParent);
    ASSERT_TRUE(IsWindow(window));
    const WindowHandle root = GetAncestor(window, Ga::Parent);
    EXPECT_EQ(GetClassName(root), "Message");
    EXPECT_NE(root, GetDesktopWindow());
    EXPECT_EQ(GetParent(window), kNoWindow);
    EXPECT_EQ(GetAncestor(MakeWindow(0, kNoWindow), Ga::Parent), GetDesktopWindow());
}

} // namespace
