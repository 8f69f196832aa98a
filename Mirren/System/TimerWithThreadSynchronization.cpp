// Synchronised timers: adapters that post one call at a time, and the gate through which those
// calls reach their owner only while it exists.
#include "Mirren/System/TimerWithThreadSynchronization.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/ThreadInvoker.h"

#include <cassert>
#include <utility>

namespace Mirren::System
{

using Core::CScopedLock;
using Core::ICommand;

struct CTimerWithThreadSynchronization::CDispatchGate
{
    CCriticalSection lock;
    // Guarded by lock; null once the owner is destroyed.
    CTimerWithThreadSynchronization* owner = nullptr;
};

// One call of a timer command, posted to the invoker.
class CTimerWithThreadSynchronization::CDispatchCall : public virtual ICommand
{
public:
    CDispatchCall(std::shared_ptr<CDispatchGate> gate, ICommand* command)
        : gate(std::move(gate)), command(command)
    {
    }

    void Execute() override
    {
        const CScopedLock guard(&gate->lock);
        if (gate->owner != nullptr)
            gate->owner->Dispatch(command);
    }

private:
    const std::shared_ptr<CDispatchGate> gate;
    ICommand* const command;
};

// Ticked by the provider; its lock guards the ready flag and the skip counter.
class CTimerWithThreadSynchronization::CThreadSyncCommandAdapter : public virtual ICommand
{
public:
    CThreadSyncCommandAdapter(ICommand* command, std::shared_ptr<CDispatchGate> gate,
                              IThreadInvoker* invoker)
        : command(command), gate(std::move(gate)), invoker(invoker)
    {
    }

    void Execute() override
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
        auto* const call = new CDispatchCall(gate, command);
        // A refused call never runs: it is ours to delete, and the skip counter tries again.
        if (!invoker->Post(call, true))
            delete call;
    }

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

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* provider,
                                                                 IThreadInvoker* invoker)
    : provider(provider), invoker(invoker), gate(std::make_shared<CDispatchGate>())
{
    assert(provider != nullptr && invoker != nullptr);
    gate->owner = this;
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
    const CScopedLock guard(&gate->lock);
    gate->owner = nullptr;
    adapters.clear();
}

bool CTimerWithThreadSynchronization::AddTimer(int periodMs, ICommand* command)
{
    if (command == nullptr)
        return false;
    const CScopedLock guard(&gate->lock);
    auto& adapter = adapters[command];
    if (adapter == nullptr)
        adapter = std::make_unique<CThreadSyncCommandAdapter>(command, gate, invoker);
    return provider->AddTimer(periodMs, adapter.get());
}

void CTimerWithThreadSynchronization::RemoveTimer(ICommand* command, bool destroy)
{
    if (command == nullptr)
        return;
    std::unique_ptr<CThreadSyncCommandAdapter> adapter;
    {
        // Waits while a command of these timers runs on the invoker's thread.
        const CScopedLock guard(&gate->lock);
        const auto found = adapters.find(command);
        if (found != adapters.end())
        {
            adapter = std::move(found->second);
            adapters.erase(found);
        }
    }
    // Outside the gate's lock: the provider waits for a running tick of the adapter, and a tick
    // never waits for the gate.
    if (adapter != nullptr)
        provider->RemoveTimer(adapter.release(), true);
    if (destroy)
        delete command;
}

void CTimerWithThreadSynchronization::Dispatch(ICommand* command)
{
    const auto found = adapters.find(command);
    // Removed since the call was posted.
    if (found == adapters.end())
        return;
    found->second->MarkReady();
    command->Execute();
}

} // namespace Mirren::System
