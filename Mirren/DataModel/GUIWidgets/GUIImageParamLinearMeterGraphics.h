// The picture of a linear meter: the bar-and-thumb drawing in its normal images, or in its
// "_disabled" images while the widget is disabled.
#pragma once

#include "Mirren/DataModel/GUIWidgets/InactiveWidgetState.h"
#include "Mirren/DataModel/GUIWidgets/SkinParamLinearMeterGraphics.h"
#include "Mirren/GUI/WidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Image index 0 while the widget state is disabled, else 1. GUI thread only.
class CGUIImageParamLinearMeterGraphics final
    : public TGUISkinParamLinearMeterGraphics<InactiveWidget::EStateValue, 2,
          GUI::IWidgetBase::EWidgetState>
{
public:
    CGUIImageParamLinearMeterGraphics(Controls::IParamViewer& viewer,
        Core::TIConstValue<GUI::IWidgetBase::EWidgetState>& state);

protected:
    [[nodiscard]] InactiveWidget::EStateValue GetImageIndex(
        GUI::IWidgetBase::EWidgetState state) const override;
};

} // namespace Mirren::DataModel::GUIWidgets
