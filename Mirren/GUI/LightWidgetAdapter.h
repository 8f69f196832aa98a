// The windowed widget that hosts a tree of light widgets: it paints the tree through its root,
// keeps its size and enabled state equal to the root's and routes the mouse and the keyboard
// into the tree.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/GUI/ChildWindowWidget.h"
#include "Mirren/GUI/WidgetEventsForwarder.h"

#include <memory>

namespace Mirren::GUI
{

class ILightWidget;

// GUI thread only. The adapter is its own events target: it follows size, enable and
// destruction of its window and passes every event on to the window's own handler.
class CLightWidgetAdapter : public CWidget, public CWidgetEventsTarget
{
public:
    // The focus, capture and drag-and-drop bookkeeping of the tree
    // (LightWidgetAdapterInputManager.h).
    class CInputManager;
    // Routes the window's mouse events into the tree (LightWidgetAdapterMouseTarget.h).
    class CMouseTarget;
    // Routes the window's keyboard events to the focus (LightWidgetAdapterKeyboardTarget.h).
    class CKeyboardTarget;

    // Makes root (which must not be null) the hosted root of the adapter; owned: the adapter
    // deletes it. The adapter takes the root's size and enabled state.
    CLightWidgetAdapter(ILightWidget* root, int owned);
    CLightWidgetAdapter(const CLightWidgetAdapter&) = delete;
    CLightWidgetAdapter& operator=(const CLightWidgetAdapter&) = delete;
    // Unhosts the root (the input manager forgets it) and deletes it when owned, then the window.
    ~CLightWidgetAdapter() override;

    // A framework child window that clips its children and receives double clicks.
    bool CreateInParent(IWidget* parent) override;
    // The root's painter: the whole tree is drawn at the window origin.
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() const override;
    [[nodiscard]] IMouseTarget& GetMouseTarget() override;
    [[nodiscard]] IKeyboardTarget& GetKeyboardTarget() override;
    [[nodiscard]] IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
    // Where a light widget takes the mouse.
    [[nodiscard]] bool HitTestPoint(const Core::C2DPoint& point) override;
    void OnCaptureLost() override;

    [[nodiscard]] ILightWidget* GetRootLightWidget() { return root.GetObject(); }
    [[nodiscard]] CInputManager& GetInputManager() { return *inputManager; }
    // Removes (and deletes the owned) children of the root; focus, capture and hover end first.
    void RemoveAllLightWidgets();

    void SetMouseSensitive(bool isMouseSensitive) override;
    // The own flag, else whether a shown widget of the tree takes the mouse.
    [[nodiscard]] bool IsMouseSensitive() const override;
    void SetCursor(ICursor* newCursor) override;
    // The cursor of the light widget under the mouse; null over none.
    [[nodiscard]] ICursor* GetCursor() const override;

    void OnSize(const ISizeEvent& event) override;
    void OnEnable(const IEnableEvent& event) override;
    void OnDestroy(const IEvent& event) override;

private:
    void OnRootSizeChanged();
    void OnRootEnabledChanged();

    Core::TOwnership<ILightWidget> root;
    std::unique_ptr<CMouseTarget> mouseTarget;
    std::unique_ptr<CInputManager> inputManager;
    std::unique_ptr<CKeyboardTarget> keyboardTarget;
    Core::TCommand<CLightWidgetAdapter> sizeCommand;
    Core::TCommand<CLightWidgetAdapter> enableCommand;
};

} // namespace Mirren::GUI
