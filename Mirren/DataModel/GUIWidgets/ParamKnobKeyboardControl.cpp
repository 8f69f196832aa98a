/*
 * Turns key presses into gestures on a parameter binding, and passes presses and releases on
 * whether or not it acted on them. A press first sets fine mode from Shift, then opens a capture
 * and moves the position by a step worked out from the binding's current settings. For arrow and
 * page keys the capture stays open until a wanted key is released or the focus is lost; character
 * keys close theirs within the press.
 */
#include "Mirren/DataModel/GUIWidgets/ParamKnobKeyboardControl.h"

#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamFineEditDialog.h"
#include "Mirren/DataModel/GUIWidgets/ParamFineEditOpening.h"
#include "Mirren/DataModel/GUIWidgets/ParamKeyCharacters.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Keys.h"

namespace Mirren::DataModel::GUIWidgets
{

CParamKnobKeyboardControl::CParamKnobKeyboardControl(GUI::IKeyboardTarget* next,
    GUI::ILightWidget& widget, Controls::IParamControl& binding)
    : CKeyboardTarget(next), binding(binding), widget(widget)
{
}

CParamKnobKeyboardControl::~CParamKnobKeyboardControl() = default;

void CParamKnobKeyboardControl::SetEnabled(bool enabled)
{
    if (isEnabled == enabled)
        return;
    isEnabled = enabled;
    enabledChanged.Notify();
}

bool CParamKnobKeyboardControl::IsKnobKey(const GUI::IKeyEvent& event) const
{
    const GUI::Keys::EVirtualKey key = event.GetKey();
    if (key == GUI::Keys::kCharacter)
        return IsParamKeyCharacter(event.GetCharacter());
    // Shift counts as a knob key because it switches fine mode. The range test relies on the arrow
    // and page keys lying between kUp and kPageDown in the enumeration.
    return key == GUI::Keys::kShift || (key >= GUI::Keys::kUp && key <= GUI::Keys::kPageDown);
}

void CParamKnobKeyboardControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (isEnabled)
    {
        // Must come before any step, since GetStepSize reads the fine mode back from the binding.
        binding.SetFineMode(event.IsModifierDown(GUI::ModifierKey::kShift));
        const int n = event.GetRepeatCount();
        // Used for "+" and "-" only: on a reversed binding with a repeat count of 3, "+" steps the
        // position by -3, while the up arrow still steps it by 3.
        const int valueSign = binding.IsReversed() ? -1 : 1;
        switch (event.GetKey())
        {
        case GUI::Keys::kCharacter:
            switch (event.GetCharacter())
            {
            // A character has no release of its own to end its gesture: it ends here.
            case '+':
                StepParam(valueSign * n);
                binding.EndCapture();
                break;
            case '-':
                StepParam(-valueSign * n);
                binding.EndCapture();
                break;
            case 'D':
            case 'd':
                // The reset gets a capture of its own, so that it forms one complete gesture.
                binding.BeginCapture();
                binding.ResetToDefault();
                binding.EndCapture();
                break;
            case 'E':
            case 'e':
                if (isFineEditEnabled)
                    OpenParamFineEditDialog(dialog, widget, binding, {0, 0},
                                            fineEditTitle.c_str());
                break;
            default:
                break;
            }
            break;
        case GUI::Keys::kUp:
        case GUI::Keys::kRight:
            StepParam(n);
            break;
        case GUI::Keys::kDown:
        case GUI::Keys::kLeft:
            StepParam(-n);
            break;
        case GUI::Keys::kPageUp:
            PageStepParam(n);
            break;
        case GUI::Keys::kPageDown:
            PageStepParam(-n);
            break;
        default:
            break;
        }
    }
    CKeyboardTarget::OnKeyDown(event);
}

void CParamKnobKeyboardControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (isEnabled)
    {
        binding.SetFineMode(event.IsModifierDown(GUI::ModifierKey::kShift));
        if (WantsKey(event))
            binding.EndCapture();
    }
    CKeyboardTarget::OnKeyUp(event);
}

bool CParamKnobKeyboardControl::WantsKey(const GUI::IKeyEvent& event)
{
    if (isEnabled)
        return IsKnobKey(event);
    return CKeyboardTarget::WantsKey(event);
}

void CParamKnobKeyboardControl::OnKillFocus(const GUI::IEvent& event)
{
    // The release of a held key may go elsewhere once the focus is gone, so the capture ends here.
    // This also runs while disabled, when OnKeyUp would not end it.
    binding.EndCapture();
    CKeyboardTarget::OnKillFocus(event);
}

void CParamKnobKeyboardControl::StepParam(int n)
{
    // A held key comes through here on each repeat but ends the capture once, on release, so
    // repeated begins must not nest.
    binding.BeginCapture();
    binding.SetPosition(binding.GetPosition() + GetStepSize() * n);
}

void CParamKnobKeyboardControl::PageStepParam(int n)
{
    binding.BeginCapture();
    binding.SetPosition(binding.GetPosition() + GetStepSize() * n * binding.GetPageStepRatio());
}

double CParamKnobKeyboardControl::GetStepSize() const
{
    double speed = 1.0;
    if (binding.IsFineMode() && binding.GetFineRatio() > 0)
        speed = 1.0 / binding.GetFineRatio();
    const double positions = binding.GetVisiblePositionsCount();
    // With 11 visible positions a step is 1 / 10 = 0.1, in fine mode too, since the speed applies
    // only to the pixel range below.
    if (positions > 0)
        return 1.0 / (positions - 1);
    if (pixelRange == 0.0)
        return 0.0;
    // A pixel range of 60 gives about 0.0167 a step; a fine ratio of 10 makes the speed 0.1 and
    // the step about 0.00167.
    return speed / pixelRange;
}

} // namespace Mirren::DataModel::GUIWidgets
