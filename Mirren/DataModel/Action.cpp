// The action over one command: a depth counter brackets the outermost run with the execution
// event, so observers see one begin and one end however deeply runs nest.
#include "Mirren/DataModel/Action.h"

namespace Mirren::DataModel::Objects
{

CAction::CAction(Core::ICommand* command, bool takeOwnership) : command(command, takeOwnership)
{
}

CAction::~CAction()
{
    command.Reset(nullptr, false);
}

bool CAction::IsEnabled() const
{
    return enabled;
}

Core::IEventProvider& CAction::GetEnabledChangedEvent()
{
    return enabledChangedEvent;
}

void CAction::SetEnabled(bool isEnabled)
{
    if (isEnabled == enabled)
        return;
    enabled = isEnabled;
    enabledChangedEvent.Notify();
}

void CAction::Execute()
{
    if (!enabled || command.GetObject() == nullptr)
        return;
    if (executionDepth++ == 0)
        executionEvent.Notify();
    // Looked up again after the begin notification: a listener may have disconnected the action
    // or given it another command, and the previous one may be gone.
    if (Core::ICommand* const current = command.GetObject(); current != nullptr)
        current->Execute();
    if (--executionDepth == 0)
        executionEvent.Notify();
}

void CAction::ReleaseRun()
{
    if (executionDepth > 0 && --executionDepth == 0)
        executionEvent.Notify();
}

bool CAction::IsExecuting() const
{
    return executionDepth != 0;
}

Core::IEventProvider& CAction::GetExecutionEvent()
{
    return executionEvent;
}

const IConstActionInfo* CAction::GetInfo() const
{
    return &info;
}

IActionInfo& CAction::GetWritableInfo()
{
    return info;
}

void CAction::Disconnect()
{
    command.Reset(nullptr, false);
}

void CAction::SetCommand(Core::ICommand* newCommand, bool takeOwnership)
{
    command.Reset(newCommand, takeOwnership);
}

} // namespace Mirren::DataModel::Objects
