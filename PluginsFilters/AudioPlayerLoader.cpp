// The audio player loader and the named factories through which slot metadata offers it by
// file extension.
#include "PluginsFilters/AudioPlayerLoader.h"

#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/SpecialFolders.h"

#include <cstring>
#include <memory>

namespace Mirren::Audio::DSP
{

namespace
{

using DataModel::Objects::IDynamicPropertyValueLoader;

[[nodiscard]] bool IsLoaderId(const char* interfaceId) noexcept
{
    return Core::StringEquals(interfaceId, IDynamicPropertyValueLoader::kInterfaceId);
}

// The stored form of a file to play: relative to the documents folder when inside it, so that
// a session moved with that folder still finds its files.
void ToStoredPath(Core::CCharString& path)
{
    System::NormalizePath(path);
    char* documents = nullptr;
    if (System::GetDocumentsFolderPath(&documents) == System::kFolderResultOk)
        (void)System::MakePathRelative(path, documents);
    delete[] documents;
}

// One loader name of a slot's metadata. Lists no names, so that owners walking their
// factories' names (metadata copies, serialization) never meet it.
class CAudioPlayerLoaderFactory final : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    explicit CAudioPlayerLoaderFactory(const char* name) : name(name) {}

    [[nodiscard]] void* CreateObject(const char* requested, const char* interfaceId,
                                     void* /*extra*/) const override
    {
        if (!CanCreate(requested, interfaceId))
            return nullptr;
        IDynamicPropertyValueLoader* const loader = new CAudioPlayerLoader();
        return loader;
    }

    [[nodiscard]] bool DestroyObject(void* object, const char* interfaceId) const override
    {
        if (!IsLoaderId(interfaceId))
            return false;
        delete static_cast<IDynamicPropertyValueLoader*>(object);
        return true;
    }

    [[nodiscard]] bool CanCreate(const char* requested, const char* interfaceId) const override
    {
        return requested != nullptr && std::strcmp(requested, name) == 0 && IsLoaderId(interfaceId);
    }

    [[nodiscard]] Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return nullptr;
    }

    [[nodiscard]] Runtime::IClonableNamedObjectsFactory* Clone() const override
    {
        return new CAudioPlayerLoaderFactory(name);
    }

private:
    // One of kAudioPlayerLoaderNames: static texts.
    const char* const name;
};

} // namespace

DataModel::Objects::IDynamicPropertyValue* CAudioPlayerLoader::Load(const char* path)
{
    if (path == nullptr)
        return nullptr;
    auto value = std::make_unique<PluginHost::CBuiltInPluginPropertyValue>();
    if (!value->LoadBuiltIn(kAudioPlayerClassId) || value->GetInputStringsCount() < 1)
        return nullptr;
    Core::CCharString storedPath(path);
    ToStoredPath(storedPath);
    (void)value->SetInputString(0, storedPath.c_str());
    return value.release();
}

void AddAudioPlayerLoaders(DataModel::Objects::CMTSharedMetadata& metadata)
{
    for (const char* name : kAudioPlayerLoaderNames)
    {
        const CAudioPlayerLoaderFactory factory(name);
        metadata.AddObjectsFactory(&factory);
    }
}

} // namespace Mirren::Audio::DSP
