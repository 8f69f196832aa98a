// Gathering the persistent metadata items of one object for a model state.
#include "Mirren/AppEngine/ModelStateObjects.h"

#include "Mirren/AppEngine/MetadataItemPersistentProxy.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <memory>

namespace Mirren::AppEngine::ModelStateObjects
{
namespace
{

// Whether the proxy of one item may go into the dictionary.
[[nodiscard]] bool IsTravelling(CMetadataItemPersistentProxy& proxy,
                                const Containers::IConstNamedAttributes* attributes,
                                bool isSaving)
{
    // Loading asks only whether the item can be read. Its own description is not put to the policy
    // on this side, unlike when saving.
    if (!isSaving)
        return Runtime::QueryInterface<Serialization::IValueDeSerialize>(&proxy) != nullptr;
    if (Runtime::QueryInterface<Serialization::IValueSerialize>(&proxy) == nullptr)
        return false;
    const auto* const description = Runtime::QueryInterface<DataModel::IConstObjectInfo>(&proxy);
    // An item without a description passes here, having already been admitted by name in
    // AddMetadataProxies.
    return description == nullptr || GetPolicy().CanSave(attributes, description);
}

} // namespace

const DataModel::IDataModelPersistencyPolicy& GetPolicy()
{
    return DataModel::CDataModelPersistencyPolicy::GetInstance();
}

bool AddMetadataProxies(Runtime::CDynamicObjectsDictionary& items,
                        const Runtime::INamedObjectsFactory& metadata,
                        const Containers::IConstNamedAttributes* attributes, bool isSaving)
{
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        metadata.CreateNamesIterator());
    if (names == nullptr)
        return false;
    const DataModel::IDataModelPersistencyPolicy& policy = GetPolicy();
    // In the loop below AddObject stands to the left of ||, so it runs for each admitted item. The
    // other way round, the first success would keep all later items out.
    bool isAnyAdded = false;
    for (names->First(); !names->IsDone(); names->Next())
    {
        const char* const name = names->GetCurrent();
        // The policy is asked by name first, so no proxy is built for an item it refuses.
        const bool isAdmitted = isSaving ? policy.CanSaveEntry(attributes, &metadata, name)
                                         : policy.CanLoadEntry(attributes, &metadata, name);
        if (!isAdmitted)
            continue;
        auto proxy = std::make_unique<CMetadataItemPersistentProxy>(metadata, name);
        // A proxy turned away here is still held by the unique_ptr and is deleted when the loop
        // moves on.
        if (!IsTravelling(*proxy, attributes, isSaving))
            continue;
        // The dictionary takes the proxy even when it refuses a repeated name (and deletes it).
        isAnyAdded = items.AddObject(name, proxy.release(), true) || isAnyAdded;
    }
    // On false both callers skip the object: Capture writes no meta entry and Apply leaves the
    // nested state unapplied.
    return isAnyAdded;
}

} // namespace Mirren::AppEngine::ModelStateObjects
