// The mouse input of a light widget host: finds the light widget each event belongs to (the
// capture, the widget under the mouse) and derives enter, leave and clicks.
#pragma once

#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/MouseTarget.h"

namespace Mirren::Core
{
struct C2DPoint;
}

namespace Mirren::GUI
{

class IInputManager;
class ILightWidget;
class IWidget;

// A member of the host, called by the host window with events in its client coordinates, which
// are the root's. GUI thread only.
class CLightWidgetAdapter::CMouseTarget final : public IMouseTarget
{
public:
    CMouseTarget(IWidget& host, ILightWidget& root) : host(host), root(root) {}
    CMouseTarget(const CMouseTarget&) = delete;
    CMouseTarget& operator=(const CMouseTarget&) = delete;

    // Set once by the host after both exist.
    void SetInputManager(IInputManager* manager) { inputManager = manager; }
    // The light widget the mouse is over; null when none.
    [[nodiscard]] ILightWidget* GetHover() const { return hover; }
    void ClearHover() { hover = nullptr; }

    // A press captures the widget under the mouse (none over empty space) and focuses it, or
    // the top-most focusable widget under it.
    void OnLeftButtonDown(const IMouseEvent& event) override;
    // The release and the click go to the capture wherever the mouse is; the capture ends with
    // the last button.
    void OnLeftButtonUp(const IMouseEvent& event) override;
    // Clicks are derived from presses and releases: the host's own are ignored.
    void OnLeftClick(const IMouseEvent&) override {}
    void OnLeftDoubleClick(const IMouseEvent& event) override;
    void OnRightButtonDown(const IMouseEvent& event) override;
    void OnRightButtonUp(const IMouseEvent& event) override;
    void OnRightClick(const IMouseEvent&) override {}
    void OnRightDoubleClick(const IMouseEvent& event) override;
    void OnMouseEnter(const IMouseEvent& event) override;
    void OnMouseMove(const IMouseEvent& event) override;
    void OnMouseHover(const IMouseEvent& event) override;
    void OnMouseLeave(const IEvent& event) override;
    // Only the capture is dragged; false (a native drag may start) without one.
    bool OnMouseDrag(const IMouseEvent& event) override;
    // The wheel goes to the widget under the mouse that a press there would focus, whether or
    // not the editor has the focus; over no such widget, to the focus widget.
    void OnMouseWheel(const IMouseWheelEvent& event) override;

private:
    enum class EButton
    {
        kLeft,
        kRight,
    };
    void OnButtonDown(const IMouseEvent& event, EButton button);
    void OnButtonUp(const IMouseEvent& event, EButton button);
    // What the wheel turns: the widget under the pointer as a press would focus it, else the
    // focus widget; null when neither exists.
    [[nodiscard]] ILightWidget* FindWheelTarget() const;
    // The capture, else the widget under the point.
    [[nodiscard]] ILightWidget* CaptureOrUnder(const Core::C2DPoint& point);
    [[nodiscard]] ILightWidget* GetCapture() const;
    void SetCapture(ILightWidget* widget);
    // The hover leaves: another widget takes the mouse or none is under it.
    void LeaveHover(const IMouseEvent& event);

    IWidget& host;
    ILightWidget& root;
    IInputManager* inputManager = nullptr;
    ILightWidget* hover = nullptr;
};

} // namespace Mirren::GUI
