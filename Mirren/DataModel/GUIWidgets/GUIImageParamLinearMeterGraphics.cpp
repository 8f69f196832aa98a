/*
 * Picks the image set of a linear meter from the widget state and does the first refresh.
 */
#include "Mirren/DataModel/GUIWidgets/GUIImageParamLinearMeterGraphics.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIImageParamLinearMeterGraphics::CGUIImageParamLinearMeterGraphics(
    Controls::IParamViewer& viewer, Core::TIConstValue<GUI::IWidgetBase::EWidgetState>& state)
    : TGUISkinParamLinearMeterGraphics(viewer, state)
{
    // While the base constructor runs, virtual calls cannot reach this class's GetImageIndex, so
    // the first refresh waits for this body.
    RefreshState();
    Refresh();
}

InactiveWidget::EStateValue CGUIImageParamLinearMeterGraphics::GetImageIndex(
    GUI::IWidgetBase::EWidgetState state) const
{
    return state != GUI::IWidgetBase::kDisabled ? InactiveWidget::kNormal
                                                : InactiveWidget::kDisabled;
}

} // namespace Mirren::DataModel::GUIWidgets
