// The single-threaded event provider: its listener walk and the removal rules that keep a walk
// safe while listeners add and remove registrations.
#include "Mirren/Core/EventProvider.h"

#include "Mirren/Core/Command.h"

#include <algorithm>

namespace Mirren::Core
{

CEventProvider::CEventProvider() : cursor(listeners.end()), enabled(true) {}

CEventProvider::~CEventProvider() = default;

void CEventProvider::AddListener(ICommand& listener)
{
    AddListener(&listener);
}

void CEventProvider::AddListener(ICommand* listener)
{
    if (listener == nullptr)
        return;
    // Appended behind the cursor: a walk in progress reaches it unless it is already at the end.
    listeners.push_back(Entry{listener, false, false});
}

void CEventProvider::RemoveListener(ICommand& listener)
{
    const auto entry =
        std::find_if(listeners.begin(), listeners.end(),
                     [&listener](const Entry& e) { return e.listener == &listener && !e.removed; });
    if (entry == listeners.end())
        return;
    // A running entry is still in use by the walk that runs it (an outer one, when the removal
    // comes from a nested notification); that walk unlinks it once the listener returns.
    if (entry->busy)
    {
        entry->removed = true;
        return;
    }
    Unlink(entry);
}

void CEventProvider::RemoveListener(ICommand*& listener, bool destroy)
{
    if (listener == nullptr)
        return;
    RemoveListener(*listener);
    if (!destroy)
        return;
    delete listener;
    listener = nullptr;
}

void CEventProvider::Notify()
{
    if (!enabled.load(std::memory_order_relaxed))
        return;
    cursor = listeners.begin();
    while (cursor != listeners.end())
    {
        // The cursor moves on before the listener runs, so that the listener may remove its own
        // entry and the walk still knows where to continue.
        const Entries::iterator entry = cursor++;
        // Busy: running further up the stack of this provider, and never re-entered. A removed
        // entry is always busy, so this also skips the entries removed while they run.
        if (entry->busy)
            continue;
        RunListener(entry);
    }
}

void CEventProvider::SetEnabled(bool isEnabled) noexcept
{
    enabled.store(isEnabled, std::memory_order_relaxed);
}

void CEventProvider::RunListener(Entries::iterator entry)
{
    // Finishes the run also when the listener leaves by an exception, so that its entry does not
    // stay busy, and skipped, for ever.
    class CRunGuard
    {
    public:
        CRunGuard(CEventProvider& provider, Entries::iterator entry)
            : provider(provider), entry(entry)
        {
            entry->busy = true;
        }
        CRunGuard(const CRunGuard&) = delete;
        CRunGuard& operator=(const CRunGuard&) = delete;
        ~CRunGuard() { provider.FinishRun(entry); }

    private:
        CEventProvider& provider;
        const Entries::iterator entry;
    };

    const CRunGuard guard(*this, entry);
    entry->listener->Execute();
}

void CEventProvider::FinishRun(Entries::iterator entry) noexcept
{
    if (entry->removed)
    {
        Unlink(entry);
        return;
    }
    entry->busy = false;
}

void CEventProvider::Unlink(Entries::iterator entry) noexcept
{
    // A removed entry that the walk would visit next is stepped over, so it is never called.
    if (cursor == entry)
        ++cursor;
    listeners.erase(entry);
}

} // namespace Mirren::Core
