// The mouse input of a light widget: keeps the mouse-over and auto-focus flags and the state,
// fires the widget's input events around the widget's mouse handler chain.
#pragma once

#include "Mirren/GUI/LightWidgetBase.h"
#include "Mirren/GUI/MouseTarget.h"

namespace Mirren::GUI
{

class IWidget;

// Whether a light widget over the window may take the focus on its own: the window exists, does
// not hold the mouse capture and its top-level window is the active window.
[[nodiscard]] bool MayAutoFocusIn(IWidget* window);

// A member of its widget; GUI thread only. Each handler updates the widget's flags and state,
// calls the widget's GetMouseHandler and fires the widget's events in the order that listeners
// see the handler's result.
class CLightWidget::CLightMouseTarget final : public IMouseTarget
{
public:
    explicit CLightMouseTarget(CLightWidget& widget) : widget(widget) {}

    [[nodiscard]] bool IsMouseOver() const { return mouseOver; }
    [[nodiscard]] bool IsAutoFocus() const { return autoFocus; }
    void SetAutoFocusFlag(bool isAutoFocus) { autoFocus = isAutoFocus; }

    void OnLeftButtonDown(const IMouseEvent& event) override;
    void OnLeftButtonUp(const IMouseEvent& event) override;
    void OnLeftClick(const IMouseEvent& event) override;
    void OnLeftDoubleClick(const IMouseEvent& event) override;
    void OnRightButtonDown(const IMouseEvent& event) override;
    void OnRightButtonUp(const IMouseEvent& event) override;
    void OnRightClick(const IMouseEvent& event) override;
    void OnRightDoubleClick(const IMouseEvent& event) override;
    void OnMouseEnter(const IMouseEvent& event) override;
    void OnMouseMove(const IMouseEvent& event) override;
    void OnMouseHover(const IMouseEvent& event) override;
    void OnMouseLeave(const IEvent& event) override;
    bool OnMouseDrag(const IMouseEvent& event) override;
    void OnMouseWheel(const IMouseWheelEvent& event) override;

private:
    void SetMouseOver(bool isMouseOver);
    // A press: the widget is under the mouse and takes the focus before its handler sees it.
    void PressBefore(const IMouseEvent& event);
    void FireInput(const IEvent& event);

    CLightWidget& widget;
    bool mouseOver = false;
    bool autoFocus = false;
};

} // namespace Mirren::GUI
