// Keyboard routing into a hosted light widget tree.
#include "Mirren/GUI/LightWidgetAdapterKeyboardTarget.h"

#include "Mirren/GUI/InputManager.h"
#include "Mirren/GUI/LightWidget.h"

namespace Mirren::GUI
{

// Passes the host window's keyboard events to the light widget that has the focus, asking the
// input manager anew for each event so that no widget pointer is kept here. Without a focus,
// events are dropped and WantsKey answers false. Gaining the native focus completes a SetFocus of
// the input manager that had to wait for it.
IKeyboardTarget* CLightWidgetAdapter::CKeyboardTarget::GetFocusTarget()
{
    ILightWidget* focus = inputManager.GetFocus();
    return focus != nullptr ? focus->GetKeyboardTarget() : nullptr;
}

void CLightWidgetAdapter::CKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    if (IKeyboardTarget* target = GetFocusTarget())
        target->OnKeyDown(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    if (IKeyboardTarget* target = GetFocusTarget())
        target->OnKeyUp(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    if (IKeyboardTarget* target = GetFocusTarget())
        target->OnHotKey(event);
}

bool CLightWidgetAdapter::CKeyboardTarget::WantsKey(const IKeyEvent& event)
{
    IKeyboardTarget* target = GetFocusTarget();
    return target != nullptr && target->WantsKey(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnSetFocus(const IEvent& event)
{
    if (IKeyboardTarget* target = GetFocusTarget())
        target->OnSetFocus(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnKillFocus(const IEvent&)
{
    // The event is not forwarded: SetFocus sends the focus widget its own OnKillFocus. Once the
    // focus is cleared, a repeated call finds no widget to notify.
    inputManager.SetFocus(nullptr);
    inputManager.SetCapture(nullptr);
}

} // namespace Mirren::GUI
