// The shared provider's walk: each step from one listener to the next takes the list lock for a
// moment, and the entry being run stays linked, so that a walk always knows where to go on.
#include "Mirren/System/MTEventProvider.h"

#include "Mirren/Core/Command.h"

#include <algorithm>
#include <iterator>

namespace Mirren::System
{

struct CMTEventProvider::SWalk
{
    std::thread::id thread;
    // The entry whose listener this walk runs, valid while isRunning.
    Entries::iterator running;
    bool isRunning = false;
    // Set when the running entry was the last one, or when a nested walk on the same thread has
    // taken over: the walk stops once its running listener returns.
    bool isEnding = false;
    SWalk* next = nullptr;
};

// Links a walk into the provider's list for its lifetime and, when it leaves (also by an
// exception from a listener), finishes the run it is in, so that no entry stays pinned.
class CMTEventProvider::CWalkRegistration
{
public:
    CWalkRegistration(CMTEventProvider& provider, SWalk& walk) : provider(provider), walk(walk)
    {
        const std::lock_guard lock(provider.mutex);
        for (SWalk* outer = provider.walks; outer != nullptr; outer = outer->next)
        {
            if (outer->thread == walk.thread)
                outer->isEnding = true;
        }
        walk.next = provider.walks;
        provider.walks = &walk;
    }
    CWalkRegistration(const CWalkRegistration&) = delete;
    CWalkRegistration& operator=(const CWalkRegistration&) = delete;

    ~CWalkRegistration()
    {
        const std::lock_guard lock(provider.mutex);
        if (walk.isRunning)
            provider.FinishRun(walk);
        SWalk** link = &provider.walks;
        while (*link != &walk)
            link = &(*link)->next;
        *link = walk.next;
    }

private:
    CMTEventProvider& provider;
    SWalk& walk;
};

CMTEventProvider::~CMTEventProvider() = default;

void CMTEventProvider::AddListener(Core::ICommand& listener)
{
    AddListener(&listener);
}

void CMTEventProvider::AddListener(Core::ICommand* listener)
{
    if (listener == nullptr)
        return;
    const std::lock_guard lock(mutex);
    entries.push_back(SEntry{listener, 0, 0, false});
}

void CMTEventProvider::RemoveListener(Core::ICommand& listener)
{
    std::unique_lock lock(mutex);
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&listener](const SEntry& e)
                                    { return e.listener == &listener && !e.isRemoved; });
    if (entry == entries.end())
        return;
    if (entry->numRuns == 0)
    {
        entries.erase(entry);
        return;
    }
    // Hidden from now on, so no walk starts it again; runs on other threads are waited for, so
    // that the caller may destroy the listener, but a run further up this thread's stack cannot
    // be: the walk running it unlinks the entry when it returns.
    entry->isRemoved = true;
    const std::thread::id self = std::this_thread::get_id();
    ++entry->numWaiters;
    removedRunReturned.wait(lock,
                            [&] { return entry->numRuns == CountRunsOnThread(*entry, self); });
    --entry->numWaiters;
    if (entry->numRuns == 0 && entry->numWaiters == 0)
        entries.erase(entry);
}

void CMTEventProvider::RemoveListener(Core::ICommand*& listener, bool destroy)
{
    if (listener == nullptr)
        return;
    RemoveListener(*listener);
    if (!destroy)
        return;
    delete listener;
    listener = nullptr;
}

void CMTEventProvider::Notify()
{
    if (!isEnabled.load(std::memory_order_relaxed))
        return;
    SWalk walk;
    walk.thread = std::this_thread::get_id();
    const CWalkRegistration registration(*this, walk);
    for (Core::ICommand* listener = FinishRunAndStartNext(walk); listener != nullptr;
         listener = FinishRunAndStartNext(walk))
    {
        listener->Execute();
    }
}

void CMTEventProvider::SetEnabled(bool isEnabled) noexcept
{
    this->isEnabled.store(isEnabled, std::memory_order_relaxed);
}

Core::ICommand* CMTEventProvider::FinishRunAndStartNext(SWalk& walk)
{
    // One hold of the lock from the entry just run to the next one: the next entry cannot be
    // unlinked in between, and the entry just run, pinned by the run, is still linked to step
    // from.
    const std::lock_guard lock(mutex);
    Entries::iterator next = entries.begin();
    if (walk.isRunning)
    {
        next = std::next(walk.running);
        FinishRun(walk);
    }
    if (walk.isEnding)
        return nullptr;
    // Entries running on this thread are further up its stack and never re-entered.
    next = std::find_if(next, entries.end(),
                        [&](const SEntry& e)
                        { return !e.isRemoved && !IsRunningOnThread(e, walk.thread); });
    if (next == entries.end())
        return nullptr;
    ++next->numRuns;
    walk.running = next;
    walk.isRunning = true;
    walk.isEnding = std::next(next) == entries.end();
    return next->listener;
}

void CMTEventProvider::FinishRun(SWalk& walk) noexcept
{
    const Entries::iterator entry = walk.running;
    walk.isRunning = false;
    --entry->numRuns;
    if (!entry->isRemoved)
        return;
    if (entry->numWaiters > 0)
    {
        removedRunReturned.notify_all();
        return;
    }
    if (entry->numRuns == 0)
        entries.erase(entry);
}

bool CMTEventProvider::IsRunningOnThread(const SEntry& entry, std::thread::id thread) const
{
    return CountRunsOnThread(entry, thread) > 0;
}

int CMTEventProvider::CountRunsOnThread(const SEntry& entry, std::thread::id thread) const
{
    int count = 0;
    for (const SWalk* walk = walks; walk != nullptr; walk = walk->next)
    {
        if (walk->thread == thread && walk->isRunning && &*walk->running == &entry)
            ++count;
    }
    return count;
}

} // namespace Mirren::System
