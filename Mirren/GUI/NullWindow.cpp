// The hidden null window: invisible from construction, marked while its native window is made.
#include "Mirren/GUI/NullWindow.h"

#include "Mirren/GUI/WindowProperties.h"

namespace Mirren::GUI
{

CNullWindow::CNullWindow() : CWidgetEventsTarget(CWindow::GetWidgetEventsTarget())
{
    SetVisible(false);
}

bool CNullWindow::OnCreate(const IWindowCreateEvent& event)
{
    SetNullWindow(GetNativeHandle(), true);
    return CWidgetEventsTarget::OnCreate(event);
}

} // namespace Mirren::GUI
