// An action button without a picture: an area of a skin whose clicks run model actions (the left
// action on a click or Enter, the right one on a right click), enabled while its left action is.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/ActionControl.h"
#include "Mirren/DataModel/GUIWidgets/ActionButtonUserControl.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// A builder binds the actions through the action controls. Its whole area takes the gestures;
// its size is the layout's. GUI thread only.
class CGUIInvisibleActionButton : public GUI::CLightWidget
{
public:
    // Either action may be null; neither is owned.
    CGUIInvisibleActionButton(Objects::IConstAction* leftAction,
        Objects::IConstAction* rightAction);
    ~CGUIInvisibleActionButton() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return userControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return userControl; }

    [[nodiscard]] Controls::CActionControl& GetLeftActionControl() { return leftAction; }
    [[nodiscard]] Controls::CActionControl& GetRightActionControl() { return rightAction; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CActionButtonUserControl& GetUserControl() { return userControl; }

private:
    // The widget follows the left action control's enabled state.
    void OnLeftActionEnabledChanged();

    Controls::CActionControl leftAction;
    Controls::CActionControl rightAction;
    CPushableWidgetState state;
    Graphics::C2DEmptyGraphics drawer{true, true};
    CActionButtonUserControl userControl;
    Core::TCommand<CGUIInvisibleActionButton> enableListener{this,
        &CGUIInvisibleActionButton::OnLeftActionEnabledChanged};
};

} // namespace Mirren::DataModel::GUIWidgets
