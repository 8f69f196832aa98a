// The serving invoker: synchronous calls wait in an inbox that both the target's queue and any
// wait of the target's thread empty, whichever comes first.
#include "Mirren/System/ServingThreadInvoker.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/System/ServingInboxes.h"
#include "Mirren/System/ThreadWaiter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace Mirren::System
{

namespace
{

// A synchronous call; lives on the caller's stack until the caller has seen it finished.
struct CCall
{
    // Tells calls apart after one has gone and another took its place on the stack.
    std::uint64_t id;
    Core::ICommand* command;
    std::shared_ptr<CThreadWaiter> caller;
    // Written before isFinished is set, read after it was seen set.
    bool hasRun = false;
    std::atomic<bool> isFinished{false};
};

} // namespace

struct CServingThreadInvoker::CInbox
{
    explicit CInbox(IThreadInvoker* target) : target(target) {}

    // Takes the call out of the inbox unless somebody took it first.
    [[nodiscard]] CCall* Withdraw(std::uint64_t id)
    {
        const std::lock_guard lock(mutex);
        const auto found =
            std::find_if(calls.begin(), calls.end(), [id](const CCall* call) { return call->id == id; });
        if (found == calls.end())
            return nullptr;
        CCall* const call = *found;
        calls.erase(found);
        return call;
    }

    // Runs every call in the inbox, in arrival order, on the calling thread; true when it ran
    // any.
    bool Serve()
    {
        bool didRun = false;
        while (CCall* const call = TakeNext())
        {
            if (call->command != nullptr)
                call->command->Execute();
            Finish(*call, true);
            didRun = true;
        }
        return didRun;
    }

    [[nodiscard]] CCall* TakeNext()
    {
        const std::lock_guard lock(mutex);
        if (calls.empty())
            return nullptr;
        CCall* const call = calls.front();
        calls.pop_front();
        return call;
    }

    // The call must not be touched after this: its caller may return at once.
    static void Finish(CCall& call, bool hasRun)
    {
        const std::shared_ptr<CThreadWaiter> caller = call.caller;
        call.hasRun = hasRun;
        call.isFinished.store(true, std::memory_order_release);
        caller->Signal();
    }

    IThreadInvoker* const target;
    std::mutex mutex;
    // Guarded by mutex.
    std::deque<CCall*> calls;
    // Guarded by mutex: the waiter of the target's thread while that thread waits for a call.
    std::shared_ptr<CThreadWaiter> waitingThread;
};

namespace
{

// Every serving invoker's inbox, so that a waiting thread finds those it must serve.
struct CInboxRegistry
{
    std::mutex mutex;
    std::vector<std::shared_ptr<CServingThreadInvoker::CInbox>> inboxes;
};

CInboxRegistry& GetInboxRegistry()
{
    static CInboxRegistry registry;
    return registry;
}

std::vector<std::shared_ptr<CServingThreadInvoker::CInbox>> FindInboxesOfThisThread()
{
    std::vector<std::shared_ptr<CServingThreadInvoker::CInbox>> found;
    CInboxRegistry& registry = GetInboxRegistry();
    const std::lock_guard lock(registry.mutex);
    for (const auto& inbox : registry.inboxes)
        if (inbox->target->IsInvokerThread())
            found.push_back(inbox);
    return found;
}

// The work item that brings one call to the target's thread. It serves the whole inbox, so that
// calls also run in order when a wait served some of them first. When the target discards it
// unrun, its call, if still waiting, is released with false.
class CServeCommand : public virtual Core::ICommand
{
public:
    CServeCommand(std::shared_ptr<CServingThreadInvoker::CInbox> inbox, std::uint64_t callId)
        : inbox(std::move(inbox)), callId(callId)
    {
    }
    CServeCommand(const CServeCommand&) = delete;
    CServeCommand& operator=(const CServeCommand&) = delete;

    void Execute() override
    {
        hasRun = true;
        inbox->Serve();
    }

    ~CServeCommand() override
    {
        if (hasRun)
            return;
        if (CCall* const call = inbox->Withdraw(callId))
            CServingThreadInvoker::CInbox::Finish(*call, false);
    }

private:
    const std::shared_ptr<CServingThreadInvoker::CInbox> inbox;
    const std::uint64_t callId;
    bool hasRun = false;
};

} // namespace

CServingThreadInvoker::CServingThreadInvoker(IThreadInvoker* target)
    : target(target), inbox(std::make_shared<CInbox>(target))
{
    if (target == nullptr)
        return;
    CInboxRegistry& registry = GetInboxRegistry();
    const std::lock_guard lock(registry.mutex);
    registry.inboxes.push_back(inbox);
}

CServingThreadInvoker::~CServingThreadInvoker()
{
    {
        CInboxRegistry& registry = GetInboxRegistry();
        const std::lock_guard lock(registry.mutex);
        std::erase(registry.inboxes, inbox);
    }
    while (CCall* const call = inbox->TakeNext())
        CInbox::Finish(*call, false);
}

bool CServingThreadInvoker::InvokeAndWait(Core::ICommand* command, bool takeOwnership)
{
    if (target == nullptr)
        return false;
    if (target->IsInvokerThread())
    {
        const Core::TOwnership<Core::ICommand> held(command, takeOwnership);
        if (command != nullptr)
            command->Execute();
        return true;
    }

    const std::shared_ptr<CThreadWaiter> waiter = GetThreadWaiter();
    static std::atomic<std::uint64_t> nextCallId{0};
    CCall call{nextCallId.fetch_add(1), command, waiter};
    std::shared_ptr<CThreadWaiter> targetWaiter;
    {
        const std::lock_guard lock(inbox->mutex);
        inbox->calls.push_back(&call);
        targetWaiter = inbox->waitingThread;
    }
    // The target's thread may be waiting for a call of its own: it serves this one meanwhile.
    if (targetWaiter != nullptr)
        targetWaiter->Signal();
    auto* const serve = new CServeCommand(inbox, call.id);
    if (!target->Post(serve, true))
    {
        // Deleting the refused work item releases the call unless a wait took it meanwhile.
        delete serve;
    }

    // The wait serves the calls addressed to this thread through serving invokers meanwhile.
    [[maybe_unused]] const bool isFinished =
        waiter->Wait([&call] { return call.isFinished.load(std::memory_order_acquire); });

    if (!call.hasRun)
        return false;
    const Core::TOwnership<Core::ICommand> held(command, takeOwnership);
    return true;
}

bool CServingThreadInvoker::Post(Core::ICommand* command, bool takeOwnership)
{
    return target != nullptr && target->Post(command, takeOwnership);
}

bool CServingThreadInvoker::IsInvokerThread() const
{
    return target != nullptr && target->IsInvokerThread();
}

CServingInboxesScope::CServingInboxesScope(const std::shared_ptr<CThreadWaiter>& waiter)
    : inboxes(FindInboxesOfThisThread())
{
    for (const auto& own : inboxes)
    {
        const std::lock_guard lock(own->mutex);
        previousWaiters.push_back(std::exchange(own->waitingThread, waiter));
    }
}

CServingInboxesScope::~CServingInboxesScope()
{
    for (std::size_t i = 0; i < inboxes.size(); ++i)
    {
        const std::lock_guard lock(inboxes[i]->mutex);
        inboxes[i]->waitingThread = previousWaiters[i];
    }
}

bool CServingInboxesScope::Serve()
{
    bool didRun = false;
    for (const auto& own : inboxes)
        didRun = own->Serve() || didRun;
    return didRun;
}

} // namespace Mirren::System
