// Events that hand their listeners an argument (input events, points, rectangles, dictionary
// entries): listeners are argument commands, executed synchronously on the notifying thread.
#pragma once

#include "Mirren/Core/Command.h"

#include <iterator>
#include <list>

namespace Mirren::Core
{

template<typename Arg>
class TIArgNotify
{
public:
    virtual void Notify(Arg arg) = 0;
    virtual ~TIArgNotify() {}
};

// Where argument listeners register. The provider never owns its listeners.
template<typename Arg>
class TIArgEventProvider
{
public:
    // Appends a registration; a command registered several times runs once per registration.
    virtual void AddListener(TIArgCommand<Arg>& listener) = 0;
    // The same with the command's address; a null listener is ignored.
    virtual void AddListener(TIArgCommand<Arg>* listener) = 0;
    // Removes every registration of the command; never destroys it.
    virtual void RemoveListener(TIArgCommand<Arg>& listener) = 0;
    // Removes every registration of the command. With destroy true the command is then deleted
    // and the caller's pointer nulled, also when it was not registered. A null listener does
    // nothing at all.
    virtual void RemoveListener(TIArgCommand<Arg>*& listener, bool destroy) = 0;
    virtual ~TIArgEventProvider() {}
};

// The argument provider, for one thread (input events live on the GUI thread); it has no lock
// and no enabled flag.
//
// Notify runs the listeners in registration order with the argument as it was given. After each
// listener the walk continues with the entry that follows it in the list as it stands then, so
// an entry appended during the walk runs in the same notification, even when the last listener
// appended it, and a removed entry that the walk has not reached is not called. A listener may
// remove its own registration, or destroy itself, while it runs. A listener that notifies the
// same provider again starts a nested walk over the whole list that skips the listeners still
// running; the outer walk then continues after the listener that caused it, so the listeners
// behind it run in both walks. A listener must not destroy the provider that is notifying it.
template<typename Arg>
class TArgEventProvider : public virtual TIArgEventProvider<Arg>, public virtual TIArgNotify<Arg>
{
public:
    TArgEventProvider() = default;
    TArgEventProvider(const TArgEventProvider&) = delete;
    TArgEventProvider& operator=(const TArgEventProvider&) = delete;

    void AddListener(TIArgCommand<Arg>& listener) override { AddListener(&listener); }

    void AddListener(TIArgCommand<Arg>* listener) override
    {
        if (listener == nullptr)
            return;
        listeners.push_back(Entry{listener, false, false});
    }

    void RemoveListener(TIArgCommand<Arg>& listener) override
    {
        auto entry = listeners.begin();
        while (entry != listeners.end())
        {
            const auto current = entry++;
            if (current->listener != &listener)
                continue;
            // A running entry is still in use by the walk that runs it: that walk follows its
            // link and unlinks it once the listener returns.
            if (current->busy)
                current->removed = true;
            else
                listeners.erase(current);
        }
    }

    void RemoveListener(TIArgCommand<Arg>*& listener, bool destroy) override
    {
        if (listener == nullptr)
            return;
        RemoveListener(*listener);
        if (!destroy)
            return;
        delete listener;
        listener = nullptr;
    }

    // Whether a notification would run a listener now.
    [[nodiscard]] bool HasListeners() const
    {
        for (const Entry& entry : listeners)
        {
            if (!entry.removed)
                return true;
        }
        return false;
    }

    void Notify(Arg arg) override
    {
        auto entry = listeners.begin();
        while (entry != listeners.end())
            entry = RunListener(entry, arg);
    }

    // Frees the registrations; the listeners are left untouched.
    ~TArgEventProvider() override = default;

private:
    struct Entry
    {
        TIArgCommand<Arg>* listener;
        // True while the listener runs under a notification; a nested walk skips the entry.
        bool busy;
        // Removed while its listener was running: unlinked when the listener returns.
        bool removed;
    };
    using Entries = std::list<Entry>;

    // Runs the entry's listener unless it is running already, and answers the entry to visit
    // next as the list stands after the listener has returned.
    typename Entries::iterator RunListener(typename Entries::iterator entry, Arg arg)
    {
        // A removed entry is always busy, so this also skips the entries removed while they run.
        if (entry->busy)
            return std::next(entry);
        const CRunGuard guard(listeners, entry);
        entry->listener->Execute(arg);
        // Taken before the guard unlinks an entry removed by its own listener.
        return std::next(entry);
    }

    // Marks the entry busy while its listener runs and finishes the run also when the listener
    // leaves by an exception: the mark is cleared, or a removed entry unlinked.
    class CRunGuard
    {
    public:
        CRunGuard(Entries& listeners, typename Entries::iterator entry)
            : listeners(listeners), entry(entry)
        {
            entry->busy = true;
        }
        CRunGuard(const CRunGuard&) = delete;
        CRunGuard& operator=(const CRunGuard&) = delete;

        ~CRunGuard()
        {
            if (entry->removed)
                listeners.erase(entry);
            else
                entry->busy = false;
        }

    private:
        Entries& listeners;
        const typename Entries::iterator entry;
    };

    Entries listeners;
};

} // namespace Mirren::Core
