/*
 * Builds a menu button by handing the button base an action that the widget itself holds, then
 * putting a menu control in front of the button's user control.
 */
#include "Mirren/DataModel/GUIWidgets/GUIImageParamDropDownList.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIImageParamDropDownList::CGUIImageParamDropDownList(Controls::Param* param,
    System::ITimerProvider* timerProvider)
    : CDropDownListButtonActionHolder(param), CGUIImageActionButton(&heldAction, nullptr),
      menuControl(&GetUserControl(), &GetUserControl(), heldAction.GetParamControl(),
          timerProvider)
{
    // Done in the body, when all bases and members exist.
    heldAction.SetWidget(this);
}

CGUIImageParamDropDownList::~CGUIImageParamDropDownList() = default;

} // namespace Mirren::DataModel::GUIWidgets
