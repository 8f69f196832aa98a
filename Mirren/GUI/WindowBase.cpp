// The top-level window base: attaching to and detaching from the native window, the three steps
// of message processing, the content widget, the owner link and the modal loop.
#include "Mirren/GUI/WindowBase.h"

#include "Mirren/GUI/AcceleratorTable.h"
#include "Mirren/GUI/Button.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Keys.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WidgetAdapter.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Mirren/GUI/WindowProperties.h"

#include "Platform/DefaultProcedure.h"
#include "Platform/Focus.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace WindowBaseDetail
{
// Takes over a native window's procedure and turns its messages into bookkeeping, handling and
// notifications on the window object. FrameworkProcedure finds the object here through the window
// property, and the handle comparison keeps messages from an object no longer attached to that
// window. ProcessMessage then runs PreprocessMessage, HandleMessage and the notifications in that
// order. AttachWindow and DetachWindow set and clear the window handle that the other methods test
// for null, and the final message detaches. State changes reach the native window through the
// invoker, while RunModal pumps messages until the modal flag or the handle is cleared.
CWindowBase* FindAttachedWindow(Platform::WindowHandle window)
{
    auto* const object = dynamic_cast<CWindowBase*>(GetWindowFromHandle(window));
    return object != nullptr && object->GetNativeHandle() == window ? object : nullptr;
}

// The native part of SetVisible or SetEnabled, run on the window's thread against whatever
// native window the object has then.
class CNativeStateCommand final : public Core::ICommand
{
public:
    CNativeStateCommand(CWindowBase& owner, bool isVisibility, bool value)
        : owner(owner), isVisibility(isVisibility), value(value)
    {
    }
    void Execute() override
    {
        const Platform::WindowHandle window = owner.GetNativeHandle();
        if (window == Platform::kNoWindow)
            return;
        if (isVisibility)
            ShowNativeWindow(window, value);
        else
            EnableNativeWindow(window, value);
    }

private:
    // Not owned. Commands still queued when the window object dies are dropped by the destructor's
    // discarding of pending commands, so this reference is not used afterwards.
    CWindowBase& owner;
    bool isVisibility;
    bool value;
};

// SetVisible or SetEnabled called from another thread, run whole on the window's thread.
class CStateChangeCommand final : public Core::ICommand
{
public:
    CStateChangeCommand(CWindowBase& owner, bool isVisibility, bool value)
        : owner(owner), isVisibility(isVisibility), value(value)
    {
    }
    void Execute() override
    {
        // On the window's thread ChangeState takes its direct path, so this call does not post
        // itself again.
        if (isVisibility)
            owner.SetVisible(value);
        else
            owner.SetEnabled(value);
    }

private:
    CWindowBase& owner;
    bool isVisibility;
    bool value;
};

// A command message sent by accelerator translation (no control, notification code 1) runs the
// command of its id in the accelerator table, when there is a table and it has that command.
bool RunsAsAccelerator(Platform::MessageId message, Platform::WParam wParam,
    Platform::LParam lParam)
{
    // The high word of wParam is the notification code and the low word the command id: 0x00010065
    // has code 1 and runs command 101. A menu choice has code 0, and a control's notification
    // carries the control's handle in lParam, so both are left to normal processing.
    if ((message != Platform::Msg::Command && message != Platform::Msg::SysCommand) ||
        lParam != 0 || ((wParam >> 16) & 0xFFFFu) != 1)
        return false;
    CAcceleratorTable* const table = CAcceleratorTable::GetInstance();
    return table != nullptr && table->RunAccelerator(static_cast<int>(wParam & 0xFFFFu));
}

// Posts the command to the invoker with ownership; the command is deleted when refused.
void PostOwned(System::IThreadInvoker& invoker, Core::ICommand* command)
{
    if (!invoker.Post(command, true))
        delete command;
}
} // namespace WindowBaseDetail

CWindowBase::CWindowBase() : timers(*this) {}

CWindowBase::~CWindowBase()
{
    isModal = false;
    if (isOwnerDisabled)
    {
        // The owner gets its input back before the native window is destroyed; with the owner
        // still disabled, the window system would activate some other window.
        isOwnerDisabled = false;
        const Platform::WindowHandle owner = GetOwnerWindowHandle();
        if (owner != Platform::kNoWindow)
            Platform::EnableWindow(owner, true);
    }
    // The handle is saved because DetachWindow clears it. Detaching comes before DestroyWindow so
    // that the messages of destruction go to the former procedure and not to an object that is
    // half destroyed; the closed and destroyed listeners therefore hear nothing on this path.
    const Platform::WindowHandle attached = window;
    DetachWindow();
    if (attached != Platform::kNoWindow)
        Platform::DestroyWindow(attached);
    content.Reset(nullptr, false);
    isContentListenerRegistered = false;
    invoker.DiscardPending();
}

