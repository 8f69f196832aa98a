// Synchronised timers: adapters that post one call at a time, and the gate through which those
// calls reach their owner only while it exists.
#include "Mirren/System/TimerWithThreadSynchronization.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/Thread.h"
#include "Mirren/System/ThreadInvoker.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace Mirren::System
{

using Core::CScopedLock;
using Core::ICommand;

struct CTimerWithThreadSynchronization::CDispatchGate
{
    struct CRunningCall
    {
        ICommand* command;
        unsigned threadId;
    };

    // Whether a call of the command (any command when null) runs on a thread other than this
    // one; the caller holds the lock.
    [[nodiscard]] bool IsRunningElsewhere(const ICommand* command, unsigned threadId) const
    {
        return std::any_of(running.begin(), running.end(),
                           [&](const CRunningCall& call)
                           {
                               return (command == nullptr || call.command == command) &&
                                      call.threadId != threadId;
                           });
    }

    std::mutex lock;
    // Signalled when a command's run ends.
    std::condition_variable runEnded;
    // Guarded by lock; null once the owner is destroyed.
    CTimerWithThreadSynchronization* owner = nullptr;
    // Guarded by lock.
    std::vector<CRunningCall> running;
};

// Ticked by the provider; its lock guards the ready flag and the skip counter.
class CTimerWithThreadSynchronization::CThreadSyncCommandAdapter
    : public virtual ICommand,
      public std::enable_shared_from_this<CThreadSyncCommandAdapter>
{
public:
    CThreadSyncCommandAdapter(ICommand* command, std::shared_ptr<CDispatchGate> gate,
                              IThreadInvoker* invoker)
        : command(command), gate(std::move(gate)), invoker(invoker)
    {
    }

    void Execute() override;

    // The posted call has arrived: the next tick may post again.
    void MarkReady()
    {
        const CScopedLock guard(&lock);
        isReady = true;
    }

private:
    ICommand* const command;
    const std::shared_ptr<CDispatchGate> gate;
    IThreadInvoker* const invoker;
    // No call is in flight.
    bool isReady = true;
    CCriticalSection lock;
    int skippedTicks = 0;
};

// One call of a timer command, posted to the invoker. It keeps its adapter alive, so that an
// adapter removed and another made for the same command are never mistaken for each other.
class CTimerWithThreadSynchronization::CDispatchCall : public virtual ICommand
{
public:
    CDispatchCall(std::shared_ptr<CDispatchGate> gate, ICommand* command,
                  std::shared_ptr<CThreadSyncCommandAdapter> adapter)
        : gate(std::move(gate)), command(command), adapter(std::move(adapter))
    {
    }

    void Execute() override
    {
        const unsigned threadId = GetCurrentThreadId();
        {
            const std::lock_guard guard(gate->lock);
            if (gate->owner == nullptr)
                return;
            const auto& adapters = gate->owner->adapters;
            const auto found = adapters.find(command);
            // Removed since the call was posted.
            if (found == adapters.end() || found->second != adapter)
                return;
            adapter->MarkReady();
            gate->running.push_back(CDispatchGate::CRunningCall{command, threadId});
        }
        // Outside the gate's lock: the command may take any lock and add or remove timers.
        command->Execute();
        {
            const std::lock_guard guard(gate->lock);
            const auto found =
                std::find_if(gate->running.begin(), gate->running.end(),
                             [&](const CDispatchGate::CRunningCall& call)
                             { return call.command == command && call.threadId == threadId; });
            if (found != gate->running.end())
                gate->running.erase(found);
        }
        gate->runEnded.notify_all();
    }

private:
    const std::shared_ptr<CDispatchGate> gate;
    ICommand* const command;
    const std::shared_ptr<CThreadSyncCommandAdapter> adapter;
};

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::Execute()
{
    {
        const CScopedLock guard(&lock);
        if (!isReady && skippedTicks < kMaxSkippedTicks)
        {
            ++skippedTicks;
            return;
        }
        isReady = false;
        skippedTicks = 0;
    }
    auto* const call = new CDispatchCall(gate, command, shared_from_this());
    // A refused call never runs: it is ours to delete, and the skip counter tries again.
    if (!invoker->Post(call, true))
        delete call;
}

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* provider,
                                                                 IThreadInvoker* invoker)
    : provider(provider), invoker(invoker), gate(std::make_shared<CDispatchGate>())
{
    assert(provider != nullptr && invoker != nullptr);
    gate->owner = this;
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
    // Freed after the lock is released: a call in flight may hold the last reference.
    std::unordered_map<ICommand*, std::shared_ptr<CThreadSyncCommandAdapter>> discarded;
    const unsigned threadId = GetCurrentThreadId();
    std::unique_lock guard(gate->lock);
    gate->owner = nullptr;
    discarded.swap(adapters);
    gate->runEnded.wait(guard, [&] { return !gate->IsRunningElsewhere(nullptr, threadId); });
}

bool CTimerWithThreadSynchronization::AddTimer(int periodMs, ICommand* command)
{
    if (command == nullptr)
        return false;
    std::shared_ptr<CThreadSyncCommandAdapter> adapter;
    {
        const std::lock_guard guard(gate->lock);
        auto& slot = adapters[command];
        if (slot == nullptr)
            slot = std::make_shared<CThreadSyncCommandAdapter>(command, gate, invoker);
        adapter = slot;
    }
    // Outside the gate's lock: the provider may wait for a running tick.
    const bool isAdded = provider->AddTimer(periodMs, adapter.get());
    bool isStale = false;
    {
        const std::lock_guard guard(gate->lock);
        const auto found = adapters.find(command);
        isStale = found == adapters.end() || found->second != adapter;
    }
    // Removed on another thread meanwhile, perhaps before this registration reached the
    // provider: the provider must not keep the adapter.
    if (isStale)
        provider->RemoveTimer(adapter.get(), false);
    return isAdded;
}

void CTimerWithThreadSynchronization::RemoveTimer(ICommand* command, bool destroy)
{
    if (command == nullptr)
        return;
    std::shared_ptr<CThreadSyncCommandAdapter> adapter;
    {
        const std::lock_guard guard(gate->lock);
        const auto found = adapters.find(command);
        if (found != adapters.end())
        {
            adapter = std::move(found->second);
            adapters.erase(found);
        }
    }
    // Outside the gate's lock: the provider waits for a running tick of the adapter.
    if (adapter != nullptr)
        provider->RemoveTimer(adapter.get(), false);
    {
        const unsigned threadId = GetCurrentThreadId();
        std::unique_lock guard(gate->lock);
        gate->runEnded.wait(guard, [&] { return !gate->IsRunningElsewhere(command, threadId); });
    }
    if (destroy)
        delete command;
}

} // namespace Mirren::System
