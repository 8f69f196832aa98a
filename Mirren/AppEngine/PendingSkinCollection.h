// What the model factory's build needs of the COLLECTION and FOREACH objects it declared: the
// prototype item built before scripts are compiled, its release afterwards, and the item builder
// handed over when the element's content has been recorded.
#pragma once

#include "Mirren/Containers/Count.h"

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::DataModel
{
class ICollectionItem;
} // namespace Mirren::DataModel

namespace Mirren::AppEngine
{

class ISkinModel;

// Builds the items of one collection from its recorded content and holds them in slots, one per
// index; owned by the collection it is attached to. GetCount is the number of slots. The
// collection deletes the items it detaches; the factory deletes none.
class ISkinCollectionItemFactory : public virtual Containers::IConstCount
{
public:
    // Bracket a change of the slots; a factory may hold back layout work in between.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate(bool refresh) = 0;
    // A positive delta appends that many empty slots; anything else does nothing.
    virtual void Grow(int delta) = 0;
    // A negative delta drops that many slots from the end; anything else does nothing.
    virtual void Shrink(int delta) = 0;
    // Builds the item of slot index from the recording with parameters written into it. True
    // when it was built without error; the item stays in its slot either way.
    virtual bool CreateItem(int index, const char* itemId,
                            const Containers::IConstNamedAttributes& parameters) = 0;
    // The same, for the prototype item: built with scripts off, as a prototype build.
    virtual bool CreatePrecompiledItem(int index, const char* itemId,
                                       const Containers::IConstNamedAttributes& parameters) = 0;
    // Hands the item of slot index over (the caller deletes it) and empties the slot; null for
    // an empty slot or an index outside the slots.
    [[nodiscard]] virtual DataModel::ICollectionItem* DetachItem(int index) = 0;
    // The item of slot index; null for an empty slot or an index outside the slots.
    [[nodiscard]] virtual DataModel::ICollectionItem* GetItem(int index) const = 0;
    // The model the items are built into.
    [[nodiscard]] virtual ISkinModel* GetOwner() const = 0;
    ~ISkinCollectionItemFactory() override {}
};

// A collection declared in a full pass, borrowed by the factory until its build ends. Lives on
// the model's thread.
class IPendingSkinCollection
{
public:
    // Builds the prototype item (item id: the collection id followed by "[]", index 0); false
    // when its build failed.
    virtual bool Precompile() = 0;
    // The two finishing calls once every prototype exists, each made on every collection before
    // the next: the prototype is disconnected, then released.
    virtual void DisconnectPrecompiledItem() = 0;
    virtual void ReleasePrecompiledItem() = 0;
    // Takes factory over.
    virtual void SetItemFactory(ISkinCollectionItemFactory* factory) = 0;
    virtual ~IPendingSkinCollection() {}
};

} // namespace Mirren::AppEngine
