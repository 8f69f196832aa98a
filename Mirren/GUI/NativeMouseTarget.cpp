// The default mouse target: the event's native message goes to the default processing, whose
// answer the message keeps as its result.
#include "Mirren/GUI/NativeMouseTarget.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/WindowProc.h"

namespace Mirren::GUI
{

// Hands button, double-click, move, hover, leave and wheel events to the window procedure through
// one shared helper. Clicks, entering and drags stop here without reaching it. The target holds
// only the reference to that procedure, so each event is handled independently of those before it.
void CNativeMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeMouseTarget::OnLeftButtonUp(const IMouseEvent& event)
{
    PassToWindowProc(windowProc, event);
}

// The release has already gone through OnLeftButtonUp when a click is reported, so the default
// processing has had its turn.
void CNativeMouseTarget::OnLeftClick(const IMouseEvent&) {}

void CNativeMouseTarget::OnLeftDoubleClick(const IMouseEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeMouseTarget::OnRightButtonDown(const IMouseEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeMouseTarget::OnRightButtonUp(const IMouseEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeMouseTarget::OnRightClick(const IMouseEvent&) {}

void CNativeMouseTarget::OnRightDoubleClick(const IMouseEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeMouseTarget::OnMouseEnter(const IMouseEvent&) {}

void CNativeMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    PassToWindowProc(windowProc, event);
}

void CNativeMouseTarget::OnMouseLeave(const IEvent& event)
{
    PassToWindowProc(windowProc, event);
}

// Answers false whatever the event holds and does not forward it, so a drag reported here adds no
// call to the default processing.
bool CNativeMouseTarget::OnMouseDrag(const IMouseEvent&)
{
    return false;
}

void CNativeMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    PassToWindowProc(windowProc, event);
}

} // namespace Mirren::GUI
