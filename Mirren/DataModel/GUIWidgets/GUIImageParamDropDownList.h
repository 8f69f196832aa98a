// A menu button with one image per widget state: a click or Enter opens a popup menu of every
// position of its parameter and sets the one chosen; the wheel, "+", "-" and the arrows step it
// without the menu; a right click or "d" resets it.
#pragma once

#include "Mirren/DataModel/GUIWidgets/GUIImageActionButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamDropDownListBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// GUI thread only.
class CGUIImageParamDropDownList final : public TGUIParamDropDownList<CGUIImageActionButton>
{
public:
    // param may be null and bound later through the parameter control; the timer provider may be
    // null and must outlive the widget.
    CGUIImageParamDropDownList(Controls::Param* param, System::ITimerProvider* timerProvider)
        : TGUIParamDropDownList(param, timerProvider)
    {
    }
};

} // namespace Mirren::DataModel::GUIWidgets
