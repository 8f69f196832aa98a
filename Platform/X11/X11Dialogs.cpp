// The modal loop of the X11 provider's dialogs; the requests it does not show by windows of its
// own yet (the colour dialog) go to the provider installed before it (none: cancelled), and
// beeps ring the server's bell.
#include "Platform/X11/X11Dialogs.h"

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

void RunModalWindow(WindowHandle dialog, WindowHandle focus, WindowHandle owner,
    const bool& isDone, const std::function<void()>& onReturn,
    const std::function<void()>& onEscape)
{
    const bool wasOwnerEnabled = owner != kNoWindow && IsWindowEnabled(owner);
    if (wasOwnerEnabled)
        EnableWindow(owner, false);
    ShowWindow(dialog, Show::Show);
    SetFocus(focus != kNoWindow ? focus : dialog);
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

CColorAnswer CX11DialogProvider::ChooseColor(const CColorRequest& request)
{
    return earlier != nullptr ? earlier->ChooseColor(request) : CColorAnswer();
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
