// A menu button without a picture: a click or Enter opens a popup menu of every position of its
// parameter and sets the one chosen; the wheel, "+", "-" and the arrows step it without the menu; a
// right click or "d" resets it.
#pragma once

#include "Mirren/DataModel/GUIWidgets/DropDownListButtonAction.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleActionButton.h"
#include "Mirren/DataModel/GUIWidgets/SkinParamDropDownUserControl.h"

namespace Mirren::DataModel::GUIWidgets
{

// An action button whose left action is its own menu action and whose input first reaches the
// menu control. A builder binds the parameter through GetParamControl and the text settings
// through GetTextViewer. The timer provider ends wheel gestures after their quiet period; it may
// be null and must outlive the widget. GUI thread only.
class CGUIInvisibleParamDropDownList final : private CDropDownListButtonActionHolder,
                                           public CGUIInvisibleActionButton
{
public:
    // param may be null and bound later through the parameter control.
    CGUIInvisibleParamDropDownList(Controls::Param* param, System::ITimerProvider* timerProvider);
    ~CGUIInvisibleParamDropDownList() override;

    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return menuControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return menuControl; }

    [[nodiscard]] CDropDownListButtonAction& GetMenuAction() { return heldAction; }
    [[nodiscard]] Controls::CParamControl& GetParamControl()
    {
        return heldAction.GetParamControl();
    }
    [[nodiscard]] CSkinParamDropDownUserControl& GetMenuControl() { return menuControl; }

private:
    CSkinParamDropDownUserControl menuControl;
};

} // namespace Mirren::DataModel::GUIWidgets
