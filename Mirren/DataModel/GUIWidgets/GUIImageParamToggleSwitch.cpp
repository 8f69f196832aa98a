/*
 * Builds a momentary switch whose user control works on the binding and the state, while the
 * drawer sees only the state.
 */
#include "Mirren/DataModel/GUIWidgets/GUIImageParamToggleSwitch.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIImageParamToggleSwitch::CGUIImageParamToggleSwitch(Controls::Param* param)
    : binding(param), state(*this), drawer(state),
      userControl(&CLightWidget::GetMouseHandler(), &CLightWidget::GetKeyboardHandler(), *this,
          binding, state)
{
    SetAutoFocus(true);
    // Two positions leave the parameter just its start and its end.
    binding.SetPositionsCount(2);
    ConnectGraphics();
}

CGUIImageParamToggleSwitch::~CGUIImageParamToggleSwitch()
{
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
