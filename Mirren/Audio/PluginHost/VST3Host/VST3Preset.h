// One program of a hosted VST3 plug-in's root unit as a preset of the framework: selected by
// setting the program-change parameter in the controller and handing the edit to the processor.
#pragma once

#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"

#include <cstdint>

namespace Steinberg::Vst
{
class IComponentHandler;
class IEditController;
} // namespace Steinberg::Vst

namespace Mirren::Audio::VST3Host
{

// An element of the adapter's presets collection; controller and handler are borrowed from the
// adapter. Used from the thread that drives the plug-in.
class CVST3Preset : public virtual Plugin::IPreset
{
public:
    CVST3Preset() = default;
    CVST3Preset(const CVST3Preset& other) = default;
    CVST3Preset& operator=(const CVST3Preset& other) = default;
    ~CVST3Preset() override = default;

    void Setup(Steinberg::Vst::IEditController* newController,
               Steinberg::Vst::IComponentHandler* newHandler, int32_t paramId,
               double normalized, const char* newName);

    [[nodiscard]] const char* GetName() const override { return name.c_str(); }
    // Sets the program-change parameter in the controller and performs the edit through the
    // handler (no gesture around it). False, with nothing sent, without a parameter or
    // controller.
    [[nodiscard]] bool Load() override;

    [[nodiscard]] int32_t GetProgramChangeParamId() const noexcept { return programChangeParamId; }
    [[nodiscard]] double GetNormalizedValue() const noexcept { return normalizedValue; }

private:
    int32_t programChangeParamId = -1;
    double normalizedValue = 0.0;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IComponentHandler* handler = nullptr;
    Core::CCharString name;
};

using CVST3Presets = CoreUtilities::TDynamicCollection<CVST3Preset, Plugin::IPreset>;

// Not RT: the programs of the root unit's program list, one preset each, the value that selects
// program i being i / (n - 1) (0 for a single program). Empty when the controller has no
// program-change parameter in the root unit, no unit information or no such list. Every count
// and text from the controller is checked before use.
void BuildVST3PresetList(Steinberg::Vst::IEditController* controller,
                         Steinberg::Vst::IComponentHandler* handler, CVST3Presets& presets);

} // namespace Mirren::Audio::VST3Host
