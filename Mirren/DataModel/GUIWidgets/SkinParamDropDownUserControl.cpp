/*
 * Turns wheel notches, keys and right clicks into position changes on the binding, with each
 * change made between BeginCapture and EndCapture. Wheel and keys compute a target position and
 * pass it through KeepAtOrBelowLargest before SetPosition. The two kinds of gesture end
 * separately: pendingTimer stands for an open wheel gesture, isKeyGestureOpen for one begun by the
 * keys. Each overridden handler also calls its base class.
 */
#include "Mirren/DataModel/GUIWidgets/SkinParamDropDownUserControl.h"

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Keys.h"
#include "Mirren/System/TimerProvider.h"

namespace Mirren::DataModel::GUIWidgets
{

CSkinParamDropDownUserControl::CSkinParamDropDownUserControl(GUI::IMouseTarget* nextMouse,
    GUI::IKeyboardTarget* nextKeyboard, Controls::IParamControl& binding,
    System::ITimerProvider* timerProvider)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeyboard), binding(binding),
      timerProvider(timerProvider)
{
}

CSkinParamDropDownUserControl::~CSkinParamDropDownUserControl()
{
    // Marking the period quiet first makes OnWheelTimer end the gesture at once instead of waiting
    // for another tick.
    if (pendingTimer != nullptr)
    {
        isQuiet = true;
        OnWheelTimer();
    }
}

// Begins and ends a capture of its own, so no key release or timer is needed to close it.
void CSkinParamDropDownUserControl::Reset()
{
    binding.BeginCapture();
    binding.ResetToDefault();
    binding.EndCapture();
}

void CSkinParamDropDownUserControl::OnRightClick(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnRightClick(event);
    Reset();
}

void CSkinParamDropDownUserControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
    CMouseTarget::OnMouseWheel(event);
    // Fine mode holds for this notch only; the last line switches it off again.
    binding.SetFineMode(event.IsModifierDown(GUI::ModifierKey::kShift));
    double notches = static_cast<double>(event.GetWheelSteps());
    if (isWheelReversed)
        notches = -notches;
    // A single position, like a continuous parameter, does not move.
    const double count = binding.GetVisiblePositionsCount();
    // Positions run from 0 to 1, so 5 visible positions lie 1 / (5 - 1) = 0.25 apart and one notch
    // moves by 0.25.
    const double step = count > 1.0 ? notches / (count - 1.0) : 0.0;
    binding.BeginCapture();
    // Has to come before the check of pendingTimer below, which tells whether the timer or this
    // notch ends the capture.
    ScheduleWheelTimer();
    binding.SetPosition(
        KeepAtOrBelowLargest(binding.GetPosition() + step, count > 1.0 ? 1.0 / (count - 1.0) : 0.0));
    if (pendingTimer == nullptr)
        binding.EndCapture();
    binding.SetFineMode(false);
}

void CSkinParamDropDownUserControl::ScheduleWheelTimer()
{
    // Only the first notch of a gesture gets here with no timer pending. Later ones take the other
    // branch, and their busy mark makes the next tick wait one more period. With a delay of 200 ms
    // and notches at 0 and 50 ms, the tick at 200 only marks the period quiet and the one at 400
    // ends the gesture.
    if (wheelEndCaptureDelayMs != 0 && timerProvider != nullptr && pendingTimer == nullptr)
    {
        pendingTimer = new Core::TCommand<CSkinParamDropDownUserControl>(this,
            &CSkinParamDropDownUserControl::OnWheelTimer);
        timerProvider->AddTimer(wheelEndCaptureDelayMs, pendingTimer);
        isQuiet = true;
    }
    else
    {
        isQuiet = false;
    }
}

void CSkinParamDropDownUserControl::OnWheelTimer()
{
    if (isQuiet && pendingTimer != nullptr)
    {
        Core::ICommand* const command = pendingTimer;
        // Cleared before the capture ends, so that code reached from EndCapture finds no wheel
        // gesture pending.
        pendingTimer = nullptr;
        if (timerProvider != nullptr)
            timerProvider->RemoveTimer(command, true);
        else
            delete command;
        binding.EndCapture();
    }
    isQuiet = true;
}

