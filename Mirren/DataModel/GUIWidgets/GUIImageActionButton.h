// A button with one image per widget state that runs model actions: the left action on a click or
// Enter, the right action on a right click. It is enabled exactly while its left action is.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/ActionControl.h"
#include "Mirren/DataModel/GUIWidgets/ActionButtonUserControl.h"
#include "Mirren/DataModel/GUIWidgets/PushableImageWidgetGraphics.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// A builder binds the actions through the action controls and sets the images and the size on
// GetDrawer. GUI thread only.
class CGUIImageActionButton : public GUI::CLightWidget
{
public:
    // Either action may be null; neither is owned.
    CGUIImageActionButton(Objects::IConstAction* leftAction, Objects::IConstAction* rightAction);
    ~CGUIImageActionButton() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return userControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return userControl; }

    [[nodiscard]] Controls::CActionControl& GetLeftActionControl() { return leftAction; }
    [[nodiscard]] Controls::CActionControl& GetRightActionControl() { return rightAction; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CPushableImageWidgetGraphics& GetDrawer() { return drawer; }
    [[nodiscard]] CActionButtonUserControl& GetUserControl() { return userControl; }

private:
    // The widget follows the left action control's enabled state.
    void OnLeftActionEnabledChanged();

    Controls::CActionControl leftAction;
    Controls::CActionControl rightAction;
    CPushableWidgetState state;
    CPushableImageWidgetGraphics drawer;
    CActionButtonUserControl userControl;
    Core::TCommand<CGUIImageActionButton> enableListener{this,
        &CGUIImageActionButton::OnLeftActionEnabledChanged};
};

} // namespace Mirren::DataModel::GUIWidgets
