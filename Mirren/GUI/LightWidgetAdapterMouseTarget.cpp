// Mouse routing into a hosted light widget tree.
#include "Mirren/GUI/LightWidgetAdapterMouseTarget.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/InputManager.h"
#include "Mirren/GUI/LightMouseTarget.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/LightWidgetSearch.h"
#include "Mirren/GUI/TranslatedMouseEvent.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WindowGeometry.h"

namespace Mirren::GUI
{

using Private::CTranslatedMouseEvent;

// Routes the window's mouse events to single light widgets, with positions moved into each
// widget's coordinates. A press makes the widget under it the capture, which then receives moves,
// drags and releases wherever the pointer is, until no button is down. Hover is kept separately as
// the widget last sent OnMouseEnter, and moves, drags and leaving the window keep enter and leave
// calls paired around it. The capture itself is stored in the input manager, so both classes see
// the same one.
ILightWidget* CLightWidgetAdapter::CMouseTarget::GetCapture() const
{
    return inputManager != nullptr ? inputManager->GetCapture() : nullptr;
}

void CLightWidgetAdapter::CMouseTarget::SetCapture(ILightWidget* widget)
{
    // The input manager is set only after this object is built; until then there is no capture,
    // and setting one does nothing.
    if (inputManager != nullptr)
        inputManager->SetCapture(widget);
}

ILightWidget* CLightWidgetAdapter::CMouseTarget::CaptureOrUnder(const Core::C2DPoint& point)
{
    ILightWidget* capture = GetCapture();
    return capture != nullptr ? capture : FindMouseTarget(root, point);
}

void CLightWidgetAdapter::CMouseTarget::OnButtonDown(const IMouseEvent& event, EButton button)
{
    const Core::C2DPoint point = event.GetPosition();
    ILightWidget* widget = FindMouseTarget(root, point);
    // The search ignores an earlier capture and its result is stored even when null, so a press
    // over no widget ends the old capture.
    SetCapture(widget);
    if (widget == nullptr)
        return;
    const auto translated = CTranslatedMouseEvent::ForWidget(event, *widget);
    if (button == EButton::kLeft)
        widget->GetMouseTarget()->OnLeftButtonDown(translated);
    else
        widget->GetMouseTarget()->OnRightButtonDown(translated);
    // A widget that accepts the focus is left to take it in its own handler. For the others, the
    // focus goes to the focusable widget found at the same point, if there is one.
    if (widget->AcceptsFocus())
        return;
    if (ILightWidget* focusable = FindFocusTarget(root, point))
        focusable->SetFocus(true);
}

void CLightWidgetAdapter::CMouseTarget::OnButtonUp(const IMouseEvent& event, EButton button)
{
    if (ILightWidget* target = CaptureOrUnder(event.GetPosition()))
    {
        // Noted before the handlers run, because a click needs the widget to have been the capture
        // before the release and to be so still after it.
        const bool isCapture = target == GetCapture();
        const auto translated = CTranslatedMouseEvent::ForWidget(event, *target);
        IMouseTarget& mouse = *target->GetMouseTarget();
        if (button == EButton::kLeft)
            mouse.OnLeftButtonUp(translated);
        else
            mouse.OnRightButtonUp(translated);
        // The handler may have ended the capture or removed the widget: ask again.
        if (isCapture && target == GetCapture())
        {
            if (button == EButton::kLeft)
                mouse.OnLeftClick(translated);
            else
                mouse.OnRightClick(translated);
        }
    }
    // With both buttons held, letting go of one keeps the capture, so the other release still
    // reaches the same widget. The last release ends it, even when no widget was found.
    if (!event.IsAnyButtonDown())
        SetCapture(nullptr);
}

void CLightWidgetAdapter::CMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    OnButtonDown(event, EButton::kLeft);
}

void CLightWidgetAdapter::CMouseTarget::OnLeftButtonUp(const IMouseEvent& event)
{
    OnButtonUp(event, EButton::kLeft);
}

void CLightWidgetAdapter::CMouseTarget::OnRightButtonDown(const IMouseEvent& event)
{
    OnButtonDown(event, EButton::kRight);
}

void CLightWidgetAdapter::CMouseTarget::OnRightButtonUp(const IMouseEvent& event)
{
    OnButtonUp(event, EButton::kRight);
}

void CLightWidgetAdapter::CMouseTarget::OnLeftDoubleClick(const IMouseEvent& event)
{
    // The capture plays no part here, whereas a right double click goes to the captured widget
    // first.
    ILightWidget* widget = FindMouseTarget(root, event.GetPosition());
    if (widget == nullptr)
        return;
    widget->GetMouseTarget()->OnLeftDoubleClick(CTranslatedMouseEvent::ForWidget(event, *widget));
}

void CLightWidgetAdapter::CMouseTarget::OnRightDoubleClick(const IMouseEvent& event)
{
    ILightWidget* widget = CaptureOrUnder(event.GetPosition());
    if (widget == nullptr)
        return;
    widget->GetMouseTarget()->OnRightDoubleClick(CTranslatedMouseEvent::ForWidget(event, *widget));
}

