// The mouse input of a light widget around its handler chain.
#include "Mirren/GUI/LightMouseTarget.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Platform/Focus.h"

namespace Mirren::GUI
{

// Surrounds a light widget's mouse handler with its flags, state, focus and events. Presses mark
// the widget as under the mouse, fire the input event and take the focus before the handler runs;
// releases, clicks, moves and wheel turns reach the handler first. Entering may also take the
// focus, but only for an auto-focus widget whose parent window passes the check here: it exists,
// does not hold the capture and belongs to the active top-level window.
bool MayAutoFocusIn(IWidget* window)
{
    if (window == nullptr)
        return false;
    const Platform::WindowHandle handle = window->GetNativeHandle();
    if (handle == Platform::kNoWindow || GetMouseCapture() == handle)
        return false;
    return GetTopLevelAncestor(handle) == Platform::GetActiveWindow();
}

void CLightWidget::CLightMouseTarget::SetMouseOver(bool isMouseOver)
{
    // Set before UpdateState, so that IsMouseOver already answers with the new value while the
    // state is refreshed.
    mouseOver = isMouseOver;
    widget.UpdateState();
}

void CLightWidget::CLightMouseTarget::FireInput(const IEvent& event)
{
    widget.inputEvent.Notify(event);
}

void CLightWidget::CLightMouseTarget::PressBefore(const IMouseEvent& event)
{
    // A press proves that the mouse is over the widget even if no enter came before it.
    // mouseOverChangedEvent is not fired from here; only enter and leave do that.
    SetMouseOver(true);
    FireInput(event);
    widget.SetFocus(true);
}

void CLightWidget::CLightMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    PressBefore(event);
    widget.GetMouseHandler().OnLeftButtonDown(event);
    // The input event already fired in PressBefore, so only the button event is left for after the
    // handler.
    widget.buttonEvent.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnLeftButtonUp(const IMouseEvent& event)
{
    widget.GetMouseHandler().OnLeftButtonUp(event);
    FireInput(event);
    widget.buttonEvent.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnLeftClick(const IMouseEvent& event)
{
    widget.GetMouseHandler().OnLeftClick(event);
    FireInput(event);
    widget.buttonEvent.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnLeftDoubleClick(const IMouseEvent& event)
{
    widget.GetMouseHandler().OnLeftDoubleClick(event);
    FireInput(event);
    widget.buttonEvent.Notify(event);
    // Listeners of buttonEvent hear the double click too, just before those of doubleClickEvent.
    widget.doubleClickEvent.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnRightButtonDown(const IMouseEvent& event)
{
    PressBefore(event);
    widget.GetMouseHandler().OnRightButtonDown(event);
    widget.buttonEvent.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnRightButtonUp(const IMouseEvent& event)
{
    widget.GetMouseHandler().OnRightButtonUp(event);
    FireInput(event);
    widget.buttonEvent.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnRightClick(const IMouseEvent& event)
{
    widget.GetMouseHandler().OnRightClick(event);
    // Unlike a left click, a right click fires no buttonEvent; its listeners follow the right
    // button through press and release.
    FireInput(event);
}

void CLightWidget::CLightMouseTarget::OnRightDoubleClick(const IMouseEvent& event)
{
    widget.GetMouseHandler().OnRightDoubleClick(event);
    FireInput(event);
}

void CLightWidget::CLightMouseTarget::OnMouseEnter(const IMouseEvent& event)
{
    SetMouseOver(true);
    FireInput(event);
    widget.mouseOverChangedEvent.Notify();
    // The focus is taken after the mouse-over listeners have run and before the handler, which
    // therefore sees the enter after the focus request.
    if (autoFocus && MayAutoFocusIn(widget.GetParentWidget()))
        widget.SetFocus(true);
    widget.GetMouseHandler().OnMouseEnter(event);
}

void CLightWidget::CLightMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    widget.GetMouseHandler().OnMouseMove(event);
    FireInput(event);
    widget.moveEvent.Notify(event.GetPosition());
}

void CLightWidget::CLightMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    SetMouseOver(true);
    widget.GetMouseHandler().OnMouseHover(event);
    FireInput(event);
    widget.hoverEvent.Notify(event.GetPosition());
}

void CLightWidget::CLightMouseTarget::OnMouseLeave(const IEvent& event)
{
    // Cleared first, so the handler and all listeners of the leave find IsMouseOver false.
    SetMouseOver(false);
    widget.GetMouseHandler().OnMouseLeave(event);
    FireInput(event);
    widget.mouseOverChangedEvent.Notify();
}

bool CLightWidget::CLightMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    // The answer is kept so that input listeners are told of the drag whether or not the handler
    // consumed it.
    const bool isConsumed = widget.GetMouseHandler().OnMouseDrag(event);
    FireInput(event);
    return isConsumed;
}

void CLightWidget::CLightMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    widget.GetMouseHandler().OnMouseWheel(event);
    FireInput(event);
    widget.wheelEvent.Notify(event);
}

} // namespace Mirren::GUI
