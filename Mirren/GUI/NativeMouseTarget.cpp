// The default mouse target: the event's native message goes to the default processing, whose
// answer the message keeps as its result.
#include "Mirren/GUI/NativeMouseTarget.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/WindowProc.h"

namespace Mirren::GUI
{

void CNativeMouseTarget::PassOn(const IEvent& event)
{
    if (INativeEvent* const native = event.GetNativeEvent())
        windowProc.WindowProc(*native);
}

void CNativeMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    PassOn(event);
}

void CNativeMouseTarget::OnLeftButtonUp(const IMouseEvent& event)
{
    PassOn(event);
}

void CNativeMouseTarget::OnLeftClick(const IMouseEvent&) {}

void CNativeMouseTarget::OnLeftDoubleClick(const IMouseEvent& event)
{
    PassOn(event);
}

void CNativeMouseTarget::OnRightButtonDown(const IMouseEvent& event)
{
    PassOn(event);
}

void CNativeMouseTarget::OnRightButtonUp(const IMouseEvent& event)
{
    PassOn(event);
}

void CNativeMouseTarget::OnRightClick(const IMouseEvent&) {}

void CNativeMouseTarget::OnRightDoubleClick(const IMouseEvent& event)
{
    PassOn(event);
}

void CNativeMouseTarget::OnMouseEnter(const IMouseEvent&) {}

void CNativeMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    PassOn(event);
}

void CNativeMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    PassOn(event);
}

void CNativeMouseTarget::OnMouseLeave(const IEvent& event)
{
    PassOn(event);
}

bool CNativeMouseTarget::OnMouseDrag(const IMouseEvent&)
{
    return false;
}

void CNativeMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    PassOn(event);
}

} // namespace Mirren::GUI