Platform::LResult CWindowBase::FrameworkProcedure(Platform::WindowHandle window,
    Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam)
{
    // Tested before the object is looked up, so an accelerator command runs even when no object is
    // attached to the window that received it.
    if (WindowBaseDetail::RunsAsAccelerator(message, wParam, lParam))
        return 0;
    CWindowBase* const object = WindowBaseDetail::FindAttachedWindow(window);
    if (object == nullptr)
        return Platform::CallWindowProc(nullptr, window, message, wParam, lParam);
    CWin32NativeEvent event(window, message, wParam, lParam);
    object->ProcessMessage(event);
    return event.GetResult();
}

void CWindowBase::AttachWindow(Platform::WindowHandle newWindow)
{
    IWidget* const widget = GetWidgetForWindow(newWindow);
    // On a first attachment the window member is still null here, so SetContentWidget only stores
    // the widget, without setting a parent, fitting or listening for its size.
    if (content.GetObject() == nullptr && widget != nullptr)
        SetContentWidget(widget, false);
    const Platform::WindowProcedure former =
        Platform::SetWindowProcedure(newWindow, &CWindowBase::FrameworkProcedure);
    SetWindowProperty(newWindow, this);
    // On a window that already has the framework procedure, the stored former procedure is left
    // alone. Recording the framework procedure as its own predecessor would make WindowProc call
    // back into it without end.
    if (former != &CWindowBase::FrameworkProcedure)
        previousProcedure = former;
    window = newWindow;
    invoker.SetWindow(newWindow);
}

// May run twice for one window, in the bookkeeping of the final message and again in DetachWindow:
// the cleared flag and the emptied content make the second run do nothing. A content with a
// different native handle stays in place, though its size is no longer followed.
void CWindowBase::ReleaseOwnContent()
{
    IWidget* const widget = content.GetObject();
    if (widget == nullptr)
        return;
    if (isContentListenerRegistered)
    {
        widget->GetSizeEvents().RemoveListener(fitToContentCommand);
        isContentListenerRegistered = false;
    }
    if (window != Platform::kNoWindow && widget->GetNativeHandle() == window)
        content.Reset(nullptr, false);
}

void CWindowBase::DetachWindow()
{
    // Has to come before the handle is cleared, because it recognises the window's own content by
    // comparing handles.
    ReleaseOwnContent();
    if (window != Platform::kNoWindow)
    {
        Platform::SetWindowProcedure(window, previousProcedure != nullptr
                                                 ? previousProcedure
                                                 : &Platform::DefWindowProc);
        SetWindowProperty(window, nullptr);
    }
    window = Platform::kNoWindow;
    invoker.SetWindow(Platform::kNoWindow);
    invoker.DiscardPending();
}

// The notifications run even when the bookkeeping skipped the handler, and the general native
// event comes last, after the specific ones. Members are used up to the final line, so the object
// must outlive the processing of its message, including the one that destroys the native window.
void CWindowBase::ProcessMessage(INativeEvent& event)
{
    Core::CEventProvider* after = nullptr;
    if (PreprocessMessage(event, after))
        HandleMessage(event);
    if (after != nullptr)
        after->Notify();
    NotifyAfterHandler(event);
    const Private::CEvent nativeEvent(event);
    nativeEvents.Notify(nativeEvent);
}

