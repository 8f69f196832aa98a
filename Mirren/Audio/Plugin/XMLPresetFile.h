// One preset file of the program list: its path, its name (the file name without extension)
// and its program number, loaded through the presets that own it.
#pragma once

#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Core/CharString.h"

#include <cstdint>

namespace Mirren::Audio::Plugin
{

class CAudioPluginPresets;

// Owned by its list in the presets; the owner outlives it.
class CXMLPresetFile final : public IPreset
{
public:
    CXMLPresetFile() = default;

    [[nodiscard]] const char* GetName() const override { return name.c_str(); }
    [[nodiscard]] bool Load() override { return Load(nullptr); }
    // context null means "Preset". False when there is no owner or the file cannot be read.
    [[nodiscard]] bool Load(const char* context);
    [[nodiscard]] const char* GetFilePath() const noexcept { return filePath.c_str(); }
    [[nodiscard]] int32_t GetProgramIndex() const noexcept { return programIndex; }
    // Stores both and derives the name from the path.
    void SetFile(int32_t index, const char* path);
    void SetOwner(CAudioPluginPresets* presets) noexcept { owner = presets; }

private:
    Core::CCharString filePath;
    Core::CCharString name;
    int32_t programIndex = -1;
    CAudioPluginPresets* owner = nullptr;
};

} // namespace Mirren::Audio::Plugin
