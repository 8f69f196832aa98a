// The chaining mouse target: each call goes on to the next target, or nowhere at the chain's end.
#include "Mirren/GUI/MouseTarget.h"

namespace Mirren::GUI
{

// Passes each mouse call, with the same event object, to the next target in a singly linked chain.
// Control runs synchronously down the chain until an override does not call its base or a target
// has no successor. The link is set at construction and no call changes it, so the handlers keep
// no state between events and rely on no order of calls.
void CMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    if (next != nullptr)
        next->OnLeftButtonDown(event);
}

void CMouseTarget::OnLeftButtonUp(const IMouseEvent& event)
{
    if (next != nullptr)
        next->OnLeftButtonUp(event);
}

void CMouseTarget::OnLeftClick(const IMouseEvent& event)
{
    if (next != nullptr)
        next->OnLeftClick(event);
}

void CMouseTarget::OnLeftDoubleClick(const IMouseEvent& event)
{
    if (next != nullptr)
        next->OnLeftDoubleClick(event);
}

void CMouseTarget::OnRightButtonDown(const IMouseEvent& event)
{
    if (next != nullptr)
        next->OnRightButtonDown(event);
}

void CMouseTarget::OnRightButtonUp(const IMouseEvent& event)
{
    if (next != nullptr)
        next->OnRightButtonUp(event);
}

void CMouseTarget::OnRightClick(const IMouseEvent& event)
{
    if (next != nullptr)
        next->OnRightClick(event);
}

void CMouseTarget::OnRightDoubleClick(const IMouseEvent& event)
{
    if (next != nullptr)
        next->OnRightDoubleClick(event);
}

void CMouseTarget::OnMouseEnter(const IMouseEvent& event)
{
    if (next != nullptr)
        next->OnMouseEnter(event);
}

void CMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    if (next != nullptr)
        next->OnMouseMove(event);
}

void CMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    if (next != nullptr)
        next->OnMouseHover(event);
}

void CMouseTarget::OnMouseLeave(const IEvent& event)
{
    if (next != nullptr)
        next->OnMouseLeave(event);
}

// The one handler with an answer, which comes back unchanged through the forwarding targets. The
// null test comes first, so the end of the chain answers false without a call. An override that
// drops the next target's true would let the widget start a native drag although the motion was
// consumed.
bool CMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    return next != nullptr && next->OnMouseDrag(event);
}

void CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    if (next != nullptr)
        next->OnMouseWheel(event);
}

} // namespace Mirren::GUI
