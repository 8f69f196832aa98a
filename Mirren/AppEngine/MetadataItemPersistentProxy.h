// One metadata item of a model object seen as a dynamic object, so that the persistent items of
// an object's metadata are captured into, and applied from, a model state by the same code as
// the model's own objects.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Runtime/DynamicObject.h"

#include <string>
#include <unordered_map>

namespace Mirren::Runtime
{
class INamedObjectsFactory;
}

namespace Mirren::AppEngine
{

// Answers an interface id with the object the metadata makes for (item, id), asked once per id
// and kept (a null answer too) until the proxy goes, which hands every object back to the
// metadata. The metadata is borrowed and must outlive the proxy. One thread at a time.
class CMetadataItemPersistentProxy final : public virtual Runtime::IDynamicObject
{
public:
    CMetadataItemPersistentProxy(const Runtime::INamedObjectsFactory& metadata,
                                 const char* itemName);
    CMetadataItemPersistentProxy(const CMetadataItemPersistentProxy&) = delete;
    CMetadataItemPersistentProxy& operator=(const CMetadataItemPersistentProxy&) = delete;
    // Releases every object made for the proxy through the metadata.
    ~CMetadataItemPersistentProxy() override;

    // The same answer as the writable form (the objects are made on first request).
    [[nodiscard]] const void* GetInterface(const char* id) const override;
    // Null for a null or empty id, which is never asked for or kept.
    [[nodiscard]] void* GetInterface(const char* id) override;

private:
    const Runtime::INamedObjectsFactory& metadata;
    const Core::CCharString itemName;
    // The objects made so far by interface id. Asking for an interface leaves the item as it is,
    // so the constant query may fill it.
    mutable std::unordered_map<std::string, void*> interfaces;
};

} // namespace Mirren::AppEngine
