// What every widget adds to an object on screen, windowed or light: focus policy, mouse state,
// input events, drag and drop registration, redraw requests, cursor and parent.
#pragma once

#include "Mirren/GUI/Object.h"

namespace Mirren::GUI
{

class ICursor;
class IDragDropSource;
class IDragDropTarget;
class IKeyEvent;
class IKeyEventFilter;
class IMouseEvent;
class IMouseWheelEvent;
class IWidget;

// Used on the GUI thread. Registered drag sources and drop targets are not owned: whoever adds
// one removes it before destroying it.
class IWidgetBase : public virtual IObject
{
public:
    // The state a light widget shows; windowed widgets keep none.
    enum EWidgetState : int
    {
        kDisabled = 0,
        kNormal = 1,
        // Enabled and focused, the mouse not over it.
        kFocused = 2,
        // Enabled with the mouse over it, focused or not.
        kMouseOver = 3,
    };

    // Whether a click gives the widget the keyboard focus (initially true).
    virtual void SetAcceptFocus(bool acceptsFocus) = 0;
    [[nodiscard]] virtual bool AcceptsFocus() const = 0;
    // Whether moving the mouse over the widget gives it the focus (initially false).
    virtual void SetAutoFocus(bool isAutoFocus) = 0;
    [[nodiscard]] virtual bool IsAutoFocus() const = 0;
    // True from the first mouse move inside the widget until the mouse leaves it.
    [[nodiscard]] virtual bool IsMouseOver() const = 0;
    [[nodiscard]] virtual bool IsMouseCaptured() const = 0;
    // Whether a point in the widget's own coordinates belongs to it.
    [[nodiscard]] virtual bool HitTest(const Core::C2DPoint& point) const = 0;
    // The mouse position when the mouse rests over the widget.
    [[nodiscard]] virtual Core::TArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvents() = 0;
    // Notified when IsMouseOver changes.
    [[nodiscard]] virtual Core::IEventProvider& GetMouseOverEvents() = 0;
    // The position at each mouse move over the widget.
    [[nodiscard]] virtual Core::TArgEventProvider<const Core::C2DPoint&>& GetMouseMoveEvents() = 0;
    // Each press and release of the left, right and middle buttons.
    [[nodiscard]] virtual Core::TArgEventProvider<const IMouseEvent&>& GetMouseButtonEvents() = 0;
    // Each double click of the left button.
    [[nodiscard]] virtual Core::TArgEventProvider<const IMouseEvent&>&
    GetMouseDoubleClickEvents() = 0;
    // Each wheel step.
    [[nodiscard]] virtual Core::TArgEventProvider<const IMouseWheelEvent&>&
    GetMouseWheelEvents() = 0;
    // False lets the mouse reach what lies behind the widget (initially true).
    virtual void SetMouseSensitive(bool isMouseSensitive) = 0;
    [[nodiscard]] virtual bool IsMouseSensitive() const = 0;
    // The key-press provider of one key filter (null: every key), made on first request and
    // owned by the widget's key events manager; the same filter gives the same provider.
    [[nodiscard]] virtual Core::TArgEventProvider<const IKeyEvent&>* GetKeyDownEvents(
        IKeyEventFilter* filter) = 0;
    // The same for key releases.
    [[nodiscard]] virtual Core::TArgEventProvider<const IKeyEvent&>* GetKeyUpEvents(
        IKeyEventFilter* filter) = 0;
    // Always true.
    virtual bool AddDragSource(IDragDropSource* source) = 0;
    // False, changing nothing, when the source was not registered.
    virtual bool RemoveDragSource(IDragDropSource* source) = 0;
    // The first target makes the native window a drop target. Always true.
    virtual bool AddDropTarget(IDragDropTarget* target) = 0;
    // The last one removed revokes the native drop target. False, changing nothing, when the
    // target was not registered.
    virtual bool RemoveDropTarget(IDragDropTarget* target) = 0;
    // Asks for a repaint of a rectangle in the widget's logical coordinates, translucent widgets
    // drawn over it included.
    virtual void Invalidate(const Core::C2DRectangle& rectangle) = 0;
    // Invalidate of (0, 0, width, height).
    virtual void InvalidateAll() = 0;
    // The widget keeps a copy of its own and deletes the previous one; null removes it.
    virtual void SetCursor(ICursor* cursor) = 0;
    // The widget's copy, or null.
    [[nodiscard]] virtual ICursor* GetCursor() const = 0;
    // The framework widget of the parent native window; a foreign parent window gets a widget
    // adapter. Null without a parent.
    [[nodiscard]] virtual IWidget* GetParentWidget() = 0;
    // The position in the client area of the native parent window, the positions of hosting
    // widgets added.
    [[nodiscard]] virtual Core::C2DPoint GetPositionInWindow() const = 0;
    // Notified when the widget's position in its native window changes (light widgets only).
    [[nodiscard]] virtual Core::IEventProvider& GetAuxiliaryEvents() = 0;
};

} // namespace Mirren::GUI