bool CWindowBase::PreprocessMessage(INativeEvent& event, Core::CEventProvider*& after)
{
    switch (event.GetMessageId())
    {
    case Platform::Msg::Destroy:
        // Queued commands run now, while the native window still exists, since messages posted to
        // a destroyed window are not delivered.
        invoker.RunPendingAndDetach();
        return true;
    case Platform::Msg::Move:
        static_cast<void>(GetPosition());
        return true;
    case Platform::Msg::Size:
    {
        static_cast<void>(GetSize());
        // A content that has no window of its own yet (it went with an earlier window of
        // ours, or is not created) keeps its size: the window fits to it once it is put in.
        IWidget* const widget = content.GetObject();
        // The first test leaves out a content that is this very window, which already has the new
        // size.
        if (widget != nullptr && widget->GetNativeHandle() != window &&
            widget->GetNativeHandle() != Platform::kNoWindow)
            widget->SetSize(GUI::GetClientSize(window));
        return true;
    }
    case Platform::Msg::Enable:
        // A difference means that the change did not come from ChangeState, which stores the flag
        // and notifies before the native change. After a single SetEnabled(false), the message
        // arrives with wParam 0, finds the flag already false and does not notify again.
        if ((event.GetWParam() == 1) != enabled)
        {
            enabled = event.GetWParam() == 1;
            after = &enabledEvents;
        }
        return true;
    case Platform::Msg::Close:
        if (!hideOnClose)
            return true;
        // The modal loop is told to end and a linked owner is enabled before this window hides, so
        // that the owner can become active. Result 1 with the handler skipped keeps the default
        // processing from destroying the window.
        EndModal();
        SetOwnerLinked(false);
        SetVisible(false);
        event.SetResult(1);
        return false;
    case Platform::Msg::NcDestroy:
        SetOwnerLinked(false);
        ReleaseOwnContent();
        return true;
    case Platform::Msg::KeyDown:
        return PreprocessKeyDown(event);
    case Platform::Msg::SysCommand:
        // Set before the handler, because the default processing of a close command sends the
        // close message and can destroy the window before it returns; the destroy notification
        // reads this flag.
        closedByUser = event.GetWParam() == Platform::SysCommand::Close;
        return true;
    case Platform::Msg::Timer:
        timers.HandleTimer(static_cast<std::uintptr_t>(event.GetWParam()));
        return true;
    case kInvokeMessage:
        // A message that the invoker does not accept goes on to the handler like any other. The
        // mask and cast take the low 32 bits of lParam as a signed number, so 0xFFFFFFFF becomes
        // -1.
        if (!invoker.HandleInvokeMessage(event.GetWParam(),
                static_cast<std::int32_t>(event.GetLParam() & 0xFFFFFFFF)))
            return true;
        event.SetResult(0);
        return false;
    default:
        return true;
    }
}

bool CWindowBase::PreprocessKeyDown(INativeEvent& event)
{
    const Keys::EVirtualKey key = CWin32KeyEvent(event).GetKey();
    IButton* const defaultButton = defaultButtons.GetDefaultButton();
    // Without a default button, Return falls through and reaches the handler as an ordinary key.
    if (key == Keys::kReturn && defaultButton != nullptr)
    {
        defaultButton->Click();
        return false;
    }
    if (key == Keys::kEscape && closeOnEscape)
    {
        // Set before the destruction so that the destroy notification reports a close by the user.
        closedByUser = true;
        Destroy();
        return false;
    }
    return true;
}

void CWindowBase::NotifyAfterHandler(INativeEvent& event)
{
    switch (event.GetMessageId())
    {
    case Platform::Msg::Create:
        timers.StartRecorded();
        createdEvents.Notify();
        break;
    case Platform::Msg::Destroy:
        // Closed listeners are told before destroyed ones. The flag is cleared afterwards, so a
        // later native window of this object starts without it.
        if (closedByUser)
            closedEvents.Notify();
        destroyedEvents.Notify();
        closedByUser = false;
        break;
    case Platform::Msg::Move:
        movedEvents.Notify();
        break;
    case Platform::Msg::Size:
        sizeEvents.Notify();
        break;
    case Platform::Msg::SetFocus:
    case Platform::Msg::KillFocus:
        focusEvents.Notify();
        break;
    case Platform::Msg::Close:
        // A close answered with 0 may have left the window alive, for instance when a handler
        // declined it. Clearing the flag keeps a later destruction by code from being reported as
        // the user's.
        if (event.GetResult() == 0)
            closedByUser = false;
        break;
    default:
        break;
    }
}

void CWindowBase::HandleMessage(INativeEvent& event)
{
    if (event.GetMessageId() != Platform::Msg::NcDestroy)
    {
        // WindowProc writes the former procedure's result into the event, so it runs before the
        // DPI steps, whose answer it would otherwise overwrite.
        WindowProc(event);
        if (event.GetMessageId() == Platform::Msg::DpiChanged)
            HandleDpiChanged(event);
        else if (event.GetMessageId() == Platform::Msg::GetDpiScaledSize)
            AnswerDpiScaledSize(event);
        return;
    }
    // Both values are saved before detaching, which clears the handle. The former procedure still
    // gets this last message and can release what it keeps for the window.
    const Platform::WindowProcedure former = previousProcedure;
    const Platform::WindowHandle destroyed = window;
    DetachWindow();
    event.SetResult(Platform::CallWindowProc(former, destroyed, event.GetMessageId(),
        event.GetWParam(), event.GetLParam()));
    // Forgotten so that a later attachment cannot inherit it, since AttachWindow keeps the old
    // value when it finds the framework procedure already installed.
    previousProcedure = nullptr;
}

void CWindowBase::WindowProc(INativeEvent& event)
{
    // A message for another window, or one that comes after detaching, leaves the event's result
    // as it was.
    if (window == Platform::kNoWindow || event.GetWindowHandle() != window)
        return;
    event.SetResult(Platform::CallWindowProc(previousProcedure, window, event.GetMessageId(),
        event.GetWParam(), event.GetLParam()));
}

