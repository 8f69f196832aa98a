// The coalescing timer command: a pending flag set by Execute and taken by the tick.
#include "Mirren/System/TimerCommandAdapter.h"

namespace Mirren::System
{

CTimerCommandAdapter::CTimerCommandAdapter(ITimerProvider* provider, Core::ICommand* target,
                                           bool takeOwnership)
    : provider(provider), target(target, takeOwnership)
{
    // Comes after the members are initialised, since a tick uses the pending flag and the target.
    Register();
}

CTimerCommandAdapter::~CTimerCommandAdapter()
{
    Unregister();
}

void CTimerCommandAdapter::Execute()
{
    isPending = true;
}

void CTimerCommandAdapter::SetRefreshTime(int periodMs)
{
    // The pending flag is left alone, so a request made before the change is met by the first tick
    // at the new period.
    Unregister();
    refreshTimeMs = periodMs;
    Register();
}

void CTimerCommandAdapter::Tick()
{
    // Cleared before the target runs: an Execute arriving during the run sets it again and gets
    // its own run at the next tick.
    if (!isPending.exchange(false))
        return;
    if (target.GetObject() != nullptr)
        target->Execute();
}

void CTimerCommandAdapter::Register()
{
    if (provider == nullptr)
        return;
    // Made anew each time, because Unregister has the previous one deleted.
    tickCommand = new Core::TCommand<CTimerCommandAdapter>(this, &CTimerCommandAdapter::Tick);
    provider->AddTimer(refreshTimeMs, tickCommand);
}

void CTimerCommandAdapter::Unregister()
{
    if (provider == nullptr)
        return;
    provider->RemoveTimer(tickCommand, true);
    tickCommand = nullptr;
}

} // namespace Mirren::System
