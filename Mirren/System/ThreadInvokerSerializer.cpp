// The batching invoker: a queue, a flush, and the requests for a flush that it posts to its
// target.
#include "Mirren/System/ThreadInvokerSerializer.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/Thread.h"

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
    {
        const unsigned threadId = GetCurrentThreadId();
        std::unique_lock lock(stateLock);
        stateChanged.wait(lock, [&] { return flushDepth == 0 || IsFlushingThread(threadId); });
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
        const std::lock_guard lock(stateLock);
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
    const unsigned threadId = GetCurrentThreadId();
    {
        const std::lock_guard lock(stateLock);
        // The running flush ends only when it finds the queue empty under this lock, so it still
        // reaches whatever is queued now. Waiting for it instead would let a tick, which runs
        // under the provider's lock, wait for a flush whose command waits for that provider.
        if (flushDepth > 0 && !IsFlushingThread(threadId))
            return;
        ++flushDepth;
        flushingThreadId = threadId;
    }
    RunQueue();
}

void CThreadInvokerSerializer::RunQueue()
{
    while (true)
    {
        Core::TOwnership<ICommand> entry;
        {
            const std::lock_guard lock(stateLock);
            if (!isActive || queue.empty())
            {
                if (--flushDepth == 0)
                    flushingThreadId = 0;
                stateChanged.notify_all();
                return;
            }
            entry = std::move(queue.front());
            queue.pop_front();
        }
        if (entry.GetObject() != nullptr)
            entry->Execute();
        // An owned command is deleted here, outside the lock: its destructor may post.
    }
}

void CThreadInvokerSerializer::StartDelivery()
{
    {
        const std::lock_guard lock(stateLock);
        isActive = true;
    }
    ApplyRegistration();
    RequestFlushIfWaiting();
}

void CThreadInvokerSerializer::StopDelivery()
{
    {
        const std::lock_guard lock(stateLock);
        isActive = false;
    }
    ApplyRegistration();
}

void CThreadInvokerSerializer::FlushPending()
{
    {
        const unsigned threadId = GetCurrentThreadId();
        std::unique_lock lock(stateLock);
        isAccepting = false;
        // The flush running elsewhere delivers what it finds; this one then finds nothing left.
        stateChanged.wait(lock, [&] { return flushDepth == 0 || IsFlushingThread(threadId); });
    }
    Execute();
    ClearPending();
    const std::lock_guard lock(stateLock);
    isAccepting = true;
}

void CThreadInvokerSerializer::ClearPending()
{
    std::deque<Core::TOwnership<ICommand>> discarded;
    {
        const std::lock_guard lock(stateLock);
        discarded.swap(queue);
    }
    // Owned commands are deleted here, outside the lock: their destructors may post.
}

void CThreadInvokerSerializer::SetRefreshTime(int newRefreshTimeMs)
{
    {
        const std::lock_guard lock(stateLock);
        if (newRefreshTimeMs == refreshTimeMs.load())
            return;
        refreshTimeMs = newRefreshTimeMs;
    }
    ApplyRegistration();
    RequestFlushIfWaiting();
}

bool CThreadInvokerSerializer::IsTimed() const noexcept
{
    return refreshTimeMs.load() != 0 && timerProvider != nullptr;
}

bool CThreadInvokerSerializer::IsFlushingThread(unsigned threadId) const noexcept
{
    return flushDepth > 0 && flushingThreadId == threadId;
}

void CThreadInvokerSerializer::ApplyRegistration()
{
    std::unique_lock lock(stateLock);
    if (isRegistering)
    {
        // The applying thread rereads the state after each call, so it applies this change too.
        if (IsFlushingThread(GetCurrentThreadId()))
            return;
        stateChanged.wait(lock, [this] { return !isRegistering; });
        return;
    }
    isRegistering = true;
    while (true)
    {
        const int wantedPeriodMs = isActive && IsTimed() ? refreshTimeMs.load() : 0;
        if (wantedPeriodMs == registeredPeriodMs)
            break;
        const int previousPeriodMs = std::exchange(registeredPeriodMs, wantedPeriodMs);
        lock.unlock();
        // A provider's RemoveTimer waits for a running tick, whose flush takes the state lock.
        if (previousPeriodMs != 0)
            timerProvider->RemoveTimer(this, false);
        if (wantedPeriodMs != 0)
            timerProvider->AddTimer(wantedPeriodMs, this);
        lock.lock();
    }
    isRegistering = false;
    stateChanged.notify_all();
}

void CThreadInvokerSerializer::RequestFlushIfWaiting()
{
    bool isFlushDue = false;
    {
        const std::lock_guard lock(stateLock);
        isFlushDue = isActive && !IsTimed() && !queue.empty();
    }
    if (isFlushDue)
        RequestFlush();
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
