// The TIMER element's timer on the model's timer provider.
#include "Mirren/AppEngine/AppEngineTimer.h"

#include "Mirren/System/TimerProvider.h"

namespace Mirren::AppEngine
{

// Keeps the timer's registration with the provider in step with isEnabled and period, removing it
// on destruction so that no tick reaches a destroyed object.
CAppEngineTimer::~CAppEngineTimer()
{
    if (isEnabled && provider != nullptr)
        provider->RemoveTimer(this, false);
}

void CAppEngineTimer::SetRefreshTime(int periodMs)
{
    if (periodMs == period)
        return;
    // Kept while disabled too; the next SetEnabled(true) registers with it.
    period = periodMs;
    if (isEnabled && provider != nullptr)
    {
        provider->RemoveTimer(this, false);
        (void)provider->AddTimer(period, this);
    }
}

void CAppEngineTimer::SetEnabled(bool enable)
{
    if (enable == isEnabled)
        return;
    // Set before the notification, so listeners that ask IsEnabled read the new state.
    isEnabled = enable;
    if (provider != nullptr)
    {
        if (enable)
            (void)provider->AddTimer(period, this);
        else
            provider->RemoveTimer(this, false);
    }
    enableChangedEvent.Notify();
}

} // namespace Mirren::AppEngine