void CWindowBase::SetContentWidget(IWidget* widget, bool owned)
{
    IWidget* const old = content.GetObject();
    // The listener is removed while the old widget surely exists, as Reset deletes an owned one.
    if (old != nullptr && isContentListenerRegistered)
    {
        old->GetSizeEvents().RemoveListener(fitToContentCommand);
        isContentListenerRegistered = false;
    }
    content.Reset(widget, owned);
    // Without a native window the widget is only stored; parenting and fitting need the handle.
    if (window == Platform::kNoWindow || widget == nullptr)
        return;
    IWidget* const windowWidget = GetWidgetForWindow(window);
    // A content that is the window's own native window is its own parent already.
    if (windowWidget != nullptr && windowWidget != widget)
        widget->SetParent(*windowWidget);
    FitToContent();
    // A content that is the window itself is not followed, as its size changes are the window's
    // own. The flag records the registration so that each removal matches an addition.
    if (widget->GetNativeHandle() != window)
    {
        widget->GetSizeEvents().AddListener(fitToContentCommand);
        isContentListenerRegistered = true;
    }
}

void CWindowBase::SetOwner(Platform::WindowHandle owner)
{
    // For a top-level window this slot holds the owner, whereas SetParent would place the window
    // inside another. Without a native window the call does nothing and the owner is not
    // remembered.
    if (window != Platform::kNoWindow)
        Platform::SetWindowLongPtr(window, Platform::Gwlp::HwndParent,
            static_cast<Platform::LongPtr>(static_cast<std::uint64_t>(owner)));
}

void CWindowBase::SetOwnerLinked(bool isLinked)
{
    // The owner is touched only when the link changes, so the repeated unlinking at close and at
    // the final message enables it once, and a window that never linked its owner does not enable
    // it.
    if (isLinked == isOwnerDisabled)
        return;
    isOwnerDisabled = isLinked;
    const Platform::WindowHandle owner = GetOwnerWindowHandle();
    if (owner != Platform::kNoWindow)
        Platform::EnableWindow(owner, !isLinked);
}

void CWindowBase::RunModal(bool disableOwner)
{
    const Platform::WindowHandle owner = GetOwnerWindowHandle();
    const bool disablesOwner = owner != Platform::kNoWindow && disableOwner;
    // Remembered so that an owner already disabled, perhaps by another modal window, is still
    // disabled when this loop ends.
    const bool wasOwnerEnabled = disablesOwner && Platform::IsWindowEnabled(owner);
    if (disablesOwner)
        Platform::EnableWindow(owner, false);
    isModal = true;
    while (window != Platform::kNoWindow && isModal)
    {
        // No accelerator table exists, so no message is translated as an accelerator.
        Platform::CMessage message{};
        // The null window filter takes messages for every window of the thread, so the others keep
        // working. Both conditions are tested again before each message, because dispatching the
        // previous one may have ended the loop or destroyed the window.
        while (window != Platform::kNoWindow && isModal &&
               Platform::PeekMessage(message, Platform::kNoWindow, 0, 0, Platform::Peek::Remove))
        {
            Platform::TranslateMessage(message);
            Platform::DispatchMessage(message);
        }
        // Without this test the loop would sleep in WaitMessage for a window that is already gone.
        if (window == Platform::kNoWindow)
            break;
        Platform::WaitMessage();
    }
    isModal = false;
    if (disablesOwner)
    {
        // The state is restored before the focus is set, because a disabled window cannot take the
        // focus.
        Platform::EnableWindow(owner, wasOwnerEnabled);
        Platform::SetFocus(owner);
    }
}

void CWindowBase::SetVisible(bool isVisible)
{
    ChangeState(true, isVisible);
}

void CWindowBase::SetEnabled(bool isEnabled)
{
    ChangeState(false, isEnabled);
}

void CWindowBase::ChangeState(bool isVisibility, bool value)
{
    // Without a native window the change is made at once on the calling thread, whichever it is.
    if (window != Platform::kNoWindow && !invoker.IsInvokerThread())
    {
        WindowBaseDetail::PostOwned(invoker,
            new WindowBaseDetail::CStateChangeCommand(*this, isVisibility, value));
        return;
    }
    bool& stored = isVisibility ? visible : enabled;
    // Setting the value already stored posts nothing and notifies nobody.
    if (value == stored)
        return;
    // Stored before the native change is posted, so that the bookkeeping of the resulting enable
    // message finds the new value.
    stored = value;
    if (window != Platform::kNoWindow)
        WindowBaseDetail::PostOwned(invoker,
            new WindowBaseDetail::CNativeStateCommand(*this, isVisibility, value));
    (isVisibility ? visibilityEvents : enabledEvents).Notify();
}

} // namespace Mirren::GUI
