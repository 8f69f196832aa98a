// The hidden windows that the main-thread and owned-window invokers make for themselves: their
// two per-module classes and the procedure that hands invoker messages to the invoker.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Mirren::GUI
{

class CWin32ThreadInvokerBase;

// Registers the class named after the module prefix and the literal (once it exists, the
// refusal is ignored) and makes a window of it on the calling thread whose messages go to the
// invoker. Null when the window system refuses the window.
[[nodiscard]] Platform::WindowHandle CreateInvokerWindow(const char* classLiteral,
    std::uint32_t style, Platform::WindowHandle parent, CWin32ThreadInvokerBase* invoker);

// Cuts the window off from its invoker, so that messages still on their way to it find none,
// then destroys it (which fails, leaving it inert, for a window of another thread). Nothing for
// null or a dead handle.
void ReleaseInvokerWindow(Platform::WindowHandle window);

} // namespace Mirren::GUI
