// The windowed widget base's bookkeeping before the message handler: stored state kept in step
// with the window, reflection of control messages, timers, mouse tracking, DPI tracking and the
// owner check.
#include "Mirren/GUI/WindowedWidgetBase.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Mirren/GUI/WindowProperties.h"

#include "Platform/Controls.h"
#include "Platform/Cursor.h"
#include "Platform/Focus.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace WidgetMessagesDetail
{
// A control's own message is reflected back to it under this base plus the message's number.
constexpr Platform::MessageId kReflectionBase = 0xBC00;
// DPI changes handled inside DPI changes go this deep at most.
constexpr std::int32_t kMaxDpiChangeDepth = 2;

// Changes are followed for a child window while the thread is aware but not per-monitor v2,
// which would tell the window itself.
bool IsDpiTrackingThread()
{
    return IsDpiAware() && !IsPerMonitorV2();
}

// Each descendant before its own children.
void SendToDescendants(Platform::WindowHandle parent, Platform::MessageId message)
{
    for (Platform::WindowHandle child = Platform::GetWindow(parent, Platform::Gw::Child);
         child != Platform::kNoWindow;
         child = Platform::GetWindow(child, Platform::Gw::HwndNext))
    {
        Platform::SendMessage(child, message, 0, 0);
        SendToDescendants(child, message);
    }
}
} // namespace WidgetMessagesDetail

// Zero means that the DPI is not tracked; TrackDpi and HandleDpiChangeAfterParent both leave a
// zero alone.
int CWidgetBase::ReadTrackedDpi() const
{
    if (window == Platform::kNoWindow || !IsChildWindow(window) ||
        !WidgetMessagesDetail::IsDpiTrackingThread())
        return 0;
    return static_cast<int>(GetWindowDpi(window));
}

// The result tells whether the message handler is to run, and after receives the events to raise
// for this message, if there are any. The DPI and owner checks follow every message, even one
// whose handler is skipped, so either change is noticed at the next message of whatever kind.
bool CWidgetBase::PreprocessMessage(INativeEvent& event, Core::CEventProvider*& after)
{
    const bool runsHandler = PreprocessByMessage(event, after);
    TrackDpi(event.GetMessageId());
    CheckOwner(event);
    return runsHandler;
}

void CWidgetBase::ReflectToControl(INativeEvent& event, Platform::WindowHandle control)
{
    // The control gets the same parameters under a shifted number: WM_NOTIFY (0x004E) arrives as
    // 0xBC4E. The send is synchronous, so the answer is there on return. It is kept in the members
    // as well as in the event, because for Notify and Command the handler still runs and may set
    // another result.
    reflectedResult = Platform::SendMessage(control,
        WidgetMessagesDetail::kReflectionBase + event.GetMessageId(), event.GetWParam(),
        event.GetLParam());
    hasReflectedResult = true;
    event.SetResult(reflectedResult);
}

