// The message loop's thread, command queue, order of work and shutdown; its timers live in
// MessageLoopTimers.cpp.
#include "Mirren/System/MessageLoop.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/Thread.h"

#include <utility>

namespace Mirren::System
{

using Core::CScopedLock;
using Core::ICommand;

CMessageLoop::CMessageLoop(const IPerformanceCounter& counter)
    : counter(counter),
      loopThread(new Core::TCommand<CMessageLoop>(this, &CMessageLoop::Run), true, false),
      scanWatch(counter), timerSerializer(this, true)
{
}

CMessageLoop::~CMessageLoop()
{
    keepRunning = false;
    wakeUp.Set();
    WaitForThreadExit(loopThreadId.load());
    DiscardQueueAndTimers();
}

bool CMessageLoop::Start(float priority)
{
    if (isRunning.load())
        return false;
    // A previous run may still be on its way out after clearing its running flag.
    const unsigned previousThreadId = loopThreadId.load();
    if (previousThreadId != 0)
        WaitForThreadExit(previousThreadId);
    keepRunning = true;
    // Reset here rather than when the loop ends: a loop whose first command stops it would
    // otherwise reset the event before this call has seen it set.
    started.Reset();
    if (!loopThread.Start(priority))
    {
        keepRunning = false;
        return false;
    }
    static_cast<void>(started.Wait(kWaitInfinite));
    return true;
}

void CMessageLoop::Stop()
{
    if (!isRunning.load())
        return;
    keepRunning = false;
    wakeUp.Set();
    // A command of the loop cannot wait for its own thread: WaitForThreadExit returns at once.
    WaitForThreadExit(loopThreadId.load());
}

bool CMessageLoop::InvokeAndWait(ICommand* command, bool takeOwnership)
{
    if (IsInvokerThread())
    {
        const Core::TOwnership<ICommand> held(command, takeOwnership);
        if (command != nullptr)
            command->Execute();
        return true;
    }
    CWaitingCall call;
    {
        const CScopedLock guard(&queueLock);
        // Nobody would run the command: waiting would never end.
        if (!isTakingWaitingCalls)
            return false;
        queue.push_back(CQueueEntry{Core::TOwnership<ICommand>(command, takeOwnership), &call});
    }
    wakeUp.Set();
    static_cast<void>(call.done.Wait(kWaitInfinite));
    return call.hasRun;
}

bool CMessageLoop::Post(ICommand* command, bool takeOwnership)
{
    {
        const CScopedLock guard(&queueLock);
        if (isClosing)
            return false;
        queue.push_back(CQueueEntry{Core::TOwnership<ICommand>(command, takeOwnership), nullptr});
    }
    wakeUp.Set();
    return true;
}

bool CMessageLoop::IsInvokerThread() const
{
    // The id of an ended loop thread may be given to a new thread: only a running loop has a
    // thread.
    return isRunning.load() && loopThread.IsCurrentThread();
}

void CMessageLoop::Run()
{
    BeginRun();
    while (true)
    {
        static_cast<void>(wakeUp.Wait(nextWaitTimeoutMs));
        RunWorkRound();
        if (!keepRunning.load())
            break;
        ScanTimers();
        if (!keepRunning.load())
            break;
    }
    EndRun();
}

void CMessageLoop::BeginRun()
{
    loopThreadId = GetCurrentThreadId();
    {
        const CScopedLock guard(&queueLock);
        isTakingWaitingCalls = !isClosing;
    }
    isRunning = true;
    started.Set();
}

void CMessageLoop::EndRun()
{
    {
        const CScopedLock guard(&queueLock);
        isTakingWaitingCalls = false;
        ReleaseWaitingCalls();
    }
    isRunning = false;
}

void CMessageLoop::RunWorkRound()
{
    // Alternating keeps a stream of posted commands from starving the timers, and the reverse.
    while (keepRunning.load())
    {
        const bool hasRunCommand = RunNextQueuedCommand();
        const bool hasRunTimer = RunNextDueTimer();
        if (!hasRunCommand && !hasRunTimer)
            return;
    }
}

bool CMessageLoop::RunNextQueuedCommand()
{
    CQueueEntry entry;
    {
        const CScopedLock guard(&queueLock);
        if (queue.empty())
            return false;
        entry = std::move(queue.front());
        queue.pop_front();
    }
    if (entry.command.GetObject() != nullptr)
        entry.command->Execute();
    if (entry.waitingCall != nullptr)
    {
        entry.waitingCall->hasRun = true;
        // The caller may be gone as soon as its event is set.
        entry.waitingCall->done.Set();
    }
    // An owned command is deleted here, once its caller has been released.
    return true;
}

void CMessageLoop::ReleaseWaitingCalls()
{
    for (auto entry = queue.begin(); entry != queue.end();)
    {
        if (entry->waitingCall == nullptr)
        {
            ++entry;
            continue;
        }
        // The caller learns that its command did not run and keeps it.
        entry->command.Reset(entry->command.GetObject(), false);
        CWaitingCall* const call = entry->waitingCall;
        entry = queue.erase(entry);
        call->done.Set();
    }
}

void CMessageLoop::DiscardQueueAndTimers()
{
    std::deque<CQueueEntry> discarded;
    {
        const CScopedLock guard(&queueLock);
        isClosing = true;
        isTakingWaitingCalls = false;
        ReleaseWaitingCalls();
        discarded.swap(queue);
    }
    // Owned commands are deleted here, outside the lock: their destructors may post.
    discarded.clear();

    std::unordered_map<ICommand*, TimerRecordPtr> discardedTimers;
    {
        const CScopedLock guard(&timerLock);
        dueTimers.clear();
        discardedTimers.swap(timers);
    }
}

} // namespace Mirren::System
