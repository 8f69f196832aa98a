// The forwarding listener: every life-cycle event goes on to the target, the base events through
// its base view.
#include "Mirren/GUI/WidgetEventsForwarder.h"

namespace Mirren::GUI
{

void CWidgetEventsTarget::OnSize(const ISizeEvent& event)
{
    static_cast<IWidgetBaseEventsTarget&>(target).OnSize(event);
}

void CWidgetEventsTarget::OnMove(const IPositionEvent& event)
{
    static_cast<IWidgetBaseEventsTarget&>(target).OnMove(event);
}

void CWidgetEventsTarget::OnEnable(const IEnableEvent& event)
{
    static_cast<IWidgetBaseEventsTarget&>(target).OnEnable(event);
}

void CWidgetEventsTarget::OnEvent(const IEvent& event)
{
    static_cast<IWidgetBaseEventsTarget&>(target).OnEvent(event);
}

bool CWidgetEventsTarget::OnCreate(const IWindowCreateEvent& event)
{
    return target.OnCreate(event);
}

void CWidgetEventsTarget::OnDestroy(const IEvent& event)
{
    target.OnDestroy(event);
}

void CWidgetEventsTarget::OnOwnerChange(const IEvent& event)
{
    target.OnOwnerChange(event);
}

} // namespace Mirren::GUI
