// A straight slider bound to one parameter: a bar lit up to the position with a thumb riding on
// it. A press beside the thumb makes the value jump to the pointer; a drag moves the thumb with
// the pointer; wheel, keys, reset and the fine-edit dialog are the knob's.
#pragma once

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/ParamKnobKeyboardControl.h"
#include "Mirren/DataModel/GUIWidgets/ParamSliderMouseTarget.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/DataModel/GUIWidgets/SkinParamLinearSliderGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Built without images; a builder sets up the bar, the thumb and the size on GetDrawer. Each size
// change of the bar makes its travel the pixel range of both controls. The timer provider ends
// wheel gestures after their quiet period; it may be null and must outlive the widget. GUI thread
// only.
class CSkinLinearParamSlider : public GUI::CLightWidget
{
public:
    // param may be null and bound later through the binding.
    CSkinLinearParamSlider(Controls::Param* param, System::ITimerProvider* timerProvider);
    ~CSkinLinearParamSlider() override;

    // Pointer travel (and key steps) for the whole range, in both controls, until the next
    // geometry change.
    void SetPixelRange(int pixels);
    // The bar's orientation and the drag axis.
    void SetHorizontal(bool isHorizontal);
    // The bar's travel becomes the pixel range.
    virtual void OnGeometryChanged();

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return keyboardControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return mouseControl; }

    [[nodiscard]] Controls::CParamControl& GetBinding() { return binding; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CSkinParamLinearSliderGraphics& GetDrawer() { return drawer; }
    [[nodiscard]] CParamSliderMouseTarget& GetMouseControl() { return mouseControl; }
    [[nodiscard]] CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    Controls::CParamControl binding;
    CPushableWidgetState state;
    CSkinParamLinearSliderGraphics drawer;
    CParamSliderMouseTarget mouseControl;
    CParamKnobKeyboardControl keyboardControl;
    Core::TCommand<CSkinLinearParamSlider> geometryListener{
        this, &CSkinLinearParamSlider::OnGeometryChanged};
};

} // namespace Mirren::DataModel::GUIWidgets
