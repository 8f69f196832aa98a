// A timer provider with a ticking thread of its own whose commands run on a given thread,
// switched on and off through its enabled state.
#pragma once

#include "Mirren/Core/Enable.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/MTEventProvider.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/TimerProvider.h"
#include "Mirren/System/TimerWithThreadSynchronization.h"

#include <atomic>

namespace Mirren::System
{

class IThreadInvoker;

// The timers tick on a message loop of its own, which runs exactly while the timer is enabled,
// and their commands run on the invoker's thread, one call per timer at a time (see
// CTimerWithThreadSynchronization). Timers are kept while disabled; they simply do not tick.
//
// Threads: SetEnabled from any thread; disabling returns once the ticking thread has ended.
// AddTimer and RemoveTimer as CTimerWithThreadSynchronization allows. The invoker must outlive
// the timer.
//
// Lock order: the enable lock is taken by SetEnabled only and held while the ticking thread
// starts or stops, never by a tick or a command; the enabled-changed listeners run after it is
// released. Ticks and commands take only the locks of the loop and of the synchronised timers,
// none of which is held while a command runs.
class CThreadedTimer : public virtual ITimerProvider, public virtual Core::IEnable
{
public:
    CThreadedTimer(IThreadInvoker* invoker, bool isEnabled);
    CThreadedTimer(const CThreadedTimer&) = delete;
    CThreadedTimer& operator=(const CThreadedTimer&) = delete;

    bool AddTimer(int periodMs, Core::ICommand* command) override;
    void RemoveTimer(Core::ICommand* command, bool destroy) override;

    [[nodiscard]] bool IsEnabled() const override { return isEnabled.load(); }
    // Fires on the thread that changed the state.
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledChanged; }
    void SetEnabled(bool enable) override;

    // Whether the ticking thread runs.
    [[nodiscard]] bool IsThreadRunning() const noexcept { return loop.IsRunning(); }

    // Stops the ticking thread before the timers go, so that no tick meets a deleted adapter.
    ~CThreadedTimer() override;

private:
    CMessageLoop loop;
    CTimerWithThreadSynchronization synchronizedTimer;
    // Serialises SetEnabled, so that the flag and the thread change together.
    CCriticalSection enableLock;
    std::atomic<bool> isEnabled;
    CMTEventProvider enabledChanged;
};

} // namespace Mirren::System
