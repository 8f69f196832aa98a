// Following an action: its enabled state and its description, through listeners kept only while
// it is bound.
#include "Mirren/DataModel/Controls/ActionControl.h"

#include "Mirren/DataModel/Action.h"

namespace Mirren::DataModel::Controls
{

CActionControl::CActionControl(Objects::IConstAction* action)
    : enabledListener(this, &CActionControl::OnEnabledChanged),
      infoListener(this, &CActionControl::OnInfoChanged)
{
    Connect(action);
}

CActionControl::~CActionControl()
{
    Connect(nullptr);
}

void CActionControl::Connect(Objects::IConstAction* newAction)
{
    // Taken before action is replaced, because IsEnabled reads action. Going from unbound to a
    // disabled action compares false with false, so enabled-changed stays silent.
    const bool wasEnabled = IsEnabled();
    if (action != nullptr)
    {
        // Both removals go through the old action, so it must still be alive here. Removing first
        // also keeps a second Connect with the same action from registering the listeners twice.
        action->GetEnabledChangedEvent().RemoveListener(enabledListener);
        action->GetInfo()->GetChangedEvent().RemoveListener(infoListener);
    }
    action = newAction;
    if (action == nullptr)
        return;
    action->GetEnabledChangedEvent().AddListener(enabledListener);
    action->GetInfo()->GetChangedEvent().AddListener(infoListener);
    // Notified only once the new action is stored and hooked, so a listener that calls GetAction
    // or IsEnabled gets the new state.
    actionChanged.Notify();
    if (IsEnabled() != wasEnabled)
        enabledChanged.Notify();
    infoChanged.Notify();
}

void CActionControl::Disconnect()
{
    Connect(nullptr);
}

bool CActionControl::IsEnabled() const
{
    return action != nullptr && action->IsEnabled();
}

} // namespace Mirren::DataModel::Controls
