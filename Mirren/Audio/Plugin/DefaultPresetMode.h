// Where the factory presets lie, decided from the factory preset named "Default": the preset
// banks and the state reader read preset paths relative to that place.
#pragma once

#include <cstdint>
#include <span>

namespace Mirren::Audio::Plugin
{

// One factory preset as the decision sees it: its name and its file path, both borrowed.
struct CFactoryPresetEntry
{
    const char* name = nullptr;
    const char* filePath = nullptr;
};

// The mode in force: mode itself unless it is kFactoryPresetsDecideAtConstruction. Then the
// presets are searched from the last to the first for the name "Default" (letter case counts);
// the first found, alone, decides: kFactoryPresetsInFactoryFolder when its path lies inside
// presetsFolder and its path relative to it begins with "Factory", else
// kFactoryPresetsInPresetsFolder, which is also the answer when no preset has the name.
[[nodiscard]] int32_t ResolveDefaultPresetMode(int32_t mode,
                                               std::span<const CFactoryPresetEntry> presets,
                                               const char* presetsFolder);

} // namespace Mirren::Audio::Plugin
