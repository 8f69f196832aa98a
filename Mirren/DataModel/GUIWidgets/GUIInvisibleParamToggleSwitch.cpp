/*
 * Gives the binding its two positions before the graphics are connected, and disconnects the
 * graphics in the destructor body, while the binding, state and user control still exist.
 */
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamToggleSwitch.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIInvisibleParamToggleSwitch::CGUIInvisibleParamToggleSwitch(Controls::Param* param)
    : binding(param), state(*this),
      userControl(&CLightWidget::GetMouseHandler(), &CLightWidget::GetKeyboardHandler(), *this,
          binding, state)
{
    SetAutoFocus(true);
    binding.SetPositionsCount(2);
    ConnectGraphics();
}

CGUIInvisibleParamToggleSwitch::~CGUIInvisibleParamToggleSwitch()
{
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
