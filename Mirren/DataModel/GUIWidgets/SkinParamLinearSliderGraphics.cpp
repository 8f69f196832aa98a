/*
 * Shows state and position as soon as the drawer is built; the base constructor cannot, because
 * GetImageIndex is pure virtual there.
 */
#include "Mirren/DataModel/GUIWidgets/SkinParamLinearSliderGraphics.h"

namespace Mirren::DataModel::GUIWidgets
{

CSkinParamLinearSliderGraphics::CSkinParamLinearSliderGraphics(Controls::IParamViewer& viewer,
    Core::TIConstValue<GUI::IWidgetBase::EWidgetState>& state)
    : SliderMeterGraphics(viewer, state)
{
    RefreshState();
    Refresh();
}

} // namespace Mirren::DataModel::GUIWidgets
