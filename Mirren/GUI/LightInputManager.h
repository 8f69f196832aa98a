// The input bookkeeping of a hosted light widget tree: the focus, the mouse capture, the focus of
// an auto-focus widget under a resting mouse, and widgets leaving the tree.
#pragma once

#include "Mirren/GUI/InputManager.h"

namespace Mirren::GUI
{

class CLightMouseRouter;
class IWidget;

// A member of the light widget host; the host window and the root outlive it. GUI thread only.
class CLightInputManager final : public IInputManager
{
public:
    // host: the windowed widget whose native focus follows the tree's focus.
    CLightInputManager(IWidget& host, ILightWidget& root, CLightMouseRouter& mouseRouter);
    CLightInputManager(const CLightInputManager&) = delete;
    CLightInputManager& operator=(const CLightInputManager&) = delete;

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
    // Counted only: the tree's drags and drops are not offered to the window system yet.
    void EnableDragSource(bool isEnabled) override;
    void RegisterDropType(const char* typeName, bool isAdded) override;
    // The focus loses it (already cleared when it is told), the capture and the hover are
    // cleared.
    void OnWidgetRemoved(ILightWidget* widget) override;

    [[nodiscard]] int GetDragSourceCount() const { return dragSourceCount; }
    [[nodiscard]] int GetDropTypeCount() const { return dropTypeCount; }

private:
    ILightWidget* focus = nullptr;
    ILightWidget* capture = nullptr;
    IWidget& host;
    ILightWidget& root;
    CLightMouseRouter& mouseRouter;
    int dragSourceCount = 0;
    int dropTypeCount = 0;
};

} // namespace Mirren::GUI
