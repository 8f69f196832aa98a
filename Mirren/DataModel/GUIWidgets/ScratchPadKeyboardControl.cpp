/*
 * Turns key presses into gestures on three parameter controls and then hands each event to the
 * next keyboard target. Step opens a control's capture and moves its position; EndAll closes the
 * captures when a key is released or the focus goes, while character keys close theirs within the
 * key press. Shift sets the fine mode of all three controls before a key is acted on, because Step
 * reads that mode to size its move.
 */
#include "Mirren/DataModel/GUIWidgets/ScratchPadKeyboardControl.h"

#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamFineEditDialog.h"
#include "Mirren/DataModel/GUIWidgets/ParamFineEditOpening.h"
#include "Mirren/DataModel/GUIWidgets/ParamKeyCharacters.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Keys.h"
#include "Mirren/GUI/LightWidget.h"

namespace Mirren::DataModel::GUIWidgets
{

CScratchPadKeyboardControl::CScratchPadKeyboardControl(GUI::IKeyboardTarget* next,
    GUI::ILightWidget& widget, Controls::IParamControl& x, Controls::IParamControl& y,
    Controls::IParamControl& z)
    : CKeyboardTarget(next), widget(widget), x(x), y(y), z(z)
{
}

// Defined here because the dialog's unique_ptr needs the complete dialog type, which the header
// only declares.
CScratchPadKeyboardControl::~CScratchPadKeyboardControl() = default;

void CScratchPadKeyboardControl::SetEnabled(bool enabled)
{
    if (isEnabled == enabled)
        return;
    // Stored before the notification, so a listener that asks IsEnabled gets the new answer.
    isEnabled = enabled;
    enabledChanged.Notify();
}

bool CScratchPadKeyboardControl::IsPadKey(const GUI::IKeyEvent& event)
{
    const GUI::Keys::EVirtualKey key = event.GetKey();
    if (key == GUI::Keys::kCharacter)
        return IsParamKeyCharacter(event.GetCharacter());
    // The range test relies on the order of the key numbers: a key numbered between kUp and
    // kPageDown is claimed as well.
    return key >= GUI::Keys::kUp && key <= GUI::Keys::kPageDown;
}

// Positions run from 0 to 1. Five visible positions give a step of 1 / 4 = 0.25, which fine mode
// leaves alone. Without positions a range of 40 gives 0.025, and a fine ratio of 10 makes that
// 0.0025. Without positions and with a range of 0 the position stays where it is.
void CScratchPadKeyboardControl::Step(Controls::IParamControl& control, double pixelRange, int n,
    bool isPage)
{
    double step = 0.0;
    const double positions = control.GetVisiblePositionsCount();
    if (positions > 0)
        step = 1.0 / (positions - 1);
    else if (pixelRange != 0.0)
    {
        step = 1.0 / pixelRange;
        if (control.IsFineMode() && control.GetFineRatio() > 0)
            step /= control.GetFineRatio();
    }
    double distance = step * n;
    // With a page ratio of 5, a step of 0.025 becomes 0.125.
    if (isPage)
        distance *= control.GetPageStepRatio();
    // The capture opens before the move so that the change falls inside the gesture.
    control.BeginCapture();
    control.SetPosition(control.GetPosition() + distance);
}

void CScratchPadKeyboardControl::EndAll()
{
    x.EndCapture();
    y.EndCapture();
    z.EndCapture();
}

void CScratchPadKeyboardControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (isEnabled)
    {
        const bool isFine = event.IsModifierDown(GUI::ModifierKey::kShift);
        x.SetFineMode(isFine);
        y.SetFineMode(isFine);
        z.SetFineMode(isFine);
        const int n = event.GetRepeatCount();
        // On a reversed control the value falls as the position rises. Flipping the sign makes "+"
        // lower the position there and so still raise the value.
        const int valueSign = z.IsReversed() ? -1 : 1;
        switch (event.GetKey())
        {
        case GUI::Keys::kCharacter:
            switch (event.GetCharacter())
            {
            // A character has no release of its own to end its gesture: it ends here.
            case '+':
                Step(z, zPixelRange, valueSign * n, false);
                z.EndCapture();
                break;
            case '-':
                Step(z, zPixelRange, -valueSign * n, false);
                z.EndCapture();
                break;
            case 'D':
            case 'd':
                // All three captures are open before the first reset, so the three changes overlap
                // as gestures.
                for (Controls::IParamControl* control : {&x, &y, &z})
                    control->BeginCapture();
                for (Controls::IParamControl* control : {&x, &y, &z})
                    control->ResetToDefault();
                EndAll();
                break;
            case 'E':
            case 'e':
                if (isZEnabled)
                {
                    const Core::C2DSize size = widget.GetSize();
                    OpenParamFineEditDialog(dialog, widget, z, {size.width / 2, size.height / 2});
                }
                break;
            default:
                break;
            }
            break;
        case GUI::Keys::kUp:
            Step(y, yPixelRange, n, false);
            break;
        case GUI::Keys::kDown:
            Step(y, yPixelRange, -n, false);
            break;
        case GUI::Keys::kLeft:
            Step(x, xPixelRange, -n, false);
            break;
        case GUI::Keys::kRight:
            Step(x, xPixelRange, n, false);
            break;
        case GUI::Keys::kPageUp:
            Step(y, yPixelRange, n, true);
            break;
        case GUI::Keys::kPageDown:
            Step(y, yPixelRange, -n, true);
            break;
        default:
            break;
        }
    }
    CKeyboardTarget::OnKeyDown(event);
}

void CScratchPadKeyboardControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (isEnabled)
    {
        // The base class is asked too, so the release of a key that only the next target wants
        // also ends the captures.
        if (WantsKey(event))
            EndAll();
        const bool isFine = event.IsModifierDown(GUI::ModifierKey::kShift);
        x.SetFineMode(isFine);
        y.SetFineMode(isFine);
        z.SetFineMode(isFine);
    }
    CKeyboardTarget::OnKeyUp(event);
}

bool CScratchPadKeyboardControl::WantsKey(const GUI::IKeyEvent& event)
{
    if (isEnabled && IsPadKey(event))
        return true;
    return CKeyboardTarget::WantsKey(event);
}

void CScratchPadKeyboardControl::OnKillFocus(const GUI::IEvent& event)
{
    // Runs even while disabled: OnKeyUp then ends nothing, so a gesture begun before the control
    // was disabled is closed here.
    EndAll();
    CKeyboardTarget::OnKillFocus(event);
}

} // namespace Mirren::DataModel::GUIWidgets
