// Observable things announce their changes through an event provider: an ordered list of listener
// commands executed synchronously, on the notifying thread, each time the provider is notified.
#pragma once

#include "Mirren/Core/Notify.h"

#include <atomic>
#include <list>

namespace Mirren::Core
{

class ICommand;

// Where listeners register. A provider never owns its listeners: the registrant keeps a command
// alive while it is registered and removes it before destroying it, or hands its deletion to
// RemoveListener with destroy true.
class IEventProvider
{
public:
    // Dynamic objects answer this face by the id; lookups name it, so it never changes.
    static constexpr const char* kInterfaceId = "{BC06277B-720E-490E-A863-C52138618F0B}";

    // Appends a registration; a command registered several times runs once per registration.
    virtual void AddListener(ICommand& listener) = 0;
    // The same with the command's address; a null listener is ignored.
    virtual void AddListener(ICommand* listener) = 0;
    // Removes a registration of the command, if any; never destroys it.
    virtual void RemoveListener(ICommand& listener) = 0;
    // Removes a registration of the command, if any. With destroy true the command is then
    // deleted and the caller's pointer nulled, also when it was not registered. A null listener
    // does nothing at all.
    virtual void RemoveListener(ICommand*& listener, bool destroy) = 0;
    virtual ~IEventProvider() {}
};

// The provider for one thread (see CMTEventProvider for a provider shared by threads).
//
// Notify runs the listeners in registration order, each at most once per notification. During a
// notification a listener may remove itself or others (a removed listener is not called again)
// and may add listeners: an added listener runs in the same notification unless the walk has
// already reached the last entry. A listener that notifies the same provider again starts a
// nested walk from the first entry that skips the listeners still running; the outer walk ends
// with the nested one, so listeners behind the one that caused it run once, in the nested walk.
// A listener must not destroy the provider that is notifying it.
//
// Removal of a listener removes its first registration only.
class CEventProvider : public virtual IEventProvider, public virtual INotify
{
public:
    CEventProvider();
    CEventProvider(const CEventProvider&) = delete;
    CEventProvider& operator=(const CEventProvider&) = delete;

    void AddListener(ICommand& listener) override;
    void AddListener(ICommand* listener) override;
    void RemoveListener(ICommand& listener) override;
    void RemoveListener(ICommand*& listener, bool destroy) override;

    void Notify() override;

    // A disabled provider ignores Notify and keeps its registrations. Any thread may call it.
    void SetEnabled(bool isEnabled) noexcept;

    // Frees the registrations; the listeners are left untouched.
    ~CEventProvider() override;

private:
    struct Entry
    {
        ICommand* listener;
        // True while the listener runs under a notification; a nested walk skips the entry.
        bool busy;
        // Removed while its listener was running: the entry stays linked, invisible to walks and
        // removals, until the walk that runs it has returned from the listener and unlinks it.
        bool removed;
    };
    using Entries = std::list<Entry>;

    void RunListener(Entries::iterator entry);
    void FinishRun(Entries::iterator entry) noexcept;
    void Unlink(Entries::iterator entry) noexcept;

    Entries listeners;
    // During a notification: the next entry to visit. Shared by nested walks, so a nested walk
    // that reaches the end also ends the walk that caused it.
    Entries::iterator cursor;
    // Atomic so that SetEnabled needs no lock in the provider that several threads share.
    std::atomic<bool> enabled;
};

} // namespace Mirren::Core
