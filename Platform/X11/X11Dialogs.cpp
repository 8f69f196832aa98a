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

void RunModalWindow(WindowHandle dialog, WindowHandle focus, WindowHandle owner, const bool& isDone,
                    const std::function<void()>& onReturn, const std::function<void()>& onEscape)
{
    const bool wasOwnerEnabled = owner != kNoWindow && IsWindowEnabled(owner);
    if (wasOwnerEnabled)
        EnableWindow(owner, false);
    ShowWindow(dialog, Show::Show);
    SetFocus(focus != kNoWindow ? focus : dialog);
    // A text box that opens with the focus opens with its text selected, as a dialog's box that
    // the focus enters does: typing replaces the name it offers instead of going in front of it.
    if (focus != kNoWindow && (SendMessage(focus, Msg::GetDlgCode, 0, 0) & Dlgc::HasSetSel) != 0)
        SendMessage(focus, Em::SetSel, 0, -1);
    while (!isDone && IsWindow(dialog))
    {
        CMessage message;
        const int got = GetMessage(message, kNoWindow, 0, 0);
        if (got <= 0)
        {
            if (got == 0)
                PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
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
