// File loaders made by class id through the object registry.
#include "Mirren/Audio/DSP/Filters/RegisteredLoaderFactory.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/DynamicPropertyValueLoader.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Runtime/ObjectFactory.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::IDynamicPropertyValueLoader;

// Lists no names, so that owners walking their factories' names never meet it.
class CRegisteredLoaderFactory final : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    // Only the two pointers are stored, not the texts, so both texts must outlive this factory and
    // each clone made from it.
    CRegisteredLoaderFactory(const char* name, const char* classId) : name(name), classId(classId)
    {
    }

    // Both outcomes without a loader look the same to the caller: a request that CanCreate refuses
    // and a registry that makes nothing both give null, so the result needs a check before use.
    [[nodiscard]] void* CreateObject(const char* requested, const char* interfaceId,
                                     void* /*extra*/) const override
    {
        if (!CanCreate(requested, interfaceId))
            return nullptr;
        return Runtime::CreateObject(classId, IDynamicPropertyValueLoader::kInterfaceId);
    }

    [[nodiscard]] bool DestroyObject(void* object, const char* interfaceId) const override
    {
        // Any other interface id is refused before the cast, because the untyped pointer would
        // otherwise be deleted as the wrong type.
        if (!Core::StringEquals(interfaceId, IDynamicPropertyValueLoader::kInterfaceId))
            return false;
        delete static_cast<IDynamicPropertyValueLoader*>(object);
        return true;
    }

    [[nodiscard]] bool CanCreate(const char* requested, const char* interfaceId) const override
    {
        // The requested name is tested for null before it is compared, so asking without a name is
        // answered with false.
        return requested != nullptr && Core::StringEquals(requested, name) &&
               Core::StringEquals(interfaceId, IDynamicPropertyValueLoader::kInterfaceId);
    }

    [[nodiscard]] Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return nullptr;
    }

    [[nodiscard]] Runtime::IClonableNamedObjectsFactory* Clone() const override
    {
        // The clone shares the same two text pointers and has no link back to this object, so
        // either one may go first.
        return new CRegisteredLoaderFactory(name, classId);
    }

private:
    const char* const name;
    const char* const classId;
};

} // namespace

void AddRegisteredLoaderFactory(DataModel::Objects::CMTSharedMetadata& metadata, const char* name,
                                const char* classId)
{
    // This factory ends with the function, so metadata that is to go on answering for the name
    // needs a clone of its own.
    const CRegisteredLoaderFactory factory(name, classId);
    metadata.AddObjectsFactory(&factory);
}

} // namespace Mirren::Audio::DSP::Filters
