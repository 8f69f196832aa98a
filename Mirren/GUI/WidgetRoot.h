// The state layer of a windowed widget: every property (position, size, visibility, enabled
// state, opacity, focus policy, cursor) is kept in the object, so that it can be set before the
// native window exists and outlives it, and is applied to the native window when there is one;
// with the event providers and the key events managers of the widget. The window procedure,
// timers, invoker, drawers and drag and drop come with the widget base built on it.
#pragma once

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/KeyEventsManager.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/WindowProc.h"

namespace Mirren::GUI
{

// GUI thread only. Abstract: the widget base supplies mouse capture, invalidation, drag and
// drop, timers, the invoker, redraws, the tab stop, synchronous update and the window procedure.
class CWidgetRoot : public virtual IWidget, public virtual IWindowProc
{
public:
    CWidgetRoot();
    CWidgetRoot(const CWidgetRoot&) = delete;
    CWidgetRoot& operator=(const CWidgetRoot&) = delete;
    // Notifies the delete events first, then forgets the handle and deletes the cursor copy.
    ~CWidgetRoot() override;

    // Notified after each size change of the native window, after the size events.
    [[nodiscard]] virtual Core::IEventProvider& GetResizeEvents() { return resizeEvents; }
    // Notified first when the widget object is destroyed.
    [[nodiscard]] virtual Core::IEventProvider& GetDeleteEvents() { return deleteEvents; }

    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enableEvents; }
    void SetEnabled(bool enabled) override;
    [[nodiscard]] Core::C2DSize GetSize() const override { return size; }
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override { return sizeEvents; }
    void SetSize(const Core::C2DSize& newSize) override;

    [[nodiscard]] Platform::WindowHandle GetOwnerWindowHandle() const override;
    void SetVisible(bool visible) override;
    [[nodiscard]] bool IsVisible() const override { return isVisible; }
    [[nodiscard]] bool IsShown() const override;
    [[nodiscard]] Core::IEventProvider& GetVisibilityEvents() override { return visibilityEvents; }
    void SetPosition(const Core::C2DPoint& newPosition) override;
    void MoveBy(const Core::C2DPoint& offset) override;
    [[nodiscard]] Core::C2DPoint GetPosition() const override { return position; }
    void BringToFront() override;
    [[nodiscard]] bool IsTranslucent() const override { return false; }
    void SetFocus(bool hasFocus) override;
    [[nodiscard]] bool HasFocus() const override;
    [[nodiscard]] Core::IEventProvider& GetFocusEvents() override { return focusEvents; }
    void SetOpacity(float newOpacity) override;
    [[nodiscard]] float GetOpacity() const override { return opacity; }
    [[nodiscard]] Core::IEventProvider& GetOpacityEvents() override { return opacityEvents; }
    [[nodiscard]] Core::TArgEventProvider<const IEvent&>& GetNativeEvents() override
    {
        return nativeEvents;
    }

