// Opening and closing the X11 desktop, and what it tells of its X windows.
#include "Platform/X11/X11Desktop.h"

#include "Platform/Display.h"
#include "Platform/DialogProvider.h"
#include "Platform/RunLoop.h"
#include "Platform/X11/X11Backend.h"
#include "Platform/X11/X11Clipboard.h"
#include "Platform/X11/X11Dialogs.h"

#include "Mirren/System/Clipboard.h"

#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace Platform::X11
{

namespace X11DesktopDetail
{

constexpr unsigned kDefaultDpi = 96;

// The Xft.dpi resource of the server's resource database; 96 without one.
unsigned ReadDpi(Display* display)
{
    const char* const resources = XResourceManagerString(display);
    if (resources == nullptr)
        return kDefaultDpi;
    XrmInitialize();
    const XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr)
        return kDefaultDpi;
    unsigned dpi = kDefaultDpi;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
    {
        const double read = std::strtod(value.addr, nullptr);
        if (read >= 24 && read <= 960)
            dpi = static_cast<unsigned>(std::lround(read));
    }
    XrmDestroyDatabase(database);
    return dpi;
}

// The provider of menus and dialogs while a display is open, and the one it replaced.
std::unique_ptr<CX11DialogProvider>& GetProvider()
{
    static std::unique_ptr<CX11DialogProvider> provider;
    return provider;
}

// The backend that was installed when the display was opened (the headless desktop's in tests),
// given back when it closes.
IBackend*& GetEarlierBackend()
{
    static IBackend* earlier = nullptr;
    return earlier;
}

} // namespace X11DesktopDetail

bool Open(const char* displayName)
{
    if (GetOpenBackend() != nullptr)
        return false;
    CX11Backend* const backend = CX11Backend::Open(displayName);
    if (backend == nullptr)
        return false;
    Display* const display = backend->GetDisplay();
    const int screen = DefaultScreen(display);
    RemoveAllMonitors();
    AddMonitor({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)},
               X11DesktopDetail::ReadDpi(display));
    backend->ReadWorkArea();
    X11DesktopDetail::GetEarlierBackend() = &GetBackend();
    SetBackend(backend);
    // Before the system clipboard's first use its text goes through the selection; after it,
    // the clipboard stays in process.
    Mirren::System::SetSystemClipboardStore(&CX11ClipboardStore::Get());
    GetRunLoop().RegisterEventHandler(backend, ConnectionNumber(display));
    X11DesktopDetail::GetProvider() = std::make_unique<CX11DialogProvider>(GetDialogProvider());
    SetDialogProvider(X11DesktopDetail::GetProvider().get());
    return true;
}

bool OpenReachableDisplay(const char* hostDisplayName)
{
    if (hostDisplayName != nullptr && *hostDisplayName != 0 && Open(hostDisplayName))
        return true;
    return Open(nullptr);
}

void Close()
{
    CX11Backend* const backend = GetOpenBackend();
    if (backend == nullptr)
        return;
    GetRunLoop().UnregisterEventHandler(backend);
    if (std::unique_ptr<CX11DialogProvider>& provider = X11DesktopDetail::GetProvider())
    {
        if (GetDialogProvider() == provider.get())
            SetDialogProvider(provider->GetEarlier());
        provider.reset();
    }
    SetBackend(X11DesktopDetail::GetEarlierBackend());
    X11DesktopDetail::GetEarlierBackend() = nullptr;
    delete backend;
}

bool IsOpen()
{
    return GetOpenBackend() != nullptr;
}

Display* GetDisplay()
{
    CX11Backend* const backend = GetOpenBackend();
    return backend != nullptr ? backend->GetDisplay() : nullptr;
}

unsigned long GetXWindow(WindowHandle window)
{
    CX11Backend* const backend = GetOpenBackend();
    return backend != nullptr ? backend->GetXWindow(window) : 0;
}

WindowHandle WrapForeignWindow(unsigned long foreignWindow)
{
    CX11Backend* const backend = GetOpenBackend();
    return backend != nullptr ? backend->WrapForeignWindow(foreignWindow) : kNoWindow;
}

void ProcessEvents()
{
    if (CX11Backend* const backend = GetOpenBackend())
        backend->ProcessEvents();
}

} // namespace Platform::X11
