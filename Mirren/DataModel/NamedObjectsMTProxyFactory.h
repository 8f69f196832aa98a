// Named objects of another thread handed out as proxies that live on the caller's thread: a
// thread asks for an object of a dictionary it does not own by name and interface id and gets a
// proxy that runs every call on the object's own thread.
#pragma once

#include "Mirren/Runtime/DynamicObjectsDictionary.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

namespace Mirren::System
{
class IThreadInvoker;
} // namespace Mirren::System

namespace Mirren::DataModel::Objects
{

// Knows proxies for the writable and read-only faces of the five value kinds (each also through
// its proxy interface), actions, descriptions, value-changed events and value serialization.
// CreateObject's extra argument is the invoker of the caller's thread (an IThreadInvoker*): the
// proxy's events fire there; null gives a proxy in pull mode. What CreateObject makes is released
// through DestroyObject with the same id, or deleted directly through the interface it was
// handed out as.
//
// The factory owns nothing and keeps nothing of what it makes, so a temporary one may serve a
// single request. The dictionary is read on the caller's thread: its owner must not add or
// remove entries while other threads create proxies. The dictionary and the invoker are
// borrowed and must outlive the factory and every proxy it made.
class CNamedObjectsMTProxyFactory final : public virtual Runtime::INamedObjectsFactory
{
public:
    CNamedObjectsMTProxyFactory(const Runtime::IConstDynamicObjectsDictionary* dictionary,
                                System::IThreadInvoker* sourceInvoker);
    CNamedObjectsMTProxyFactory(const CNamedObjectsMTProxyFactory&) = delete;
    CNamedObjectsMTProxyFactory& operator=(const CNamedObjectsMTProxyFactory&) = delete;
    ~CNamedObjectsMTProxyFactory() override;

    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void* extra) const override;
    [[nodiscard]] bool DestroyObject(void* object, const char* interfaceId) const override;
    [[nodiscard]] bool CanCreate(const char* name, const char* interfaceId) const override;
    [[nodiscard]] Containers::IConstValueIterator<const char*>*
    CreateNamesIterator() const override;

private:
    const Runtime::IConstDynamicObjectsDictionary* const dictionary;
    System::IThreadInvoker* const sourceInvoker;
};

} // namespace Mirren::DataModel::Objects
