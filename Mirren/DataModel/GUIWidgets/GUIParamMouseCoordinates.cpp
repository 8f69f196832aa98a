/*
 * Hands the mouse control the drawer and both bindings, which are declared before it and so are
 * built first and destroyed last.
 */
#include "Mirren/DataModel/GUIWidgets/GUIParamMouseCoordinates.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIParamMouseCoordinates::CGUIParamMouseCoordinates(Controls::Param* x, Controls::Param* y)
    : xBinding(x), yBinding(y),
      mouseControl(&CLightWidget::GetMouseHandler(), drawer, xBinding, yBinding)
{
}

CGUIParamMouseCoordinates::~CGUIParamMouseCoordinates() = default;

} // namespace Mirren::DataModel::GUIWidgets
