// The default events target: the event's native message goes to the default processing, whose
// answer the message keeps as its result.
#include "Mirren/GUI/NativeWidgetEventsHandler.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/WindowProc.h"

namespace Mirren::GUI
{

void CNativeWidgetEventsHandler::PassOn(const IEvent& event)
{
    if (INativeEvent* const native = event.GetNativeEvent())
        windowProc.WindowProc(*native);
}

void CNativeWidgetEventsHandler::OnSize(const ISizeEvent& event)
{
    PassOn(event);
}

void CNativeWidgetEventsHandler::OnMove(const IPositionEvent& event)
{
    PassOn(event);
}

void CNativeWidgetEventsHandler::OnEnable(const IEnableEvent& event)
{
    PassOn(event);
}

void CNativeWidgetEventsHandler::OnEvent(const IEvent& event)
{
    PassOn(event);
}

bool CNativeWidgetEventsHandler::OnCreate(const IWindowCreateEvent&)
{
    return true;
}

void CNativeWidgetEventsHandler::OnDestroy(const IEvent& event)
{
    PassOn(event);
}

void CNativeWidgetEventsHandler::OnOwnerChange(const IEvent&) {}

} // namespace Mirren::GUI
