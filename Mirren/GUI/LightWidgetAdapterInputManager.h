// The input bookkeeping of a hosted light widget tree: the focus, the mouse capture, the focus of
// an auto-focus widget under a resting mouse, and widgets leaving the tree.
#pragma once

#include "Mirren/GUI/InputManager.h"
#include "Mirren/GUI/LightWidgetAdapter.h"

#include <memory>

namespace Mirren::GUI
{

class CLightWidgetAdapterDragSource;
class CLightWidgetAdapterDropTarget;
class IDragDropSource;
class IDragDropTarget;
class IWidget;

// A member of the light widget host; the host window and the root outlive it. GUI thread only.
class CLightWidgetAdapter::CInputManager final : public IInputManager
{
public:
    // host: the windowed widget whose native focus follows the tree's focus.
    CInputManager(IWidget& host, ILightWidget& root, CMouseTarget& mouseTarget);
    CInputManager(const CInputManager&) = delete;
    CInputManager& operator=(const CInputManager&) = delete;
    // Takes its drag source and drop target back from the host, which must still exist.
    ~CInputManager() override;

    // The previous focus loses it first. When the host's native focus already matches, the new
    // focus is told at once; else the host takes (or gives up) the native focus and the new
    // focus is told when the native focus arrives.
    ILightWidget* SetFocus(ILightWidget* widget) override;
    [[nodiscard]] ILightWidget* GetFocus() override { return focus; }
    // Only while the mouse rests over the host, the host does not hold the native capture and
    // its top-level window is active.
    void FocusWidgetUnderMouse() override;
    ILightWidget* SetCapture(ILightWidget* widget) override;
    [[nodiscard]] ILightWidget* GetCapture() override { return capture; }
    [[nodiscard]] bool IsCapture(const ILightWidget* widget) override { return widget == capture; }
    // While the count of light widgets with drag sources is positive, the host offers drags
    // through one drag source of its own.
    void EnableDragSource(bool isEnabled) override;
    // While the count of registrations is positive, the host accepts drops through one drop
    // target of its own, which lists every type registered at least once.
    void RegisterDropType(const char* typeName, bool isAdded) override;
    // The focus loses it (already cleared when it is told), the capture and the hover are
    // cleared, and a drag over the widget leaves it.
    void OnWidgetRemoved(ILightWidget* widget) override;

    [[nodiscard]] int GetDragSourceCount() const { return dragSourceCount; }
    [[nodiscard]] int GetDropTypeCount() const { return dropTypeCount; }
    // What the host offers for the tree; null while nothing is registered.
    [[nodiscard]] IDragDropSource* GetDragSource() const;
    [[nodiscard]] IDragDropTarget* GetDropTarget() const;

private:
    ILightWidget* focus = nullptr;
    ILightWidget* capture = nullptr;
    IWidget& host;
    ILightWidget& root;
    CMouseTarget& mouseTarget;
    int dragSourceCount = 0;
    int dropTypeCount = 0;
    std::unique_ptr<CLightWidgetAdapterDragSource> dragSource;
    std::unique_ptr<CLightWidgetAdapterDropTarget> dropTarget;
};

} // namespace Mirren::GUI
