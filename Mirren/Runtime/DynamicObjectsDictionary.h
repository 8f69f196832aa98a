// Dictionaries of named dynamic objects (the objects of a skin model, of metadata, of a plug-in)
// that announce every entry that comes and goes.
#pragma once

#include "Mirren/Containers/Iterator.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/ArgEventProvider.h"

#include <memory>

namespace Mirren::Runtime
{

class IDynamicObject;

// The read side: lookups, walks and the entry events. Names are UTF-8 texts compared byte for
// byte; a null name finds nothing.
class IConstDynamicObjectsDictionary
{
public:
    // What the entry events hand their listeners: valid during the notification only.
    struct Entry
    {
        const char* name;
        IDynamicObject* object;
    };

    // The object registered under name; null for a null name or a name not present.
    [[nodiscard]] virtual IDynamicObject* GetObject(const char* name) const = 0;
    // New iterators, owned by the caller, positioned on the first entry. The three follow the
    // same order, the dictionary's own (neither the order of insertion nor sorted), and stay
    // valid while no entry is added or removed.
    [[nodiscard]] virtual Containers::IIterator<IDynamicObject>* CreateIterator() const = 0;
    [[nodiscard]] virtual Containers::IConstIterator<IDynamicObject>*
    CreateConstIterator() const = 0;
    // The names are the dictionary's own texts: valid while their entries are present.
    [[nodiscard]] virtual Containers::IConstValueIterator<const char*>*
    CreateNamesIterator() const = 0;
    // Fired after an entry was added. Listening does not change the dictionary, hence const.
    [[nodiscard]] virtual Core::TIArgEventProvider<Entry&>& GetEntryAddedEvent() const = 0;
    // Fired once for every entry that leaves the dictionary, before its object may be deleted.
    [[nodiscard]] virtual Core::TIArgEventProvider<Entry&>& GetEntryRemovedEvent() const = 0;
    virtual ~IConstDynamicObjectsDictionary() {}
};

class IDynamicObjectsDictionary : public virtual IConstDynamicObjectsDictionary
{
public:
    // Removes every entry, deleting the objects the dictionary owns.
    virtual void Clear() = 0;
    // Registers object under name; the dictionary owns it when owned is set. False when name is
    // null or empty, is present already, or object is null: nothing is fired, and an object
    // handed over with ownership is deleted at once (a caller that must keep its object passes
    // it without ownership or tests GetObject first).
    virtual bool AddObject(const char* name, IDynamicObject* object, bool owned) = 0;
    // Removes the entry under name, deleting its object when the dictionary owns it; nothing
    // when name is null or not present.
    virtual void RemoveObject(const char* name) = 0;
    virtual ~IDynamicObjectsDictionary() {}
};

// The dictionary over a text-keyed hash map that owns its copies of the names. None of its
// operations locks: a dictionary and its listeners belong to one thread, and the events are
// fired synchronously on it.
class CDynamicObjectsDictionary : public virtual IDynamicObjectsDictionary
{
public:
    CDynamicObjectsDictionary();
    CDynamicObjectsDictionary(const CDynamicObjectsDictionary&) = delete;
    CDynamicObjectsDictionary& operator=(const CDynamicObjectsDictionary&) = delete;
    // Clears the dictionary, so one removed event is fired per entry.
    ~CDynamicObjectsDictionary() override;

    [[nodiscard]] IDynamicObject* GetObject(const char* name) const override;
    [[nodiscard]] Containers::IIterator<IDynamicObject>* CreateIterator() const override;
    [[nodiscard]] Containers::IConstIterator<IDynamicObject>* CreateConstIterator() const override;
    [[nodiscard]] Containers::IConstValueIterator<const char*>*
    CreateNamesIterator() const override;
    [[nodiscard]] Core::TIArgEventProvider<Entry&>& GetEntryAddedEvent() const override;
    [[nodiscard]] Core::TIArgEventProvider<Entry&>& GetEntryRemovedEvent() const override;

    // Every entry leaves the dictionary first, then each is announced with the removed event
    // and its object deleted when owned, in the dictionary's order. Listeners therefore never
    // find an entry of the cleared content, and entries they add meanwhile stay.
    void Clear() override;
    // The added event is fired once the entry is in place.
    bool AddObject(const char* name, IDynamicObject* object, bool owned) override;
    // The removed event is fired while GetObject still finds the entry; the object is deleted
    // after the entry has left. When a listener removes or replaces the entry itself, the
    // entry as the listener left it stays alone.
    void RemoveObject(const char* name) override;

    // Takes the entry under name out without deleting its object, which the caller now decides
    // about, and returns that object; wasOwned (null allowed) receives whether the dictionary
    // owned it. The removed event is fired as for RemoveObject. Null, wasOwned untouched, when
    // name is null or not present, or when a listener removed the entry during the event.
    [[nodiscard]] IDynamicObject* DetachObject(const char* name, bool* wasOwned);

private:
    class CEntries;

    void NotifyRemoval(const char* name, IDynamicObject* object);

    std::unique_ptr<CEntries> entries;
    // Registering a listener leaves the content alone, so the read side may hand these out.
    mutable Core::TArgEventProvider<Entry&> entryAddedEvent;
    mutable Core::TArgEventProvider<Entry&> entryRemovedEvent;
};

} // namespace Mirren::Runtime