// OnKeyUp and WantsKey both rely on this list, so a key added to OnKeyDown belongs here too.
bool CSkinParamDropDownUserControl::IsMenuKey(const GUI::IKeyEvent& event) const
{
    switch (event.GetKey())
    {
    case GUI::Keys::kCharacter:
        switch (event.GetCharacter())
        {
        case '+':
        case '-':
        case 'D':
        case 'd':
            return true;
        default:
            return false;
        }
    case GUI::Keys::kUp:
    case GUI::Keys::kDown:
    case GUI::Keys::kLeft:
    case GUI::Keys::kRight:
        return true;
    default:
        return false;
    }
}

void CSkinParamDropDownUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (keysEnabled.IsEnabled())
    {
        const int repeats = event.GetRepeatCount();
        // Only "+" and "-" follow the reverse flag; the arrows move by position whichever way the
        // parameter runs.
        const int valueSign = binding.IsReversed() ? -1 : 1;
        switch (event.GetKey())
        {
        case GUI::Keys::kCharacter:
            switch (event.GetCharacter())
            {
            // A character's release is another key's: its gesture ends here.
            case '+':
                MoveBy(valueSign * repeats);
                EndKeyGesture();
                break;
            case '-':
                MoveBy(-valueSign * repeats);
                EndKeyGesture();
                break;
            case 'D':
            case 'd':
                Reset();
                break;
            default:
                break;
            }
            break;
        case GUI::Keys::kUp:
        case GUI::Keys::kLeft:
            MoveBy(-repeats);
            break;
        case GUI::Keys::kDown:
        case GUI::Keys::kRight:
            MoveBy(repeats);
            break;
        default:
            break;
        }
    }
    CKeyboardTarget::OnKeyDown(event);
}

void CSkinParamDropDownUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (keysEnabled.IsEnabled() && IsMenuKey(event))
        EndKeyGesture();
    CKeyboardTarget::OnKeyUp(event);
}

bool CSkinParamDropDownUserControl::WantsKey(const GUI::IKeyEvent& event)
{
    if (keysEnabled.IsEnabled() && IsMenuKey(event))
        return true;
    return CKeyboardTarget::WantsKey(event);
}

void CSkinParamDropDownUserControl::OnKillFocus(const GUI::IEvent& event)
{
    // Only the keys' own gesture: the menu, open in a gesture of its own, takes the focus.
    EndKeyGesture();
    CKeyboardTarget::OnKillFocus(event);
}

void CSkinParamDropDownUserControl::EndKeyGesture()
{
    if (!isKeyGestureOpen)
        return;
    isKeyGestureOpen = false;
    binding.EndCapture();
}

void CSkinParamDropDownUserControl::MoveBy(int positions)
{
    binding.BeginCapture();
    // Set even when the parameter turns out to have too few positions to move, because the capture
    // is already open and EndKeyGesture must close it.
    isKeyGestureOpen = true;
    const int count = binding.GetPositionsCount();
    if (count < 2)
        return;
    // With 5 stored positions and a repeat count of 2, the move is 2 * 0.25 = 0.5 of the range.
    const double step = 1.0 / (count - 1);
    binding.SetPosition(KeepAtOrBelowLargest(binding.GetPosition() + positions * step, step));
}

// Steps back from the wanted position until its value fits. With values equal to positions, a
// largest value of 0.3, a step of 0.1 and a move from 0.2 to 0.5, it passes 0.4 and returns 0.3.
// If the parameter is already above the limit, a move that lowers the value is accepted as it is,
// and one that raises it further returns the current position.
double CSkinParamDropDownUserControl::KeepAtOrBelowLargest(double position, double step) const
{
    const Controls::ConstParam* const max = largest != nullptr ? largest->GetParam() : nullptr;
    const double current = binding.GetPosition();
    if (max == nullptr || step <= 0.0)
        return position;
    // The rounding of a position's value.
    constexpr double kSlack = 1e-9;
    const double limit = max->GetValue() + kSlack;
    const double currentValue = binding.PositionToValue(current);
    // The sign of the move in positions; values are compared separately, so a value that rises as
    // the position falls is held back too.
    const double direction = position > current ? 1.0 : -1.0;
    // Back towards where the parameter is, one position at a time, while the value rises above
    // the largest one.
    while (direction * (position - current) > step * 0.5 &&
           binding.PositionToValue(position) > limit &&
           binding.PositionToValue(position) > currentValue)
        position -= direction * step;
    // Less than half a step from the start counts as not moved, which absorbs the rounding of the
    // repeated subtraction.
    return direction * (position - current) > step * 0.5 ? position : current;
}

} // namespace Mirren::DataModel::GUIWidgets
