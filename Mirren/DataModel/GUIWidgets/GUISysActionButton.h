// The system push button that runs a model action: labelled with the action's name and enabled
// with it.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Controls/ActionControl.h"
#include "Mirren/GUI/Widgets/PushButton.h"

namespace Mirren::DataModel::GUIWidgets
{

// Binding later goes through GetActionControl. Without an action the button is disabled and runs
// nothing. GUI thread only.
class CGUISysActionButton final : public GUI::Widgets::CButton
{
public:
    // action may be null.
    explicit CGUISysActionButton(Objects::IConstAction* action = nullptr);
    CGUISysActionButton(const CGUISysActionButton&) = delete;
    CGUISysActionButton& operator=(const CGUISysActionButton&) = delete;
    ~CGUISysActionButton() override;

    [[nodiscard]] Controls::CActionControl& GetActionControl() { return actionControl; }

private:
    // Runs the action inside one gesture of the action control, when it is enabled.
    void OnClick() override;
    void OnActionEnabledChanged();
    // Takes the newly bound action's name as the label; a later rename keeps the label.
    void OnActionChanged();

    Controls::CActionControl actionControl;
    Core::TCommand<CGUISysActionButton> enabledListener{this,
        &CGUISysActionButton::OnActionEnabledChanged};
    Core::TCommand<CGUISysActionButton> actionListener{this,
        &CGUISysActionButton::OnActionChanged};
};

} // namespace Mirren::DataModel::GUIWidgets
