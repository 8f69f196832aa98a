// The threaded timer: a message loop that ticks synchronised timers while enabled.
#include "Mirren/System/ThreadedTimer.h"

#include "Mirren/Core/ScopedLock.h"

namespace Mirren::System
{
namespace
{

// Leaves the ticking thread at the priority it inherits.
constexpr float kDefaultTimerPriority = -1.0f;

} // namespace

CThreadedTimer::CThreadedTimer(IThreadInvoker* invoker, bool isEnabled)
    : synchronizedTimer(&loop, invoker), isEnabled(isEnabled)
{
    if (isEnabled)
        static_cast<void>(loop.Start(kDefaultTimerPriority));
}

CThreadedTimer::~CThreadedTimer()
{
    loop.Stop();
}

bool CThreadedTimer::AddTimer(int periodMs, Core::ICommand* command)
{
    return synchronizedTimer.AddTimer(periodMs, command);
}

void CThreadedTimer::RemoveTimer(Core::ICommand* command, bool destroy)
{
    synchronizedTimer.RemoveTimer(command, destroy);
}

void CThreadedTimer::SetEnabled(bool enable)
{
    {
        const Core::CScopedLock guard(&enableLock);
        if (enable == isEnabled.load())
            return;
        isEnabled = enable;
        if (!enable)
            loop.Stop();
        else if (!loop.IsRunning())
            static_cast<void>(loop.Start(kDefaultTimerPriority));
    }
    enabledChanged.Notify();
}

} // namespace Mirren::System