bool CWidgetBase::PreprocessByMessage(INativeEvent& event, Core::CEventProvider*& after)
{
    const std::uint32_t message = event.GetMessageId();
    switch (message)
    {
    case Platform::Msg::Create:
        // The window handle must be stored by now: a zero read here keeps tracking off for the
        // whole life of this window.
        dpi = ReadTrackedDpi();
        return true;
    case Platform::Msg::Destroy:
        // Pending commands run while the window still exists. The flag is cleared after them,
        // since one left set would stop Redraw from posting updates for a window created later.
        invoker.RunPendingAndDetach();
        isUpdatePending = false;
        return true;
    case Platform::Msg::Move:
    {
        const Core::C2DPoint moved = CWin32PositionEvent(event).GetPosition();
        // The window reports its place in the parent window, but position is relative to the host,
        // the reverse of SetPosition: moved to (110, 70) with the host at (100, 50), the widget
        // stores (10, 20).
        const Core::C2DPoint hostOffset = host != nullptr ? host->GetPositionInWindow()
                                                          : Core::C2DPoint{};
        position = {moved.x - hostOffset.x, moved.y - hostOffset.y};
        return true;
    }
    case Platform::Msg::Size:
        // The message itself carries the client size, while size holds the outer one, so it is
        // read from the window.
        size = GetOuterSizeByKind(window, true);
        after = &sizeEvents;
        return true;
    case Platform::Msg::Enable:
        // SetEnabled stores the new state before it touches the window, so its own message finds
        // no difference here and the event is not raised twice. Only a change made from outside
        // gets through.
        if ((event.GetWParam() == 1) != isEnabled)
        {
            isEnabled = event.GetWParam() == 1;
            after = &enableEvents;
        }
        return true;
    case Platform::Msg::SetCursor:
        if (cursor == nullptr)
            return true;
        Platform::SetCursor(cursor->GetHandle());
        // A result of 1 ends the cursor processing; otherwise the default handling could set
        // another cursor over this one.
        event.SetResult(1);
        return false;
    case Platform::Msg::Notify:
    {
        // The header lives in this process: the sender put it on its own stack.
        const auto* const header = reinterpret_cast<const Platform::CNotifyHeader*>(
            static_cast<std::intptr_t>(event.GetLParam()));
        if (header != nullptr && header->from != Platform::kNoWindow)
            ReflectToControl(event, header->from);
        return true;
    }
    case Platform::Msg::Command:
        // Menu and accelerator commands carry no control window, so there is nothing to reflect
        // to.
        if (event.GetLParam() != 0)
            ReflectToControl(event, Platform::WindowFromParam(event.GetLParam()));
        return true;
    case Platform::Msg::CtlColorEdit:
    case Platform::Msg::CtlColorStatic:
    {
        const Platform::WindowHandle control = Platform::WindowFromParam(event.GetLParam());
        // Only a control with a widget understands the reflected number; for others, and for the
        // window itself, the usual handler answers.
        if (control == window || GetWidgetFromHandle(control) == nullptr)
            return true;
        ReflectToControl(event, control);
        // The control's answer is the background brush and must reach the sender unchanged, so the
        // handler does not run.
        return false;
    }
    case Platform::Msg::Timer:
        timers.HandleTimer(static_cast<std::uintptr_t>(event.GetWParam()));
        return true;
    case Platform::Msg::MouseMove:
    {
        // A child takes the focus only inside the active top-level window; without this test,
        // moving the mouse across an inactive window would pull the focus over.
        if (isAutoFocus && isAcceptingFocus &&
            (!IsChildWindow(window) || GetTopLevelAncestor(window) == Platform::GetActiveWindow()))
            SetFocus(true);
        // Tracking ends once a hover or leave has been reported, so each move asks for it again.
        Platform::CTrackMouseEvent tracking;
        tracking.flags = Platform::Tme::Hover | Platform::Tme::Leave;
        tracking.window = window;
        tracking.hoverTimeMs = static_cast<unsigned>(hoverTimeMs);
        Platform::TrackMouseEvent(tracking);
        return true;
    }
    case Platform::Msg::DpiChangedBeforeParent:
        HandleDpiChangeBeforeParent();
        return true;
    case Platform::Msg::DpiChangedAfterParent:
        HandleDpiChangeAfterParent();
        return true;
    case kInvokeMessage:
        // The message is consumed only if this widget's invoker is the thread's current one and
        // recognises it; otherwise it goes on to the handler.
        if (&GetThreadInvoker() != static_cast<System::IThreadInvoker*>(&invoker))
            return true;
        if (!invoker.HandleInvokeMessage(event.GetWParam(),
                static_cast<std::int32_t>(static_cast<std::uint32_t>(event.GetLParam()))))
            return true;
        event.SetResult(0);
        return false;
    default:
        return true;
    }
}

void CWidgetBase::HandleDpiChangeBeforeParent()
{
    // The depth is shared with HandleDpiChangeAfterParent. Changes at depth 0 and 1 are handled
    // and a third nested one returns, which stops windows that keep triggering each other.
    if (dpiChangeDepth >= WidgetMessagesDetail::kMaxDpiChangeDepth)
        return;
    ++dpiChangeDepth;
    if (WidgetMessagesDetail::IsDpiTrackingThread() && window != Platform::kNoWindow)
        WidgetMessagesDetail::SendToDescendants(window, Platform::Msg::DpiChangedAfterParent);
    --dpiChangeDepth;
}

void CWidgetBase::HandleDpiChangeAfterParent()
{
    // This comes before the depth test, so that even a change cut off there leaves dpi current and
    // TrackDpi does not report it again.
    if (dpi != 0)
        dpi = static_cast<std::int32_t>(GetWindowDpi(window));
    if (dpiChangeDepth >= WidgetMessagesDetail::kMaxDpiChangeDepth)
        return;
    ++dpiChangeDepth;
    // The stored values stay the same; applying them again fits the window to the new DPI.
    SetSize(size);
    SetPosition(position);
    InvalidateAll();
    --dpiChangeDepth;
}

void CWidgetBase::TrackDpi(std::uint32_t message)
{
    // The first message has already updated dpi in its own handler, and a window being destroyed
    // needs no new layout.
    if (message == Platform::Msg::DpiChangedAfterParent || message == Platform::Msg::Destroy)
        return;
    if (window == Platform::kNoWindow || dpi == 0)
        return;
    const auto current = static_cast<std::int32_t>(GetWindowDpi(window));
    if (current == dpi)
        return;
    // Stored before sending, as the messages raised during the change come back through here and
    // must find no difference.
    dpi = current;
    Platform::SendMessage(window, Platform::Msg::DpiChangedAfterParent, 0, 0);
}

void CWidgetBase::CheckOwner(INativeEvent& event)
{
    const Platform::WindowHandle owner = GetOwnerWindowHandle();
    if (owner == ownerWindow)
        return;
    // Stored before anyone is told: messages sent by the listeners run this check again and would
    // otherwise report the same change repeatedly.
    ownerWindow = owner;
    const Private::CEvent ownerEvent(event);
    GetWidgetEventsTarget().OnOwnerChange(ownerEvent);
    ownerChangeEvents.Notify();
}

} // namespace Mirren::GUI
