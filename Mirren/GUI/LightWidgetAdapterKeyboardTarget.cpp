// Keyboard routing into a hosted light widget tree.
#include "Mirren/GUI/LightKeyboardRouter.h"

#include "Mirren/GUI/InputManager.h"
#include "Mirren/GUI/LightWidget.h"

namespace Mirren::GUI
{

IKeyboardTarget* CLightKeyboardRouter::GetFocusTarget()
{
    ILightWidget* focus = inputManager.GetFocus();
    return focus != nullptr ? focus->GetKeyboardTarget() : nullptr;
}

void CLightKeyboardRouter::OnKeyDown(const IKeyEvent& event)
{
    if (IKeyboardTarget* target = GetFocusTarget())
        target->OnKeyDown(event);
}

void CLightKeyboardRouter::OnKeyUp(const IKeyEvent& event)
{
    if (IKeyboardTarget* target = GetFocusTarget())
        target->OnKeyUp(event);
}

void CLightKeyboardRouter::OnHotKey(const IHotKeyEvent& event)
{
    if (IKeyboardTarget* target = GetFocusTarget())
        target->OnHotKey(event);
}

bool CLightKeyboardRouter::WantsKey(const IKeyEvent& event)
{
    IKeyboardTarget* target = GetFocusTarget();
    return target != nullptr && target->WantsKey(event);
}

void CLightKeyboardRouter::OnSetFocus(const IEvent& event)
{
    if (IKeyboardTarget* target = GetFocusTarget())
        target->OnSetFocus(event);
}

void CLightKeyboardRouter::OnKillFocus(const IEvent&)
{
    inputManager.SetFocus(nullptr);
    inputManager.SetCapture(nullptr);
}

} // namespace Mirren::GUI
