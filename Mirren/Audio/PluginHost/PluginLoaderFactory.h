// The named factory through which a property's metadata makes the loader of plug-in module
// files, so that a module dropped on a slot finds its loader by extension ("so_file_loader").
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

namespace Mirren::Audio::PluginHost
{

// Makes a new Loader only when asked for exactly its name and exactly the loader interface.
// Lists no names, so that owners walking their factories' names never meet it.
template<class Loader>
class TPluginLoaderFactory final : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    explicit TPluginLoaderFactory(const char* name) : name(name) {}

    [[nodiscard]] void* CreateObject(const char* requested, const char* interfaceId,
                                     void* /*extra*/) const override
    {
        if (!CanCreate(requested, interfaceId))
            return nullptr;
        return static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(new Loader());
    }

    [[nodiscard]] bool DestroyObject(void* object, const char* interfaceId) const override
    {
        if (!Core::StringEquals(interfaceId,
                                DataModel::Objects::IDynamicPropertyValueLoader::kInterfaceId))
            return false;
        delete static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(object);
        return true;
    }

    [[nodiscard]] bool CanCreate(const char* requested, const char* interfaceId) const override
    {
        return requested != nullptr && Core::StringEquals(requested, name.c_str()) &&
               Core::StringEquals(interfaceId,
                                  DataModel::Objects::IDynamicPropertyValueLoader::kInterfaceId);
    }

    [[nodiscard]] Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return nullptr;
    }

    [[nodiscard]] Runtime::IClonableNamedObjectsFactory* Clone() const override
    {
        return new TPluginLoaderFactory(name.c_str());
    }

private:
    Core::CCharString name;
};

// Not RT, while metadata is being built: adds the named factory of Loader.
template<class Loader>
void AddPluginLoaderFactory(DataModel::Objects::CMTSharedMetadata& metadata, const char* name)
{
    const TPluginLoaderFactory<Loader> factory(name);
    metadata.AddObjectsFactory(&factory);
}

} // namespace Mirren::Audio::PluginHost
