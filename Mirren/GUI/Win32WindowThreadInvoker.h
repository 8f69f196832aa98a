// The invoker of a framework window or windowed widget: its commands travel through the window's
// own procedure.
#pragma once

#include "Mirren/GUI/Win32ThreadInvokerBase.h"

namespace Mirren::GUI
{

// The mechanism as it is. The window's procedure hands it the invoker messages meant for it, binds
// it when the native window exists, calls RunPendingAndDetach at the window's destruction and
// DiscardPending once the window is gone.
class CWin32WindowThreadInvoker : public CWin32ThreadInvokerBase
{
};

} // namespace Mirren::GUI
