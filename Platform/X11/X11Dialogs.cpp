// The X11 provider's requests that are not shown by windows of its own yet: the message box and
// the colour dialog go to the provider installed before it (none: they fail or are cancelled),
// and beeps ring the server's bell.
#include "Platform/X11/X11Dialogs.h"

#include "Platform/X11/X11Backend.h"

#include <X11/Xlib.h>

namespace Platform::X11
{

int CX11DialogProvider::ShowMessageBox(const CMessageBoxRequest& request)
{
    return earlier != nullptr ? earlier->ShowMessageBox(request) : 0;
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
