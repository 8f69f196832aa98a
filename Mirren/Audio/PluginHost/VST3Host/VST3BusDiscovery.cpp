// Finding the I/O configurations of a hosted VST3 plug-in by offering it speaker arrangements.
#include "Mirren/Audio/PluginHost/VST3Host/VST3BusDiscovery.h"

#include "Mirren/Audio/DSP/BusInfo.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostText.h"
#include "Mirren/Audio/VST3Boundary/VST3Utils.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <algorithm>

namespace Mirren::Audio::VST3Host
{
namespace
{
using Steinberg::kResultOk;
using Steinberg::int32;
using Steinberg::Vst::BusDirection;
using Steinberg::Vst::BusInfo;
using Steinberg::Vst::SpeakerArrangement;

// Every dimension runs through 1 to 8 channels: mono, stereo, 3.0, LCRS, 5.0, 5.1, 6.1, 7.1.
constexpr int kProbedLayouts = 8;

// Holds the state of one discovery and borrows the plug-in's objects and the result. The
// configurations in processInfo and the entries of setups are parallel: entry i of one belongs to
// entry i of the other, so they must be added together.
class CDiscovery
{
public:
    CDiscovery(Steinberg::Vst::IComponent& component, Steinberg::Vst::IAudioProcessor& processor,
               SVST3Buses& buses)
        : component(component), processor(processor), buses(buses)
    {
    }

    bool Run();

private:
    [[nodiscard]] bool Check();
    void AddDefault();
    void Probe();
    void AddAccepted(int32 activeInputs, int32 activeOutputs);
    [[nodiscard]] DSP::CIOConfiguration Describe(int32 inputBuses, int32 outputBuses) const;
    void DescribeSide(BusDirection direction, int32 count, std::vector<DSP::CBusInfo>& infos,
                      int& channels) const;
    // False means the plug-in gave no description of the bus; callers pass over such a bus instead
    // of failing.
    [[nodiscard]] bool GetInfo(BusDirection direction, int32 index, BusInfo& info) const
    {
        return component.getBusInfo(Steinberg::Vst::kAudio, direction, index, info) == kResultOk;
    }
    int32 AddDefaultSide(BusDirection direction, int32 count, SVST3BusSetup* setups) const;

