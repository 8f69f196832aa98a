// The base of every light widget: stored position, visibility, opacity, enabled, focus and mouse
// flags, the state value, the child list with per-child ownership, hosting, invalidation that
// travels up to the host window and drag-and-drop registration.
#pragma once

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/GUI/KeyEventsManager.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/MouseTarget.h"

#include <memory>
#include <vector>

namespace Mirren::GUI
{

// Concrete widgets supply GetGraphics and call ConnectGraphics from their constructor. Owners
// detach a widget (SetParent(null, ...) or the parent's RemoveChild) before deleting it, unless it
// is deleted as an owned child by its parent. Used on the GUI thread.
class CLightWidget : public virtual ILightWidget
{
public:
    CLightWidget();
    CLightWidget(const CLightWidget&) = delete;
    CLightWidget& operator=(const CLightWidget&) = delete;
    ~CLightWidget() override;

    // The plain event fired after each invalidation, and the one with the rectangle.
    [[nodiscard]] virtual Core::IEventProvider& GetRedrawEvent();
    [[nodiscard]] virtual Core::TArgEventProvider<const Core::C2DRectangle&>& GetRedrawRectEvent();
    // The heads of the widget's handler chains, called by its input targets. A derived widget
    // returns its own handler, built with the base's handler as its next target; the base's
    // handlers ignore everything.
    [[nodiscard]] virtual IKeyboardTarget& GetKeyboardHandler();
    [[nodiscard]] virtual IMouseTarget& GetMouseHandler();

    // Sets the state from the enabled flag, the mouse and the focus.
    void UpdateState();

    // ILightWidget
    [[nodiscard]] IInputManager* GetInputManager() override;
    void SetParent(ILightWidget* newParent, int owned, ILightWidget* after) override;
    void SetHost(IWidget* newHostWidget, IInputManager* newInputManager) override;
    Core::C2DPoint& GetScreenPosition(Core::C2DPoint& screenPosition) override;
    [[nodiscard]] Core::IEventProvider& GetShownChangedEvent() override;
    void NotifyShownChanged() override;
    void NotifyWindowPositionChanged() override;
    [[nodiscard]] ILightWidget* GetParent() override;
    void AddChild(ILightWidget* child, int owned, ILightWidget* after) override;
    int RemoveChild(ILightWidget* child) override;
    void RemoveAllChildren() override;
    [[nodiscard]] Containers::I2WaysIterator<ILightWidget>* GetChildren() override;
    // The concrete widget supplies the writable form; this one calls it.
    using ILightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() const override;
    [[nodiscard]] IKeyboardTarget* GetKeyboardTarget() override;
    [[nodiscard]] IMouseTarget* GetMouseTarget() override;
    [[nodiscard]] IDragDropSource* FindDragSource(const Core::C2DPoint& point) override;
    [[nodiscard]] IDragDropTarget* FindDropTarget(const Core::C2DPoint& point) override;
    [[nodiscard]] Core::TIValue<EWidgetState>& GetState() override;
    void SetBlendMode(int newBlendMode) override;
    [[nodiscard]] int GetBlendMode() const override;
    // Painting (RecursiveGraphics.cpp).
    class CRecursiveGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetRecursiveGraphics() override;
    [[nodiscard]] Graphics::I2DGraphics* GetRecursiveGraphics() const override;
    void SetBuffered(bool isBuffered) override;
    [[nodiscard]] bool IsBuffered() const override;

    // IObject
    [[nodiscard]] Platform::WindowHandle GetOwnerWindowHandle() const override;
    void SetVisible(bool isVisible) override;
    [[nodiscard]] bool IsVisible() const override;
    [[nodiscard]] bool IsShown() const override;
    [[nodiscard]] Core::IEventProvider& GetVisibilityEvents() override;
    void SetPosition(const Core::C2DPoint& newPosition) override;
    void MoveBy(const Core::C2DPoint& offset) override;
    [[nodiscard]] Core::C2DPoint GetPosition() const override;
    void BringToFront() override;
    [[nodiscard]] bool IsTranslucent() const override;
    void SetFocus(bool hasFocus) override;
    [[nodiscard]] bool HasFocus() const override;
    [[nodiscard]] Core::IEventProvider& GetFocusEvents() override;
    void SetOpacity(float newOpacity) override;
    [[nodiscard]] float GetOpacity() const override;
    [[nodiscard]] Core::IEventProvider& GetOpacityEvents() override;
    [[nodiscard]] Core::TArgEventProvider<const IEvent&>& GetNativeEvents() override;

    // IWidgetBase
    void SetAcceptFocus(bool acceptsFocus) override;
    [[nodiscard]] bool AcceptsFocus() const override;
    void SetAutoFocus(bool isAutoFocus) override;
    [[nodiscard]] bool IsAutoFocus() const override;
    [[nodiscard]] bool IsMouseOver() const override;
    [[nodiscard]] bool IsMouseCaptured() const override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) const override;
    [[nodiscard]] Core::TArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvents() override;
    [[nodiscard]] Core::IEventProvider& GetMouseOverEvents() override;
    [[nodiscard]] Core::TArgEventProvider<const Core::C2DPoint&>& GetMouseMoveEvents() override;
    [[nodiscard]] Core::TArgEventProvider<const IMouseEvent&>& GetMouseButtonEvents() override;
    [[nodiscard]] Core::TArgEventProvider<const IMouseEvent&>& GetMouseDoubleClickEvents() override;
    [[nodiscard]] Core::TArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvents() override;
    void SetMouseSensitive(bool isMouseSensitive) override;
    [[nodiscard]] bool IsMouseSensitive() const override;
    [[nodiscard]] Core::TArgEventProvider<const IKeyEvent&>* GetKeyDownEvents(
        IKeyEventFilter* filter) override;
    [[nodiscard]] Core::TArgEventProvider<const IKeyEvent&>* GetKeyUpEvents(
        IKeyEventFilter* filter) override;
    bool AddDragSource(IDragDropSource* source) override;
    bool RemoveDragSource(IDragDropSource* source) override;
    bool AddDropTarget(IDragDropTarget* target) override;
    bool RemoveDropTarget(IDragDropTarget* target) override;
    void Invalidate(const Core::C2DRectangle& rectangle) override;
    void InvalidateAll() override;
    void SetCursor(ICursor* newCursor) override;
    [[nodiscard]] ICursor* GetCursor() const override;
    [[nodiscard]] IWidget* GetParentWidget() override;
    [[nodiscard]] Core::C2DPoint GetPositionInWindow() const override;
    [[nodiscard]] Core::IEventProvider& GetAuxiliaryEvents() override;

