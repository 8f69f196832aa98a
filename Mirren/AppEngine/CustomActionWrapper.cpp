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
    // An event never owns its listeners: the end listener of a run goes here, before the action
    // and its end event, also when nobody disconnected the wrapper.
    ForgetEndListener();
    delete action;
}

void CCustomActionWrapper::ForgetEndListener()
{
    if (endListener == nullptr)
        return;
    if (Core::IEventProvider* const endEvent = action->GetEndEvent(); endEvent != nullptr)
        endEvent->RemoveListener(endListener, true);
    delete endListener;
    endListener = nullptr;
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
    ForgetEndListener();
    action->Unbind();
}

} // namespace Mirren::AppEngine
