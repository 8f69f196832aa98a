// An invoker without a thread of its own: commands run at once on the calling thread, one at a
// time.
#pragma once

#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/ThreadInvoker.h"

namespace Mirren::System
{

// Serialises every command through one recursive lock, so a command may invoke again through
// the same invoker. Any thread may call it; every thread counts as its thread.
//
// Lock order: the invoker's lock is held while a command runs, so it comes before every lock
// the commands take. A timer provider's tick that posts here runs the command under the
// provider's own lock: add and remove such timers on the provider's thread.
class CMutexThreadInvoker : public virtual IThreadInvoker
{
public:
    CMutexThreadInvoker() = default;
    CMutexThreadInvoker(const CMutexThreadInvoker&) = delete;
    CMutexThreadInvoker& operator=(const CMutexThreadInvoker&) = delete;

    // Runs the command under the lock, then deletes it when owned. Always true.
    [[nodiscard]] bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) override;
    // The same as InvokeAndWait: the command has run when Post returns.
    [[nodiscard]] bool Post(Core::ICommand* command, bool takeOwnership) override;
    [[nodiscard]] bool IsInvokerThread() const override { return true; }

    // The lock the commands run under, for an owner that guards its own data with it.
    [[nodiscard]] Core::ILock& GetLock() noexcept { return section; }

    ~CMutexThreadInvoker() override;

private:
    CCriticalSection section;
};

} // namespace Mirren::System
