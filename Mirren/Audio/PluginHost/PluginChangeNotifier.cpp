#include "Mirren/Audio/PluginHost/PluginChangeNotifier.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Lock.h"
#include "Mirren/System/ThreadInvoker.h"

#include <memory>
#include <utility>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr std::uint32_t kChangePending = 1U;
constexpr std::uint32_t kOneGesture = 2U;
constexpr std::uint32_t kChangeMarked = 1U;
constexpr std::uint32_t kCommitMarked = 2U;

} // namespace

// The work the notifier posts, and the token it checks. A link outlives its notifier until the
// work queued before the notifier let it go has run.
class CPluginChangeNotifier::CLink
{
public:
    explicit CLink(CPluginChangeNotifier* owner)
        : owner(owner), changeWork(this, &CLink::RunChange), commitWork(this, &CLink::RunCommit)
    {
    }

    void Clear() noexcept { isAlive.store(false); }
    // Not a conditional expression: GCC 12 converts its result to the virtual base through a
    // temporary that, under the undefined-behaviour sanitizer, it reads before setting (a
    // reported null access, and a "may be used uninitialized" warning at -O2).
    Core::ICommand& GetWork(bool isCommit) noexcept
    {
        if (isCommit)
            return commitWork;
        return changeWork;
    }

private:
    void RunChange()
    {
        if (isAlive.load())
            owner->RunChangeOnInvoker();
    }
    void RunCommit()
    {
        if (isAlive.load())
            owner->RunCommitOnInvoker();
    }

    CPluginChangeNotifier* const owner;
    std::atomic<bool> isAlive{true};
    Core::TCommand<CLink> changeWork;
    Core::TCommand<CLink> commitWork;
};

namespace
{

// Owns a cleared link until the invoker reaches it, after what was queued before.
class CLinkDeletion final : public Core::ICommand
{
public:
    explicit CLinkDeletion(std::unique_ptr<CPluginChangeNotifier::CLink> link)
        : link(std::move(link))
    {
    }
    void Execute() override { link.reset(); }

private:
    std::unique_ptr<CPluginChangeNotifier::CLink> link;
};

} // namespace

CPluginChangeNotifier::CPluginChangeNotifier(Core::ILock* guiLock, Core::ICommand* changeCommand)
    : guiLock(guiLock), changeCommand(changeCommand), link(std::make_unique<CLink>(this))
{
}

CPluginChangeNotifier::~CPluginChangeNotifier()
{
    ReleaseLink();
}

void CPluginChangeNotifier::Connect(System::IThreadInvoker* newInvoker, bool isPolled)
{
    Disconnect();
    invoker = newInvoker;
    polled = isPolled;
}

void CPluginChangeNotifier::Disconnect()
{
    ReleaseLink();
    invoker = nullptr;
    polled = false;
    marked.store(0);
    link = std::make_unique<CLink>(this);
}

void CPluginChangeNotifier::ReleaseLink()
{
    if (link == nullptr)
        return;
    link->Clear();
    if (invoker == nullptr)
    {
        link.reset();
        return;
    }
    auto* const deletion = new CLinkDeletion(std::move(link));
    if (!invoker->Post(deletion, true))
        delete deletion;
}

void CPluginChangeNotifier::OnGestureBegun() noexcept
{
    state.fetch_add(kOneGesture);
}

void CPluginChangeNotifier::OnPersistentValueChanged()
{
    if ((state.fetch_or(kChangePending) & kChangePending) != 0)
        return;
    PostOrRun(false);
}

void CPluginChangeNotifier::OnGestureEnded()
{
    std::uint32_t current = state.load();
    std::uint32_t next = 0;
    do
        next = current >= kOneGesture ? current - kOneGesture : current;
    while (!state.compare_exchange_weak(current, next));
    if (next < kOneGesture && invoker != nullptr && undoTracking.load())
        PostOrRun(true);
}

void CPluginChangeNotifier::PostOrRun(bool isCommit)
{
    if (invoker == nullptr || invoker->IsInvokerThread())
    {
        if (isCommit)
            RunCommitOnInvoker();
        else
            RunChangeOnInvoker();
        return;
    }
    if (polled)
    {
        marked.fetch_or(isCommit ? kCommitMarked : kChangeMarked);
        return;
    }
    // Refused work is dropped: the invoker is shutting down and the GUI with it.
    (void)invoker->Post(&link->GetWork(isCommit), false);
}

void CPluginChangeNotifier::DeliverPending()
{
    const std::uint32_t work = marked.exchange(0);
    if ((work & kChangeMarked) != 0)
        RunChangeOnInvoker();
    if ((work & kCommitMarked) != 0)
        RunCommitOnInvoker();
}

void CPluginChangeNotifier::RunChangeOnInvoker()
{
    if (changeCommand != nullptr)
        changeCommand->Execute();
}

void CPluginChangeNotifier::RunCommitOnInvoker()
{
    if (!undoTracking.load())
        return;
    // A commit is due when no gesture is in progress and a change is pending; the pending change
    // is cleared either way.
    const std::uint32_t previous = state.fetch_and(~kChangePending);
    const bool isCommit = previous == kChangePending;
    if (!isCommit || changeCommand == nullptr)
        return;
    if (guiLock != nullptr)
        guiLock->Lock();
    changeCommand->Execute();
    if (guiLock != nullptr)
        guiLock->Unlock();
}

} // namespace Mirren::Audio::PluginHost
