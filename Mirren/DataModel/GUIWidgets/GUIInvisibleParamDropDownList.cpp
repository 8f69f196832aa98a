/*
 * Builds a menu button without a picture, its menu control placed before the button's user
 * control.
 */
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamDropDownList.h"

namespace Mirren::DataModel::GUIWidgets
{

// The holder is the first base, so heldAction is already built when its address goes to the button
// base.
CGUIInvisibleParamDropDownList::CGUIInvisibleParamDropDownList(Controls::Param* param,
    System::ITimerProvider* timerProvider)
    : CDropDownListButtonActionHolder(param), CGUIInvisibleActionButton(&heldAction, nullptr),
      menuControl(&GetUserControl(), &GetUserControl(), heldAction.GetParamControl(),
          timerProvider)
{
    heldAction.SetWidget(this);
}

CGUIInvisibleParamDropDownList::~CGUIInvisibleParamDropDownList() = default;

} // namespace Mirren::DataModel::GUIWidgets
