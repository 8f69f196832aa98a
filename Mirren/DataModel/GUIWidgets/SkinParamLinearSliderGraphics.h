// The picture of a linear slider: the bar-and-thumb drawing in the image of each widget state.
#pragma once

#include "Mirren/DataModel/GUIWidgets/SkinParamLinearMeterGraphics.h"
#include "Mirren/GUI/WidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

using SliderMeterGraphics = TGUISkinParamLinearMeterGraphics<GUI::IWidgetBase::EWidgetState, 4,
    GUI::IWidgetBase::EWidgetState>;

// Bar and thumb show the image of the widget state itself: 0 disabled, 1 normal, 2 focused,
// 3 hover; a press has no image of its own. GUI thread only.
class CSkinParamLinearSliderGraphics final : public SliderMeterGraphics
{
public:
    CSkinParamLinearSliderGraphics(Controls::IParamViewer& viewer,
        Core::TIConstValue<GUI::IWidgetBase::EWidgetState>& state);

protected:
    [[nodiscard]] GUI::IWidgetBase::EWidgetState GetImageIndex(
        GUI::IWidgetBase::EWidgetState state) const override
    {
        return state;
    }
};

} // namespace Mirren::DataModel::GUIWidgets
