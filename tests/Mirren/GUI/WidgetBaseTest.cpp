// The windowed widget base over real windows of the headless desktop: settings stored before the
// window, message bookkeeping and notifications, reflection to controls, the owner check, DPI
// tracking, detaching.
#include "Mirren/GUI/WindowedWidgetBase.h"

#include "WidgetBaseTestSupport.h"

#include "Mirren/Core/Command.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/GUI/WidgetAdapter.h"
#include "Mirren/GUI/WindowProperties.h"
#include "Mirren/System/TimerProvider.h"

#include "Platform/Controls.h"
#include "Platform/Cursor.h"
#include "Platform/Dpi.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Controls.h"
#include "Platform/Headless/MessageSpy.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <utility>
#include <vector>

namespace Mirren::GUI
{
namespace
{

using Platform::WindowHandle;
using Testing::CBaseTestCounter;
using Testing::CTestWidget;
using Testing::WidgetBaseTest;

// Offset added to a message's id when the parent sends it back to the control it came from: a
// Notify reaches the control as kReflected + Notify.
constexpr Platform::MessageId kReflected = 0xBC00;

// A standard cursor, as the widget's cursor copy.
class CStandardCursor final : public ICursor
{
public:
    // The handle is only stored and never destroyed here. The tests pass cursors from LoadCursor,
    // which are shared and must not be destroyed by their users.
    explicit CStandardCursor(Platform::CursorHandle handle) : handle(handle) {}
    Platform::CursorHandle GetHandle() const override { return handle; }
    Platform::CursorHandle GetHandle() override { return handle; }
    // Each clone is a new object that the caller has to delete, but it carries the same handle, so
    // a test can compare the cursor that was set with the one it loaded.
    ICursor* Clone() const override { return new CStandardCursor(handle); }
    ICursor* Clone() override { return new CStandardCursor(handle); }

private:
    Platform::CursorHandle handle;
};

// What a test's control procedure saw and answers: every message is recorded, reflected
// messages are answered with the chosen value, everything else goes to the control's own
// procedure.
struct CControlRecord
{
    // The control's own procedure. It must be set before a message other than a reflected one
    // arrives, because such messages are passed to it.
    Platform::WindowProcedure previous = nullptr;
    std::vector<Platform::Headless::CSpiedMessage> reflected;
    // Returned for each reflected message. It stays 0 until a test sets it, which has to happen
    // after MakeControl, as that resets the record.
    Platform::LResult answer = 0;
};

CControlRecord& GetControlRecord()
{
    // A window procedure is a plain function with no place for a test's data, so it finds its
    // record through this single static one. Only one recorded control can therefore be in use at
    // a time.
    static CControlRecord record;
    return record;
}

Platform::LResult RecordingControlProcedure(WindowHandle window, Platform::MessageId message,
    Platform::WParam wParam, Platform::LParam lParam)
{
    CControlRecord& record = GetControlRecord();
    // The range takes in ids 0 to 0x3FF after the offset, which is where the system's own messages
    // lie. A reflected message ends here and does not reach the control's own procedure, so the
    // answer is the test's alone.
    if (message >= kReflected && message < kReflected + 0x400)
    {
        // The parameters are kept as plain numbers. The lParam of a Notify points to data that
        // lives only during the call, so it must not be followed later.
        record.reflected.push_back({window, message, wParam, lParam});
        return record.answer;
    }
    return Platform::CallWindowProc(record.previous, window, message, wParam, lParam);
}

// A built-in control with the recording procedure in front of its own, id 7; the record starts
// empty.
WindowHandle MakeControl(const char* className, WindowHandle parent, int width, int height)
{
    // For a child window the menu argument holds the control id, here the 7 that the tests look
    // for in wParam.
    const WindowHandle control = Platform::CreateWindowEx(0, className, "",
        Platform::Style::Child | Platform::Style::Visible, 0, 0, width, height, parent, 7,
        Platform::GetThisModule(), nullptr);
    // The reset comes before the former procedure is stored, since it would wipe it otherwise.
    // Messages sent while the control was being created went to its own procedure and are not
    // recorded.
    GetControlRecord() = CControlRecord();
    GetControlRecord().previous = Platform::SetWindowProcedure(control, &RecordingControlProcedure);
    return control;
}

Platform::LResult SendSetCursor(WindowHandle window)
{
    // The message names the window under the pointer in wParam and the hit-test code in lParam,
    // where 1 is the client area.
    return Platform::SendMessage(window, Platform::Msg::SetCursor,
        static_cast<Platform::WParam>(window), 1);
}

TEST_F(WidgetBaseTest, SettingsStoredBeforeTheWindowApplyOnceAttached)
{
    CTestWidget widget;
    const Platform::CursorHandle cross = Platform::LoadCursor(nullptr, Platform::Idc::Cross);
    CStandardCursor cursor(cross);
    widget.SetCursor(&cursor);
    CBaseTestCounter started;
    CBaseTestCounter removedFirst;
    // No window exists yet that could carry a timer, so the provider has to keep both requests
    // until one is attached. The second is withdrawn before that and must not come to life with
    // the window.
    ASSERT_TRUE(widget.GetTimerProvider().AddTimer(50, &started));
    ASSERT_TRUE(widget.GetTimerProvider().AddTimer(50, &removedFirst));
    widget.GetTimerProvider().RemoveTimer(&removedFirst, false);

    const WindowHandle window =
        CreateAttached(widget, Platform::Style::Popup | Platform::Style::Visible,
            Platform::kNoWindow, 10, 20, 120, 80);
    ASSERT_NE(window, Platform::kNoWindow);
    EXPECT_EQ(widget.GetNativeHandle(), window);
    EXPECT_EQ(widget.GetSize(), Core::C2DSize(120, 80));
    // The cast makes the comparison use the address of the widget's IWidgetBase part, which can
    // differ from that of the whole object.
    EXPECT_EQ(GetWidgetFromHandle(window), static_cast<IWidgetBase*>(&widget));

    // The clock moves by exactly one interval, so the remaining timer falls due once, and the pump
    // then delivers it.
    Platform::Headless::AdvanceClock(50);
    Platform::Headless::Pump();
    EXPECT_EQ(started.count, 1);
    EXPECT_EQ(removedFirst.count, 0);

    // An answer of 1 says that the cursor was set and stops further processing. The second check
    // shows that it was the stored cursor.
    EXPECT_EQ(SendSetCursor(window), 1);
    EXPECT_EQ(Platform::GetCursor(), cross);
    // The counter is declared after the widget and so dies before it. Removing it here keeps the
    // provider from being left with a pointer to a dead listener.
    widget.GetTimerProvider().RemoveTimer(&started, false);
}

// Counts the notifications of an argument provider.
template<typename Arg>
class TBaseTestArgCounter final : public Core::TIArgCommand<Arg>
{
public:
    void Execute(Arg) override { ++count; }
    int count = 0;
};

// Sends one message per row and compares how much each counter grew with the row's numbers. A row
// thus also proves that the message did not reach a provider meant for something else.
TEST_F(WidgetBaseTest, EachMessageNotifiesItsProvidersAfterTheHandler)
{
    const WindowHandle window = MakeWindow(Platform::Style::Popup | Platform::Style::Visible,
        Platform::kNoWindow, 0, 0, 60, 60);
    CWidgetAdapter* const adapter = Adapt(window);
    ASSERT_NE(adapter, nullptr);
    CBaseTestCounter size;
    CBaseTestCounter resize;
    CBaseTestCounter focus;
    CBaseTestCounter mouseOver;
    TBaseTestArgCounter<const Core::C2DPoint&> moves;
    TBaseTestArgCounter<const Core::C2DPoint&> hovers;
    TBaseTestArgCounter<const IMouseEvent&> buttons;
    TBaseTestArgCounter<const IMouseEvent&> doubleClicks;
    TBaseTestArgCounter<const IMouseWheelEvent&> wheels;
    TBaseTestArgCounter<const IKeyEvent&> keyDowns;
    TBaseTestArgCounter<const IKeyEvent&> keyUps;
    TBaseTestArgCounter<const IEvent&> natives;
    adapter->GetSizeEvents().AddListener(size);
    adapter->GetResizeEvents().AddListener(resize);
    adapter->GetFocusEvents().AddListener(focus);
    adapter->GetMouseOverEvents().AddListener(mouseOver);
    adapter->GetMouseMoveEvents().AddListener(moves);
    adapter->GetMouseHoverEvents().AddListener(hovers);
    adapter->GetMouseButtonEvents().AddListener(buttons);
    adapter->GetMouseDoubleClickEvents().AddListener(doubleClicks);
    adapter->GetMouseWheelEvents().AddListener(wheels);
    adapter->GetKeyDownEvents(nullptr)->AddListener(keyDowns);
    adapter->GetKeyUpEvents(nullptr)->AddListener(keyUps);
    adapter->GetNativeEvents().AddListener(natives);
    // The order of the counters here must match the columns of the table below, since the two
    // lists are compared by position.
    const auto counts = [&] {
        return std::vector<int>{size.count, resize.count, focus.count, mouseOver.count,
            moves.count, hovers.count, buttons.count, doubleClicks.count, wheels.count,
            keyDowns.count, keyUps.count};
    };
    // A Size message counts for both size and resize, gaining and losing the focus share one
    // provider, and a Char is reported as a key down. The wheel row carries 120, one notch, in the
    // upper half of wParam.
    const struct
    {
        Platform::MessageId message;
        Platform::WParam wParam;
        // Size, resize, focus, mouse over, move, hover, button, double click, wheel, key down,
        // key up.
        std::vector<int> counts;
    } kCases[] = {
        {Platform::Msg::Size, 0, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Platform::Msg::SetFocus, 0, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Platform::Msg::KillFocus, 0, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Platform::Msg::MouseLeave, 0, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {Platform::Msg::MouseMove, 0, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {Platform::Msg::MouseHover, 0, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {Platform::Msg::LButtonDown, 0, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {Platform::Msg::RButtonUp, 0, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {Platform::Msg::MButtonDown, 0, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {Platform::Msg::LButtonDblClk, 0, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {Platform::Msg::MouseWheel, 120u << 16, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {Platform::Msg::KeyDown, 'A', {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {Platform::Msg::Char, 'a', {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {Platform::Msg::KeyUp, 'A', {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        // Right double clicks and system keys have no provider of their own.
        {Platform::Msg::RButtonDblClk, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Platform::Msg::SysKeyDown, 'A', {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.message);
        // The counters run on through all the rows, so each row is judged by the difference from
        // this copy. Nothing pumps the queue inside the loop, so a leave queued after the mouse
        // move cannot show up in a later row.
        const std::vector<int> before = counts();
        const int nativesBefore = natives.count;
        // Every row gets the same lParam, and each message reads it its own way: as the point (5,
        // 6) for a mouse move, as a width of 5 and a height of 6 for Size.
        Platform::SendMessage(window, c.message, c.wParam, Platform::MakeLParam(5, 6));
        std::vector<int> added = counts();
        for (std::size_t i = 0; i < added.size(); ++i)
            added[i] -= before[i];
        EXPECT_EQ(added, c.counts);
        // Native events are raised exactly once per message, also in the last two rows, where no
        // other provider is notified.
        EXPECT_EQ(natives.count, nativesBefore + 1);
    }
    // The adapter and its providers go with the window.
    Platform::DestroyWindow(window);
}

// The first row meets all three conditions for taking the focus, and each of the others breaks
// just one of them. The leave is expected in every row, as tracking it does not depend on the
// focus.
TEST_F(WidgetBaseTest, AMouseMoveFocusesAnAutoFocusWidgetInTheActiveWindowAndTracksTheLeave)
{
    const struct
    {
        const char* name;
        bool isAutoFocus;
        bool acceptsFocus;
        bool isActive;
        bool hasFocus;
    } kCases[] = {
        {"auto focus", true, true, true, true},
        {"no auto focus", false, true, true, false},
        {"refuses the focus", true, false, true, false},
        {"inactive top-level window", true, true, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const WindowHandle top = MakeWindow(Platform::Style::Popup | Platform::Style::Visible,
            Platform::kNoWindow, 0, 0, 100, 100);
        const WindowHandle child = MakeWindow(Platform::Style::Child | Platform::Style::Visible,
            top, 0, 0, 50, 50);
        CWidgetAdapter* const adapter = Adapt(child);
        ASSERT_NE(adapter, nullptr);
        // Activating a window can also give it the focus, so the focus is cleared afterwards. If
        // the child has it later, the mouse move must have brought it there.
        Platform::SetActiveWindow(c.isActive ? top : Platform::kNoWindow);
        Platform::SetFocus(Platform::kNoWindow);
        adapter->SetAutoFocus(c.isAutoFocus);
        adapter->SetAcceptFocus(c.acceptsFocus);
        CBaseTestCounter leaves;
        adapter->GetMouseOverEvents().AddListener(leaves);
        Platform::SendMessage(child, Platform::Msg::MouseMove, 0, Platform::MakeLParam(5, 5));
        // This is read before the pump, so the focus has to move while the mouse message itself is
        // being handled.
        EXPECT_EQ(adapter->HasFocus(), c.hasFocus);
        // The pointer is not over the window: the leave comes at once.
        Platform::Headless::Pump();
        EXPECT_EQ(leaves.count, 1);
        adapter->GetMouseOverEvents().RemoveListener(leaves);
        Platform::DestroyWindow(top);
    }
}

TEST_F(WidgetBaseTest, CursorOfNullLeavesTheCursorMessageToTheWindow)
{
    const WindowHandle window = MakeWindow(Platform::Style::Popup | Platform::Style::Visible,
        Platform::kNoWindow, 0, 0, 50, 50);
    CWidgetAdapter* const adapter = Adapt(window);
    ASSERT_NE(adapter, nullptr);
    CStandardCursor cursor(Platform::LoadCursor(nullptr, Platform::Idc::Cross));
    adapter->SetCursor(&cursor);
    {
        Platform::Headless::CMessageSpy spy;
        EXPECT_EQ(SendSetCursor(window), 1);
        // The list must hold this one message and nothing else, so the widget sets the cursor
        // without sending its window anything further.
        EXPECT_EQ(spy.GetIds(window), std::vector<Platform::MessageId>{Platform::Msg::SetCursor});
    }
    // Null takes the widget's cursor away again, so the message falls through to the window's own
    // procedure.
    adapter->SetCursor(nullptr);
    EXPECT_EQ(adapter->GetCursor(), nullptr);
    // The default processing of a window without a class cursor answers 0.
    EXPECT_EQ(SendSetCursor(window), 0);
}

// The messages are sent directly instead of enabling the window, so the widget must take its state
// from wParam. The counts are running totals: the repeated 0 leaves the total at 1, and the return
// to 1 raises it to 2.
TEST_F(WidgetBaseTest, EnableMessagesNotifyOnlyChanges)
{
    const WindowHandle window = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0,
        30, 30);
    CWidgetAdapter* const adapter = Adapt(window);
    CBaseTestCounter enabled;
    adapter->GetEnabledChangedEvent().AddListener(enabled);
    const struct
    {
        Platform::WParam wParam;
        bool isEnabled;
        int count;
    } kCases[] = {
        {1, true, 0},  // equal to the flag: nothing
        {0, false, 1},
        {0, false, 1},
        {1, true, 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.wParam);
        Platform::SendMessage(window, Platform::Msg::Enable, c.wParam, 0);
        EXPECT_EQ(adapter->IsEnabled(), c.isEnabled);
        EXPECT_EQ(enabled.count, c.count);
    }
    adapter->GetEnabledChangedEvent().RemoveListener(enabled);
}

// The owner is checked while a message is being handled, so a Null message, which does nothing by
// itself, is enough to trigger the check. The first one shows that an unchanged owner is not
// reported.
TEST_F(WidgetBaseTest, MovingUnderAnotherTopLevelWindowNotifiesTheOwnerChangeOnce)
{
    const WindowHandle first = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0, 80,
        80);
    const WindowHandle second = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 100, 0,
        80, 80);
    const WindowHandle child = MakeWindow(Platform::Style::Child, first, 0, 0, 10, 10);
    CWidgetAdapter* const adapter = Adapt(child);
    CBaseTestCounter ownerChanges;
    adapter->GetOwnerChangeEvents().AddListener(ownerChanges);
    Platform::SendMessage(child, Platform::Msg::Null, 0, 0);
    EXPECT_EQ(ownerChanges.count, 0);

    Platform::SetParent(child, second);
    Platform::SendMessage(child, Platform::Msg::Null, 0, 0);
    EXPECT_EQ(ownerChanges.count, 1);
    EXPECT_EQ(adapter->GetOwnerWindowHandle(), second);
    // The new owner has been remembered by now, so a further message finds no difference and the
    // count stays at 1.
    Platform::SendMessage(child, Platform::Msg::Null, 0, 0);
    EXPECT_EQ(ownerChanges.count, 1);
    adapter->GetOwnerChangeEvents().RemoveListener(ownerChanges);
}

// A click makes the tab control ask its parent with a Notify. The parent's adapter sends it back
// to the control, the recording procedure answers, and that answer returns as the parent's own. A
// nonzero answer refuses the change, so the first tab stays selected.
TEST_F(WidgetBaseTest, ATabControlsAnswerToItsReflectedNotificationDecides)
{
    const struct
    {
        Platform::LResult answer;
        Platform::LResult selection;
    } kCases[] = {
        {0, 1},
        {1, 0},  // the tab control refuses the change
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.answer);
        const WindowHandle parent = MakeWindow(Platform::Style::Popup | Platform::Style::Visible,
            Platform::kNoWindow, 0, 0, 300, 100);
        ASSERT_NE(Adapt(parent), nullptr);
        const WindowHandle tab = MakeControl(Platform::kTabControlClass, parent, 300, 40);
        // Set only now because MakeControl has just emptied the record.
        GetControlRecord().answer = c.answer;
        for (const char* text : {"A", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"})
        {
            Platform::CTabItem item;
            item.mask = Platform::Tcif::Text;
            item.text = text;
            // Index 9 lies beyond the end, so each tab is appended: A becomes tab 0, which is
            // selected at first, and the long one tab 1. The item is a local, which is enough
            // because the message is handled before the call returns.
            Platform::SendMessage(tab, Platform::Tcm::InsertItem, 9,
                reinterpret_cast<Platform::LParam>(&item));
        }
        // Well inside the long second tab.
        Platform::SendMessage(tab, Platform::Msg::LButtonDown, 0, Platform::MakeLParam(150, 10));
        EXPECT_EQ(Platform::SendMessage(tab, Platform::Tcm::GetCurSel, 0, 0), c.selection);
        const auto& reflected = GetControlRecord().reflected;
        ASSERT_FALSE(reflected.empty());
        // The first reflected message is checked for its offset id and for the control id 7, which
        // the parent must hand on unchanged in wParam.
        EXPECT_EQ(reflected.front().id, kReflected + Platform::Msg::Notify);
        EXPECT_EQ(reflected.front().wParam, 7u);
        Platform::DestroyWindow(parent);
    }
}

TEST_F(WidgetBaseTest, AnEditsCommandsAreReflectedToItWithTheirParameters)
{
    const WindowHandle parent = MakeWindow(Platform::Style::Popup | Platform::Style::Visible,
        Platform::kNoWindow, 0, 0, 200, 60);
    CWidgetAdapter* const parentAdapter = Adapt(parent);
    ASSERT_NE(parentAdapter, nullptr);
    const WindowHandle edit = MakeControl(Platform::kEditClass, parent, 150, 24);
    // The typed key waits in the queue until the loop below takes it out. TranslateMessage is
    // needed there to turn the key into the character that the edit inserts.
    Platform::Headless::TypeInto(edit, "x");
    Platform::CMessage message;
    while (Platform::PeekMessage(message, Platform::kNoWindow, 0, 0, Platform::Peek::Remove))
    {
        Platform::TranslateMessage(message);
        Platform::DispatchMessage(message);
    }
    ASSERT_EQ(Platform::GetWindowText(edit), "x");
    // This is a reference into the static record, so it also sees what is added later. The loop
    // below has to run before the record is cleared further down.
    const auto& reflected = GetControlRecord().reflected;
    ASSERT_FALSE(reflected.empty());
    for (const auto& reflectedMessage : reflected)
    {
        EXPECT_EQ(reflectedMessage.id, kReflected + Platform::Msg::Command);
        // The lower half of wParam is the control id. The upper half is the notification code,
        // which differs between an edit's commands and is left out of the check.
        EXPECT_EQ(reflectedMessage.wParam & 0xFFFFu, 7u);
        EXPECT_EQ(reflectedMessage.lParam, Platform::ToLParam(edit));
    }

    // The edit's answer is the parent's, whatever the parent's own procedure says.
    GetControlRecord().answer = 77;
    EXPECT_EQ(Platform::SendMessage(parent, Platform::Msg::Command, 7, Platform::ToLParam(edit)),
        77);

    // Colour messages go back only to a framework widget's window.
    GetControlRecord().reflected.clear();
    // The edit has only the recording procedure in front of it and no widget yet, so the parent
    // must not send the colour message back.
    Platform::SendMessage(parent, Platform::Msg::CtlColorEdit, 0, Platform::ToLParam(edit));
    EXPECT_TRUE(GetControlRecord().reflected.empty());
    ASSERT_NE(Adapt(edit), nullptr);
    // The adapter now stands in front of the recording procedure and passes the reflected message
    // on to it, so the same message sent to the parent returns the test's 77.
    EXPECT_EQ(
        Platform::SendMessage(parent, Platform::Msg::CtlColorEdit, 0, Platform::ToLParam(edit)),
        77);
    ASSERT_EQ(GetControlRecord().reflected.size(), 1u);
    EXPECT_EQ(GetControlRecord().reflected.front().id, kReflected + Platform::Msg::CtlColorEdit);
}

// Only the top-level window has an adapter. Its descendants are plain windows, so whatever they
// receive was sent by that adapter or by the window system.
TEST_F(WidgetBaseTest, ADpiChangeBeforeTheParentReachesEveryDescendantOnATrackingThread)
{
    const struct
    {
        const char* name;
        Platform::DpiAwarenessContext context;
        bool isForwarded;
    } kCases[] = {
        {"unaware", Platform::DpiContext::Unaware, false},
        {"system aware", Platform::DpiContext::SystemAware, true},
        // Per-monitor v2 windows are told by the window system itself.
        {"per-monitor v2", Platform::DpiContext::PerMonitorAwareV2, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The context must be set before the windows are made, because a window takes on the DPI
        // awareness of the thread that creates it.
        const CThreadDpiScope scope(SetThreadDpiContext(c.context));
        const WindowHandle top = MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 0, 0,
            100, 100);
        const WindowHandle first = MakeWindow(Platform::Style::Child, top, 0, 0, 50, 50);
        const WindowHandle second = MakeWindow(Platform::Style::Child, top, 50, 0, 50, 50);
        const WindowHandle inner = MakeWindow(Platform::Style::Child, first, 0, 0, 10, 10);
        ASSERT_NE(Adapt(top), nullptr);
        Platform::Headless::CMessageSpy spy;
        Platform::SendMessage(top, Platform::Msg::DpiChangedBeforeParent, 0, 0);
        // The order is part of the check: each child is followed by its own descendants before its
        // next sibling, so inner comes between first and second.
        const std::vector<WindowHandle> expected =
            c.isForwarded ? std::vector<WindowHandle>{first, inner, second}
                          : std::vector<WindowHandle>{};
        EXPECT_EQ(spy.GetWindows(Platform::Msg::DpiChangedAfterParent), expected);
        Platform::DestroyWindow(top);
    }
}

// Here the child alone has an adapter, so no parent forwards the change. The child has to notice
// it by itself when it handles a message.
TEST_F(WidgetBaseTest, AChildSeesItsNewDpiAtItsNextMessage)
{
    const CThreadDpiScope scope(SetThreadDpiContext(Platform::DpiContext::SystemAware));
    // The added monitor covers 1920 to 3840 across, so moving the window from 100 to 2000 below
    // puts it wholly on the monitor with 192 DPI.
    Platform::Headless::AddMonitor({1920, 0, 3840, 1080}, 192);
    const WindowHandle top = MakeWindow(Platform::Style::Popup | Platform::Style::Visible,
        Platform::kNoWindow, 100, 100, 200, 200);
    const WindowHandle child = MakeWindow(Platform::Style::Child | Platform::Style::Visible, top,
        10, 10, 40, 40);
    ASSERT_NE(Adapt(child), nullptr);
    Platform::Headless::CMessageSpy spy(child);
    Platform::SendMessage(child, Platform::Msg::Null, 0, 0);
    EXPECT_TRUE(spy.GetWindows(Platform::Msg::DpiChangedAfterParent).empty());

    // NoSize makes the two zeros for width and height count for nothing, so the window only moves.
    Platform::SetWindowPos(top, Platform::kNoWindow, 2000, 100, 0, 0,
        Platform::Swp::NoSize | Platform::Swp::NoZOrder | Platform::Swp::NoActivate);
    // Whatever the move itself sent is dropped, so the count covers just the two messages below.
    // The first notices the new DPI and the second finds it already known, which gives one
    // notification.
    spy.Clear();
    Platform::SendMessage(child, Platform::Msg::Null, 0, 0);
    Platform::SendMessage(child, Platform::Msg::Null, 0, 0);
    EXPECT_EQ(spy.GetWindows(Platform::Msg::DpiChangedAfterParent).size(), 1u);
}

// Destroying the window ends only the attachment. The widget object and its listeners live on, so
// a second window can be attached and has to replace the stored handle and size.
TEST_F(WidgetBaseTest, TheFinalMessageDetachesAndTheWidgetCanAttachAgain)
{
    CTestWidget widget;
    CBaseTestCounter destroyed;
    widget.GetDestroyEvents().AddListener(destroyed);
    const WindowHandle first = CreateAttached(widget, Platform::Style::Popup, Platform::kNoWindow,
        0, 0, 20, 20);
    widget.Destroy();
    EXPECT_FALSE(widget.IsCreated());
    EXPECT_EQ(destroyed.count, 1);
    EXPECT_FALSE(Platform::IsWindow(first));

    const WindowHandle second = CreateAttached(widget, Platform::Style::Popup, Platform::kNoWindow,
        0, 0, 30, 30);
    EXPECT_EQ(widget.GetNativeHandle(), second);
    EXPECT_EQ(widget.GetSize(), Core::C2DSize(30, 30));
    // The second window is still attached, and the counter dies before the widget. The listener is
    // removed so that a later destroy event cannot reach a dead counter.
    widget.GetDestroyEvents().RemoveListener(destroyed);
}

// A widget told to destroy its window while the window's parent is being destroyed (a skin that
// stops as its window goes) cannot destroy it there: the window's final message is still to come
// and must reach the window's own procedure, where a control lets go of what it keeps.
struct CWithinParentRecord
{
    // The widget that the parent's procedure tells to destroy its window. Null makes that
    // procedure behave like the default one.
    CTestWidget* destroyedWithParent = nullptr;
    // Counts the final messages that got as far as the child's class procedure, the last one in
    // the chain.
    int ownFinalMessages = 0;
    // A procedure put in front of the widget's after it attached (as a tooltip's relay is).
    Platform::WindowProcedure laterFormer = nullptr;
    int laterFinalMessages = 0;
    int ownUserMessages = 0;
};

CWithinParentRecord& GetWithinParentRecord()
{
    static CWithinParentRecord record;
    return record;
}

Platform::LResult DestroyingParentProcedure(WindowHandle window, Platform::MessageId message,
    Platform::WParam wParam, Platform::LParam lParam)
{
    // A parent receives Destroy before its children are destroyed, so the child window still
    // exists and its widget is still attached when Destroy is called on it here.
    if (message == Platform::Msg::Destroy && GetWithinParentRecord().destroyedWithParent != nullptr)
        GetWithinParentRecord().destroyedWithParent->Destroy();
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

Platform::LResult CountingChildProcedure(WindowHandle window, Platform::MessageId message,
    Platform::WParam wParam, Platform::LParam lParam)
{
    if (message == Platform::Msg::NcDestroy)
        ++GetWithinParentRecord().ownFinalMessages;
    if (message == Platform::Msg::User)
        ++GetWithinParentRecord().ownUserMessages;
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

Platform::LResult LaterProcedure(WindowHandle window, Platform::MessageId message,
    Platform::WParam wParam, Platform::LParam lParam)
{
    if (message == Platform::Msg::NcDestroy)
        ++GetWithinParentRecord().laterFinalMessages;
    // The former procedure is read from the record on each call, so the record must hold it for as
    // long as this procedure stands in front of the window.
    return Platform::CallWindowProc(GetWithinParentRecord().laterFormer, window, message, wParam,
        lParam);
}

// Destroying the parent runs its procedure, which calls Destroy on the child's widget. The window
// system then destroys the child as well. The counters show whether the child's final message
// still came through the whole chain exactly once.
TEST_F(WidgetBaseTest, AWindowDestroyedWithItsParentGetsItsFinalMessageThoughItsWidgetLetGo)
{
    const std::pair<const char*, Platform::WindowProcedure> kClasses[] = {
        {"WidgetBaseTest.DestroyingParent", &DestroyingParentProcedure},
        {"WidgetBaseTest.CountingChild", &CountingChildProcedure}};
    // Both classes are registered once, ahead of the loop over the two variants, because a class
    // name that is already taken cannot be registered again.
    for (const auto& [name, procedure] : kClasses)
    {
        Platform::CWindowClass windowClass;
        windowClass.procedure = procedure;
        windowClass.module = Platform::GetThisModule();
        windowClass.name = name;
        ASSERT_TRUE(Platform::RegisterClass(windowClass));
    }
    // With a procedure put in front of the widget's after it attached, the widget cannot take
    // its own out of the chain: the final message still passes through it to the window's own.
    for (const bool isSubclassedLater : {false, true})
    {
        const WindowHandle parent = Platform::CreateWindowEx(0, kClasses[0].first, "",
            Platform::Style::Popup, 0, 0, 60, 60, Platform::kNoWindow, 0,
            Platform::GetThisModule(), nullptr);
        const WindowHandle child = Platform::CreateWindowEx(0, kClasses[1].first, "",
            Platform::Style::Child, 0, 0, 20, 20, parent, 0, Platform::GetThisModule(), nullptr);
        ASSERT_NE(child, Platform::kNoWindow);
        CTestWidget widget;
        widget.AttachWindow(child);
        // The record is filled before the later procedure is put in front, since this assignment
        // sets laterFormer to null. It also starts the counters at zero for each variant.
        GetWithinParentRecord() = {&widget, 0, nullptr, 0, 0};
        if (isSubclassedLater)
            GetWithinParentRecord().laterFormer =
                Platform::SetWindowProcedure(child, &LaterProcedure);

        if (isSubclassedLater)
        {
            // Let go and taken again with the later procedure in front: a message still passes
            // once through every procedure to the window's own.
            widget.DetachWindow();
            widget.AttachWindow(child);
            Platform::SendMessage(child, Platform::Msg::User, 0, 0);
            EXPECT_EQ(GetWithinParentRecord().ownUserMessages, 1);
        }
        ASSERT_TRUE(Platform::DestroyWindow(parent));
        // The record is static and outlives the widget, which dies at the end of this round, so
        // the pointer is cleared here.
        GetWithinParentRecord().destroyedWithParent = nullptr;
        EXPECT_FALSE(widget.IsCreated());
        EXPECT_FALSE(Platform::IsWindow(child));
        // Exactly one is expected in both variants: 0 would mean that the message was lost when
        // the widget let go, 2 that it passed through the chain twice. The streamed flag tells
        // which variant failed.
        EXPECT_EQ(GetWithinParentRecord().ownFinalMessages, 1) << isSubclassedLater;
        EXPECT_EQ(GetWithinParentRecord().laterFinalMessages, isSubclassedLater ? 1 : 0);
    }
}

} // namespace
} // namespace Mirren::GUI
