// The model action over a code action, with the running state of runs that end late.
#include "Mirren/AppEngine/CustomActionWrapper.h"

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/Core/EventProvider.h"

namespace Mirren::AppEngine
{

CCustomActionWrapper::CCustomActionWrapper(ICustomAction* action)
    : CAction(nullptr, false), action(action)
{
    SetCommand(&runCommand, false);
}

CCustomActionWrapper::~CCustomActionWrapper()
{
    SetCommand(nullptr, false);
    // The end event belongs to the action and owns the listener: both go with the action.
    delete action;
}

void CCustomActionWrapper::Run()
{
    if (action == nullptr)
        return;
    Core::IEventProvider* const endEvent = action->GetEndEvent();
    if (endEvent != nullptr && endListener == nullptr)
    {
        endListener = new Core::TCommand<CCustomActionWrapper>(this, &CCustomActionWrapper::OnRunEnded);
        endEvent->AddListener(endListener);
    }
    action->Execute();
    if (endListener != nullptr)
        HoldRun();
}

void CCustomActionWrapper::OnRunEnded()
{
    if (endListener != nullptr)
        ReleaseRun();
}

void CCustomActionWrapper::Disconnect()
{
    if (action == nullptr)
        return;
    Core::IEventProvider* const endEvent = action->GetEndEvent();
    if (endEvent != nullptr && endListener != nullptr)
        endEvent->RemoveListener(endListener, true);
    endListener = nullptr;
    action->Unbind();
}

} // namespace Mirren::AppEngine
