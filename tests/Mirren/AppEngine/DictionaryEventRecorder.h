// Records the names that an objects dictionary's added and removed events announce, in order, and
// leaves the events when it goes.
#pragma once

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/Core/Command.h"

#include <string>
#include <vector>

namespace Mirren::AppEngine::Testing
{

class CEventRecorder
{
public:
    // Both commands are built before the body registers them, and they call back into this object.
    explicit CEventRecorder(const IConstAppObjectsDictionary& dictionary)
        : dictionary(dictionary),
          added(this, &CEventRecorder::OnAdded),
          removed(this, &CEventRecorder::OnRemoved)
    {
        dictionary.GetEntryAddedEvent().AddListener(added);
        dictionary.GetEntryRemovedEvent().AddListener(removed);
    }
    // A copy's commands would still be bound to the source object and would not be registered, so
    // copying is ruled out.
    CEventRecorder(const CEventRecorder&) = delete;
    CEventRecorder& operator=(const CEventRecorder&) = delete;
    ~CEventRecorder()
    {
        dictionary.GetEntryAddedEvent().RemoveListener(added);
        dictionary.GetEntryRemovedEvent().RemoveListener(removed);
    }

    std::vector<std::string> events;

private:
    using Entry = Runtime::IConstDynamicObjectsDictionary::Entry&;

    // An entry named x is recorded as "added x", and as "removed x" when it leaves.
    void OnAdded(Entry entry) { events.push_back(std::string("added ") + entry.name); }
    void OnRemoved(Entry entry) { events.push_back(std::string("removed ") + entry.name); }

    // Borrowed: the dictionary has to outlive the recorder, whose destructor goes back to its
    // events.
    const IConstAppObjectsDictionary& dictionary;
    Core::TArgCommand<CEventRecorder, Entry> added;
    Core::TArgCommand<CEventRecorder, Entry> removed;
};

} // namespace Mirren::AppEngine::Testing
