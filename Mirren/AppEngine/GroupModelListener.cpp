// Keeps a group filled with the objects of a dictionary whose ids match a wildcard pattern.
#include "Mirren/AppEngine/GroupModelListener.h"

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/Wildcard.h"
#include "Mirren/DataModel/ObjectsGroup.h"

#include <memory>

namespace Mirren::AppEngine
{

// Mirrors part of a dictionary into a group: Start copies the matching objects already there and
// then subscribes, and from then on the two handlers add and remove members as the dictionary's
// events arrive. Both handlers filter by the same pattern and build the member name the same way,
// which is how a removal finds what an addition stored. The constructor only stores its arguments,
// so nothing is followed before Start. Disconnect clears both pointers, so a listener cannot be
// started again.
CGroupModelListener::CGroupModelListener(const Runtime::IConstDynamicObjectsDictionary* dictionary,
                                         DataModel::IObjectsGroup* group, const char* pattern,
                                         const char* alias)
    : addedHandler(this, &CGroupModelListener::OnObjectAdded),
      removedHandler(this, &CGroupModelListener::OnObjectRemoved), dictionary(dictionary),
      group(group), pattern(pattern), alias(alias)
{
}

CGroupModelListener::~CGroupModelListener()
{
    Disconnect();
}

bool CGroupModelListener::Start()
{
    // A second Start is refused, since it would add the handlers to the events twice.
    if (dictionary == nullptr || group == nullptr || isStarted)
        return false;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        dictionary->CreateNamesIterator());
    if (names != nullptr)
    {
        // Adding to the group never changes the dictionary, so the walk stays valid.
        for (names->First(); !names->IsDone(); names->Next())
        {
            // Objects already present take the same path as later ones, so filter and naming
            // cannot differ between them.
            Entry entry{names->GetCurrent(), dictionary->GetObject(names->GetCurrent())};
            OnObjectAdded(entry);
        }
    }
    dictionary->GetEntryAddedEvent().AddListener(addedHandler);
    dictionary->GetEntryRemovedEvent().AddListener(removedHandler);
    isStarted = true;
    return true;
}

void CGroupModelListener::Disconnect()
{
    // Handlers are removed only if Start added them; the destructor may run on a listener that was
    // never started.
    if (dictionary != nullptr && isStarted)
    {
        dictionary->GetEntryAddedEvent().RemoveListener(addedHandler);
        dictionary->GetEntryRemovedEvent().RemoveListener(removedHandler);
    }
    isStarted = false;
    dictionary = nullptr;
    group = nullptr;
}

void CGroupModelListener::OnObjectAdded(Entry& entry)
{
    if (group == nullptr || entry.object == nullptr || entry.name == nullptr ||
        !Core::WildcardMatch(entry.name, pattern.c_str(), true))
        return;
    (void)group->GetObjectsDictionary().AddObject(GetMemberName(entry.name).c_str(), entry.object,
                                                  false);
}

void CGroupModelListener::OnObjectRemoved(Entry& entry)
{
    if (group == nullptr || entry.object == nullptr || entry.name == nullptr ||
        !Core::WildcardMatch(entry.name, pattern.c_str(), true))
        return;
    group->GetObjectsDictionary().RemoveObject(GetMemberName(entry.name).c_str());
}

Core::CCharString CGroupModelListener::GetMemberName(const char* id) const
{
    if (alias.IsEmpty())
        return Core::CCharString(id);
    // With pattern "osc*_level" and alias "level*", the id "osc2_level" becomes the member
    // "level2".
    return Core::WildcardReplace(id, pattern.c_str(), alias.c_str(), '*', false);
}

} // namespace Mirren::AppEngine
