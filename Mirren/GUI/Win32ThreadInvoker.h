// The invoker of a foreign window: a hidden, disabled window owned by it carries the commands,
// so that they never pass through the foreign window's own procedure.
#pragma once

#include "Mirren/GUI/Win32ThreadInvokerBase.h"

namespace Mirren::GUI
{

// The hidden window lives on the thread that made it and goes with its owner (the owner's
// top-level window when the owner is a child), after which the invoker refuses commands until it
// is given an owner again. Used on that thread, apart from the invoker's operations.
class CWin32ThreadInvoker : public CWin32ThreadInvokerBase
{
public:
    explicit CWin32ThreadInvoker(Platform::WindowHandle owner);

    // Null releases the hidden window and unbinds. With an owner, a live hidden window stays as
    // it is; otherwise one is made on the calling thread, owned by it, and bound. False when the
    // window system refuses it.
    bool SetOwnerWindow(Platform::WindowHandle owner);

    // Releases the hidden window, then drops what is still pending.
    ~CWin32ThreadInvoker() override;

private:
    Platform::WindowHandle hiddenWindow = Platform::kNoWindow;
};

} // namespace Mirren::GUI
