// The audio file loaders and saver, registered under their class ids, and the named factories
// through which a property's metadata offers the loaders by file extension.
#include "Mirren/Audio/IO/AudioFilePropertyLoaders.h"

#include "Mirren/Audio/DSP/AudioDataInterfaces.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/AudioDataPropertyValue.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/Runtime/StaticFactory.h"

#include <cstring>

namespace Mirren::Audio
{

namespace
{

using DataModel::Objects::IDynamicPropertyValue;
using DataModel::Objects::IDynamicPropertyValueLoader;

// Shared by both loaders, which differ only in the auto-resample flag they pass. A file that gives
// no clip ends here with null, so no value object is ever made around a null clip. The clip goes
// to the new value and is not freed here.
[[nodiscard]] IDynamicPropertyValue* LoadClipValue(const char* path, bool isAutoResample)
{
    CAudioData* const audio = LoadAudioData(path);
    if (audio == nullptr)
        return nullptr;
    return new CAudioDataPropertyValue(audio, isAutoResample);
}

[[nodiscard]] bool IsLoaderId(const char* interfaceId) noexcept
{
    return Core::StringEquals(interfaceId, IDynamicPropertyValueLoader::kInterfaceId);
}

// One loader name of a property's metadata. Lists no names, so that owners walking their
// factories' names (metadata copies, serialization) never meet it.
class CAudioFileLoaderFactory final : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    // Keeps the name's pointer, not a copy, so the text must outlive the factory and all its
    // clones.
    CAudioFileLoaderFactory(const char* name, bool isResample) : name(name), isResample(isResample)
    {
    }

    [[nodiscard]] void* CreateObject(const char* requested, const char* interfaceId,
                                     void* /*extra*/) const override
    {
        if (!CanCreate(requested, interfaceId))
            return nullptr;
        // The pointer becomes an IDynamicPropertyValueLoader* before it turns into void*. The
        // interface is a virtual base, so its address may differ from the object's own, and
        // DestroyObject casts the void* back to exactly this type.
        IDynamicPropertyValueLoader* const loader =
            isResample ? static_cast<IDynamicPropertyValueLoader*>(new CAudioFilePropertyLoader())
                       : new CAudioFilePropertyLoaderNoResample();
        return loader;
    }

    // Checks the interface only, not the name, so a loader made by a factory of another name is
    // accepted too. False leaves the object untouched.
    [[nodiscard]] bool DestroyObject(void* object, const char* interfaceId) const override
    {
        if (!IsLoaderId(interfaceId))
            return false;
        delete static_cast<IDynamicPropertyValueLoader*>(object);
        return true;
    }

    // The name must match exactly, including case: "WAV_file_loader" is refused, and so is a null
    // name.
    [[nodiscard]] bool CanCreate(const char* requested, const char* interfaceId) const override
    {
        return requested != nullptr && std::strcmp(requested, name) == 0 && IsLoaderId(interfaceId);
    }

    [[nodiscard]] Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override
    {
        return nullptr;
    }

    // The clone is a separate object for the caller to own; both point to the same name text.
    [[nodiscard]] Runtime::IClonableNamedObjectsFactory* Clone() const override
    {
        return new CAudioFileLoaderFactory(name, isResample);
    }

private:
    // One of kAudioFileLoaderNames: static texts.
    const char* const name;
    const bool isResample;
};

} // namespace

IDynamicPropertyValue* CAudioFilePropertyLoader::Load(const char* path)
{
    return LoadClipValue(path, true);
}

IDynamicPropertyValue* CAudioFilePropertyLoaderNoResample::Load(const char* path)
{
    return LoadClipValue(path, false);
}

bool CAudioFilePropertySaver::Save(const IDynamicPropertyValue& value, const char* path)
{
    // Asks the value for its audio interface instead of assuming a concrete value class, so any
    // value that offers IAudioData can be saved. The clip stays the value's.
    const auto* clip = Runtime::QueryInterface<DSP::IAudioData>(
        static_cast<const Runtime::IDynamicObject*>(&value));
    if (clip == nullptr)
        return false;
    return SaveAudioDataAsWav(path, *clip);
}

void RegisterAudioFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata, bool isResample)
{
    for (const char* name : kAudioFileLoaderNames)
    {
        // The factory is a local that ends with this turn of the loop, so nothing may keep its
        // address; Clone is what gives a lasting copy.
        const CAudioFileLoaderFactory factory(name, isResample);
        metadata.AddObjectsFactory(&factory);
    }
}

} // namespace Mirren::Audio

MIRREN_REGISTER_CLASS(Mirren::Audio::CAudioFilePropertyLoader,
                      Mirren::DataModel::Objects::IDynamicPropertyValueLoader);
MIRREN_REGISTER_CLASS(Mirren::Audio::CAudioFilePropertyLoaderNoResample,
                      Mirren::DataModel::Objects::IDynamicPropertyValueLoader);
MIRREN_REGISTER_CLASS(Mirren::Audio::CAudioFilePropertySaver,
                      Mirren::DataModel::Objects::IDynamicPropertyValueSaver);
