/*
 * Turns mouse and key events into captured edits of one parameter. Presses and releases meet in
 * SetPushed, which opens a capture with the pushed state and, on release, optionally steps before
 * closing it. Leaving the widget closes that capture early, and isPressedOnLeave remembers the
 * hold so that entering again can reopen it. Resets bypass the pushed state and write the default
 * directly.
 */
#include "Mirren/DataModel/GUIWidgets/ButtonUserControl.h"

#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/GUIWidgets/ButtonGestureSupport.h"
#include "Mirren/GUI/LightWidget.h"

namespace Mirren::DataModel::GUIWidgets
{

CButtonUserControl::CButtonUserControl(GUI::IMouseTarget* nextMouse,
    GUI::IKeyboardTarget* nextKeyboard, GUI::ILightWidget& widget,
    Controls::IParamControl& binding, CPushableWidgetState& state)
    : CPushableParamControl(nextMouse, nextKeyboard, widget, binding, state)
{
}

void CButtonUserControl::Reset()
{
    binding.BeginCapture();
    binding.ResetToDefault();
    binding.EndCapture();
}

void CButtonUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    if (widget.IsEnabled())
    {
        binding.SetFineMode(event.IsModifierDown(GUI::ModifierKey::kShift));
        if (event.IsModifierDown(static_cast<GUI::ModifierKey>(resetModifierKey)))
        {
            // The button stays unpushed here, so the release that follows finds nothing to end and
            // does not step away from the default.
            Reset();
        }
        else if (!state.IsPushed())
        {
            binding.BeginCapture();
            SetPushedFlag(state, true);
        }
    }
    CMouseTarget::OnLeftButtonDown(event);
}

void CButtonUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    binding.SetFineMode(event.IsModifierDown(GUI::ModifierKey::kShift));
    // No enabled check: a widget disabled during the press must still close its capture.
    SetPushed(false, widget.IsMouseOver());
    isPressedOnLeave = false;
    CMouseTarget::OnLeftButtonUp(event);
}

void CButtonUserControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    if (widget.IsEnabled())
    {
        binding.BeginCapture();
        binding.ResetToDefault();
    }
    CMouseTarget::OnRightButtonDown(event);
}

void CButtonUserControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    binding.EndCapture();
    CMouseTarget::OnRightButtonUp(event);
}

void CButtonUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
    SetPushed(isPressedOnLeave, false);
    CMouseTarget::OnMouseEnter(event);
}

void CButtonUserControl::OnMouseLeave(const GUI::IEvent& event)
{
    // Must be read before the flag is cleared below, or the hold would be lost.
    isPressedOnLeave = state.IsPushed() && widget.IsMouseCaptured();
    if (state.IsPushed())
    {
        SetPushedFlag(state, false);
        binding.EndCapture();
    }
    CMouseTarget::OnMouseLeave(event);
}

void CButtonUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (keysEnabled.IsEnabled() && widget.IsEnabled())
    {
        if (IsButtonPressKey(event))
        {
            // Further key-down events while pushed return early in SetPushed, so one hold opens
            // one capture.
            SetPushed(true, true);
        }
        else if (event.GetKey() == GUI::Keys::kCharacter &&
            (event.GetCharacter() == 'd' || event.GetCharacter() == 'D'))
        {
            Reset();
        }
    }
    CKeyboardTarget::OnKeyDown(event);
}

void CButtonUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    // A key released wherever the pointer is steps.
    if (keysEnabled.IsEnabled() && IsButtonPressKey(event))
        SetPushed(false, true);
    CKeyboardTarget::OnKeyUp(event);
}

bool CButtonUserControl::WantsKey(const GUI::IKeyEvent& event)
{
    if (keysEnabled.IsEnabled() &&
        (IsButtonPressKey(event) ||
            (event.GetKey() == GUI::Keys::kCharacter && event.GetCharacter() == 'd')))
        return true;
    return CKeyboardTarget::WantsKey(event);
}

void CButtonUserControl::SetPushed(bool isPushed, bool apply)
{
    if (isPushed == state.IsPushed())
        return;
    if (isPushed)
    {
        binding.BeginCapture();
        SetPushedFlag(state, true);
        return;
    }
    // The step comes before EndCapture so that the change belongs to the gesture.
    if (apply)
        Step();
    SetPushedFlag(state, false);
    binding.EndCapture();
}

void CButtonUserControl::Step()
{
    float count = static_cast<float>(static_cast<int>(binding.GetVisiblePositionsCount()));
    if (!(count > 1.0f))
        return;
    count -= 1.0f;
    // Adding a half and truncating finds the nearest position index. With 5 positions count is now
    // 4: at 0.25, 1.5 truncates to 1 and the next position is 2/4 = 0.5. At 1.0 the index is 4, so
    // the button wraps or stays.
    const float at = static_cast<float>(binding.GetPosition()) * count + 0.5f;
    const float reached = static_cast<float>(static_cast<int>(at));
    if (reached < count)
        binding.SetPosition((reached + 1.0f) / count);
    else
        binding.SetPosition(isLoop ? 0.0 : 1.0);
}

} // namespace Mirren::DataModel::GUIWidgets
