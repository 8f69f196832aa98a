// The event provider that several threads share: its listener list has a lock of its own, held
// only while the list is read or changed, never while a listener runs.
#pragma once

#include "Mirren/Core/EventProvider.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace Mirren::System
{

// An event provider that any thread may register on, remove from and notify.
//
// Notify runs the listeners in registration order, each at most once per notification, on the
// notifying thread and outside the provider's lock: a listener may take any lock and register,
// remove or notify on any provider without deadlocking against another thread that holds that
// lock while it registers. Notifications from several threads may run at once, so a listener of
// a shared provider may run on several threads at the same time.
//
// Once RemoveListener returns, no notification calls the removed listener again, so the
// registrant may destroy it. When the listener is running on other threads at that moment, the
// removal waits until those calls have returned; it never waits for a call on its own thread, so
// a listener may remove itself or others from its Execute. A removal must therefore not be made
// while holding a lock that the removed listener may be waiting for.
//
// During a notification a listener may add listeners: one added runs in the same notification
// unless the walk has already reached the last entry. A listener that notifies the same provider
// again starts a nested walk that skips the listeners running on its thread; the outer walk ends
// with the nested one. A listener that throws ends its notification and the exception reaches
// the notifier. SetEnabled needs no lock. Destroy the provider only once no thread uses it.
class CMTEventProvider : public virtual Core::IEventProvider, public virtual Core::INotify
{
public:
    CMTEventProvider() = default;
    CMTEventProvider(const CMTEventProvider&) = delete;
    CMTEventProvider& operator=(const CMTEventProvider&) = delete;

    void AddListener(Core::ICommand& listener) override;
    void AddListener(Core::ICommand* listener) override;
    void RemoveListener(Core::ICommand& listener) override;
    void RemoveListener(Core::ICommand*& listener, bool destroy) override;

    void Notify() override;

    // A disabled provider ignores Notify and keeps its registrations. Any thread may call it.
    void SetEnabled(bool isEnabled) noexcept;

    // Frees the registrations; the listeners are left untouched.
    ~CMTEventProvider() override;

private:
    struct SEntry
    {
        Core::ICommand* listener;
        // Walks running the listener now; the entry stays linked while any does.
        int numRuns;
        // Removals waiting for runs on other threads; the entry stays linked while any does.
        int numWaiters;
        // Invisible to walks and removals; unlinked once nothing runs or waits on it.
        bool isRemoved;
    };
    using Entries = std::list<SEntry>;
    // One notification in progress, on its notifier's stack.
    struct SWalk;
    class CWalkRegistration;

    [[nodiscard]] Core::ICommand* FinishRunAndStartNext(SWalk& walk);
    void FinishRun(SWalk& walk) noexcept;
    [[nodiscard]] bool IsRunningOnThread(const SEntry& entry, std::thread::id thread) const;
    [[nodiscard]] int CountRunsOnThread(const SEntry& entry, std::thread::id thread) const;

    std::mutex mutex;
    // Signalled when a run of a removed entry returns, for the removals waiting on it.
    std::condition_variable removedRunReturned;
    Entries entries;
    // The walks in progress on every thread, newest first.
    SWalk* walks = nullptr;
    std::atomic<bool> isEnabled{true};
};

} // namespace Mirren::System
