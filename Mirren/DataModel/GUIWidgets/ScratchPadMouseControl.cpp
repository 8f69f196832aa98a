/*
 * Turns pointer events into captures and position changes on three parameter controls, after the
 * base class has seen each event. A left press records the pointer and the positions of x and y,
 * each drag event computes new positions from that record, and the release closes the captures.
 * The wheel moves z under a capture that a repeating timer closes once the notches stop.
 * CParamPadMouseTarget moves x and y to the pointer first and then relies on the same press and
 * drag code.
 */
#include "Mirren/DataModel/GUIWidgets/ScratchPadMouseControl.h"

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamFineEditDialog.h"
#include "Mirren/DataModel/GUIWidgets/ParamFineEditOpening.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/System/TimerProvider.h"

namespace Mirren::DataModel::GUIWidgets
{

CScratchPadMouseControl::CScratchPadMouseControl(GUI::IMouseTarget* next,
    GUI::ILightWidget& widget, Controls::IParamControl& x, Controls::IParamControl& y,
    Controls::IParamControl& z, CPushableWidgetState* state,
    System::ITimerProvider* timerProvider)
    : CMouseTarget(next), widget(widget), x(x), y(y), z(z), state(state),
      timerProvider(timerProvider)
{
}

CScratchPadMouseControl::~CScratchPadMouseControl()
{
    if (wheelTimerCommand != nullptr)
    {
        // Marked idle, the tick handler goes straight on to stop the timer and end the capture,
        // where it would otherwise wait for another tick. The timer's command points at this
        // object and must not outlive it.
        isWheelIdle = true;
        OnWheelCaptureTimer();
    }
}

bool CScratchPadMouseControl::IsResetModifierDown(const GUI::IMouseEvent& event) const
{
    return event.IsModifierDown(static_cast<GUI::ModifierKey>(resetModifierKey));
}

// Adding the widget's place keeps the drag distance right if the widget itself moves meanwhile. A
// pointer at (10, 5) in a widget at (100, 50) gives (110, 55).
Core::C2DPoint CScratchPadMouseControl::ToHost(const GUI::IMouseEvent& event) const
{
    const Core::C2DPoint at = event.GetPosition();
    const Core::C2DPoint origin = widget.GetPositionInWindow();
    return {at.x + origin.x, at.y + origin.y};
}

void CScratchPadMouseControl::SetPushed(bool isPushed)
{
    // An unchanged flag sends no notification.
    if (state == nullptr || state->IsPushed() == isPushed)
        return;
    state->GetPushedFlag() = isPushed;
    state->Update();
    state->GetPushedChangedEvent().Notify();
}

void CScratchPadMouseControl::SetFineModeOfXY(bool isFine)
{
    x.SetFineMode(isFine);
    y.SetFineMode(isFine);
}

void CScratchPadMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonDown(event);
    if (IsResetModifierDown(event))
    {
        for (Controls::IParamControl* control : {&x, &y, &z})
            control->BeginCapture();
        for (Controls::IParamControl* control : {&x, &y, &z})
            control->ResetToDefault();
        for (Controls::IParamControl* control : {&x, &y, &z})
            control->EndCapture();
        // No drag has been started, so the motion and the release that follow change no position
        // and end no capture.
        return;
    }
    isDragging = true;
    // Read after CParamPadMouseTarget has made its jump, so its drag goes on from the new place.
    xOrigin = x.GetPosition();
    yOrigin = y.GetPosition();
    dragOrigin = ToHost(event);
    lastPoint = dragOrigin;
    SetFineModeOfXY(event.IsModifierDown(GUI::ModifierKey::kShift));
    wasFine = x.IsFineMode() || y.IsFineMode();
    x.BeginCapture();
    y.BeginCapture();
    SetPushed(true);
}

bool CScratchPadMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnMouseDrag(event);
    if (!isDragging)
        return true;
    SetFineModeOfXY(event.IsModifierDown(GUI::ModifierKey::kShift));
    const bool isFine = x.IsFineMode() || y.IsFineMode();
    // With a range of 40 and a fine ratio of 10, 20 pixels move x by 0.5. If Shift then goes down,
    // 10 more pixels should add 0.025; measured from the old origin, all 30 would count as fine
    // and x would jump back to 0.075 from its start.
    if (isFine != wasFine)
    {
        // The drag goes on from where it is, at the new speed.
        dragOrigin = lastPoint;
        xOrigin = x.GetPosition();
        yOrigin = y.GetPosition();
    }
    double xFactor = 1.0;
    double yFactor = 1.0;
    if (isFine)
    {
        if (x.GetFineRatio() > 0)
            xFactor = 1.0 / x.GetFineRatio();
        if (y.GetFineRatio() > 0)
            yFactor = 1.0 / y.GetFineRatio();
    }
    const Core::C2DPoint point = ToHost(event);
    // Working from the origin and not from the last event keeps rounding from building up, and
    // lets slow motion get through on a control that snaps to steps. With a range of 40, 10 pixels
    // to the right add 0.25.
    if (xPixelRange != 0.0)
        x.SetPosition((point.x - dragOrigin.x) * xFactor / xPixelRange + xOrigin);
    // Window coordinates grow downwards, so the difference is turned round to make an upward drag
    // raise y.
    if (yPixelRange != 0.0)
        y.SetPosition((dragOrigin.y - point.y) * yFactor / yPixelRange + yOrigin);
    wasFine = isFine;
    lastPoint = point;
    return true;
}

void CScratchPadMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftButtonUp(event);
    // A release after a reset press finds no drag and leaves the captures alone.
    if (isDragging)
    {
        isDragging = false;
        SetPushed(false);
        x.EndCapture();
        y.EndCapture();
    }
    SetFineModeOfXY(event.IsModifierDown(GUI::ModifierKey::kShift));
}

void CScratchPadMouseControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnRightButtonDown(event);
    // The captures stay open until the right button is released.
    for (Controls::IParamControl* control : {&x, &y, &z})
    {
        control->BeginCapture();
        control->ResetToDefault();
    }
}

void CScratchPadMouseControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnRightButtonUp(event);
    for (Controls::IParamControl* control : {&x, &y, &z})
        control->EndCapture();
}

void CScratchPadMouseControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    CMouseTarget::OnLeftDoubleClick(event);
    if (isZEnabled)
        OpenParamFineEditDialog(dialog, widget, z, event.GetPosition());
}

void CScratchPadMouseControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
    CMouseTarget::OnMouseWheel(event);
    z.SetFineMode(event.IsModifierDown(GUI::ModifierKey::kShift));
    double factor = 1.0;
    if (z.IsFineMode() && z.GetFineRatio() > 0)
        factor = 1.0 / z.GetFineRatio();
    double notches = static_cast<double>(event.GetWheelSteps());
    if (isWheelReversed)
        notches = -notches;
    const double positions = z.GetVisiblePositionsCount();
    double step = 0.0;
    // Two notches on five positions move z by 2 / 4 = 0.5, with or without fine mode. Without
    // positions, a range of 40 gives 0.05, or 0.005 with a fine ratio of 10.
    if (positions > 0)
        step = notches / (positions - 1);
    else if (zPixelRange != 0.0)
        step = notches / zPixelRange * factor;
    z.BeginCapture();
    if (wheelEndCaptureDelayMs != 0 && timerProvider != nullptr && wheelTimerCommand == nullptr)
    {
        wheelTimerCommand = new Core::TCommand<CScratchPadMouseControl>(
            this, &CScratchPadMouseControl::OnWheelCaptureTimer);
        timerProvider->AddTimer(wheelEndCaptureDelayMs, wheelTimerCommand);
        // The first notch counts as idle already, so a single notch ends on the first tick. A
        // later notch clears the flag, and the tick after it only sets it again. With a delay of
        // 200 ms and notches at 0 and 150, the tick at 200 sets the flag and the one at 400 ends
        // the gesture.
        isWheelIdle = true;
    }
    else
    {
        isWheelIdle = false;
    }
    z.SetPosition(z.GetPosition() + step);
    z.SetFineMode(false);
    // Without a timer nothing would end the capture later, so the notch closes its own.
    if (wheelTimerCommand == nullptr)
        z.EndCapture();
}

void CScratchPadMouseControl::OnWheelCaptureTimer()
{
    if (!isWheelIdle)
    {
        isWheelIdle = true;
        return;
    }
    if (wheelTimerCommand == nullptr)
        return;
    if (timerProvider != nullptr)
        timerProvider->RemoveTimer(wheelTimerCommand, true);
    else
        delete wheelTimerCommand;
    // A null pointer is what lets the next notch start a new timer.
    wheelTimerCommand = nullptr;
    z.EndCapture();
}

void CParamPadMouseTarget::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    if (!IsResetModifierDown(event))
    {
        Controls::IParamControl& x = GetXControl();
        Controls::IParamControl& y = GetYControl();
        // Opened before the jump so that the jump belongs to the gesture.
        x.BeginCapture();
        y.BeginCapture();
        Core::C2DSize size;
        if (const Graphics::I2DGraphics* graphics = GetWidget().GetGraphics())
            size = graphics->GetSize();
        const Core::C2DPoint at = event.GetPosition();
        // In a pad of 200 by 100, a press at (50, 25) gives x = 0.25 and y = 1 - 0.25 = 0.75. An
        // empty size gives 0 for both.
        x.SetPosition(size.width >= 1 ? static_cast<double>(at.x) / size.width : 0.0);
        y.SetPosition(size.height >= 1 ? 1.0 - static_cast<double>(at.y) / size.height : 0.0);
    }
    CScratchPadMouseControl::OnLeftButtonDown(event);
}

} // namespace Mirren::DataModel::GUIWidgets
