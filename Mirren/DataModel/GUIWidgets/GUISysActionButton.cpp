// The action button's label, enabled state and runs.
#include "Mirren/DataModel/GUIWidgets/GUISysActionButton.h"

#include "Mirren/DataModel/Action.h"

namespace Mirren::DataModel::GUIWidgets
{

// The action is bound before the listeners are added, so the enabled state and the label are set
// here by hand. Later changes arrive through the two events.
CGUISysActionButton::CGUISysActionButton(Objects::IConstAction* action) : actionControl(action)
{
    actionControl.GetEnabledChangedEvent().AddListener(enabledListener);
    actionControl.GetActionChangedEvent().AddListener(actionListener);
    SetEnabled(actionControl.IsEnabled());
    if (actionControl.GetAction() != nullptr)
        OnActionChanged();
}

CGUISysActionButton::~CGUISysActionButton()
{
    actionControl.GetEnabledChangedEvent().RemoveListener(enabledListener);
    actionControl.GetActionChangedEvent().RemoveListener(actionListener);
}

void CGUISysActionButton::OnActionEnabledChanged()
{
    SetEnabled(actionControl.IsEnabled());
}

// When the action is unbound the last label stays, as there is no name to take its place.
void CGUISysActionButton::OnActionChanged()
{
    Objects::IConstAction* action = actionControl.GetAction();
    if (action != nullptr)
        SetText(action->GetInfo()->GetName());
}

void CGUISysActionButton::OnClick()
{
    Objects::IConstAction* action = actionControl.GetAction();
    // Checked again at the click, so a null or disabled action opens no gesture.
    if (action == nullptr || !actionControl.IsEnabled())
        return;
    actionControl.BeginCapture();
    // Runs between the two capture calls, so whatever the action does falls inside the gesture.
    action->Execute();
    actionControl.EndCapture();
}

} // namespace Mirren::DataModel::GUIWidgets
