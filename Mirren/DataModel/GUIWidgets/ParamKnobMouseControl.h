// The pointer gestures of a knob: a relative drag over a pixel range (Shift for fine mode), a
// reset modifier on the left press, reset on the right button, and wheel notches whose gesture
// ends after a quiet period on the widget's timer provider.
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/MouseTarget.h"

#include <memory>
#include <string>

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::System
{
class ITimerProvider;
}

namespace Mirren::GUI
{
class ILightWidget;
}

namespace Mirren::DataModel::Controls
{
class IParamControl;
}

namespace Mirren::DataModel::GUIWidgets
{

class CGUISysParamFineEditDialog;
class CPushableWidgetState;

// Every handler passes the event on first. Widget, state, binding and timer provider are not
// owned and outlive the control; the timer provider may be null. GUI thread only.
class CParamKnobMouseControl : public GUI::CMouseTarget
{
public:
    CParamKnobMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget& widget,
        CPushableWidgetState& state, Controls::IParamControl& binding,
        System::ITimerProvider* timerProvider);
    CParamKnobMouseControl(const CParamKnobMouseControl&) = delete;
    CParamKnobMouseControl& operator=(const CParamKnobMouseControl&) = delete;
    // Deletes its dialog, ends a pending wheel gesture and stops its timer; a running drag is
    // left to the binding.
    ~CParamKnobMouseControl() override;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    // Always true: the knob keeps the motion.
    bool OnMouseDrag(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

    // Drag along x instead of y.
    void SetHorizontal(bool isHorizontal) { this->isHorizontal = isHorizontal; }
    [[nodiscard]] bool IsHorizontal() const { return isHorizontal; }
    void SetReverseMouseWheel(bool isReversed) { isWheelReversed = isReversed; }
    // A modifier number of GUI::ModifierKey: 0 Alt, 3 Ctrl.
    void SetResetModifierKey(int key) { resetModifierKey = key; }
    [[nodiscard]] int GetResetModifierKey() const { return resetModifierKey; }
    // Pointer travel for the whole range; 0 makes drags and unstepped notches do nothing.
    void SetPixelRange(int pixels) { pixelRange = pixels; }

    // The dialog opened last; null before the first.
    [[nodiscard]] CGUISysParamFineEditDialog* GetFineEditDialog() const { return dialog.get(); }

    // Each tick of the wheel timer; the gesture ends on the first tick after a quiet period.
    void OnWheelCaptureTimer();

    // The double click opens the fine-edit dialog.
    bool isFineEditEnabled = true;
    // With the fine-edit dialog enabled, a click that moved nothing between press and release
    // opens it too (a field that looks like a box to type into).
    bool isFineEditOnClick = false;
    // The dialog's title; empty for the parameter's display name.
    std::string fineEditTitle;
    // Quiet time after the last notch before the wheel gesture ends; 0 ends each notch at once.
    int wheelEndCaptureDelayMs = 200;

private:
    // Fine mode follows Shift at each press, drag and notch.
    void TakeFineMode(bool isShiftDown);
    [[nodiscard]] double GetSpeed() const;
    void SetPushed(bool isPushed);

    GUI::ILightWidget& widget;
    Controls::IParamControl& binding;
    CPushableWidgetState& state;
    bool isDragging = false;
    // Whether the pointer moved since the press.
    bool hasMoved = false;
    bool wasFineMode = false;
    int resetModifierKey = 0;
    bool isWheelReversed = false;
    Core::C2DPoint dragOrigin{0, 0};
    Core::C2DPoint lastPoint{0, 0};
    double originPosition = 0.0;
    double pixelRange = 60.0;
    bool isHorizontal = false;
    std::unique_ptr<CGUISysParamFineEditDialog> dialog;
    System::ITimerProvider* const timerProvider;
    Core::ICommand* wheelTimerCommand = nullptr;
    bool isWheelTimerArmed = false;
};

} // namespace Mirren::DataModel::GUIWidgets
