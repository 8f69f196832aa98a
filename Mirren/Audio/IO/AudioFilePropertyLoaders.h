// Audio files as custom-property values: loaders that read a file into a clip value and the
// saver that writes a value's clip as a WAV file, created by name from a property's metadata.
#pragma once

#include "Mirren/DataModel/DynamicPropertyValueLoader.h"

namespace Mirren::DataModel::Objects
{
class CMTSharedMetadata;
}

namespace Mirren::Audio
{

// A CAudioDataPropertyValue with auto-resample on, so that the plug-in shows the clip at its
// processing rate; null when the file cannot be decoded. Stateless: any thread.
class CAudioFilePropertyLoader : public virtual DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    static constexpr const char* kClassId = "{1BADA300-3E8C-4F71-8686-DB89C1B49F7F}";

    [[nodiscard]] DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
};

// The same with auto-resample off: the clip stays at the file's rate whatever the processing
// rate (impulse responses are converted by their effect).
class CAudioFilePropertyLoaderNoResample
    : public virtual DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    static constexpr const char* kClassId = "{83EAD553-D0D2-4993-A0CC-CA6DC941E65F}";

    [[nodiscard]] DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
};

// Writes the value's clip as 32-bit float WAV whatever the path's extension. False for a value
// without a clip or a file that cannot be written completely.
class CAudioFilePropertySaver : public virtual DataModel::Objects::IDynamicPropertyValueSaver
{
public:
    static constexpr const char* kClassId = "{92C3824B-E589-4F40-9ED3-DA4CBBBCD695}";

    [[nodiscard]] bool Save(const DataModel::Objects::IDynamicPropertyValue& value,
                            const char* path) override;
};

// The names under which RegisterAudioFileLoaders adds its loaders, in the order added.
inline constexpr const char* kAudioFileLoaderNames[] = {"wav_file_loader", "flac_file_loader",
                                                        "mp3_file_loader", "aiff_file_loader",
                                                        "aif_file_loader"};

// Not RT, while metadata is being built: adds one named factory per name of
// kAudioFileLoaderNames, each making a CAudioFilePropertyLoader (isResample) or a
// CAudioFilePropertyLoaderNoResample when asked for exactly its name and the loader interface.
void RegisterAudioFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata, bool isResample);

} // namespace Mirren::Audio
