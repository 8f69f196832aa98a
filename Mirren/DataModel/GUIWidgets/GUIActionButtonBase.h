// What the image and the invisible action button share: the two action controls, the pushable
// state, the drawer, the action user control and the widget's enabled state following the left
// action.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/ActionControl.h"
#include "Mirren/DataModel/GUIWidgets/ActionButtonUserControl.h"
#include "Mirren/DataModel/GUIWidgets/PushableImageWidgetGraphics.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Drawer is CPushableImageWidgetGraphics or Graphics::C2DEmptyGraphics (a translucent one that
// hits its whole area). A builder binds the actions through the action controls. GUI thread
// only.
template<typename Drawer>
class TGUIActionButton : public GUI::CLightWidget
{
public:
    ~TGUIActionButton() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return userControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return userControl; }

    [[nodiscard]] Controls::CActionControl& GetLeftActionControl() { return leftAction; }
    [[nodiscard]] Controls::CActionControl& GetRightActionControl() { return rightAction; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] Drawer& GetDrawer() { return drawer; }
    [[nodiscard]] CActionButtonUserControl& GetUserControl() { return userControl; }

protected:
    // Either action may be null; neither is owned.
    TGUIActionButton(Objects::IConstAction* leftAction, Objects::IConstAction* rightAction);

private:
    // The widget follows the left action control's enabled state.
    void OnLeftActionEnabledChanged();

    Controls::CActionControl leftAction;
    Controls::CActionControl rightAction;
    CPushableWidgetState state;
    Drawer drawer;
    CActionButtonUserControl userControl;
    Core::TCommand<TGUIActionButton> enableListener{this,
        &TGUIActionButton::OnLeftActionEnabledChanged};
};

extern template class TGUIActionButton<CPushableImageWidgetGraphics>;
extern template class TGUIActionButton<Graphics::C2DEmptyGraphics>;

} // namespace Mirren::DataModel::GUIWidgets
