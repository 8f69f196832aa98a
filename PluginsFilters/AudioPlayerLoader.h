// Audio files dropped on a strip's plug-in slot: each loads as the audio player component set to
// play that file.
#pragma once

#include "Mirren/DataModel/DynamicPropertyValueLoader.h"

namespace Mirren::DataModel::Objects
{
class CMTSharedMetadata;
}

namespace Mirren::Audio::DSP
{

// Stateless: any thread, while no thread changes the environment (the documents folder comes
// from it).
class CAudioPlayerLoader : public virtual DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    // The audio player component's class id.
    static constexpr const char* kAudioPlayerClassId = "{99717D10-9FBD-4CCE-92EF-158A15B81CB9}";

    // Not RT: a new built-in plug-in value holding the audio player, whose first input string
    // is path normalised and, when it lies inside the user's documents folder, made relative to
    // it (the player reads relative paths from there). Null, with nothing left behind, for a
    // null path, when the player cannot be created or when it has no input string.
    [[nodiscard]] DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
    ~CAudioPlayerLoader() override = default;
};

// The names under which AddAudioPlayerLoaders offers the loader, in the order added.
inline constexpr const char* kAudioPlayerLoaderNames[] = {"mp3_file_loader", "wav_file_loader",
                                                          "flac_file_loader"};

// Not RT, while metadata is being built: one named factory per name of kAudioPlayerLoaderNames,
// each making a CAudioPlayerLoader when asked for exactly its name and the loader interface.
void AddAudioPlayerLoaders(DataModel::Objects::CMTSharedMetadata& metadata);

} // namespace Mirren::Audio::DSP
