// What the image and the invisible menu button share: an action button whose left action is its
// own menu action, held before the button's other parts, with the menu control in front of the
// action button's user control.
#pragma once

#include "Mirren/DataModel/GUIWidgets/DropDownListButtonAction.h"
#include "Mirren/DataModel/GUIWidgets/SkinParamDropDownUserControl.h"

namespace Mirren::DataModel::GUIWidgets
{

// ActionButton is CGUIImageActionButton or CGUIInvisibleActionButton. A builder binds the
// parameter through GetParamControl and the text settings through the menu action's text viewer.
// The timer provider ends wheel gestures after their quiet period; it may be null and must
// outlive the widget. GUI thread only.
template<typename ActionButton>
class TGUIParamDropDownList : private CDropDownListButtonActionHolder, public ActionButton
{
public:
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return menuControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return menuControl; }

    [[nodiscard]] CDropDownListButtonAction& GetMenuAction() { return heldAction; }
    [[nodiscard]] Controls::CParamControl& GetParamControl()
    {
        return heldAction.GetParamControl();
    }
    [[nodiscard]] CSkinParamDropDownUserControl& GetMenuControl() { return menuControl; }

protected:
    // param may be null and bound later through the parameter control.
    TGUIParamDropDownList(Controls::Param* param, System::ITimerProvider* timerProvider)
        : CDropDownListButtonActionHolder(param), ActionButton(&heldAction, nullptr),
          menuControl(&this->GetUserControl(), &this->GetUserControl(),
              heldAction.GetParamControl(), timerProvider)
    {
        heldAction.SetWidget(this);
        // The largest value that greys the menu's items holds the wheel and the keys too.
        menuControl.SetLargestValue(&heldAction.GetMaxViewer());
    }

private:
    CSkinParamDropDownUserControl menuControl;
};

} // namespace Mirren::DataModel::GUIWidgets
