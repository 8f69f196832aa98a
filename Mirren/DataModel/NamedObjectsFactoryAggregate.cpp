// The factories of a metadata set asked in turn.
#include "Mirren/DataModel/NamedObjectsFactoryAggregate.h"

#include "Mirren/Containers/ConstValueIteratorStdMux.h"

namespace Mirren::DataModel::Objects
{

// Each query walks one list of owned factories from front to back and stops at the first that
// answers, so the order of AddFactory calls decides which factory serves a name that two of them
// know. Listing names and cloning visit every factory instead. Nothing records which factory made
// an object: DestroyObject searches again, by interface id.
CNamedObjectsFactoryAggregate::~CNamedObjectsFactoryAggregate() = default;

void CNamedObjectsFactoryAggregate::AddFactory(
    std::unique_ptr<Runtime::IClonableNamedObjectsFactory> factory)
{
    // Keeping null out here lets the loops below call through each element without a check.
    if (factory != nullptr)
        factories.push_back(std::move(factory));
}

void* CNamedObjectsFactoryAggregate::CreateObject(const char* name, const char* interfaceId,
                                                  void* extra) const
{
    if (name == nullptr || interfaceId == nullptr)
        return nullptr;
    for (const std::unique_ptr<Runtime::IClonableNamedObjectsFactory>& factory : factories)
    {
        if (void* const object = factory->CreateObject(name, interfaceId, extra))
            return object;
    }
    return nullptr;
}

bool CNamedObjectsFactoryAggregate::DestroyObject(void* object, const char* interfaceId) const
{
    if (interfaceId == nullptr)
        return false;
    for (const std::unique_ptr<Runtime::IClonableNamedObjectsFactory>& factory : factories)
    {
        if (factory->DestroyObject(object, interfaceId))
            return true;
    }
    return false;
}

bool CNamedObjectsFactoryAggregate::CanCreate(const char* name, const char* interfaceId) const
{
    // Unlike in CreateObject, a null name is passed on, so each factory answers for it.
    if (interfaceId == nullptr)
        return false;
    for (const std::unique_ptr<Runtime::IClonableNamedObjectsFactory>& factory : factories)
    {
        if (factory->CanCreate(name, interfaceId))
            return true;
    }
    return false;
}

Containers::IConstValueIterator<const char*>*
CNamedObjectsFactoryAggregate::CreateNamesIterator() const
{
    auto names = std::make_unique<Containers::TConstValueIteratorStdMux<const char*>>();
    for (const std::unique_ptr<Runtime::IClonableNamedObjectsFactory>& factory : factories)
        names->AddIterator(std::unique_ptr<Containers::IConstValueIterator<const char*>>(
            factory->CreateNamesIterator()));
    names->First();
    // The caller takes ownership; until this release, an exception in the loop frees the iterators
    // already gathered.
    return names.release();
}

Runtime::IClonableNamedObjectsFactory* CNamedObjectsFactoryAggregate::Clone() const
{
    return CloneAggregate().release();
}

std::unique_ptr<CNamedObjectsFactoryAggregate> CNamedObjectsFactoryAggregate::CloneAggregate() const
{
    auto copy = std::make_unique<CNamedObjectsFactoryAggregate>();
    // AddFactory drops a null clone, so a factory whose Clone returns null is absent from the copy
    // and leaves no empty slot.
    for (const std::unique_ptr<Runtime::IClonableNamedObjectsFactory>& factory : factories)
        copy->AddFactory(std::unique_ptr<Runtime::IClonableNamedObjectsFactory>(factory->Clone()));
    return copy;
}

} // namespace Mirren::DataModel::Objects
