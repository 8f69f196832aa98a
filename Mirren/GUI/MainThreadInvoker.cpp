// Attaching the main-thread invoker to a thread: one message-only window per attaching thread.
#include "Mirren/GUI/MainThreadInvoker.h"

#include "Mirren/GUI/InvokerWindows.h"
#include "Mirren/GUI/WindowClassNames.h"

namespace Mirren::GUI
{

bool CMainThreadInvoker::AttachToCurrentThread()
{
    // Only a former window can leave records pending: an unbound invoker refuses commands.
    const bool hasFormerWindow = !IsInvokerThread() && GetWindow() != Platform::kNoWindow;
    if (!IsInvokerThread())
    {
        ReleaseInvokerWindow(GetWindow());
        SetWindow(Platform::kNoWindow);
    }
    if (GetWindow() != Platform::kNoWindow)
        return true;
    const Platform::WindowHandle window = CreateInvokerWindow(
        kMainThreadInvokerWindowClassLiteral, 0, Platform::kMessageParent, this);
    // A first attachment runs nothing, and so takes no execution lock: its owner may attach
    // it under a lock of its own that the invoker's commands take.
    if (hasFormerWindow)
        RunPendingAndDetach();
    if (window == Platform::kNoWindow)
        return false;
    SetWindow(window);
    return true;
}

CMainThreadInvoker::~CMainThreadInvoker()
{
    ReleaseInvokerWindow(GetWindow());
}

} // namespace Mirren::GUI
