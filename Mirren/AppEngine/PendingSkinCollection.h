// What the model factory's build needs of the COLLECTION and FOREACH objects it declared: the
// prototype item built before scripts are compiled, its release afterwards, and the item builder
// handed over when the element's content has been recorded.
#pragma once

namespace Mirren::AppEngine
{

// Builds the items of one collection from its recorded content; owned by the collection it is
// attached to.
class ISkinCollectionItemFactory
{
public:
    virtual ~ISkinCollectionItemFactory() {}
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
