// The dictionary of named dynamic objects and its walks.
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Core/StringKeyMap.h"

#include <utility>

namespace Mirren::Runtime
{
namespace
{

using CHolder = Core::TOwnership<IDynamicObject>;
using CEntryMap = Core::TStringKeyMap<CHolder>;

// The position shared by the object and name walks over the map.
class CEntryWalk
{
public:
    explicit CEntryWalk(const CEntryMap& map) : map(map), current(map.begin()) {}

    [[nodiscard]] bool IsDone() const { return current == map.end(); }
    void MoveToEnd() { current = map.end(); }
    void First() { current = map.begin(); }

    void Next()
    {
        if (!IsDone())
            ++current;
    }

    [[nodiscard]] const CEntryMap::value_type& GetEntry() const { return *current; }

private:
    const CEntryMap& map;
    CEntryMap::const_iterator current;
};

// The objects walk, handed out writable or read-only.
class CObjectsIterator : public virtual Containers::IIterator<IDynamicObject>
{
public:
    explicit CObjectsIterator(const CEntryMap& map) : walk(map) {}

    [[nodiscard]] bool IsDone() const override { return walk.IsDone(); }
    void MoveToEnd() override { walk.MoveToEnd(); }
    void First() override { walk.First(); }
    void Next() override { walk.Next(); }
    [[nodiscard]] const IDynamicObject* GetCurrent() const override
    {
        return walk.GetEntry().second.GetObject();
    }
    [[nodiscard]] IDynamicObject* GetCurrent() override
    {
        return walk.GetEntry().second.GetObject();
    }

private:
    CEntryWalk walk;
};

class CNamesIterator : public virtual Containers::IConstValueIterator<const char*>
{
public:
    explicit CNamesIterator(const CEntryMap& map) : walk(map) {}

    [[nodiscard]] bool IsDone() const override { return walk.IsDone(); }
    void MoveToEnd() override { walk.MoveToEnd(); }
    void First() override { walk.First(); }
    void Next() override { walk.Next(); }
    [[nodiscard]] const char* GetCurrent() const override { return walk.GetEntry().first.c_str(); }

private:
    CEntryWalk walk;
};

} // namespace

// The map from name (the map's own copy) to the holder of the object.
class CDynamicObjectsDictionary::CEntries
{
public:
    // Unlinks the entry under name when it still holds object, and hands its holder over; an
    // empty holder when a listener has removed or replaced the entry in the meantime.
    CHolder Take(const char* name, const IDynamicObject* object)
    {
        const auto found = Core::FindText(map, name);
        if (found == map.end() || found->second.GetObject() != object)
            return CHolder();
        CHolder holder(std::move(found->second));
        map.erase(found);
        return holder;
    }

    CEntryMap map;
};

CDynamicObjectsDictionary::CDynamicObjectsDictionary() : entries(std::make_unique<CEntries>()) {}

CDynamicObjectsDictionary::~CDynamicObjectsDictionary()
{
    Clear();
}

IDynamicObject* CDynamicObjectsDictionary::GetObject(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = Core::FindText(entries->map, name);
    if (found == entries->map.end())
        return nullptr;
    return found->second.GetObject();
}

Containers::IIterator<IDynamicObject>* CDynamicObjectsDictionary::CreateIterator() const
{
    return new CObjectsIterator(entries->map);
}

Containers::IConstIterator<IDynamicObject>* CDynamicObjectsDictionary::CreateConstIterator() const
{
    return new CObjectsIterator(entries->map);
}

Containers::IConstValueIterator<const char*>* CDynamicObjectsDictionary::CreateNamesIterator() const
{
    return new CNamesIterator(entries->map);
}

Core::TIArgEventProvider<CDynamicObjectsDictionary::Entry&>&
CDynamicObjectsDictionary::GetEntryAddedEvent() const
{
    return entryAddedEvent;
}

Core::TIArgEventProvider<CDynamicObjectsDictionary::Entry&>&
CDynamicObjectsDictionary::GetEntryRemovedEvent() const
{
    return entryRemovedEvent;
}

void CDynamicObjectsDictionary::Clear()
{
    // Emptied before the first announcement: a listener that looked an entry up could otherwise
    // find an object that was already deleted.
    CEntryMap removed;
    removed.swap(entries->map);
    for (auto& [name, holder] : removed)
    {
        NotifyRemoval(name.c_str(), holder.GetObject());
        // Deletes the object when the dictionary owned it.
        holder = CHolder();
    }
}

bool CDynamicObjectsDictionary::AddObject(const char* name, IDynamicObject* object, bool owned)
{
    // Held from the start, so that a refused object handed over with ownership is deleted when
    // this function returns.
    CHolder holder(object, owned);
    if (object == nullptr || Core::IsNullOrEmpty(name))
        return false;
    if (Core::FindText(entries->map, name) != entries->map.end())
        return false;
    entries->map.emplace(Core::CCharString(name), std::move(holder));
    // The caller's text rather than the map's copy: it stays valid for every listener even when
    // one of them removes the entry again.
    Entry entry{name, object};
    entryAddedEvent.Notify(entry);
    return true;
}

void CDynamicObjectsDictionary::RemoveObject(const char* name)
{
    IDynamicObject* const object = GetObject(name);
    if (object == nullptr)
        return;
    NotifyRemoval(name, object);
    // The holder taken out is a temporary: the entry leaves the map first, then the object goes
    // with the holder when the dictionary owned it.
    entries->Take(name, object);
}

IDynamicObject* CDynamicObjectsDictionary::DetachObject(const char* name, bool* wasOwned)
{
    IDynamicObject* const object = GetObject(name);
    if (object == nullptr)
        return nullptr;
    NotifyRemoval(name, object);
    CHolder holder = entries->Take(name, object);
    if (holder.GetObject() == nullptr)
        return nullptr;
    if (wasOwned != nullptr)
        *wasOwned = holder.IsOwned();
    // The holder lets go of the object without deleting it.
    holder.Reset(object, false);
    return object;
}

void CDynamicObjectsDictionary::NotifyRemoval(const char* name, IDynamicObject* object)
{
    Entry entry{name, object};
    entryRemovedEvent.Notify(entry);
}

} // namespace Mirren::Runtime
