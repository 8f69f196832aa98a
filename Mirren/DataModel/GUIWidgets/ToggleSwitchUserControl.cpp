/*
 * Turns mouse and key holds into parameter gestures that set position 1 on press and 0 on release.
 * Handlers reach Press and Let directly or through SetPushed, and isPressed keeps the two strictly
 * alternating, so each BeginCapture is matched by one EndCapture. A second flag, isPressedOnLeave,
 * remembers a mouse hold across the pointer leaving and returning.
 */
#include "Mirren/DataModel/GUIWidgets/ToggleSwitchUserControl.h"

#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/GUIWidgets/ButtonGestureSupport.h"
#include "Mirren/GUI/LightWidget.h"

namespace Mirren::DataModel::GUIWidgets
{

CToggleSwitchUserControl::CToggleSwitchUserControl(GUI::IMouseTarget* nextMouse,
    GUI::IKeyboardTarget* nextKeyboard, GUI::ILightWidget& widget,
    Controls::IParamControl& binding, CPushableWidgetState& state)
    : CPushableParamControl(nextMouse, nextKeyboard, widget, binding, state)
{
}

void CToggleSwitchUserControl::Press()
{
    isPressed = true;
    // The capture opens before the position changes and, in Let, closes after it, so both changes
    // fall inside the gesture.
    binding.BeginCapture();
    SetPushedFlag(state, true);
    binding.SetPosition(1.0);
}

void CToggleSwitchUserControl::Let()
{
    isPressed = false;
    binding.SetPosition(0.0);
    SetPushedFlag(state, false);
    binding.EndCapture();
}

void CToggleSwitchUserControl::SetPushed(bool isPushed)
{
    // Repeated key-down events of a held key stop here instead of opening another gesture.
    if (isPushed == isPressed)
        return;
    if (isPushed)
        Press();
    else
        Let();
}

void CToggleSwitchUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonDown(event);
    if (!isPressed && widget.IsEnabled())
        Press();
}

void CToggleSwitchUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonUp(event);
    if (isPressed)
        Let();
    isPressedOnLeave = false;
}

void CToggleSwitchUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnMouseEnter(event);
    SetPushed(isPressedOnLeave);
}

void CToggleSwitchUserControl::OnMouseLeave(const GUI::IEvent& event)
{
    CMouseTarget::OnMouseLeave(event);
    // Must be read before Let clears isPressed. Pressing, leaving, returning and releasing gives
    // positions 1, 0, 1, 0 in two gestures.
    isPressedOnLeave = isPressed && widget.IsMouseCaptured();
    if (isPressed)
        Let();
}

void CToggleSwitchUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (keysEnabled.IsEnabled() && widget.IsEnabled() && IsButtonPressKey(event))
        SetPushed(true);
    CKeyboardTarget::OnKeyDown(event);
}

void CToggleSwitchUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    // Unlike OnKeyDown, this does not ask whether the widget is enabled, so a hold can still end
    // after the widget was disabled.
    if (keysEnabled.IsEnabled() && IsButtonPressKey(event))
        SetPushed(false);
    CKeyboardTarget::OnKeyUp(event);
}

bool CToggleSwitchUserControl::WantsKey(const GUI::IKeyEvent& event)
{
    if (keysEnabled.IsEnabled() && IsButtonPressKey(event))
        return true;
    return CKeyboardTarget::WantsKey(event);
}

} // namespace Mirren::DataModel::GUIWidgets
