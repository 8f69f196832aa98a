// One file loader of a description's metadata, made by class id through the runtime object
// factory.
#include "Mirren/AppEngine/FileLoaderEntry.h"

#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/Runtime/ObjectFactory.h"

#include <cstring>

namespace Mirren::AppEngine
{
namespace
{

using DataModel::Objects::IDynamicPropertyValueLoader;

// Makes and destroys property value loaders for one entry name. CreateObject passes the stored
// class id to the runtime factory once CanCreate has matched both the name and the interface id;
// DestroyObject checks the interface id alone.
[[nodiscard]] bool IsLoaderInterface(const char* interfaceId)
{
    return interfaceId != nullptr &&
           std::strcmp(interfaceId, IDynamicPropertyValueLoader::kInterfaceId) == 0;
}

} // namespace

CFileLoaderEntry::CFileLoaderEntry(const char* name, const char* classId)
    : name(name), classId(classId)
{
}

void* CFileLoaderEntry::CreateObject(const char* entryName, const char* interfaceId,
                                     void* /*extra*/) const
{
    // The caller's name only selects the entry; the class to make comes from classId.
    if (!CanCreate(entryName, interfaceId))
        return nullptr;
    return Runtime::CreateObject(classId.c_str(), interfaceId);
}

bool CFileLoaderEntry::DestroyObject(void* object, const char* interfaceId) const
{
    if (!IsLoaderInterface(interfaceId))
        return false;
    // A void pointer carries no type, so object must be the loader interface pointer that
    // CreateObject returned. A null object is accepted and still gives true.
    delete static_cast<IDynamicPropertyValueLoader*>(object);
    return true;
}

bool CFileLoaderEntry::CanCreate(const char* entryName, const char* interfaceId) const
{
    return entryName != nullptr && std::strcmp(entryName, name.c_str()) == 0 &&
           IsLoaderInterface(interfaceId);
}

Containers::IConstValueIterator<const char*>* CFileLoaderEntry::CreateNamesIterator() const
{
    return nullptr;
}

Runtime::IClonableNamedObjectsFactory* CFileLoaderEntry::Clone() const
{
    // The clone is a new heap object that the caller has to delete.
    return new CFileLoaderEntry(name.c_str(), classId.c_str());
}

} // namespace Mirren::AppEngine
