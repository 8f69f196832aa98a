// Creating objects by class id and interface id: the factory interface, the generic factory of
// one class, and the functions through which every caller reaches the registered factories.
#pragma once

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/TypeIds.h"

#include <type_traits>

namespace Mirren::Runtime
{

// Makes objects of the classes it knows. Ids are brace GUID texts compared byte for byte, so the
// case of a hexadecimal letter is part of the id. CreateObject must be safe to call from several
// threads at the same time.
class IObjectFactory
{
public:
    // A new object of the class classId, as a pointer to the interface interfaceId (converted to
    // void*: cast it back to that interface, never to another type), owned by the caller. Null
    // when this factory does not make that pair or the creation failed.
    [[nodiscard]] virtual void* CreateObject(const char* classId,
                                             const char* interfaceId) const = 0;
    virtual ~IObjectFactory() {}
};

// The factory of one class handed out through one interface: it answers that pair only, and asking
// it for another interface of the same class gives null. Stateless, so any thread may use it.
// Class and Interface name their ids through TTypeIds; Class may be Interface itself (a plain
// value type, or a class registered as its own interface).
template<typename Class, typename Interface>
class TObjectFactory : public virtual IObjectFactory
{
    static_assert(std::is_convertible_v<Class*, Interface*>, "Class must be an Interface");
    static_assert(std::is_same_v<Class, Interface> || std::has_virtual_destructor_v<Interface>,
                  "objects are deleted through Interface, which needs a virtual destructor");

public:
    // A default-constructed Class (one zero for a plain value type), as Interface.
    [[nodiscard]] void* CreateObject(const char* classId, const char* interfaceId) const override
    {
        if (!Core::StringEquals(classId, TTypeIds<Class>::GetClassId()))
            return nullptr;
        if (!Core::StringEquals(interfaceId, TTypeIds<Interface>::GetInterfaceId()))
            return nullptr;
        Interface* const object = new Class();
        return object;
    }

    // Deletes an object that this factory made (null is allowed and deletes nothing) and returns
    // true. False, leaving the object alone, when interfaceId is not the id of Interface: the
    // object is then not one that this factory hands out.
    virtual bool DestroyObject(const char* interfaceId, Interface* object) const
    {
        if (!Core::StringEquals(interfaceId, TTypeIds<Interface>::GetInterfaceId()))
            return false;
        delete object;
        return true;
    }

    ~TObjectFactory() override = default;
};

// The process-wide registry, reached by these functions only. A pair is keyed by the class id,
// "-" and the interface id; a null id reads as "". Registration and removal belong to the loading
// and unloading of the module (one thread, before and after everything else); between the two the
// registry is only read, so the lookups may run on any thread at the same time.

// A new object from the factory registered for the pair, which receives the two ids as given; null
// when no factory is registered for the pair or the factory makes nothing. The caller owns it.
[[nodiscard]] void* CreateObject(const char* classId, const char* interfaceId);
[[nodiscard]] bool IsObjectRegistered(const char* classId, const char* interfaceId);
// The factory registered for the pair, or null; the registry does not own it.
[[nodiscard]] IObjectFactory* GetObjectFactory(const char* classId, const char* interfaceId);
// True when the pair was new and factory (borrowed: the registrant keeps it alive while it is
// registered and deletes it afterwards) is now registered for it. False, changing nothing, when the
// pair is registered already (the first registration stays) or factory is null.
[[nodiscard]] bool RegisterObjectFactory(const char* classId, const char* interfaceId,
                                         IObjectFactory* factory);
// Forgets the pair's factory without deleting it; nothing when the pair is not registered.
void UnregisterObjectFactory(const char* classId, const char* interfaceId);

} // namespace Mirren::Runtime
