// A scratch pad with a visible thumb: the thumb image sits at the point of the x and y positions
// and follows the pointer one to one during a drag; the wheel, the keys, the right button and the
// double click act as on the scratch pad.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/ImageJoystickGraphics.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/DataModel/GUIWidgets/ScratchPadKeyboardControl.h"
#include "Mirren/DataModel/GUIWidgets/ScratchPadMouseControl.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// The pixel ranges of x and y are the thumb's travel, the drawer's size less twice the margin;
// z keeps 40. The parameters may be null and bound later; the timer provider may be null and
// must outlive the widget. GUI thread only.
class CGUIImageParamJoystick final : public GUI::CLightWidget
{
public:
    CGUIImageParamJoystick(Controls::Param* x, Controls::Param* y, Controls::Param* z,
        System::ITimerProvider* timerProvider);
    ~CGUIImageParamJoystick() override;

    // Off when the joystick has no z parameter: the fine-edit dialog is then not offered.
    void SetZEnabled(bool isEnabled);

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return keyboardControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return mouseControl; }

    [[nodiscard]] Controls::CParamControl& GetXBinding() { return xBinding; }
    [[nodiscard]] Controls::CParamControl& GetYBinding() { return yBinding; }
    [[nodiscard]] Controls::CParamControl& GetZBinding() { return zBinding; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CImageJoystickGraphics& GetDrawer() { return drawer; }
    [[nodiscard]] CScratchPadMouseControl& GetMouseControl() { return mouseControl; }
    [[nodiscard]] CScratchPadKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    void OnDrawerSizeChanged();

    Controls::CParamControl xBinding;
    Controls::CParamControl yBinding;
    Controls::CParamControl zBinding;
    CPushableWidgetState state;
    CImageJoystickGraphics drawer;
    CScratchPadMouseControl mouseControl;
    CScratchPadKeyboardControl keyboardControl;
    Core::TCommand<CGUIImageParamJoystick> sizeListener{
        this, &CGUIImageParamJoystick::OnDrawerSizeChanged};
};

} // namespace Mirren::DataModel::GUIWidgets
