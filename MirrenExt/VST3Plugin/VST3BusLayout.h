// The audio bus slots a VST3 component declares, built from the core filter's channel layouts,
// and the choice of the layout that fits a host's speaker arrangements.
#pragma once

#include "pluginterfaces/vst/ivstcomponent.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP
{
class IIOConfiguration;
class IProcessInfo;
} // namespace Mirren::Audio::DSP

namespace MirrenExt::VST3Plugin
{

// One audio bus slot as the host sees it. New records are zero.
struct CVST3BusState
{
    Steinberg::Vst::BusInfo info{};
    Steinberg::Vst::SpeakerArrangement arrangement = 0;
    bool active = false;
};

using CVST3BusStates = std::vector<CVST3BusState>;

// Slot counts: the most buses any layout of the core has on a side, at least 1.
[[nodiscard]] int32_t GetInputSlotsCount(const Mirren::Audio::DSP::IProcessInfo* processInfo);
[[nodiscard]] int32_t GetOutputSlotsCount(const Mirren::Audio::DSP::IProcessInfo* processInfo);

// Refills every slot of inputs and outputs (sized by the caller) from one layout of
// processInfo (may be null): its buses with their default arrangement, then the buses it lacks
// as the core's other layouts have them (the first that has the bus names it), then "Unused"
// stereo slots that no layout has. Only bus 0 is active by default; the slots' activation is
// left as it is. A layout without output bus gives output slot 0 the channels of input slot 0.
void BuildBusStates(const Mirren::Audio::DSP::IProcessInfo* processInfo,
                    const Mirren::Audio::DSP::IIOConfiguration& layout, CVST3BusStates& inputs,
                    CVST3BusStates& outputs);

// The host's arrangements as counts and masks, for the layout choice.
struct CHostArrangements
{
    const Steinberg::Vst::SpeakerArrangement* inputs = nullptr;
    int32_t inputsCount = 0;
    const Steinberg::Vst::SpeakerArrangement* outputs = nullptr;
    int32_t outputsCount = 0;
};

// The index of the core's layout that best fits the host's arrangements, -1 when none can hold
// them (or the core offers none). A layout never qualifies with fewer channels on bus 0 or fewer
// buses than the host uses; among the others the smallest bus-0 surplus wins, then the
// smallest bus surplus, then the smallest difference on the other buses; ties keep the
// earlier layout. isExact tells whether the host's arrangement can be taken unchanged.
[[nodiscard]] int32_t SelectIOConfiguration(const Mirren::Audio::DSP::IProcessInfo* processInfo,
                                            const CHostArrangements& host, int32_t inputSlots,
                                            int32_t outputSlots, bool& isExact);

// The channels the host really connects on one side of layout: the layout's channels of every
// bus up to the last slot that has channels, that last bus cut to its slot's count.
[[nodiscard]] int32_t CountActiveInputChannels(const Mirren::Audio::DSP::IIOConfiguration& layout,
                                               const CVST3BusStates& inputs);
[[nodiscard]] int32_t CountActiveOutputChannels(
    const Mirren::Audio::DSP::IIOConfiguration& layout, const CVST3BusStates& outputs);

// Number of speakers (set bits) of an arrangement.
[[nodiscard]] int32_t CountSpeakers(Steinberg::Vst::SpeakerArrangement arrangement) noexcept;

} // namespace MirrenExt::VST3Plugin
