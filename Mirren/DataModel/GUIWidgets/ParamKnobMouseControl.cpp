/*
 * Turns pointer events into changes of one parameter through its binding. Each handler first
 * passes the event to CMouseTarget, then acts between the binding's BeginCapture and EndCapture. A
 * left press records a position and a pointer origin, OnMouseDrag computes new values from those
 * two, and the release closes the gesture. The wheel has no release, so its gesture is closed by
 * OnWheelCaptureTimer, or at once when no timer is in use.
 */
#include "Mirren/DataModel/GUIWidgets/ParamKnobMouseControl.h"

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamFineEditDialog.h"
#include "Mirren/DataModel/GUIWidgets/ParamFineEditOpening.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/System/TimerProvider.h"

namespace Mirren::DataModel::GUIWidgets
{

CParamKnobMouseControl::CParamKnobMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget& widget,
    CPushableWidgetState& state, Controls::IParamControl& binding,
    System::ITimerProvider* timerProvider)
    : CMouseTarget(next), widget(widget), binding(binding), state(state),
      timerProvider(timerProvider)
{
}

CParamKnobMouseControl::~CParamKnobMouseControl()
{
    if (wheelTimerCommand != nullptr)
    {
        // A recent notch may have cleared the flag, and the handler would then only arm itself and
        // leave the gesture open. Setting it here makes this one call finish the job.
        isWheelTimerArmed = true;
        OnWheelCaptureTimer();
    }
}

void CParamKnobMouseControl::TakeFineMode(bool isShiftDown)
{
    binding.SetFineMode(isShiftDown);
}

double CParamKnobMouseControl::GetSpeed() const
{
    // A fine ratio of 10 gives a speed of 0.1. A ratio of zero or less counts as full speed, which
    // also keeps the division valid.
    if (binding.IsFineMode() && binding.GetFineRatio() > 0)
        return 1.0 / binding.GetFineRatio();
    return 1.0;
}

void CParamKnobMouseControl::SetPushed(bool isPushed)
{
    if (state.IsPushed() == isPushed)
        return;
    // The flag is written before Update, which derives the state value from it, and listeners are
    // told last, so they find both already changed.
    state.GetPushedFlag() = isPushed;
    state.Update();
    state.GetPushedChangedEvent().Notify();
}

void CParamKnobMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonDown(event);
    TakeFineMode(event.IsModifierDown(GUI::ModifierKey::kShift));
    // A reset is a complete gesture of its own: isDragging is not set, so later motion leaves the
    // value alone.
    if (event.IsModifierDown(static_cast<GUI::ModifierKey>(resetModifierKey)))
    {
        binding.BeginCapture();
        binding.ResetToDefault();
        binding.EndCapture();
        return;
    }
    isDragging = true;
    hasMoved = false;
    originPosition = binding.GetPosition();
    const Core::C2DPoint at = event.GetPosition();
    const Core::C2DPoint origin = widget.GetPositionInWindow();
    // The event's position is relative to the widget. Adding the widget's place in the window
    // keeps the measured travel right even if the widget moves during the drag.
    dragOrigin = {at.x + origin.x, at.y + origin.y};
    lastPoint = dragOrigin;
    wasFineMode = binding.IsFineMode();
    binding.BeginCapture();
    SetPushed(true);
}

bool CParamKnobMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnMouseDrag(event);
    if (!isDragging)
        return true;
    TakeFineMode(event.IsModifierDown(GUI::ModifierKey::kShift));
    const bool isFine = binding.IsFineMode();
    // With a range of 60, a drag from 0.5 by 12 pixels reaches 0.7. If Shift then sets a ratio of
    // 10, 6 more pixels give 0.7 + 6 * 0.1 / 60 = 0.71. Without new origins all 18 pixels would be
    // rescaled and the value would fall back to 0.53.
    if (isFine != wasFineMode)
    {
        // The drag goes on from where it is, at the new speed.
        dragOrigin = lastPoint;
        originPosition = binding.GetPosition();
    }
    const double speed = GetSpeed();
    const Core::C2DPoint at = event.GetPosition();
    const Core::C2DPoint origin = widget.GetPositionInWindow();
    const Core::C2DPoint point{at.x + origin.x, at.y + origin.y};
    // Once set, this stays set until the next press, so a drag that returns to its start is no
    // click. Motion along either axis counts, even the one that does not drive the value.
    hasMoved = hasMoved || point.x != dragOrigin.x || point.y != dragOrigin.y;
    if (pixelRange != 0.0)
    {
        if (isHorizontal)
        {
            if (point.x != dragOrigin.x)
                binding.SetPosition(
                    originPosition + (point.x - dragOrigin.x) * speed / pixelRange);
        }
        else if (point.y != dragOrigin.y)
        {
            // Window y grows downwards, so the difference is taken the other way round: 15 pixels
            // up with a range of 60 add 0.25.
            binding.SetPosition(originPosition + (dragOrigin.y - point.y) * speed / pixelRange);
        }
    }
    wasFineMode = isFine;
    lastPoint = point;
    return true;
}

void CParamKnobMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonUp(event);
    TakeFineMode(event.IsModifierDown(GUI::ModifierKey::kShift));
    // Read before isDragging is cleared. After a reset press it is false, so a reset never opens
    // the dialog.
    const bool isClick = isDragging && !hasMoved;
    isDragging = false;
    SetPushed(false);
    binding.EndCapture();
    if (isClick && isFineEditOnClick && isFineEditEnabled)
        OpenParamFineEditDialog(dialog, widget, binding, event.GetPosition(),
                                fineEditTitle.c_str());
}

void CParamKnobMouseControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftDoubleClick(event);
    if (isFineEditEnabled)
        OpenParamFineEditDialog(dialog, widget, binding, event.GetPosition(),
                                fineEditTitle.c_str());
}

void CParamKnobMouseControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnRightButtonDown(event);
    binding.BeginCapture();
    binding.ResetToDefault();
}

void CParamKnobMouseControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnRightButtonUp(event);
    binding.EndCapture();
}

void CParamKnobMouseControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
    CMouseTarget::OnMouseWheel(event);
    TakeFineMode(event.IsModifierDown(GUI::ModifierKey::kShift));
    const double speed = GetSpeed();
    double notches = static_cast<double>(event.GetWheelSteps());
    if (isWheelReversed)
        notches = -notches;
    const double positions = binding.GetVisiblePositionsCount();
    double step = 0.0;
    // With visible positions a notch moves by whole positions whatever the speed: 5 positions make
    // a step of 1 / 4 = 0.25. Otherwise a notch counts as one pixel of drag, 1 / 60 at full speed.
    if (positions > 0)
        step = notches / (positions - 1);
    else if (pixelRange != 0.0)
        step = notches / pixelRange * speed;
    binding.BeginCapture();
    if (wheelEndCaptureDelayMs != 0 && timerProvider != nullptr && wheelTimerCommand == nullptr)
    {
        wheelTimerCommand =
            new Core::TCommand<CParamKnobMouseControl>(this, &CParamKnobMouseControl::OnWheelCaptureTimer);
        timerProvider->AddTimer(wheelEndCaptureDelayMs, wheelTimerCommand);
        isWheelTimerArmed = true;
    }
    else
    {
        // A notch during a running gesture disarms the timer, so the next tick only arms it again
        // and the one after ends the gesture. With 200 ms ticks, a notch at 150 ms lets the
        // gesture run until 400 ms.
        isWheelTimerArmed = false;
    }
    binding.SetPosition(binding.GetPosition() + step);
    // The step is already computed and set, and no release follows a notch, so fine mode is
    // dropped here instead of lingering.
    binding.SetFineMode(false);
    if (wheelTimerCommand == nullptr)
        binding.EndCapture();
}

void CParamKnobMouseControl::OnWheelCaptureTimer()
{
    if (isWheelTimerArmed && wheelTimerCommand != nullptr)
    {
        if (timerProvider != nullptr)
            timerProvider->RemoveTimer(wheelTimerCommand, true);
        else
            delete wheelTimerCommand;
        // A null command means that no wheel gesture is pending; the next notch then starts a new
        // timer.
        wheelTimerCommand = nullptr;
        binding.EndCapture();
    }
    isWheelTimerArmed = true;
}

} // namespace Mirren::DataModel::GUIWidgets
