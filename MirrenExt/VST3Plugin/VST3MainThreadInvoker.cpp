// The main-thread queue of the VST3 processor and its timer on the host's run loop.
#include "MirrenExt/VST3Plugin/VST3MainThreadInvoker.h"

#include "Mirren/Core/Command.h"

namespace MirrenExt::VST3Plugin
{

// Commands posted from any thread wait in a locked queue, and RunPending runs them in order on the
// thread that last called Attach, either from the run loop's timer or from a direct call. The run
// loop belongs either to Attach or to a count of borrowing views, and its reference and timer are
// given up together by Detach or the last ReturnRunLoop. Detach leaves the queue alone;
// destruction deletes the owned commands in it without running them.
CVST3MainThreadInvoker::~CVST3MainThreadInvoker()
{
    Detach();
    for (const CPosted& posted : queue)
    {
        if (posted.isOwned)
            delete posted.command;
    }
}

void CVST3MainThreadInvoker::Attach(Steinberg::FUnknown* context)
{
    // Attaching again must first give up the old run loop, or its timer and reference would be
    // left behind.
    Detach();
    // Stored before isAttached, so a thread that sees the invoker attached also reads the new
    // thread id.
    mainThread.store(std::this_thread::get_id());
    isAttached.store(true);
    static_cast<void>(UseRunLoopOf(context));
}

bool CVST3MainThreadInvoker::UseRunLoopOf(Steinberg::FUnknown* source)
{
    if (source == nullptr)
        return false;
    Steinberg::Linux::IRunLoop* found = nullptr;
    if (source->queryInterface(Steinberg::Linux::IRunLoop::iid, reinterpret_cast<void**>(&found)) !=
            Steinberg::kResultOk ||
        found == nullptr)
        return false;
    if (found->registerTimer(this, kTimerPeriodMs) != Steinberg::kResultOk)
    {
        // queryInterface handed over a reference, which has to go back when the timer is refused.
        found->release();
        return false;
    }
    runLoop = found;
    isLoopServed.store(true);
    return true;
}

void CVST3MainThreadInvoker::Detach()
{
    isAttached.store(false);
    // With the count at 0, a view that returns the loop after Detach does nothing instead of
    // reaching a null runLoop.
    borrowers = 0;
    if (runLoop == nullptr)
        return;
    isLoopServed.store(false);
    runLoop->unregisterTimer(this);
    runLoop->release();
    runLoop = nullptr;
}

bool CVST3MainThreadInvoker::BorrowRunLoop(Steinberg::FUnknown* frame)
{
    if (!IsInvokerThread())
        return false;
    if (borrowers > 0)
    {
        ++borrowers;
        return true;
    }
    // A loop with no borrowers is the invoker's own and is not lent.
    if (runLoop != nullptr || !UseRunLoopOf(frame))
        return false;
    borrowers = 1;
    return true;
}

void CVST3MainThreadInvoker::ReturnRunLoop()
{
    // With two views, the first return takes the count from 2 to 1 and stops here; the second
    // reaches 0 and goes on.
    if (borrowers == 0 || --borrowers > 0)
        return;
    // Nothing posted stays behind for want of a loop.
    RunPending();
    isLoopServed.store(false);
    runLoop->unregisterTimer(this);
    runLoop->release();
    runLoop = nullptr;
}

void CVST3MainThreadInvoker::RunPending()
{
    if (!IsInvokerThread())
        return;
    for (;;)
    {
        CPosted next{};
        {
            const std::lock_guard<std::mutex> guard(queueLock);
            if (queue.empty())
                return;
            // Taken off before it runs, so a command that throws is not run again and those behind
            // it wait for the next call.
            next = queue.front();
            queue.pop_front();
            pendingCount.store(static_cast<int>(queue.size()));
        }
        // Run outside the lock: a command may post again.
        next.command->Execute();
        if (next.isOwned)
            delete next.command;
    }
}

bool CVST3MainThreadInvoker::InvokeAndWait(Mirren::Core::ICommand* command, bool takeOwnership)
{
    // A refused command is not deleted, even with takeOwnership, so it remains the caller's.
    if (command == nullptr || !IsInvokerThread())
        return false;
    // Runs ahead of anything still queued.
    command->Execute();
    if (takeOwnership)
        delete command;
    return true;
}

bool CVST3MainThreadInvoker::Post(Mirren::Core::ICommand* command, bool takeOwnership)
{
    if (command == nullptr || !isAttached.load())
        return false;
    const std::lock_guard<std::mutex> guard(queueLock);
    queue.push_back({command, takeOwnership});
    // Updated under the lock, so the count matches the queue whichever threads post or run at the
    // time.
    pendingCount.store(static_cast<int>(queue.size()));
    return true;
}

bool CVST3MainThreadInvoker::IsInvokerThread() const
{
    return isAttached.load() && mainThread.load() == std::this_thread::get_id();
}

void PLUGIN_API CVST3MainThreadInvoker::onTimer()
{
    try
    {
        RunPending();
    }
    catch (...)
    {
        // Nothing may escape into the host's run loop; the failed command is gone.
    }
}

Steinberg::tresult PLUGIN_API CVST3MainThreadInvoker::queryInterface(const Steinberg::TUID iid,
                                                                     void** obj)
{
    if (obj == nullptr)
        return Steinberg::kInvalidArgument;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::ITimerHandler::iid))
    {
        *obj = static_cast<Steinberg::Linux::ITimerHandler*>(this);
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

} // namespace MirrenExt::VST3Plugin
