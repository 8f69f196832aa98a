/*
 * Builds a parameter button without a picture. No positions count is set on the binding here, as
 * there are no frames for it to match.
 */
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamButton.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIInvisibleParamButton::CGUIInvisibleParamButton(Controls::Param* param)
    : binding(param), state(*this),
      userControl(&CLightWidget::GetMouseHandler(), &CLightWidget::GetKeyboardHandler(), *this,
          binding, state)
{
    SetAutoFocus(true);
    ConnectGraphics();
}

CGUIInvisibleParamButton::~CGUIInvisibleParamButton()
{
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
