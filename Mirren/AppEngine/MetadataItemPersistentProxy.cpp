// The metadata item proxy: one request to the metadata per interface id.
#include "Mirren/AppEngine/MetadataItemPersistentProxy.h"

#include "Mirren/Runtime/NamedObjectsFactory.h"

namespace Mirren::AppEngine
{

// Construction asks the metadata for nothing: the map starts empty and is filled by GetInterface.
CMetadataItemPersistentProxy::CMetadataItemPersistentProxy(
    const Runtime::INamedObjectsFactory& metadata, const char* itemName)
    : metadata(metadata), itemName(itemName)
{
}

CMetadataItemPersistentProxy::~CMetadataItemPersistentProxy()
{
    for (const auto& [id, object] : interfaces)
    {
        // A kept null records that the metadata made nothing for that id, so there is nothing to
        // hand back.
        if (object != nullptr)
            static_cast<void>(metadata.DestroyObject(object, id.c_str()));
    }
}

const void* CMetadataItemPersistentProxy::GetInterface(const char* id) const
{
    return const_cast<CMetadataItemPersistentProxy*>(this)->GetInterface(id);
}

void* CMetadataItemPersistentProxy::GetInterface(const char* id)
{
    if (id == nullptr || id[0] == '\0')
        return nullptr;
    // try_emplace leaves an existing entry alone, so a repeated id, even one answered with null,
    // does not reach CreateObject again.
    const auto [entry, isNew] = interfaces.try_emplace(id, nullptr);
    if (isNew)
        entry->second = metadata.CreateObject(itemName.c_str(), id, nullptr);
    return entry->second;
}

} // namespace Mirren::AppEngine
