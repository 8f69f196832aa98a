// The default mouse target of a windowed widget: each event's message goes back to the native
// window's default processing, so that a widget without a mouse control behaves like a plain
// native window.
#pragma once

#include "Mirren/GUI/MouseTarget.h"

namespace Mirren::GUI
{

class IWindowProc;

// GUI thread only.
class CNativeMouseTarget final : public IMouseTarget
{
public:
    // The window procedure is not owned and must outlive the target.
    explicit CNativeMouseTarget(IWindowProc& windowProc) : windowProc(windowProc) {}

    void OnLeftButtonDown(const IMouseEvent& event) override;
    void OnLeftButtonUp(const IMouseEvent& event) override;
    // Nothing: a click has no message of its own.
    void OnLeftClick(const IMouseEvent& event) override;
    void OnLeftDoubleClick(const IMouseEvent& event) override;
    void OnRightButtonDown(const IMouseEvent& event) override;
    void OnRightButtonUp(const IMouseEvent& event) override;
    // Nothing: a click has no message of its own.
    void OnRightClick(const IMouseEvent& event) override;
    void OnRightDoubleClick(const IMouseEvent& event) override;
    // Nothing: entering has no message of its own.
    void OnMouseEnter(const IMouseEvent& event) override;
    void OnMouseMove(const IMouseEvent& event) override;
    void OnMouseHover(const IMouseEvent& event) override;
    void OnMouseLeave(const IEvent& event) override;
    // False and nothing else: the widget may start a native drag and drop.
    bool OnMouseDrag(const IMouseEvent& event) override;
    void OnMouseWheel(const IMouseWheelEvent& event) override;

private:
    IWindowProc& windowProc;
};

} // namespace Mirren::GUI
