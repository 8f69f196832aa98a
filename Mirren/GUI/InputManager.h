// The input bookkeeping of a tree of light widgets: which one has the keyboard focus, the mouse
// capture and the hover, and what the tree registers for drag and drop with its host window.
#pragma once

namespace Mirren::GUI
{

class ILightWidget;

// Owned by the windowed widget that hosts the tree; light widgets only point at it. Used on the
// GUI thread.
class IInputManager
{
public:
    // Gives the focus to the widget (null: to none) and answers the previous focus.
    virtual ILightWidget* SetFocus(ILightWidget* widget) = 0;
    [[nodiscard]] virtual ILightWidget* GetFocus() = 0;
    // Lets an auto-focus widget that now lies under the resting mouse take the focus.
    virtual void FocusWidgetUnderMouse() = 0;
    // The widget that gets the mouse while a button is held (null: none); answers the previous.
    virtual ILightWidget* SetCapture(ILightWidget* widget) = 0;
    [[nodiscard]] virtual ILightWidget* GetCapture() = 0;
    [[nodiscard]] virtual bool IsCapture(const ILightWidget* widget) = 0;
    // Counts the trees' drag sources: the host offers drags while the count is positive.
    virtual void EnableDragSource(bool isEnabled) = 0;
    // Counts the trees' drop types: the host accepts a type while its count is positive.
    virtual void RegisterDropType(const char* typeName, bool isAdded) = 0;
    // Forgets the widget as focus (telling it it lost the focus), capture, hover and the drop
    // target of a drag in progress (telling that target the drag left).
    virtual void OnWidgetRemoved(ILightWidget* widget) = 0;
    virtual ~IInputManager() {}
};

} // namespace Mirren::GUI
