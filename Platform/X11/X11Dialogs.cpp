// The modal loop of the X11 provider's dialogs, and its beeps, which ring the server's bell.
#include "Platform/X11/X11Dialogs.h"

#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"
#include "Platform/X11/X11Backend.h"

#include <X11/Xlib.h>

namespace Platform::X11
{

WindowHandle MakeDialogChild(const char* className, const char* text, std::uint32_t style, int id,
                             const CRect& rect, WindowHandle dialog)
{
    return CreateWindowEx(0, className, text, Style::Child | Style::Visible | style, rect.left,
                          rect.top, rect.GetWidth(), rect.GetHeight(), dialog,
                          static_cast<std::uintptr_t>(id), nullptr, nullptr);
}

namespace
{

bool IsKeyMessage(MessageId id)
{
    return id == Msg::KeyDown || id == Msg::KeyUp || id == Msg::Char || id == Msg::SysKeyDown ||
           id == Msg::SysKeyUp || id == Msg::SysChar;
}

// The control of the dialog that has the focus, remembered; when the dialog was activated again
// after another window had been (its activation focuses the dialog's own window), the control
// remembered gets the focus back, as a dialog's does.
WindowHandle FollowDialogFocus(WindowHandle dialog, WindowHandle remembered)
{
    const WindowHandle focus = GetFocus();
    if (focus != dialog && IsChild(dialog, focus))
        return focus;
    if (focus == dialog && IsChild(dialog, remembered) && IsWindowVisible(remembered) &&
        IsWindowEnabled(remembered))
        SetFocus(remembered);
    return remembered;
}

} // namespace

void RunModalWindow(WindowHandle dialog, WindowHandle focus, WindowHandle owner, const bool& isDone,
                    const std::function<void()>& onReturn, const std::function<void()>& onEscape)
{
    // An owner given as a child window stands for the top-level window holding it, which the
    // dialog keeps disabled.
    if (owner != kNoWindow)
        owner = GetAncestor(owner, Ga::Root);
    const bool wasOwnerEnabled = owner != kNoWindow && IsWindowEnabled(owner);
    if (wasOwnerEnabled)
        EnableWindow(owner, false);
    ShowWindow(dialog, Show::Show);
    SetFocus(focus != kNoWindow ? focus : dialog);
    // A text box that opens with the focus opens with its text selected, as a dialog's box that
    // the focus enters does: typing replaces the name it offers instead of going in front of it.
    if (focus != kNoWindow && (SendMessage(focus, Msg::GetDlgCode, 0, 0) & Dlgc::HasSetSel) != 0)
        SendMessage(focus, Em::SetSel, 0, -1);
    WindowHandle remembered = kNoWindow;
    while (!isDone && IsWindow(dialog))
    {
        remembered = FollowDialogFocus(dialog, remembered);
        CMessage message;
        const int got = GetMessage(message, kNoWindow, 0, 0);
        if (got <= 0)
        {
            if (got == 0)
                PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // A key taken while the dialog's own window had the focus of its activation goes to
        // the control that gets it back.
        remembered = FollowDialogFocus(dialog, remembered);
        if (IsKeyMessage(message.id) && message.window == dialog && GetFocus() != dialog &&
            IsChild(dialog, GetFocus()))
            message.window = GetFocus();
        if (message.id == Msg::KeyDown &&
            (message.wParam == Vk::Return || message.wParam == Vk::Escape))
        {
            (message.wParam == Vk::Return ? onReturn : onEscape)();
            continue;
        }
        TranslateMessage(message);
        DispatchMessage(message);
    }
    if (wasOwnerEnabled)
        EnableWindow(owner, true);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
}

void CX11DialogProvider::Beep(std::uint32_t type)
{
    CX11Backend* const backend = GetOpenBackend();
    if (backend == nullptr)
    {
        if (earlier != nullptr)
            earlier->Beep(type);
        return;
    }
    XBell(backend->GetDisplay(), 0);
    XFlush(backend->GetDisplay());
}

} // namespace Platform::X11
