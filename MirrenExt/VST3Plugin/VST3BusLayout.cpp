// Bus slots and the layout choice of the VST3 component.
#include "MirrenExt/VST3Plugin/VST3BusLayout.h"

#include "Mirren/Audio/DSP/BusInfo.h"
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/System/UTF8.h"
#include "Mirren/Audio/VST3Boundary/VST3Utils.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace MirrenExt::VST3Plugin
{
namespace
{
namespace DSP = Mirren::Audio::DSP;
using Steinberg::Vst::BusInfo;

// Stereo stands in wherever no layout gives a count: for slots no layout has, and for bus 0 when
// neither side has channels.
constexpr int32_t kUnusedSlotChannels = 2;
// Room of the name field in UTF-16 units, 128 with the terminator included.
constexpr int kBusNameUnits = sizeof(Steinberg::Vst::String128) / sizeof(Steinberg::Vst::TChar);

// Writes the name as UTF-16 and terminates it whatever the conversion returns: a negative count
// puts the terminator at unit 0, a count of 128 or more puts it at unit 127, over the last unit.
void SetName(BusInfo& info, const char* name)
{
    // The cast below is only meaningful while the SDK's character type is 16 bits wide.
    static_assert(sizeof(Steinberg::Vst::TChar) == sizeof(char16_t));
    auto* out = reinterpret_cast<char16_t*>(info.name);
    std::memset(info.name, 0, sizeof(info.name));
    const int units = Mirren::System::UTF8ToUTF16(name, -1, out, kBusNameUnits);
    // The host reads up to the terminator: a cut name keeps its last unit free.
    out[std::clamp(units, 0, kBusNameUnits - 1)] = 0;
}

// Bus 0 of a layout with its sides made to agree: a main bus without channels takes the
// other side's count, and both become stereo when neither has any.
void GetMainChannels(const DSP::IIOConfiguration& layout, int32_t& inputs, int32_t& outputs)
{
    inputs = DSP::GetInputBusChannelsCount(layout, 0);
    outputs = DSP::GetOutputBusChannelsCount(layout, 0);
    // For example 0 in and 2 out become 2 and 2, while 1 in and 2 out stay as they are. The slots
    // and the fit measurement both use these evened counts, so a host is judged against the
    // channels it was shown.
    if (inputs == 0 && outputs == 0)
        inputs = outputs = kUnusedSlotChannels;
    else if (inputs == 0)
        inputs = outputs;
    else if (outputs == 0)
        outputs = inputs;
}

// Leaves flags at zero: FillSide adds the default activation afterwards, so it must not be set
// before this reset.
void FillBusInfo(const DSP::IIOConfiguration& layout, int32_t index, bool isInput, BusInfo& info)
{
    info = BusInfo{};
    info.mediaType = Steinberg::Vst::kAudio;
    info.direction = isInput ? Steinberg::Vst::kInput : Steinberg::Vst::kOutput;
    info.busType = index == 0 ? Steinberg::Vst::kMain : Steinberg::Vst::kAux;
    int32_t channels = isInput ? DSP::GetInputBusChannelsCount(layout, index)
                               : DSP::GetOutputBusChannelsCount(layout, index);
    // Bus 0 replaces the raw count by the evened one: an input bus 0 of 0 channels beside a stereo
    // output is announced with 2 channels. Later buses keep their raw count, even 0.
    if (index == 0)
    {
        int32_t mainInputs = 0;
        int32_t mainOutputs = 0;
        GetMainChannels(layout, mainInputs, mainOutputs);
        channels = isInput ? mainInputs : mainOutputs;
    }
    info.channelCount = channels;
    const DSP::IBusInfo* bus =
        isInput ? DSP::GetInputBus(layout, index) : DSP::GetOutputBus(layout, index);
    const char* name = bus != nullptr ? bus->GetName() : nullptr;
    // A bus without a name, or with an empty one, is called "Main" whatever its index.
    SetName(info, name != nullptr && name[0] != '\0' ? name : "Main");
}

int32_t CountBuses(const DSP::IIOConfiguration& layout, bool isInput)
{
    return isInput ? DSP::GetInputBusesCount(layout) : DSP::GetOutputBusesCount(layout);
}

// The first of the core's layouts (the main one, then the list) that has bus index on that
// side; null when none has.
const DSP::IIOConfiguration* FindLayoutWithBus(const DSP::IProcessInfo* processInfo,
                                               bool isInput, int32_t index)
{
    if (processInfo == nullptr)
        return nullptr;
    // The process info is itself a layout, the main one, so it is tried before its list.
    if (index < CountBuses(*processInfo, isInput))
        return processInfo;
    const auto& layouts = processInfo->GetIOConfigurations();
    for (int layout = 0; layout < layouts.GetCount(); ++layout)
    {
        if (index < CountBuses(layouts.GetAt(layout), isInput))
            return &layouts.GetAt(layout);
    }
    return nullptr;
}

// Walks the slots and not the layout's buses, so the number of slots a host has seen stays fixed
// when the layout changes. With three slots, a layout of one bus and another layout of two, slot 0
// comes from the first, slot 1 from the second and slot 2 becomes "Unused".
void FillSide(const DSP::IProcessInfo* processInfo, const DSP::IIOConfiguration& layout,
              bool isInput, int32_t spareChannels, CVST3BusStates& slots)
{
    const int32_t buses = CountBuses(layout, isInput);
    for (int32_t index = 0; index < static_cast<int32_t>(slots.size()); ++index)
    {
        CVST3BusState& slot = slots[static_cast<size_t>(index)];
        // A bus another layout has keeps its name and channels while this one lacks it, so
        // that a host can always activate it with its channels (activation then chooses a
        // layout that has it). Only the main bus is active by default.
        const DSP::IIOConfiguration* owner =
            index < buses ? &layout : FindLayoutWithBus(processInfo, isInput, index);
        if (owner != nullptr)
        {
            FillBusInfo(*owner, index, isInput, slot.info);
            if (index == 0)
                slot.info.flags |= BusInfo::kDefaultActive;
        }
        else
        {
            // Starting from an empty record also clears an earlier default-active flag, so an
            // unused slot 0 is not active by default.
            slot.info = BusInfo{};
            slot.info.mediaType = Steinberg::Vst::kAudio;
            slot.info.direction = isInput ? Steinberg::Vst::kInput : Steinberg::Vst::kOutput;
            slot.info.busType = index == 0 ? Steinberg::Vst::kMain : Steinberg::Vst::kAux;
            slot.info.channelCount = index == 0 ? spareChannels : kUnusedSlotChannels;
            SetName(slot.info, "Unused");
        }
        // Must follow both branches, since it is derived from the channel count they set. It
        // replaces an arrangement taken from the host earlier by the default one for that count.
        slot.arrangement = Mirren::Audio::VST3Boundary::VST3Utils::SpeakerArrangementForChannels(
            slot.info.channelCount);
    }
}

// The position after the last bus with speakers, not the number of such buses: stereo, empty, mono
// gives 3, while stereo, empty gives 1. A null array gives 0 whatever its count says.
int32_t CountUsedBuses(const Steinberg::Vst::SpeakerArrangement* arrangements, int32_t count)
{
    int32_t used = 0;
    for (int32_t index = 0; arrangements != nullptr && index < count; ++index)
    {
        if (CountSpeakers(arrangements[index]) != 0)
            used = index + 1;
    }
    return used;
}

// How far one layout is from the host's request; every member must be 0 or more to qualify.
struct CFit
{
    // Layout minus host: a 6-channel main bus against a stereo request gives 4, a mono one gives
    // -1 and rules the layout out.
    int32_t mainInputs = 0;
    int32_t mainOutputs = 0;
    int32_t busesIn = 0;
    int32_t busesOut = 0;
    // Sums of absolute differences, so these two cannot be negative and never rule a layout out.
    int32_t restIn = 0;
    int32_t restOut = 0;
};

// Better means smaller on one side and no larger on the other. Of (0, 2) and (1, 1) neither is
// better, so the caller keeps the one it already has.
bool IsBetter(int32_t a1, int32_t a2, int32_t b1, int32_t b2)
{
    return (a1 < b1 && a2 <= b2) || (a2 < b2 && a1 <= b1);
}

// Compares pair by pair and goes on to the next pair only when the current one is equal on both
// sides. A pair that differs without a winner ends the comparison with false; a later pair cannot
// decide it.
bool IsBetterFit(const CFit& a, const CFit& b)
{
    if (IsBetter(a.mainInputs, a.mainOutputs, b.mainInputs, b.mainOutputs))
        return true;
    if (a.mainInputs != b.mainInputs || a.mainOutputs != b.mainOutputs)
        return false;
    if (IsBetter(a.busesIn, a.busesOut, b.busesIn, b.busesOut))
        return true;
    if (a.busesIn != b.busesIn || a.busesOut != b.busesOut)
        return false;
    return IsBetter(a.restIn, a.restOut, b.restIn, b.restOut);
}

int32_t SumDifferences(const DSP::IIOConfiguration& layout, bool isInput, int32_t layoutBuses,
                       const Steinberg::Vst::SpeakerArrangement* host, int32_t hostUsed)
{
    int32_t sum = 0;
    // Bus 0 is measured apart, so the sum starts at 1. The smaller count keeps the index within
    // the buses both sides have; a null host array has a used count of 0 and is not read.
    for (int32_t bus = 1; bus < std::min(layoutBuses, hostUsed); ++bus)
    {
        const int32_t channels = isInput ? DSP::GetInputBusChannelsCount(layout, bus)
                                         : DSP::GetOutputBusChannelsCount(layout, bus);
        sum += std::abs(channels - CountSpeakers(host[bus]));
    }
    return sum;
}

CFit MeasureFit(const DSP::IIOConfiguration& layout, const CHostArrangements& host,
                int32_t usedIn, int32_t usedOut)
{
    CFit fit;
    int32_t mainInputs = 0;
    int32_t mainOutputs = 0;
    GetMainChannels(layout, mainInputs, mainOutputs);
    // With no used bus the array may be null or empty, so it is not read and the side counts as a
    // perfect main match. If a later bus is used but bus 0 is empty, the whole main count is
    // surplus.
    fit.mainInputs = usedIn > 0 ? mainInputs - CountSpeakers(host.inputs[0]) : 0;
    fit.mainOutputs = usedOut > 0 ? mainOutputs - CountSpeakers(host.outputs[0]) : 0;
    const int32_t busesIn = DSP::GetInputBusesCount(layout);
    const int32_t busesOut = DSP::GetOutputBusesCount(layout);
    fit.busesIn = busesIn - usedIn;
    fit.busesOut = busesOut - usedOut;
    fit.restIn = SumDifferences(layout, true, busesIn, host.inputs, usedIn);
    fit.restOut = SumDifferences(layout, false, busesOut, host.outputs, usedOut);
    return fit;
}

// Counts a gap in full. With layout buses of 2, 2 and 2 channels and slots of 2, 0 and 1, the last
// slot in use is 2, so the result is 2 + 2 + min(2, 1) = 5. Without slots, or with no channels in
// them, it is 0.
int32_t CountActive(const DSP::IIOConfiguration& layout, const CVST3BusStates& slots,
                    bool isInput)
{
    const int32_t buses =
        isInput ? DSP::GetInputBusesCount(layout) : DSP::GetOutputBusesCount(layout);
    const int32_t considered = std::min(static_cast<int32_t>(slots.size()), buses);
    int32_t last = 0;
    for (int32_t bus = 0; bus < considered; ++bus)
    {
        if (slots[static_cast<size_t>(bus)].info.channelCount != 0)
            last = bus;
    }
    auto channelsOf = [&](int32_t bus) {
        return isInput ? DSP::GetInputBusChannelsCount(layout, bus)
                       : DSP::GetOutputBusChannelsCount(layout, bus);
    };
    int32_t total = 0;
    for (int32_t bus = 0; bus < last; ++bus)
        total += channelsOf(bus);
    const int32_t slotChannels =
        slots.empty() ? 0 : slots[static_cast<size_t>(last)].info.channelCount;
    return total + std::min(channelsOf(last), slotChannels);
}

int32_t GetSlotsCount(const DSP::IProcessInfo* processInfo, bool isInput)
{
    if (processInfo == nullptr)
        return 1;
    // A layout without explicit buses has one bus per side with channels: at least one slot.
    const int32_t most = isInput ? DSP::GetMaxInputBusesCount(*processInfo)
                                 : DSP::GetMaxOutputBusesCount(*processInfo);
    return std::max(most, 1);
}
} // namespace

int32_t CountSpeakers(Steinberg::Vst::SpeakerArrangement arrangement) noexcept
{
    // An arrangement is a bit mask with one bit per speaker, so left and right give 2 and the
    // empty arrangement gives 0.
    return std::popcount(arrangement);
}

int32_t GetInputSlotsCount(const DSP::IProcessInfo* processInfo)
{
    return GetSlotsCount(processInfo, true);
}

int32_t GetOutputSlotsCount(const DSP::IProcessInfo* processInfo)
{
    return GetSlotsCount(processInfo, false);
}

void BuildBusStates(const DSP::IProcessInfo* processInfo, const DSP::IIOConfiguration& layout,
                    CVST3BusStates& inputs, CVST3BusStates& outputs)
{
    // Inputs go first, because an output slot 0 that no layout has takes the channel count input
    // slot 0 is given here.
    FillSide(processInfo, layout, true, kUnusedSlotChannels, inputs);
    const int32_t spareOutputs =
        inputs.empty() ? kUnusedSlotChannels : inputs.front().info.channelCount;
    FillSide(processInfo, layout, false, spareOutputs, outputs);
}

int32_t SelectIOConfiguration(const DSP::IProcessInfo* processInfo, const CHostArrangements& host,
                              int32_t inputSlots, int32_t outputSlots, bool& isExact)
{
    // Set before the early returns, so a result of -1 also reports no exact match.
    isExact = false;
    if (processInfo == nullptr)
        return -1;
    const int32_t usedIn = CountUsedBuses(host.inputs, host.inputsCount);
    const int32_t usedOut = CountUsedBuses(host.outputs, host.outputsCount);
    const int32_t count = DSP::GetSelectableIOConfigurationsCount(*processInfo);
    int32_t best = -1;
    CFit bestFit;
    for (int32_t index = 0; index < count; ++index)
    {
        const CFit fit =
            MeasureFit(DSP::GetIOConfigurationAt(*processInfo, index), host, usedIn, usedOut);
        const bool isValid = fit.mainInputs >= 0 && fit.mainOutputs >= 0 && fit.busesIn >= 0 &&
                             fit.busesOut >= 0;
        // The first valid layout is taken unconditionally, since bestFit means nothing until then;
        // a later one must be strictly better to replace it.
        if (isValid && (best < 0 || IsBetterFit(fit, bestFit)))
        {
            best = index;
            bestFit = fit;
        }
    }
    if (best < 0)
        return -1;
    // Spare buses do not spoil an exact match when the host did not address every slot.
    const int32_t busesIn = usedIn != inputSlots ? 0 : bestFit.busesIn;
    const int32_t busesOut = usedOut != outputSlots ? 0 : bestFit.busesOut;
    // If the host uses 1 of 2 input slots and the layout has 2 input buses, the surplus of 1 is
    // dropped and the match can still be exact. A surplus channel on bus 0 or a difference on a
    // shared bus always spoils it.
    isExact = bestFit.mainInputs == 0 && bestFit.mainOutputs == 0 && bestFit.restIn == 0 &&
              bestFit.restOut == 0 && busesIn == 0 && busesOut == 0;
    return best;
}

int32_t CountActiveInputChannels(const DSP::IIOConfiguration& layout, const CVST3BusStates& inputs)
{
    return CountActive(layout, inputs, true);
}

int32_t CountActiveOutputChannels(const DSP::IIOConfiguration& layout,
                                  const CVST3BusStates& outputs)
{
    return CountActive(layout, outputs, false);
}

} // namespace MirrenExt::VST3Plugin
