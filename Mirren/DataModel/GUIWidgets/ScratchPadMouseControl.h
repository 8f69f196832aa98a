// The pointer gestures of the pads: a left drag moves x by the horizontal and y by the vertical
// distance travelled since the press, the wheel moves z, the right button resets all three, the
// reset modifier on a left press resets them too, and a double click opens z's fine-edit dialog.
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/MouseTarget.h"

#include <memory>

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

// The relative pad: pressing keeps the parameters where they are, and the drag is measured from
// the press, in host coordinates. Every handler passes the event on first. Widget, controls,
// state and timer provider are not owned and outlive the control; state and timer provider may
// be null. Each gesture brackets every parameter it moves once, in the order x, y, z. GUI
// thread only.
class CScratchPadMouseControl : public GUI::CMouseTarget
{
public:
    CScratchPadMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget& widget,
        Controls::IParamControl& x, Controls::IParamControl& y, Controls::IParamControl& z,
        CPushableWidgetState* state, System::ITimerProvider* timerProvider);
    CScratchPadMouseControl(const CScratchPadMouseControl&) = delete;
    CScratchPadMouseControl& operator=(const CScratchPadMouseControl&) = delete;
    // Deletes its dialog and ends a pending wheel gesture at once, stopping its timer.
    ~CScratchPadMouseControl() override;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    // Always true: the pad keeps the motion.
    bool OnMouseDrag(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

    // Pointer travel (wheel travel for z) that covers the whole range; 0 stops that axis.
    void SetXPixelRange(double pixels) { xPixelRange = pixels; }
    void SetYPixelRange(double pixels) { yPixelRange = pixels; }
    void SetZPixelRange(double pixels) { zPixelRange = pixels; }
    [[nodiscard]] double GetXPixelRange() const { return xPixelRange; }
    [[nodiscard]] double GetYPixelRange() const { return yPixelRange; }
    [[nodiscard]] double GetZPixelRange() const { return zPixelRange; }
    // Off when no z parameter is bound: the double click then opens nothing.
    void SetZEnabled(bool isEnabled) { isZEnabled = isEnabled; }
    // A modifier number of GUI::ModifierKey: 0 Alt, 3 Ctrl.
    void SetResetModifierKey(int key) { resetModifierKey = key; }
    void SetReverseMouseWheel(bool isReversed) { isWheelReversed = isReversed; }
    // Quiet time after the last notch before the wheel gesture ends; 0 ends each notch at once.
    void SetWheelEndCaptureDelay(int ms) { wheelEndCaptureDelayMs = ms; }

    // The dialog opened last; null before the first.
    [[nodiscard]] CGUISysParamFineEditDialog* GetFineEditDialog() const { return dialog.get(); }
    // Each tick of the wheel timer; the gesture ends on the first tick after a quiet period.
    void OnWheelCaptureTimer();

protected:
    [[nodiscard]] GUI::ILightWidget& GetWidget() const { return widget; }
    [[nodiscard]] Controls::IParamControl& GetXControl() const { return x; }
    [[nodiscard]] Controls::IParamControl& GetYControl() const { return y; }
    [[nodiscard]] bool IsResetModifierDown(const GUI::IMouseEvent& event) const;

private:
    [[nodiscard]] Core::C2DPoint ToHost(const GUI::IMouseEvent& event) const;
    void SetPushed(bool isPushed);
    void SetFineModeOfXY(bool isFine);

    int wheelEndCaptureDelayMs = 200;
    GUI::ILightWidget& widget;
    Controls::IParamControl& x;
    Controls::IParamControl& y;
    Controls::IParamControl& z;
    CPushableWidgetState* const state;
    bool isDragging = false;
    bool wasFine = false;
    int resetModifierKey = 0;
    bool isWheelReversed = false;
    Core::C2DPoint dragOrigin{0, 0};
    Core::C2DPoint lastPoint{0, 0};
    double xOrigin = 0.0;
    double yOrigin = 0.0;
    double xPixelRange = 40.0;
    double yPixelRange = 40.0;
    double zPixelRange = 40.0;
    bool isZEnabled = true;
    std::unique_ptr<CGUISysParamFineEditDialog> dialog;
    System::ITimerProvider* const timerProvider;
    Core::ICommand* wheelTimerCommand = nullptr;
    bool isWheelIdle = false;
};

// The absolute pad: a left press first puts x and y at the point under the pointer (0 at the
// left and bottom edges), then drags on from there as the relative pad does.
class CParamPadMouseTarget final : public CScratchPadMouseControl
{
public:
    using CScratchPadMouseControl::CScratchPadMouseControl;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
};

} // namespace Mirren::DataModel::GUIWidgets