    Steinberg::Vst::IComponent& component;
    Steinberg::Vst::IAudioProcessor& processor;
    SVST3Buses& buses;
    // The proposal last offered by Probe. AddAccepted builds its set-ups from these, so it has to
    // run before the next proposal overwrites them.
    std::vector<SpeakerArrangement> inputs;
    std::vector<SpeakerArrangement> outputs;
};

bool CDiscovery::Run()
{
    using Steinberg::Vst::kInput;
    using Steinberg::Vst::kOutput;
    buses.audioInputs = component.getBusCount(Steinberg::Vst::kAudio, kInput);
    buses.audioOutputs = component.getBusCount(Steinberg::Vst::kAudio, kOutput);
    buses.eventInputs = component.getBusCount(Steinberg::Vst::kEvent, kInput);
    buses.eventOutputs = component.getBusCount(Steinberg::Vst::kEvent, kOutput);
    // Earlier results are dropped first, so the same structure can be filled again without mixing
    // two discoveries.
    buses.processInfo = DSP::CProcessInfo();
    buses.setups.clear();
    buses.unusableReason.clear();
    if (!Check())
    {
        // The counts are zeroed on refusal, so that code looping over the buses finds none.
        buses.audioInputs = buses.audioOutputs = buses.eventInputs = buses.eventOutputs = 0;
        return false;
    }
    // Check has ruled out negative counts, which would turn into enormous sizes in this cast.
    inputs.assign(static_cast<size_t>(buses.audioInputs), 0);
    outputs.assign(static_cast<size_t>(buses.audioOutputs), 0);
    // Must come before Probe, whose proposals change the plug-in's arrangements; the default could
    // no longer be read afterwards. It also gives the default index 0, which is relied on below.
    AddDefault();
    Probe();
    DSP::UpdateMainChannels(buses.processInfo);
    DSP::UpdateMainBuses(buses.processInfo);
    buses.processInfo.SetDefaultIOConfigurationIndex(0);
    return true;
}

// Runs before anything is allocated or probed from the plug-in's numbers. On failure the reason is
// left in unusableReason.
bool CDiscovery::Check()
{
    const int32 counts[] = {buses.audioInputs, buses.audioOutputs, buses.eventInputs,
                            buses.eventOutputs};
    for (const int32 count : counts)
    {
        if (count < 0)
        {
            buses.unusableReason = "the plug-in reports a negative bus count";
            return false;
        }
    }
    // The limit also bounds Probe, which tries every pairing of active input and output counts for
    // every choice of layouts.
    if (buses.audioInputs > kMaxVST3AudioBuses || buses.audioOutputs > kMaxVST3AudioBuses)
    {
        buses.unusableReason = "the plug-in reports more than " +
                               std::to_string(kMaxVST3AudioBuses) + " audio buses in a direction";
        return false;
    }
    for (const BusDirection direction : {Steinberg::Vst::kInput, Steinberg::Vst::kOutput})
    {
        const int32 count =
            direction == Steinberg::Vst::kInput ? buses.audioInputs : buses.audioOutputs;
        for (int32 index = 0; index < count; ++index)
        {
            BusInfo info{};
            // A bus that cannot be described is no ground for refusal; it is left out of the
            // configurations later.
            if (!GetInfo(direction, index, info))
                continue;
            if (info.channelCount < 0 || info.channelCount > kMaxVST3BusChannels)
            {
                buses.unusableReason = "audio bus " + std::to_string(index) + " claims " +
                                       std::to_string(info.channelCount) + " channels";
                return false;
            }
        }
    }
    return true;
}

// The set-up of one direction's buses as the plug-in starts; returns the number of buses up to
// and including the last default-active one.
int32 CDiscovery::AddDefaultSide(BusDirection direction, int32 count, SVST3BusSetup* setups) const
{
    int32 listed = 0;
    for (int32 index = 0; index < count; ++index)
    {
        SVST3BusSetup& setup = setups[index];
        BusInfo info{};
        if (!GetInfo(direction, index, info))
        {
            // The entry stays in the list although inactive, so that positions in setups keep
            // matching the plug-in's bus indices.
            setup.isActive = false;
            continue;
        }
        SpeakerArrangement arrangement = 0;
        // When the plug-in does not tell its arrangement, one is derived from the channel count of
        // the bus.
        setup.arrangement =
            processor.getBusArrangement(direction, index, arrangement) == kResultOk
                ? arrangement
                : VST3Boundary::VST3Utils::SpeakerArrangementForChannels(info.channelCount);
        setup.isActive = (info.flags & BusInfo::kDefaultActive) != 0;
        // An inactive bus before an active one is still counted: active, inactive, active gives 3,
        // while active, inactive, inactive gives 1.
        if (setup.isActive)
            listed = index + 1;
    }
    return listed;
}

void CDiscovery::AddDefault()
{
    // One flat list, inputs before outputs: with two inputs and one output, the output is entry 2.
    // It covers every bus, while the configuration below describes only the listed ones.
    CVST3BusSetups setups(static_cast<size_t>(buses.audioInputs + buses.audioOutputs));
    const int32 listedInputs = AddDefaultSide(Steinberg::Vst::kInput, buses.audioInputs,
                                              setups.data());
    const int32 listedOutputs = AddDefaultSide(Steinberg::Vst::kOutput, buses.audioOutputs,
                                               setups.data() + buses.audioInputs);
    buses.processInfo.AddIOConfiguration(Describe(listedInputs, listedOutputs));
    buses.setups.push_back(std::move(setups));
}

// Offers the plug-in each combination of layouts with each number of active buses and records what
// it accepts. All buses after the first in a direction share one layout, which keeps the number of
// proposals manageable.
void CDiscovery::Probe()
{
    const int32 inputCount = buses.audioInputs;
    const int32 outputCount = buses.audioOutputs;
    // The dimensions in order: the first input bus, the other input buses, the first output bus,
    // the other output buses; each present only when such buses exist.
    const int dimensions = (inputCount >= 1) + (inputCount > 1) + (outputCount >= 1) +
                           (outputCount > 1);
    // Eight to the power of the dimensions: two inputs and one output make three dimensions and
    // 512 probes, each tried with one and with two active inputs, so 1024 proposals. Without audio
    // buses a single empty proposal remains.
    int probes = 1;
    for (int dimension = 0; dimension < dimensions; ++dimension)
        probes *= kProbedLayouts;
    for (int probe = 0; probe < probes; ++probe)
    {
        SpeakerArrangement layouts[4] = {};
        // The probe number is read as base-8 digits, the first dimension lowest. With two
        // dimensions, probe 10 gives 10 % 8 + 1 = 3 channels for the first and 1 + 1 = 2 for the
        // second.
        int rest = probe;
        for (int dimension = 0; dimension < dimensions; ++dimension)
        {
            layouts[dimension] =
                VST3Boundary::VST3Utils::SpeakerArrangementForChannels(rest % kProbedLayouts + 1);
            rest /= kProbedLayouts;
        }
        // The output layouts follow those of the inputs, so they start at 0, 1 or 2 for no, one or
        // several input buses.
        const int firstOutputDimension = (inputCount >= 1) + (inputCount > 1);
        // The lower bound of 1 lets the loops run once for a direction without buses; its active
        // count is then set to 0 inside.
        for (int32 active = 1; active <= std::max(inputCount, 1); ++active)
        {
            for (int32 activeOut = 1; activeOut <= std::max(outputCount, 1); ++activeOut)
            {
                const int32 activeInputs = inputCount > 0 ? active : 0;
                const int32 activeOutputs = outputCount > 0 ? activeOut : 0;
                // Buses past the active count are offered the empty arrangement 0, because the
                // call has to name every bus.
                for (int32 index = 0; index < inputCount; ++index)
                    inputs[index] = index >= activeInputs ? 0 : layouts[index == 0 ? 0 : 1];
                for (int32 index = 0; index < outputCount; ++index)
                    outputs[index] = index >= activeOutputs
                                         ? 0
                                         : layouts[firstOutputDimension + (index == 0 ? 0 : 1)];
                // An accepted proposal changes the plug-in's own state, so probing leaves it in
                // some probed arrangement. The one wanted for processing has to be applied again
                // from setups.
                if (processor.setBusArrangements(inputs.data(), inputCount, outputs.data(),
                                                 outputCount) == kResultOk)
                    AddAccepted(activeInputs, activeOutputs);
            }
        }
    }
}

// Lists the accepted proposal and its shorter forms: two active inputs and one output give 1 in, 1
// out and 2 in, 1 out. Describe asks the plug-in for its current channel counts, so this must
// directly follow the acceptance.
void CDiscovery::AddAccepted(int32 activeInputs, int32 activeOutputs)
{
    for (int32 listedInputs = activeInputs > 0 ? 1 : 0; listedInputs <= activeInputs;
         ++listedInputs)
    {
        for (int32 listedOutputs = activeOutputs > 0 ? 1 : 0; listedOutputs <= activeOutputs;
             ++listedOutputs)
        {
            const DSP::CIOConfiguration configuration = Describe(listedInputs, listedOutputs);
            const DSP::CIOConfigurations& listed = buses.processInfo.GetIOConfigurations();
            bool isListed = false;
            // Different proposals can lead to equal configurations; the first one found keeps its
            // set-up.
            for (int index = 0; index < listed.GetCount() && !isListed; ++index)
                isListed = DSP::AreIOConfigurationsEqual(listed.GetAt(index), configuration);
            if (isListed)
                continue;
            buses.processInfo.AddIOConfiguration(configuration);
            // Unlisted buses are marked inactive but keep the arrangement they were accepted with,
            // so the stored set matches what the plug-in agreed to.
            CVST3BusSetups setups(inputs.size() + outputs.size());
            for (size_t index = 0; index < inputs.size(); ++index)
                setups[index] = {static_cast<int32>(index) < listedInputs, inputs[index]};
            for (size_t index = 0; index < outputs.size(); ++index)
                setups[inputs.size() + index] = {static_cast<int32>(index) < listedOutputs,
                                                 outputs[index]};
            buses.setups.push_back(std::move(setups));
        }
    }
}

// Each bus starts where the previous one ended: buses of 2 and 6 channels get offsets 0 and 2, and
// channels ends at 8. A bus without a description adds neither an entry nor channels.
void CDiscovery::DescribeSide(BusDirection direction, int32 count,
                              std::vector<DSP::CBusInfo>& infos, int& channels) const
{
    channels = 0;
    for (int32 index = 0; index < count; ++index)
    {
        BusInfo info{};
        if (!GetInfo(direction, index, info))
            continue;
        infos.emplace_back(ReadVST3Text(info.name).c_str(), channels, info.channelCount);
        channels += info.channelCount;
    }
}

DSP::CIOConfiguration CDiscovery::Describe(int32 inputBuses, int32 outputBuses) const
{
    std::vector<DSP::CBusInfo> inputInfos;
    std::vector<DSP::CBusInfo> outputInfos;
    int inputChannels = 0;
    int outputChannels = 0;
    DescribeSide(Steinberg::Vst::kInput, inputBuses, inputInfos, inputChannels);
    DescribeSide(Steinberg::Vst::kOutput, outputBuses, outputInfos, outputChannels);
    // The bus counts come from the lists, not from the parameters, because DescribeSide may have
    // skipped buses.
    return DSP::CIOConfiguration(inputChannels, outputChannels, nullptr, nullptr, nullptr,
                                 static_cast<int>(inputInfos.size()),
                                 static_cast<int>(outputInfos.size()), inputInfos.data(),
                                 outputInfos.data());
}
} // namespace

// Calls into the plug-in and changes its bus arrangements, so it belongs before the set-up for
// processing. False means that buses.unusableReason says why and no configuration was listed.
bool DiscoverVST3Buses(Steinberg::Vst::IComponent& component,
                       Steinberg::Vst::IAudioProcessor& processor, SVST3Buses& buses)
{
    return CDiscovery(component, processor, buses).Run();
}

} // namespace Mirren::Audio::VST3Host
