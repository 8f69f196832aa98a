// A knob without a picture: any area of a skin that turns its parameter under the knob gestures
// (drag, wheel, keys) and draws nothing.
#pragma once

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/ParamKnobKeyboardControl.h"
#include "Mirren/DataModel/GUIWidgets/ParamKnobMouseControl.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Its whole area takes the gestures; its size is the layout's. The timer provider ends wheel
// gestures after their quiet period; it may be null and must outlive the widget. GUI thread only.
class CGUIInvisibleParamKnob final : public GUI::CLightWidget
{
public:
    // param may be null and bound later through the binding.
    CGUIInvisibleParamKnob(Controls::Param* param, System::ITimerProvider* timerProvider);
    ~CGUIInvisibleParamKnob() override;

    // Pointer travel (and key steps) for the whole range, in both controls.
    void SetPixelRange(int pixels);
    // Drags along x instead of y.
    void SetHorizontal(bool isHorizontal) { mouseControl.SetHorizontal(isHorizontal); }

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return keyboardControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return mouseControl; }

    [[nodiscard]] Controls::CParamControl& GetBinding() { return binding; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CParamKnobMouseControl& GetMouseControl() { return mouseControl; }
    [[nodiscard]] CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    Controls::CParamControl binding;
    CPushableWidgetState state;
    Graphics::C2DEmptyGraphics drawer{true, true};
    CParamKnobMouseControl mouseControl;
    CParamKnobKeyboardControl keyboardControl;
};

} // namespace Mirren::DataModel::GUIWidgets
