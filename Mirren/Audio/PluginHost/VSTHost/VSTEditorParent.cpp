// The parent id of hosted VST2 editors. Compiled alone: Xlib's macros must not meet the headers
// of the library's other sources.
#include "Mirren/Audio/PluginHost/VSTHost/VSTEditorParent.h"

#include "Platform/X11/X11Desktop.h"

#include <X11/Xlib.h>

namespace Mirren::Audio::VSTHost
{

std::uint64_t GetEditorParentId(Platform::WindowHandle window)
{
    if (!Platform::X11::IsOpen())
        return static_cast<std::uint64_t>(window);
    const std::uint64_t xid = Platform::X11::GetXWindow(window);
    // The effect makes its window in this one through a connection of its own; a parent the
    // server does not know yet would make that connection end the process.
    if (xid != 0)
        XSync(Platform::X11::GetDisplay(), False);
    return xid;
}

} // namespace Mirren::Audio::VSTHost