void CLightWidgetAdapter::CMouseTarget::OnMouseEnter(const IMouseEvent& event)
{
    // The mouse comes from outside the window, so an old hover is dropped without a leave call.
    hover = nullptr;
    const Core::C2DPoint point = event.GetPosition();
    ILightWidget* widget = FindMouseTarget(root, point);
    if (widget == nullptr)
        return;
    widget->GetMouseTarget()->OnMouseEnter(CTranslatedMouseEvent::ForWidget(event, *widget));
    hover = widget;
    // Entering can move the focus without a click, but only to a widget that asks for auto-focus,
    // and not when the entered widget accepts the focus itself.
    if (widget->AcceptsFocus() || !MayAutoFocusIn(root.GetParentWidget()))
        return;
    ILightWidget* focusable = FindFocusTarget(root, point);
    if (focusable != nullptr && focusable->IsAutoFocus())
        focusable->SetFocus(true);
}

void CLightWidgetAdapter::CMouseTarget::LeaveHover(const IMouseEvent& event)
{
    // Callers make sure that hover is not null. It is cleared before the call, so the widget is no
    // longer the hover while it handles the leave.
    ILightWidget* left = hover;
    hover = nullptr;
    // Leaving has no position: the widget gets a plain event over the move's message.
    if (INativeEvent* native = event.GetNativeEvent())
        left->GetMouseTarget()->OnMouseLeave(Private::CEvent(*native));
    else
        left->GetMouseTarget()->OnMouseLeave(Private::CDummyEvent());
}

void CLightWidgetAdapter::CMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    ILightWidget* target = CaptureOrUnder(event.GetPosition());
    const bool isCapture = target != nullptr && target == GetCapture();
    // No widget is captured or under the pointer, so all that can be left to do is to end the
    // hover.
    if (target == nullptr)
    {
        if (hover != nullptr)
            LeaveHover(event);
        return;
    }
    const auto translated = CTranslatedMouseEvent::ForWidget(event, *target);
    const bool isInside = target->HitTest(translated.GetPosition());
    // Dragging out of a captured button: the first move outside sends OnMouseLeave here and then
    // OnMouseMove below, later ones only OnMouseMove. Back inside, the hover is null and the last
    // lines send OnMouseEnter.
    if (isCapture && target->IsMouseOver() && !isInside)
    {
        // The pointer left the captured widget.
        hover = nullptr;
        target->GetMouseTarget()->OnMouseLeave(translated);
    }
    // Passing from one widget to its neighbour ends the first hover here; the neighbour then gets
    // OnMouseEnter for this event and OnMouseMove from the next one on.
    if (hover != nullptr && hover != target)
        LeaveHover(event);
    if (hover != nullptr)
    {
        target->GetMouseTarget()->OnMouseMove(translated);
        return;
    }
    if (isCapture && !isInside)
    {
        // A captured widget follows the mouse outside itself without becoming the hover.
        target->GetMouseTarget()->OnMouseMove(translated);
        return;
    }
    // Set before the call, so the widget already counts as the hover in its own enter handler.
    hover = target;
    target->GetMouseTarget()->OnMouseEnter(translated);
}

void CLightWidgetAdapter::CMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    // A resting mouse is reported to the widget under it, even while another one has the capture.
    if (ILightWidget* widget = FindMouseTarget(root, event.GetPosition()))
        widget->GetMouseTarget()->OnMouseHover(CTranslatedMouseEvent::ForWidget(event, *widget));
}

void CLightWidgetAdapter::CMouseTarget::OnMouseLeave(const IEvent& event)
{
    // While the window holds the native capture, leaving it does not end the press, so the
    // captured widget goes on getting events.
    if (!host.IsMouseCaptured())
        SetCapture(nullptr);
    if (hover == nullptr)
        return;
    ILightWidget* left = hover;
    hover = nullptr;
    left->GetMouseTarget()->OnMouseLeave(event);
}

bool CLightWidgetAdapter::CMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    ILightWidget* capture = GetCapture();
    // Without a captured widget there is nothing to drag, and false reports the event as not
    // consumed.
    if (capture == nullptr)
        return false;
    const auto translated = CTranslatedMouseEvent::ForWidget(event, *capture);
    // The enter call comes before the drag and the leave call after it, so a pointer coming back
    // in gives enter, then drag, and one going out gives drag, then leave.
    if (hover == nullptr && capture->HitTest(translated.GetPosition()))
    {
        hover = capture;
        capture->GetMouseTarget()->OnMouseEnter(translated);
    }
    const bool isConsumed = capture->GetMouseTarget()->OnMouseDrag(translated);
    // The hit test is repeated because the drag handler may have changed the widget.
    if (hover != nullptr && capture->IsMouseOver() && !capture->HitTest(translated.GetPosition()))
    {
        hover = nullptr;
        capture->GetMouseTarget()->OnMouseLeave(translated);
    }
    return isConsumed;
}

ILightWidget* CLightWidgetAdapter::CMouseTarget::FindWheelTarget() const
{
    Core::C2DPoint point;
    // The wheel goes by the cursor's current position and not by the event: first the widget under
    // it if that accepts the focus, then a focusable one at the point. The focus widget is the
    // last choice, also used when the position cannot be had.
    if (GetCursorPosition(point) && ScreenToClientPoint(host.GetNativeHandle(), point))
    {
        ILightWidget* const widget = FindMouseTarget(root, point);
        if (widget != nullptr && widget->AcceptsFocus())
            return widget;
        if (ILightWidget* const focusable = FindFocusTarget(root, point))
            return focusable;
    }
    return inputManager != nullptr ? inputManager->GetFocus() : nullptr;
}

void CLightWidgetAdapter::CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    // The event is handed on as it came, without moving its position into the widget.
    if (ILightWidget* const target = FindWheelTarget())
        target->GetMouseTarget()->OnMouseWheel(event);
}

} // namespace Mirren::GUI
