// The pointer gestures of a linear slider: a press on the bar beside the thumb makes the value
// jump to the pointer, then everything goes on as on the knob.
#pragma once

#include "Mirren/DataModel/GUIWidgets/ParamKnobMouseControl.h"
#include "Mirren/DataModel/GUIWidgets/SkinParamLinearSliderGraphics.h"

namespace Mirren::DataModel::GUIWidgets
{

// With a slider drawer, the jump puts the thumb's centre under the pointer, the travel lying
// between the bar's margins; without one, the widget's whole length is the travel. The drawer is
// not owned and outlives the control. GUI thread only.
class CParamSliderMouseTarget final : public CParamKnobMouseControl
{
public:
    CParamSliderMouseTarget(GUI::IMouseTarget* next, GUI::ILightWidget& widget,
        Controls::IParamControl& binding, CPushableWidgetState& state,
        SliderMeterGraphics* sliderDrawer, System::ITimerProvider* timerProvider);

    // The jump (not on the thumb, not with the reset modifier), then the knob's press.
    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;

private:
    // Begins the gesture and sets the position under the pointer; nothing on the thumb.
    void JumpOnBar(const Core::C2DPoint& at);
    // The same over the widget's whole length.
    void JumpOnWidget(const Core::C2DPoint& at);

    GUI::ILightWidget& widget;
    Controls::IParamControl& binding;
    SliderMeterGraphics* const sliderDrawer;
};

} // namespace Mirren::DataModel::GUIWidgets
