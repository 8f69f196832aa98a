// Several named-objects factories answering as one: the factories that a metadata set gains
// (file loaders and savers by name, for example) beside its own entries.
#pragma once

#include "Mirren/Runtime/NamedObjectsFactory.h"

#include <memory>
#include <vector>

namespace Mirren::DataModel::Objects
{

// Asks its factories in the order they were added; the first that makes an object wins. Owns
// the factories. Built before it is shared; its queries change nothing, so any thread may ask.
class CNamedObjectsFactoryAggregate final : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    CNamedObjectsFactoryAggregate() = default;
    CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate&) = delete;
    CNamedObjectsFactoryAggregate& operator=(const CNamedObjectsFactoryAggregate&) = delete;
    ~CNamedObjectsFactoryAggregate() override;

    // Appends factory; null is ignored.
    void AddFactory(std::unique_ptr<Runtime::IClonableNamedObjectsFactory> factory);

    // Null for a null name or id, or when no factory makes the object.
    [[nodiscard]] void* CreateObject(const char* name, const char* interfaceId,
                                     void* extra) const override;
    // The first factory that knows interfaceId deletes the object; false when none does.
    [[nodiscard]] bool DestroyObject(void* object, const char* interfaceId) const override;
    // False for a null id.
    [[nodiscard]] bool CanCreate(const char* name, const char* interfaceId) const override;
    // The names of every factory that can list them, factory by factory; never null.
    [[nodiscard]] Containers::IConstValueIterator<const char*>*
    CreateNamesIterator() const override;
    // Clones of every factory, in the same order.
    [[nodiscard]] Runtime::IClonableNamedObjectsFactory* Clone() const override;
    // The same copy, as its class.
    [[nodiscard]] std::unique_ptr<CNamedObjectsFactoryAggregate> CloneAggregate() const;

private:
    std::vector<std::unique_ptr<Runtime::IClonableNamedObjectsFactory>> factories;
};

} // namespace Mirren::DataModel::Objects