    void SetAcceptFocus(bool acceptsFocus) override { isAcceptingFocus = acceptsFocus; }
    [[nodiscard]] bool AcceptsFocus() const override { return isAcceptingFocus; }
    void SetAutoFocus(bool autoFocus) override { isAutoFocus = autoFocus; }
    [[nodiscard]] bool IsAutoFocus() const override { return isAutoFocus; }
    [[nodiscard]] bool IsMouseOver() const override { return isMouseOver; }
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) const override;
    [[nodiscard]] Core::TArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvents() override
    {
        return hoverEvents;
    }
    [[nodiscard]] Core::IEventProvider& GetMouseOverEvents() override { return mouseOverEvents; }
    [[nodiscard]] Core::TArgEventProvider<const Core::C2DPoint&>& GetMouseMoveEvents() override
    {
        return moveEvents;
    }
    [[nodiscard]] Core::TArgEventProvider<const IMouseEvent&>& GetMouseButtonEvents() override
    {
        return buttonEvents;
    }
    [[nodiscard]] Core::TArgEventProvider<const IMouseEvent&>& GetMouseDoubleClickEvents() override
    {
        return doubleClickEvents;
    }
    [[nodiscard]] Core::TArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvents() override
    {
        return wheelEvents;
    }
    void SetMouseSensitive(bool mouseSensitive) override { isMouseSensitive = mouseSensitive; }
    [[nodiscard]] bool IsMouseSensitive() const override { return isMouseSensitive; }
    [[nodiscard]] Core::TArgEventProvider<const IKeyEvent&>*
    GetKeyDownEvents(IKeyEventFilter* filter) override;
    [[nodiscard]] Core::TArgEventProvider<const IKeyEvent&>*
    GetKeyUpEvents(IKeyEventFilter* filter) override;
    void InvalidateAll() override;
    void SetCursor(ICursor* newCursor) override;
    [[nodiscard]] ICursor* GetCursor() const override { return cursor; }
    [[nodiscard]] IWidget* GetParentWidget() override;
    [[nodiscard]] Core::C2DPoint GetPositionInWindow() const override;
    [[nodiscard]] Core::IEventProvider& GetAuxiliaryEvents() override { return auxiliaryEvents; }

    void Destroy() override;
    [[nodiscard]] Core::IEventProvider& GetCreateEvents() override { return createEvents; }
    [[nodiscard]] Core::IEventProvider& GetDestroyEvents() override { return destroyEvents; }
    [[nodiscard]] bool IsCreated() const override { return window != Platform::kNoWindow; }
    [[nodiscard]] Core::C2DSize GetClientSize() const override;
    [[nodiscard]] Core::C2DRectangle GetClientArea() const override;
    [[nodiscard]] double GetScaleFactor() const override;
    void SendNativeEvent(INativeEvent& event) override;

    [[nodiscard]] Platform::WindowHandle GetNativeHandle() const override { return window; }
    void SetParent(IWidget& parent) override;
    [[nodiscard]] Containers::IIterator<IWidget>* GetChildren(bool includeForeign) override;
    void PlaceAbove(IWidget& sibling) override;
    void SendToBack() override;
    void PlaceBelow(IWidget& sibling) override;
    [[nodiscard]] Core::C2DPoint GetScreenPosition() const override;
    [[nodiscard]] Core::IEventProvider& GetOwnerChangeEvents() override
    {
        return ownerChangeEvents;
    }

protected:
    // For the widget base: the native window it attached, or null once it is gone.
    void SetNativeHandle(Platform::WindowHandle handle) { window = handle; }

    Platform::WindowHandle window{};
    ICursor* cursor = nullptr;
    Core::CEventProvider mouseOverEvents;
    bool isMouseOver = false;
    Core::CEventProvider createEvents;
    Core::CEventProvider destroyEvents;
    Core::CEventProvider deleteEvents;
    Core::CEventProvider sizeEvents;
    Core::CEventProvider resizeEvents;
    Core::CEventProvider focusEvents;
    Core::TArgEventProvider<const Core::C2DPoint&> hoverEvents;
    Core::TArgEventProvider<const Core::C2DPoint&> moveEvents;
    Core::TArgEventProvider<const IMouseEvent&> buttonEvents;
    Core::TArgEventProvider<const IMouseEvent&> doubleClickEvents;
    Core::TArgEventProvider<const IMouseWheelEvent&> wheelEvents;
    Core::TArgEventProvider<const IEvent&> nativeEvents;
    Core::CEventProvider opacityEvents;
    Core::CEventProvider enableEvents;
    Core::CEventProvider visibilityEvents;
    Core::CEventProvider auxiliaryEvents;
    Core::CEventProvider ownerChangeEvents;
    CKeyEventsManager keyDownManager;
    CKeyEventsManager keyUpManager;
    bool isEnabled = true;
    Core::C2DSize size;
    Core::C2DSize requestedSize;
    bool isVisible = true;
    Core::C2DPoint position;
    float opacity = 1.0F;
    bool isMouseSensitive = true;
    bool isAutoFocus = false;
    bool isAcceptingFocus = true;
    // The windowless host the widget was created in, or null.
    IWidgetBase* host = nullptr;
};

} // namespace Mirren::GUI
