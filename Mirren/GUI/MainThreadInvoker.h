// The invoker through which the plug-in's core reaches the GUI thread of its host: a hidden
// message-only window of its own on the thread that attached it.
#pragma once

#include "Mirren/GUI/Win32ThreadInvokerBase.h"

namespace Mirren::GUI
{

// Built unbound; its owners attach it from the thread that is to run the commands before they use
// it. The window's queue is that thread's: whoever runs the thread pumps it.
class CMainThreadInvoker : public CWin32ThreadInvokerBase
{
public:
    CMainThreadInvoker() = default;

    // Makes the calling thread the invoker's thread. Again on that thread it changes nothing.
    // From another thread it drops the former window (destroyed when it is this thread's, left
    // inert otherwise), makes a new one here and first runs, here, what was still pending.
    // False when the window system refuses the window: the invoker then stays unbound.
    bool AttachToCurrentThread();

    // Releases the window, then drops what is still pending.
    ~CMainThreadInvoker() override;
};

} // namespace Mirren::GUI
