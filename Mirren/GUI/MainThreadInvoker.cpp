// Attaching the main-thread invoker to a thread: one message-only window per attaching thread.
#include "Mirren/GUI/MainThreadInvoker.h"

#include "Mirren/GUI/InvokerWindows.h"
#include "Mirren/GUI/WindowClassNames.h"

namespace Mirren::GUI
{

bool CMainThreadInvoker::AttachToCurrentThread()
{
    if (!IsInvokerThread())
    {
        ReleaseInvokerWindow(GetWindow());
        SetWindow(Platform::kNoWindow);
    }
    if (GetWindow() != Platform::kNoWindow)
        return true;
    const Platform::WindowHandle window = CreateInvokerWindow(
        kMainThreadInvokerWindowClassLiteral, 0, Platform::kMessageParent, this);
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
