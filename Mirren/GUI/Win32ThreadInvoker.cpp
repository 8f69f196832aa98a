// The owned-window invoker: its hidden window is made on demand and dies with its owner.
#include "Mirren/GUI/Win32ThreadInvoker.h"

#include "Mirren/GUI/InvokerWindows.h"
#include "Mirren/GUI/WindowClassNames.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"

namespace Mirren::GUI
{

CWin32ThreadInvoker::CWin32ThreadInvoker(Platform::WindowHandle owner)
{
    SetOwnerWindow(owner);
}

bool CWin32ThreadInvoker::SetOwnerWindow(Platform::WindowHandle owner)
{
    if (owner == Platform::kNoWindow)
    {
        ReleaseInvokerWindow(hiddenWindow);
        hiddenWindow = Platform::kNoWindow;
        SetWindow(Platform::kNoWindow);
        return true;
    }
    // A window that went with its former owner no longer counts.
    if (Platform::IsWindow(hiddenWindow))
        return true;
    hiddenWindow = CreateInvokerWindow(kThreadInvokerWindowClassLiteral, Platform::Style::Disabled,
        owner, this);
    SetWindow(hiddenWindow);
    return hiddenWindow != Platform::kNoWindow;
}

CWin32ThreadInvoker::~CWin32ThreadInvoker()
{
    ReleaseInvokerWindow(hiddenWindow);
}

} // namespace Mirren::GUI
