// The mouse and keyboard targets: chains that forward to their next target or end silently,
// controls that stop an event, the native targets' default processing and key decisions, and
// the life-cycle listener that forwards to its target.
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/MouseTarget.h"
#include "Mirren/GUI/NativeKeyboardTarget.h"
#include "Mirren/GUI/NativeMouseTarget.h"
#include "Mirren/GUI/WidgetEventsForwarder.h"

#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WindowProc.h"

#include "Platform/Controls.h"
#include "Platform/Keyboard.h"
#include "Platform/Messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace Mirren::GUI
{
namespace
{

using ::testing::Ref;
using ::testing::Return;
using ::testing::StrictMock;

// OnMouseDrag is the one handler with an answer, and OnMouseLeave takes a plain event instead of a
// mouse event. The tests wrap this mock in StrictMock, so a call that was not expected fails them.
class CMockMouseTarget : public IMouseTarget
{
public:
    MOCK_METHOD(void, OnLeftButtonDown, (const IMouseEvent&), (override));
    MOCK_METHOD(void, OnLeftButtonUp, (const IMouseEvent&), (override));
    MOCK_METHOD(void, OnLeftClick, (const IMouseEvent&), (override));
    MOCK_METHOD(void, OnLeftDoubleClick, (const IMouseEvent&), (override));
    MOCK_METHOD(void, OnRightButtonDown, (const IMouseEvent&), (override));
    MOCK_METHOD(void, OnRightButtonUp, (const IMouseEvent&), (override));
    MOCK_METHOD(void, OnRightClick, (const IMouseEvent&), (override));
    MOCK_METHOD(void, OnRightDoubleClick, (const IMouseEvent&), (override));
    MOCK_METHOD(void, OnMouseEnter, (const IMouseEvent&), (override));
    MOCK_METHOD(void, OnMouseMove, (const IMouseEvent&), (override));
    MOCK_METHOD(void, OnMouseHover, (const IMouseEvent&), (override));
    MOCK_METHOD(void, OnMouseLeave, (const IEvent&), (override));
    MOCK_METHOD(bool, OnMouseDrag, (const IMouseEvent&), (override));
    MOCK_METHOD(void, OnMouseWheel, (const IMouseWheelEvent&), (override));
};

// WantsKey is the one question here; the other handlers only report.
class CMockKeyboardTarget : public IKeyboardTarget
{
public:
    MOCK_METHOD(void, OnKeyDown, (const IKeyEvent&), (override));
    MOCK_METHOD(void, OnKeyUp, (const IKeyEvent&), (override));
    MOCK_METHOD(void, OnHotKey, (const IHotKeyEvent&), (override));
    MOCK_METHOD(bool, WantsKey, (const IKeyEvent&), (override));
    MOCK_METHOD(void, OnSetFocus, (const IEvent&), (override));
    MOCK_METHOD(void, OnKillFocus, (const IEvent&), (override));
};

// OnCreate alone has an answer, which a forwarding listener has to hand back to its caller.
class CMockWidgetEventsTarget : public IWidgetEventsTarget
{
public:
    MOCK_METHOD(void, OnSize, (const ISizeEvent&), (override));
    MOCK_METHOD(void, OnMove, (const IPositionEvent&), (override));
    MOCK_METHOD(void, OnEnable, (const IEnableEvent&), (override));
    MOCK_METHOD(void, OnEvent, (const IEvent&), (override));
    MOCK_METHOD(bool, OnCreate, (const IWindowCreateEvent&), (override));
    MOCK_METHOD(void, OnDestroy, (const IEvent&), (override));
    MOCK_METHOD(void, OnOwnerChange, (const IEvent&), (override));
};

// Records every message it is given and answers with a mark of it, or with the dialog code it
// was set up with.
class CInputRecordingWindowProc final : public IWindowProc
{
public:
    void WindowProc(INativeEvent& event) override
    {
        // The message is recorded before the branch, so dialog code queries are counted too and a
        // test can tell that exactly one was sent.
        messages.push_back(event.GetMessageId());
        if (event.GetMessageId() == Platform::Msg::GetDlgCode)
        {
            queryWParam = event.GetWParam();
            queryLParam = event.GetLParam();
            queryWindow = event.GetWindowHandle();
            event.SetResult(dialogCode);
            return;
        }
        // Adding 1000 keeps the answer apart from the untouched result 0 and ties it to its
        // message: kMouseHoverMessage, 0x02A1 or 673, is answered with 1673.
        event.SetResult(event.GetMessageId() + 1000);
    }

    Platform::LResult dialogCode = 0;
    std::vector<std::uint32_t> messages;
    Platform::WParam queryWParam = 0;
    // The start value differs from the 0 that the query is expected to carry, so a query that
    // never came cannot pass for a correct one.
    Platform::LParam queryLParam = -1;
    Platform::WindowHandle queryWindow = Platform::kNoWindow;
};

constexpr Platform::MessageId kTargetsHotKeyMessage = 0x0312;
constexpr Platform::MessageId kMouseHoverMessage = 0x02A1;
constexpr Platform::MessageId kMouseLeaveMessage = 0x02A3;

// Every mouse handler, given the three events it may take.
struct SMouseCall
{
    const char* name;
    // All handlers share this one signature so that a loop can run them; each entry uses the one
    // event its handler takes and ignores the others.
    std::function<void(IMouseTarget&, const IMouseEvent&, const IEvent&, const IMouseWheelEvent&)>
        call;
};

// The list is built on the first call and shared by the tests. Its order matters: the native mouse
// target's test walks it by index beside a table of its own, so a new handler must be added to
// both at the same place.
const std::vector<SMouseCall>& MouseCalls()
{
    // The drag entry throws its answer away because the common signature returns nothing. Tests
    // that care about the answer call OnMouseDrag themselves.
    static const std::vector<SMouseCall> calls = {
        {"LeftButtonDown", [](IMouseTarget& t, auto& m, auto&, auto&) { t.OnLeftButtonDown(m); }},
        {"LeftButtonUp", [](IMouseTarget& t, auto& m, auto&, auto&) { t.OnLeftButtonUp(m); }},
        {"LeftClick", [](IMouseTarget& t, auto& m, auto&, auto&) { t.OnLeftClick(m); }},
        {"LeftDoubleClick", [](IMouseTarget& t, auto& m, auto&, auto&) { t.OnLeftDoubleClick(m); }},
        {"RightButtonDown", [](IMouseTarget& t, auto& m, auto&, auto&) { t.OnRightButtonDown(m); }},
        {"RightButtonUp", [](IMouseTarget& t, auto& m, auto&, auto&) { t.OnRightButtonUp(m); }},
        {"RightClick", [](IMouseTarget& t, auto& m, auto&, auto&) { t.OnRightClick(m); }},
        {"RightDoubleClick",
         [](IMouseTarget& t, auto& m, auto&, auto&) { t.OnRightDoubleClick(m); }},
        {"MouseEnter", [](IMouseTarget& t, auto& m, auto&, auto&) { t.OnMouseEnter(m); }},
        {"MouseMove", [](IMouseTarget& t, auto& m, auto&, auto&) { t.OnMouseMove(m); }},
        {"MouseHover", [](IMouseTarget& t, auto& m, auto&, auto&) { t.OnMouseHover(m); }},
        {"MouseLeave", [](IMouseTarget& t, auto&, auto& e, auto&) { t.OnMouseLeave(e); }},
        {"MouseDrag", [](IMouseTarget& t, auto& m, auto&, auto&) { (void)t.OnMouseDrag(m); }},
        {"MouseWheel", [](IMouseTarget& t, auto&, auto&, auto& w) { t.OnMouseWheel(w); }},
    };
    return calls;
}

TEST(InputTargetsTest, ChainsWithoutNextIgnoreEveryEventAndAnswerFalse)
{
    // One native event backs all the mouse wrappers. A result set through a wrapper lands in it,
    // which is what the check for 0 further down relies on.
    CWin32NativeEvent native(Platform::kNoWindow, Platform::Msg::LButtonDown, 0, 0);
    const CWin32MouseEvent mouse(native);
    const CWin32MouseWheelEvent wheel(native);
    CMouseTarget mouseEnd;
    // The mouse event is passed twice, since it also serves as the plain event that OnMouseLeave
    // takes.
    for (const SMouseCall& c : MouseCalls())
        c.call(mouseEnd, mouse, mouse, wheel);
    EXPECT_FALSE(mouseEnd.OnMouseDrag(mouse));
    // The result is still 0, so the end of a chain drops events and does not send them to default
    // processing.
    EXPECT_EQ(native.GetResult(), 0);

    CWin32NativeEvent keyNative(Platform::kNoWindow, Platform::Msg::KeyDown, Platform::Vk::Space,
                                0);
    const CWin32KeyEvent key(keyNative);
    CKeyboardTarget keyboardEnd;
    keyboardEnd.OnKeyDown(key);
    keyboardEnd.OnKeyUp(key);
    keyboardEnd.OnHotKey(CWin32HotKeyEvent(keyNative));
    keyboardEnd.OnSetFocus(key);
    keyboardEnd.OnKillFocus(key);
    // With no next target there is nobody to want the key, so the answer is false even though
    // Space is a key some controls take.
    EXPECT_FALSE(keyboardEnd.WantsKey(key));
}

TEST(InputTargetsTest, MouseChainPassesEveryEventItselfToTheNextTarget)
{
    CWin32NativeEvent native(Platform::kNoWindow, Platform::Msg::MouseMove, 0, 0);
    const CWin32MouseEvent mouse(native);
    // The plain event is an object apart from the mouse event. Ref compares addresses, so the
    // OnMouseLeave expectation would notice if another event or a copy arrived.
    const Private::CEvent plain(native);
    const CWin32MouseWheelEvent wheel(native);
    // The chain is built from its end, because each link takes the address of the next one. Two
    // links before the mock show that an event passes through a middle target as well as out of
    // the first.
    StrictMock<CMockMouseTarget> last;
    CMouseTarget middle(&last);
    CMouseTarget first(&middle);
    // The same event objects arrive at the end of the chain, each handler once.
    EXPECT_CALL(last, OnLeftButtonDown(Ref(mouse)));
    EXPECT_CALL(last, OnLeftButtonUp(Ref(mouse)));
    EXPECT_CALL(last, OnLeftClick(Ref(mouse)));
    EXPECT_CALL(last, OnLeftDoubleClick(Ref(mouse)));
    EXPECT_CALL(last, OnRightButtonDown(Ref(mouse)));
    EXPECT_CALL(last, OnRightButtonUp(Ref(mouse)));
    EXPECT_CALL(last, OnRightClick(Ref(mouse)));
    EXPECT_CALL(last, OnRightDoubleClick(Ref(mouse)));
    EXPECT_CALL(last, OnMouseEnter(Ref(mouse)));
    EXPECT_CALL(last, OnMouseMove(Ref(mouse)));
    EXPECT_CALL(last, OnMouseHover(Ref(mouse)));
    EXPECT_CALL(last, OnMouseLeave(Ref(plain)));
    EXPECT_CALL(last, OnMouseWheel(Ref(wheel)));
    // Two WillOnce answers mean exactly two calls, answered true and then false. Both are needed:
    // a link that returned a fixed value would fail one of the two checks below.
    EXPECT_CALL(last, OnMouseDrag(Ref(mouse))).WillOnce(Return(true)).WillOnce(Return(false));
    // The drag entry is left out here. It would use up the first answer, so the first check below
    // would get false and the second would be one call too many.
    for (const SMouseCall& c : MouseCalls())
        if (std::string_view(c.name) != "MouseDrag")
            c.call(first, mouse, plain, wheel);
    EXPECT_TRUE(first.OnMouseDrag(mouse));
    EXPECT_FALSE(first.OnMouseDrag(mouse));
}

// A control that takes left presses and drags itself and leaves the rest to its chain.
class CPressControl final : public CMouseTarget
{
public:
    using CMouseTarget::CMouseTarget;
    // The base method is not called, and that is what ends the event here. The handlers this class
    // does not override keep the forwarding of CMouseTarget.
    void OnLeftButtonDown(const IMouseEvent&) override { ++presses; }
    // The control answers for itself, without asking the next target whether it wants the drag.
    bool OnMouseDrag(const IMouseEvent&) override { return true; }
    int presses = 0;
};

TEST(InputTargetsTest, AHandledButtonDownIsHiddenFromTheRestOfTheChain)
{
    CWin32NativeEvent native(Platform::kNoWindow, Platform::Msg::LButtonDown, 0, 0);
    const CWin32MouseEvent mouse(native);
    StrictMock<CMockMouseTarget> last;
    CMouseTarget defaultHandler(&last);
    // The control stands in front of a plain link, so an event it lets through still takes two
    // steps to reach the mock.
    CPressControl control(&defaultHandler);
    // StrictMock would already reject these calls; stating them with Times(0) names the two events
    // that must not get past the control.
    EXPECT_CALL(last, OnLeftButtonDown).Times(0);
    EXPECT_CALL(last, OnMouseDrag).Times(0);
    // What the control does not handle still goes down the chain.
    EXPECT_CALL(last, OnLeftButtonUp(Ref(mouse)));
    EXPECT_CALL(last, OnRightButtonDown(Ref(mouse)));
    control.OnLeftButtonDown(mouse);
    EXPECT_TRUE(control.OnMouseDrag(mouse));
    control.OnLeftButtonUp(mouse);
    control.OnRightButtonDown(mouse);
    EXPECT_EQ(control.presses, 1);
}

TEST(InputTargetsTest, KeyboardChainPassesEveryEventAndAnswersWithTheNextTarget)
{
    // The three wrappers share one KeyDown event. The chain passes on whatever object it is given
    // by the handler called, so the hot key wrapper needs no hot key message behind it.
    CWin32NativeEvent native(Platform::kNoWindow, Platform::Msg::KeyDown, Platform::Vk::Return, 0);
    const CWin32KeyEvent key(native);
    const CWin32HotKeyEvent hotKey(native);
    const Private::CEvent plain(native);
    StrictMock<CMockKeyboardTarget> last;
    CKeyboardTarget first(&last);
    EXPECT_CALL(last, OnKeyDown(Ref(key)));
    EXPECT_CALL(last, OnKeyUp(Ref(key)));
    EXPECT_CALL(last, OnHotKey(Ref(hotKey)));
    EXPECT_CALL(last, OnSetFocus(Ref(plain)));
    EXPECT_CALL(last, OnKillFocus(Ref(plain)));
    // The answers differ between the two calls so that the chain is seen to return the next
    // target's answer, not one of its own.
    EXPECT_CALL(last, WantsKey(Ref(key))).WillOnce(Return(true)).WillOnce(Return(false));
    first.OnKeyDown(key);
    first.OnKeyUp(key);
    first.OnHotKey(hotKey);
    first.OnSetFocus(plain);
    first.OnKillFocus(plain);
    EXPECT_TRUE(first.WantsKey(key));
    EXPECT_FALSE(first.WantsKey(key));
}

// Clicks, enter and drag are further readings of a message that another handler already passes on:
// LButtonUp stands behind both LeftButtonUp and LeftClick. If both passed it on, a caller
// reporting both would have the default procedure run twice for one message.
TEST(InputTargetsTest, NativeMouseTargetGivesMessagesToDefaultProcessingExceptClicksAndEnter)
{
    const struct
    {
        const char* name;
        Platform::MessageId message;
        bool passedOn;
    } cases[] = {
        {"LeftButtonDown", Platform::Msg::LButtonDown, true},
        {"LeftButtonUp", Platform::Msg::LButtonUp, true},
        {"LeftClick", Platform::Msg::LButtonUp, false},
        {"LeftDoubleClick", Platform::Msg::LButtonDblClk, true},
        {"RightButtonDown", Platform::Msg::RButtonDown, true},
        {"RightButtonUp", Platform::Msg::RButtonUp, true},
        {"RightClick", Platform::Msg::RButtonUp, false},
        {"RightDoubleClick", Platform::Msg::RButtonDblClk, true},
        {"MouseEnter", Platform::Msg::MouseMove, false},
        {"MouseMove", Platform::Msg::MouseMove, true},
        {"MouseHover", kMouseHoverMessage, true},
        {"MouseLeave", kMouseLeaveMessage, true},
        {"MouseDrag", Platform::Msg::MouseMove, false},
        {"MouseWheel", Platform::Msg::MouseWheel, true},
    };
    // The loop below uses one index for both lists, so their lengths are asserted first; a shorter
    // list of calls would be read past its end.
    ASSERT_EQ(std::size(cases), MouseCalls().size());
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        // Equal lengths do not prove equal order. Without this check a handler moved in one list
        // would be tested against another handler's message.
        ASSERT_STREQ(c.name, MouseCalls()[i].name);
        // A new recorder for each row keeps its list to this row's messages, so it must hold
        // exactly one message or none.
        CInputRecordingWindowProc windowProc;
        CNativeMouseTarget target(windowProc);
        CWin32NativeEvent native(Platform::kNoWindow, c.message, 0, 0);
        const CWin32MouseEvent mouse(native);
        const Private::CEvent plain(native);
        const CWin32MouseWheelEvent wheel(native);
        // The target is given wrappers only, yet the checks read the native event: the default
        // procedure's answer has to come back through the wrapper.
        MouseCalls()[i].call(target, mouse, plain, wheel);
        if (c.passedOn)
        {
            EXPECT_EQ(windowProc.messages, std::vector<std::uint32_t>{c.message}) << c.name;
            // The default processing's answer stays with the message.
            EXPECT_EQ(native.GetResult(), c.message + 1000) << c.name;
        }
        else
        {
            EXPECT_TRUE(windowProc.messages.empty()) << c.name;
            EXPECT_EQ(native.GetResult(), 0) << c.name;
        }
    }
    CInputRecordingWindowProc windowProc;
    CNativeMouseTarget target(windowProc);
    CWin32NativeEvent native(Platform::kNoWindow, Platform::Msg::MouseMove, 0, 0);
    // The drag entry in the list drops the answer, so it is asked for here. The native target
    // declines the drag and, as its row shows, sends nothing to the window procedure.
    EXPECT_FALSE(target.OnMouseDrag(CWin32MouseEvent(native)));
}

TEST(InputTargetsTest, NativeKeyboardTargetGivesKeysHotKeysAndFocusToDefaultProcessing)
{
    CInputRecordingWindowProc windowProc;
    CNativeKeyboardTarget target(windowProc);
    const struct
    {
        Platform::MessageId message;
        // Each row wraps the native event in the type its handler takes. The lambdas refer to the
        // one target declared above, which therefore has to outlive the table.
        std::function<void(INativeEvent&)> deliver;
    } cases[] = {
        {Platform::Msg::KeyDown, [&](INativeEvent& n) { target.OnKeyDown(CWin32KeyEvent(n)); }},
        {Platform::Msg::KeyUp, [&](INativeEvent& n) { target.OnKeyUp(CWin32KeyEvent(n)); }},
        {kTargetsHotKeyMessage, [&](INativeEvent& n) { target.OnHotKey(CWin32HotKeyEvent(n)); }},
        {Platform::Msg::SetFocus, [&](INativeEvent& n) { target.OnSetFocus(Private::CEvent(n)); }},
        {Platform::Msg::KillFocus,
         [&](INativeEvent& n) { target.OnKillFocus(Private::CEvent(n)); }},
    };
    for (const auto& c : cases)
    {
        // One recorder serves all the rows here, unlike in the mouse test. Without clearing it,
        // the second row would find two messages and fail.
        windowProc.messages.clear();
        CWin32NativeEvent native(Platform::kNoWindow, c.message, Platform::Vk::Space, 0);
        c.deliver(native);
        EXPECT_EQ(windowProc.messages, std::vector<std::uint32_t>{c.message}) << c.message;
        EXPECT_EQ(native.GetResult(), c.message + 1000) << c.message;
    }
}

// The dialog code is judged in steps. WantAllKeys takes everything; otherwise HasSetSel takes all
// but a few keys; otherwise a key needs a flag of its own kind. Left with HasSetSel alone is
// taken, while Right with WantTab alone is not, because only WantArrows speaks for arrows outside
// an edit field.
TEST(InputTargetsTest, NativeKeyboardTargetTakesTheKeysItsDialogCodeAsksFor)
{
    namespace Dlgc = Platform::Dlgc;
    namespace Vk = Platform::Vk;
    constexpr Platform::LResult kRadioButton = 0x0040;
    constexpr Platform::MessageId kKeyDown = Platform::Msg::KeyDown;
    // The message decides what the key value means: 'a' with Char is a character, which WantChars
    // takes, while 'A' with KeyDown is a virtual key, which it does not.
    constexpr Platform::MessageId kChar = Platform::Msg::Char;
    // Every flag of a single kind of key at once.
    constexpr Platform::LResult kEveryKind = Dlgc::WantArrows | Dlgc::WantTab | Dlgc::WantChars |
                                             Dlgc::Button | kRadioButton | Dlgc::UndefPushButton |
                                             Dlgc::DefPushButton;
    // Space and Return differ for buttons. Any of the four button flags takes Space, but only
    // DefPushButton takes Return, so UndefPushButton has a row of each outcome. Escape and Control
    // have no flag of their own and stay refused even with kEveryKind; Escape needs WantAllKeys.
    const struct
    {
        Platform::LResult dialogCode;
        Platform::MessageId message;
        unsigned key;
        bool taken;
    } cases[] = {
        // Every key, modifiers and Escape included.
        {Dlgc::WantAllKeys, kKeyDown, Vk::Escape, true},
        {Dlgc::WantAllKeys, kKeyDown, Vk::Shift, true},
        {Dlgc::WantAllKeys, kChar, 'a', true},
        // An edit field: all but Return, Escape and Tab without its own flag.
        {Dlgc::HasSetSel, kKeyDown, Vk::Return, false},
        {Dlgc::HasSetSel, kKeyDown, Vk::Escape, false},
        {Dlgc::HasSetSel, kKeyDown, Vk::Tab, false},
        {Dlgc::HasSetSel | Dlgc::WantTab, kKeyDown, Vk::Tab, true},
        {Dlgc::HasSetSel, kKeyDown, Vk::Left, true},
        {Dlgc::HasSetSel, kKeyDown, Vk::F1, true},
        {Dlgc::HasSetSel, kChar, 'a', true},
        // Otherwise each kind of key by its own flag.
        {0, kChar, 'a', false},
        {Dlgc::WantChars, kChar, 'a', true},
        {Dlgc::WantChars, kKeyDown, 'A', false},
        {Dlgc::WantArrows, kKeyDown, Vk::Return, false},
        {Dlgc::DefPushButton, kKeyDown, Vk::Return, true},
        {Dlgc::UndefPushButton, kKeyDown, Vk::Return, false},
        {0, kKeyDown, Vk::Space, false},
        {Dlgc::Button, kKeyDown, Vk::Space, true},
        {kRadioButton, kKeyDown, Vk::Space, true},
        {Dlgc::UndefPushButton, kKeyDown, Vk::Space, true},
        {Dlgc::DefPushButton, kKeyDown, Vk::Space, true},
        {Dlgc::WantArrows, kKeyDown, Vk::Tab, false},
        {Dlgc::WantTab, kKeyDown, Vk::Tab, true},
        {Dlgc::WantArrows, kKeyDown, Vk::Up, true},
        {Dlgc::WantArrows, kKeyDown, Vk::Down, true},
        {Dlgc::WantArrows, kKeyDown, Vk::Left, true},
        {Dlgc::WantArrows, kKeyDown, Vk::Right, true},
        {Dlgc::WantTab, kKeyDown, Vk::Right, false},
        {kEveryKind, kKeyDown, Vk::Escape, false},
        {kEveryKind, kKeyDown, Vk::Control, false},
        {Dlgc::WantArrows | Dlgc::WantTab | Dlgc::WantChars | 0x2070, kKeyDown, Vk::F1, false},
    };
    for (const auto& c : cases)
    {
        // The recorder is new for each row, so the check for a single query also proves that no
        // row asks twice, even where the code is 0 and the answer could be mistaken for none.
        CInputRecordingWindowProc windowProc;
        windowProc.dialogCode = c.dialogCode;
        CNativeKeyboardTarget target(windowProc);
        // No window stands behind this handle. It only has to differ from kNoWindow, the
        // recorder's start value, to show that the query names the key message's window.
        const Platform::WindowHandle window = Platform::WindowHandle{0x1234};
        // The lParam is not 0 on purpose: the query must carry 0, so a target that copied the key
        // message's lParam would be caught.
        CWin32NativeEvent native(window, c.message, c.key, 0x001C0001);
        // The answer has to come from a query event of its own. If the key event were reused, the
        // dialog code would end up as the key message's result, and the last check of the loop
        // would fail for the rows whose code is not 0.
        EXPECT_EQ(target.WantsKey(CWin32KeyEvent(native)), c.taken)
            << "code " << c.dialogCode << " message " << c.message << " key " << c.key;
        // The window is asked once, with the key message's virtual key and no lParam.
        EXPECT_EQ(windowProc.messages, std::vector<std::uint32_t>{Platform::Msg::GetDlgCode});
        EXPECT_EQ(windowProc.queryWParam, c.key);
        EXPECT_EQ(windowProc.queryLParam, 0);
        EXPECT_EQ(windowProc.queryWindow, window);
        // The key message itself is left alone.
        EXPECT_EQ(native.GetResult(), 0);
    }
}

// A listener that counts sizes and lets the rest of the life cycle through untouched.
class CSizeListener final : public CWidgetEventsTarget
{
public:
    using CWidgetEventsTarget::CWidgetEventsTarget;
    void OnSize(const ISizeEvent& event) override
    {
        ++sizes;
        // The base method does the forwarding, so without this call the listener would count the
        // size and the target would never hear of it.
        CWidgetEventsTarget::OnSize(event);
    }
    int sizes = 0;
};

TEST(InputTargetsTest, WidgetEventsListenerForwardsEveryEventAndTheCreationAnswer)
{
    // The wrappers all stand on one Size message. The test is about which object reaches which
    // handler, so the message does not have to fit the event.
    CWin32NativeEvent native(Platform::kNoWindow, Platform::Msg::Size, 0, 0);
    const CWin32SizeEvent size(native);
    const CWin32PositionEvent position(native);
    const CWin32EnableEvent enable(native);
    const CWin32OpenEvent create(native);
    const Private::CEvent plain(native);
    StrictMock<CMockWidgetEventsTarget> target;
    // The listener works on the target it is given, so the target is declared first and outlives
    // it.
    CSizeListener listener(target);
    EXPECT_CALL(target, OnSize(Ref(size)));
    EXPECT_CALL(target, OnMove(Ref(position)));
    EXPECT_CALL(target, OnEnable(Ref(enable)));
    EXPECT_CALL(target, OnEvent(Ref(plain)));
    EXPECT_CALL(target, OnDestroy(Ref(plain)));
    EXPECT_CALL(target, OnOwnerChange(Ref(plain)));
    // Creation is answered false and then true, so the listener must hand back the target's own
    // answer; a refusal turned into true would fail the first check below.
    EXPECT_CALL(target, OnCreate(Ref(create))).WillOnce(Return(false)).WillOnce(Return(true));
    listener.OnSize(size);
    listener.OnMove(position);
    listener.OnEnable(enable);
    listener.OnEvent(plain);
    listener.OnDestroy(plain);
    listener.OnOwnerChange(plain);
    EXPECT_FALSE(listener.OnCreate(create));
    EXPECT_TRUE(listener.OnCreate(create));
    // Seven handlers were called and OnCreate twice, but only OnSize is overridden, so the count
    // is 1.
    EXPECT_EQ(listener.sizes, 1);
}

} // namespace
} // namespace Mirren::GUI
