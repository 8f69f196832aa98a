// The keyboard input of a light widget host: keys and focus go to the light widget with the
// focus.
#pragma once

#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/LightWidgetAdapter.h"

namespace Mirren::GUI
{

class IInputManager;

// A member of the host, called by the host window. GUI thread only.
class CLightWidgetAdapter::CKeyboardTarget final : public IKeyboardTarget
{
public:
    explicit CKeyboardTarget(IInputManager& inputManager) : inputManager(inputManager) {}

    // Without a focus widget the key is dropped.
    void OnKeyDown(const IKeyEvent& event) override;
    void OnKeyUp(const IKeyEvent& event) override;
    void OnHotKey(const IHotKeyEvent& event) override;
    // False without a focus widget.
    bool WantsKey(const IKeyEvent& event) override;
    // The host window gained the native focus: the focus widget is told now.
    void OnSetFocus(const IEvent& event) override;
    // The host window lost the native focus: the focus and the capture end.
    void OnKillFocus(const IEvent& event) override;

private:
    [[nodiscard]] IKeyboardTarget* GetFocusTarget();

    IInputManager& inputManager;
};

} // namespace Mirren::GUI
