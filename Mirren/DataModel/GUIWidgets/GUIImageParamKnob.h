// A knob drawn as a film strip: one frame per position, one strip per widget state, turned by
// the knob gestures.
#pragma once

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/ParamKnobGraphics.h"
#include "Mirren/DataModel/GUIWidgets/ParamKnobKeyboardControl.h"
#include "Mirren/DataModel/GUIWidgets/ParamKnobMouseControl.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Built with two frames per strip and five empty state slots; a builder sets the images count,
// the images and the fit on GetDrawer. The timer provider ends wheel gestures after their quiet
// period; it may be null and must outlive the widget. GUI thread only.
class CGUIImageParamKnob final : public GUI::CLightWidget
{
public:
    // param may be null and bound later through the binding.
    CGUIImageParamKnob(Controls::Param* param, System::ITimerProvider* timerProvider);
    ~CGUIImageParamKnob() override;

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
    [[nodiscard]] CParamKnobGraphics& GetDrawer() { return drawer; }
    [[nodiscard]] CParamKnobMouseControl& GetMouseControl() { return mouseControl; }
    [[nodiscard]] CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    Controls::CParamControl binding;
    CPushableWidgetState state;
    CParamKnobGraphics drawer;
    CParamKnobMouseControl mouseControl;
    CParamKnobKeyboardControl keyboardControl;
};

} // namespace Mirren::DataModel::GUIWidgets
