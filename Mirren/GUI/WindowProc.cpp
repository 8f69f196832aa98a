// Handing an event's message to a window's own procedure.
#include "Mirren/GUI/WindowProc.h"

#include "Mirren/GUI/Events.h"

namespace Mirren::GUI
{

void PassToWindowProc(IWindowProc& windowProc, const IEvent& event)
{
    if (INativeEvent* const native = event.GetNativeEvent())
        windowProc.WindowProc(*native);
}

} // namespace Mirren::GUI
