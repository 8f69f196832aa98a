// The batching invoker: a queue, a flush, and the requests for a flush that it posts to its
// target.
#include "Mirren/System/ThreadInvokerSerializer.h"

#include "Mirren/Core/ScopedLock.h"

#include <utility>

namespace Mirren::System
{

using Core::CScopedLock;
using Core::ICommand;

// Lets a request reach the serializer only while it exists: the destructor clears the owner,
// waiting for a flush that a request is running.
struct CThreadInvokerSerializer::CFlushGate
{
    CCriticalSection lock;
    // Guarded by lock.
    CThreadInvokerSerializer* owner = nullptr;
};

class CThreadInvokerSerializer::CFlushRequest : public virtual ICommand
{
public:
    explicit CFlushRequest(std::shared_ptr<CFlushGate> gate) : gate(std::move(gate)) {}

    void Execute() override
    {
        const CScopedLock guard(&gate->lock);
        if (gate->owner != nullptr)
            gate->owner->Execute();
    }

private:
    const std::shared_ptr<CFlushGate> gate;
};

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker* target,
                                                   ITimerProvider* timerProvider, int refreshTimeMs)
    : timerProvider(timerProvider), target(target), refreshTimeMs(refreshTimeMs),
      gate(std::make_shared<CFlushGate>())
{
    gate->owner = this;
}

CThreadInvokerSerializer::~CThreadInvokerSerializer()
{
    {
        const CScopedLock guard(&gate->lock);
        gate->owner = nullptr;
    }
    ClearPending();
}

bool CThreadInvokerSerializer::InvokeAndWait(ICommand* command, bool takeOwnership)
{
    if (target == nullptr)
        return false;
    return target->InvokeAndWait(command, takeOwnership);
}

bool CThreadInvokerSerializer::Post(ICommand* command, bool takeOwnership)
{
    bool isFlushDue = false;
    {
        const CScopedLock guard(&queueLock);
        if (!isAccepting)
            return false;
        isFlushDue = queue.empty() && !IsTimed();
        queue.emplace_back(command, takeOwnership);
    }
    if (isFlushDue)
        RequestFlush();
    return true;
}

bool CThreadInvokerSerializer::IsInvokerThread() const
{
    return target != nullptr && target->IsInvokerThread();
}

void CThreadInvokerSerializer::Execute()
{
    const CScopedLock stateGuard(&stateLock);
    while (isActive)
    {
        Core::TOwnership<ICommand> entry;
        {
            const CScopedLock guard(&queueLock);
            if (queue.empty())
                return;
            entry = std::move(queue.front());
            queue.pop_front();
        }
        if (entry.GetObject() != nullptr)
            entry->Execute();
    }
}

void CThreadInvokerSerializer::StartDelivery()
{
    const CScopedLock stateGuard(&stateLock);
    isActive = true;
    if (IsTimed())
    {
        timerProvider->AddTimer(refreshTimeMs.load(), this);
        return;
    }
    bool hasCommands = false;
    {
        const CScopedLock guard(&queueLock);
        hasCommands = !queue.empty();
    }
    if (hasCommands)
        RequestFlush();
}

void CThreadInvokerSerializer::StopDelivery()
{
    const CScopedLock stateGuard(&stateLock);
    isActive = false;
    if (IsTimed())
        timerProvider->RemoveTimer(this, false);
}

void CThreadInvokerSerializer::FlushPending()
{
    {
        const CScopedLock guard(&queueLock);
        isAccepting = false;
    }
    Execute();
    ClearPending();
    const CScopedLock guard(&queueLock);
    isAccepting = true;
}

void CThreadInvokerSerializer::ClearPending()
{
    std::deque<Core::TOwnership<ICommand>> discarded;
    {
        const CScopedLock stateGuard(&stateLock);
        const CScopedLock guard(&queueLock);
        discarded.swap(queue);
    }
    // Owned commands are deleted here, outside the locks: their destructors may post.
}

void CThreadInvokerSerializer::SetRefreshTime(int newRefreshTimeMs)
{
    if (newRefreshTimeMs == refreshTimeMs.load())
        return;
    // StopDelivery unregisters under the old timing, StartDelivery registers under the new one.
    const CScopedLock stateGuard(&stateLock);
    if (!isActive)
    {
        refreshTimeMs = newRefreshTimeMs;
        return;
    }
    StopDelivery();
    refreshTimeMs = newRefreshTimeMs;
    StartDelivery();
}

bool CThreadInvokerSerializer::IsTimed() const noexcept
{
    return refreshTimeMs.load() != 0 && timerProvider != nullptr;
}

void CThreadInvokerSerializer::RequestFlush()
{
    if (target == nullptr)
        return;
    auto* const request = new CFlushRequest(gate);
    // A target that refuses will never run a flush: the request is ours to delete.
    if (!target->Post(request, true))
        delete request;
}

} // namespace Mirren::System
