// Where a widget's mouse input goes: the handler interface, and the chaining base that concrete
// mouse controls derive from to handle some calls and pass the rest down their chain.
#pragma once

namespace Mirren::GUI
{

class IEvent;
class IMouseEvent;
class IMouseWheelEvent;

// Called on the GUI thread. The middle button has no handler of its own.
class IMouseTarget
{
public:
    virtual void OnLeftButtonDown(const IMouseEvent& event) = 0;
    virtual void OnLeftButtonUp(const IMouseEvent& event) = 0;
    // After OnLeftButtonUp when the press happened in the same widget.
    virtual void OnLeftClick(const IMouseEvent& event) = 0;
    virtual void OnLeftDoubleClick(const IMouseEvent& event) = 0;
    virtual void OnRightButtonDown(const IMouseEvent& event) = 0;
    virtual void OnRightButtonUp(const IMouseEvent& event) = 0;
    // After OnRightButtonUp when the press happened in the same widget.
    virtual void OnRightClick(const IMouseEvent& event) = 0;
    virtual void OnRightDoubleClick(const IMouseEvent& event) = 0;
    virtual void OnMouseEnter(const IMouseEvent& event) = 0;
    // Over the widget, or anywhere while it holds the capture.
    virtual void OnMouseMove(const IMouseEvent& event) = 0;
    virtual void OnMouseHover(const IMouseEvent& event) = 0;
    // A plain event: leaving has no position.
    virtual void OnMouseLeave(const IEvent& event) = 0;
    // A move with a button down. True when the target consumed the motion; false lets the widget
    // start a native drag and drop.
    virtual bool OnMouseDrag(const IMouseEvent& event) = 0;
    virtual void OnMouseWheel(const IMouseWheelEvent& event) = 0;
    virtual ~IMouseTarget() {}
};

// Forwards every call to the next target, when there is one. A derived control overrides the
// handlers it needs; one that does not call the base there hides the event from the rest of the
// chain. Without a next target every event is ignored and OnMouseDrag answers false.
class CMouseTarget : public IMouseTarget
{
public:
    // The next target is not owned and must outlive this one; null ends the chain.
    explicit CMouseTarget(IMouseTarget* next = nullptr) : next(next) {}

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
    IMouseTarget* const next;
};

} // namespace Mirren::GUI
