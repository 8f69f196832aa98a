// The default events target: the event's native message goes to the default processing, whose
// answer the message keeps as its result.
#include "Mirren/GUI/NativeWidgetEventsHandler.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/WindowProc.h"

namespace Mirren::GUI
{

void CNativeWidgetEventsHandler::OnSize(const ISizeEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeWidgetEventsHandler::OnMove(const IPositionEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeWidgetEventsHandler::OnEnable(const IEnableEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeWidgetEventsHandler::OnEvent(const IEvent& event)
{
    PassToWindowProc(windowProc, event);
}

bool CNativeWidgetEventsHandler::OnCreate(const IWindowCreateEvent&)
{
    return true;
}

void CNativeWidgetEventsHandler::OnDestroy(const IEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeWidgetEventsHandler::OnOwnerChange(const IEvent&) {}

} // namespace Mirren::GUI
