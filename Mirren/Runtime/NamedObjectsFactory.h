// Objects made by name: a description's metadata answers its entries this way, and readers ask
// for one entry as one interface without knowing how the factory stores it.
#pragma once

#include "Mirren/Containers/ValueIterator.h"

namespace Mirren::Runtime
{

// Makes a new object for each request; the factory keeps nothing of what it hands out.
class INamedObjectsFactory
{
public:
    // Stored data and lookups name this interface by the id, so it never changes.
    static constexpr const char* kInterfaceId = "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}";

    // A new object for the entry called name, as the interface named by interfaceId (converted to
    // void*: cast it back to exactly that interface), owned by the caller. Null when the factory
    // has no such entry or cannot hand it out as that interface. extra is passed on unchanged to
    // whatever makes the object; callers that have nothing to pass give null.
    [[nodiscard]] virtual void* CreateObject(const char* name, const char* interfaceId,
                                             void* extra) const = 0;
    // Deletes object, made by CreateObject with the same interfaceId, through that interface.
    // True when the factory knows the id (a null object then deletes nothing); false, deleting
    // nothing, for a null id or one the factory does not know. Objects made by CreateObject may
    // also be deleted directly through the interface they were handed out as.
    [[nodiscard]] virtual bool DestroyObject(void* object, const char* interfaceId) const = 0;
    // True when CreateObject with the same name and id would make an object.
    [[nodiscard]] virtual bool CanCreate(const char* name, const char* interfaceId) const = 0;
    // A new walk over the names the factory knows, owned by the caller; null when the factory
    // cannot list them. The names stay valid while the factory is unchanged.
    [[nodiscard]] virtual Containers::IConstValueIterator<const char*>*
    CreateNamesIterator() const = 0;
    virtual ~INamedObjectsFactory() {}
};

// A named-objects factory that can be duplicated: descriptions copy their metadata this way.
class IClonableNamedObjectsFactory : public virtual INamedObjectsFactory
{
public:
    // A new factory with the same content, owned by the caller.
    [[nodiscard]] virtual IClonableNamedObjectsFactory* Clone() const = 0;
    virtual ~IClonableNamedObjectsFactory() {}
};

} // namespace Mirren::Runtime
