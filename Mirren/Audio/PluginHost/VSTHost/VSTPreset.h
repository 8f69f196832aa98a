// One program of a hosted VST2 effect as a preset of the framework: named by the effect,
// loaded by selecting the program.
#pragma once

#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTInterface.h"
#include "Mirren/Core/CharString.h"

#include <cstdint>

namespace Mirren::Audio::VSTHost
{

// An element of the adapter's presets collection; the effect is borrowed. Called from the thread
// that drives the plug-in.
class CVSTPreset : public virtual Plugin::IPreset
{
public:
    CVSTPreset() = default;
    CVSTPreset(const CVSTPreset& other);
    CVSTPreset& operator=(const CVSTPreset& other);
    ~CVSTPreset() override;

    void Setup(AEffect* newEffect, int32_t newIndex) noexcept;

    // Asks the effect for the program's name each time; "" without an effect. Valid until the
    // next call.
    [[nodiscard]] const char* GetName() const override;
    // Selects the program; false (nothing sent) without an effect or for an index not below the
    // effect's program count.
    [[nodiscard]] bool Load() override;

private:
    int32_t index = 0;
    AEffect* effect = nullptr;
    // The last name read; mutable because reading the name asks the effect again.
    mutable Core::CCharString name;
};

} // namespace Mirren::Audio::VSTHost
