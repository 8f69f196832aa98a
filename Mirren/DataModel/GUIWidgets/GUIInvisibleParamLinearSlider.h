// A slider without a picture: any area of a skin whose whole length is the travel of its
// parameter. A press makes the value jump to the pointer, a drag along the length covers the
// range, and wheel, keys, reset and the fine-edit dialog are the knob's.
#pragma once

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/ParamKnobKeyboardControl.h"
#include "Mirren/DataModel/GUIWidgets/ParamSliderMouseTarget.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Its size is the layout's; each size change makes the length along the drag axis the pixel
// range of both controls. The timer provider may be null and must outlive the widget. GUI thread
// only.
class CGUIInvisibleParamLinearSlider final : public GUI::CLightWidget
{
public:
    // param may be null and bound later through the binding.
    CGUIInvisibleParamLinearSlider(Controls::Param* param, System::ITimerProvider* timerProvider);
    ~CGUIInvisibleParamLinearSlider() override;

    // Pointer travel (and key steps) for the whole range, in both controls, until the next size
    // change.
    void SetPixelRange(int pixels);
    // Along x instead of y.
    void SetHorizontal(bool isHorizontal) { mouseControl.SetHorizontal(isHorizontal); }
    // The length along the drag axis becomes the pixel range.
    void OnSizeChanged();

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return keyboardControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return mouseControl; }

    [[nodiscard]] Controls::CParamControl& GetBinding() { return binding; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CParamSliderMouseTarget& GetMouseControl() { return mouseControl; }
    [[nodiscard]] CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    Controls::CParamControl binding;
    CPushableWidgetState state;
    Graphics::C2DEmptyGraphics drawer{true, true};
    CParamSliderMouseTarget mouseControl;
    CParamKnobKeyboardControl keyboardControl;
    Core::TCommand<CGUIInvisibleParamLinearSlider> sizeListener{
        this, &CGUIInvisibleParamLinearSlider::OnSizeChanged};
};

} // namespace Mirren::DataModel::GUIWidgets