    // IEnable and the size
    [[nodiscard]] bool IsEnabled() const override;
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override;
    void SetEnabled(bool isEnabled) override;
    [[nodiscard]] Core::C2DSize GetSize() const override;
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override;
    void SetSize(const Core::C2DSize& size) override;

protected:
    // Subscribes to the graphics' redraw and size events; called once by the concrete widget's
    // constructor when its graphics exists.
    void ConnectGraphics();
    // Undoes ConnectGraphics; the concrete widget's destructor calls it first, while its graphics
    // still exists. Nothing when the graphics is not connected.
    void DisconnectGraphics();

private:
    class CLightMouseTarget;
    class CLightKeyboardTarget;
    using CChildRecord = Core::TOwnership<ILightWidget>;

    // Asks the ancestors and the host to repaint rect (own coordinates); fireEvents also marks
    // the widget's own drawing as changed.
    void InvalidateArea(const Core::C2DRectangle& rect, bool fireEvents);
    void InvalidateOwnArea();
    void OnGraphicsSizeChanged();
    // Tells the input manager that the widget and its subtree leave the tree.
    static void ForgetSubtreeInput(ILightWidget& widget, IInputManager& manager);
    // Registers (or releases) the widget's drag sources and drop types with a manager.
    void RegisterDragAndDrop(IInputManager& manager, bool isAdded);
    // Lets an auto-focus widget under the resting mouse take the focus, where this widget lies
    // under the mouse: a widget added, shown, hidden, enabled or disabled elsewhere changes
    // nothing there, and a rebuild of the tree with the mouse over it searches the tree only for
    // the widgets under the mouse, not for each of its widgets.
    void FocusUnderMouse();
    // Whether the cursor lies within the widget's rectangle in its window (true when the cursor
    // cannot be read).
    [[nodiscard]] bool LiesUnderMouse();
    // Gives the subtree's graphics the scale of the native window the widget moved into, when
    // that window is another one than oldWindow.
    void ApplyWindowScaleFactor(IWidget* oldWindow);

    std::vector<CChildRecord*> children;
    bool visible = true;
    bool enabled = true;
    bool mouseSensitive = true;
    Core::C2DPoint position;
    double opacity = 1.0;
    int blendMode = 2;
    Core::TValue<EWidgetState, Core::CEventProvider, Core::DefaultEqualFunctor<EWidgetState>>
        state{kNormal};
    ICursor* cursor;
    ILightWidget* parent = nullptr;
    IWidget* hostWidget = nullptr;
    IInputManager* inputManager = nullptr;
    Core::CEventProvider visibilityChangedEvent;
    Core::CEventProvider enabledChangedEvent;
    Core::CEventProvider positionChangedEvent;
    Core::CEventProvider redrawEvent;
    Core::CEventProvider sizeChangedEvent;
    Core::CEventProvider mouseOverChangedEvent;
    Core::CEventProvider focusChangedEvent;
    Core::CEventProvider opacityChangedEvent;
    Core::CEventProvider windowPositionChangedEvent;
    Core::CEventProvider shownChangedEvent;
    Core::TArgEventProvider<const Core::C2DRectangle&> redrawRectEvent;
    Core::TArgEventProvider<const Core::C2DPoint&> hoverEvent;
    Core::TArgEventProvider<const Core::C2DPoint&> moveEvent;
    Core::TArgEventProvider<const IMouseEvent&> buttonEvent;
    Core::TArgEventProvider<const IMouseEvent&> doubleClickEvent;
    Core::TArgEventProvider<const IMouseWheelEvent&> wheelEvent;
    Core::TArgEventProvider<const IEvent&> inputEvent;
    CKeyEventsManager keyDownEvents;
    CKeyEventsManager keyUpEvents;
    CKeyboardTarget keyboardHandler;
    CMouseTarget mouseHandler;
    // They hold the mouse-over and auto-focus flags; defined in files of their own.
    std::unique_ptr<CLightMouseTarget> mouseTarget;
    std::unique_ptr<CLightKeyboardTarget> keyboardTarget;
    bool acceptFocus = true;
    Core::TArgCommand<IWidgetBase, const Core::C2DRectangle&> invalidateCommand;
    Core::TCommand<CLightWidget> sizeCommand;
    Core::C2DSize lastSize;
    std::vector<IDragDropSource*> dragSources;
    std::vector<IDragDropTarget*> dropTargets;
    bool childListBusy = false;
    bool graphicsConnected = false;
    // Set by the destructor: the concrete widget and its graphics are gone.
    bool destroying = false;
    // Last: it listens to redrawRectEvent from construction to destruction.
    std::unique_ptr<CRecursiveGraphics> recursiveGraphics;
};

} // namespace Mirren::GUI
