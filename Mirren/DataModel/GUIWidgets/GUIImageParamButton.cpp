/*
 * Builds a parameter button whose drawer and user control share one binding and one state, so
 * input and picture work on the same position.
 */
#include "Mirren/DataModel/GUIWidgets/GUIImageParamButton.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIImageParamButton::CGUIImageParamButton(Controls::Param* param)
    : binding(param), state(*this), drawer(binding, state),
      userControl(&CLightWidget::GetMouseHandler(), &CLightWidget::GetKeyboardHandler(), *this,
          binding, state)
{
    SetAutoFocus(true);
    ConnectGraphics();
    drawer.SetImagesCount(2);
}

CGUIImageParamButton::~CGUIImageParamButton()
{
    // The drawer is a member and is gone before the base destructor runs, so it is disconnected
    // here.
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
