// Best-fit matching of channel layouts and the bus arithmetic of configurations.
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <algorithm>
#include <cstdlib>

namespace Mirren::Audio::DSP
{

namespace
{

// One side (inputs or outputs) of a configuration.
struct CSide
{
    int32_t channels;
    // Refers to the configuration's own collection, so a side must not outlive the configuration
    // it was made from.
    const CBusInfos& buses;
};

[[nodiscard]] CSide InputSide(const IIOConfiguration& configuration)
{
    return {configuration.GetInputsInfo().GetCount(), configuration.GetInputBusesInfo()};
}

[[nodiscard]] CSide OutputSide(const IIOConfiguration& configuration)
{
    return {configuration.GetOutputsInfo().GetCount(), configuration.GetOutputBusesInfo()};
}

[[nodiscard]] int32_t BusesCount(const CSide& side)
{
    if (side.buses.GetCount() > 0)
        return side.buses.GetCount();
    // Channels without any listed bus count as one implied bus over all of them; a side with
    // neither has none.
    return side.channels > 0 ? 1 : 0;
}

[[nodiscard]] int32_t BusChannelsCount(const CSide& side, int32_t index)
{
    if (index >= 0 && index < side.buses.GetCount())
        return side.buses.GetAt(index).GetChannelsCount();
    // Index 0 gets here only when no bus is listed, and then it means the implied bus with all the
    // side's channels. Any other index outside the list has 0 channels.
    return index == 0 ? side.channels : 0;
}

// Counts how many buses, taken from the first, are needed to reach the wanted channels. With buses
// of 2 and 6 channels, 3 channels need two buses: the sum is 2 after the first, too few, and 8
// after the second.
[[nodiscard]] int32_t BusesForChannels(const CSide& side, int32_t channels)
{
    int32_t sum = 0;
    for (int32_t index = 0; index < side.buses.GetCount(); ++index)
    {
        sum += side.buses.GetAt(index).GetChannelsCount();
        if (sum >= channels)
            return index + 1;
    }
    if (channels == 0)
        return 0;
    return side.channels > 0 ? 1 : 0;
}

// The distances of a candidate from the wanted counts.
struct CDistances
{
    // Signed: candidate count minus wanted count, so a negative value means the candidate has
    // fewer than wanted.
    int32_t inputs;
    int32_t outputs;
    int32_t inputBuses;
    int32_t outputBuses;
};

// Channel distance first; at equal channel distance, bus distances that are not negative (or
// replace negative ones) and smaller in sum.
[[nodiscard]] bool IsBetter(const CDistances& candidate, const CDistances& best)
{
    // Needs no absolute values, because the search drops candidates with a negative channel
    // distance before asking.
    const int32_t channels = candidate.inputs + candidate.outputs;
    const int32_t bestChannels = std::abs(best.inputs) + std::abs(best.outputs);
    if (channels < bestChannels)
        return true;
    if (channels != bestChannels)
        return false;
    // A candidate short of buses may only replace a best that is short on the same side. Against a
    // best of 2 input buses too many, a candidate with 1 too few loses although its distance is
    // smaller; against a best with 2 too few, it can win.
    const bool inputBusesFit = candidate.inputBuses >= 0 || best.inputBuses < 0;
    const bool outputBusesFit = candidate.outputBuses >= 0 || best.outputBuses < 0;
    return inputBusesFit && outputBusesFit &&
           std::abs(candidate.inputBuses) + std::abs(candidate.outputBuses) <
               std::abs(best.inputBuses) + std::abs(best.outputBuses);
}

} // namespace

int32_t FindBestIOConfiguration(const IProcessInfo& processInfo, int32_t inputs,
                                int32_t outputs, int32_t inputBuses, int32_t outputBuses)
{
    const CSide mainInputs = InputSide(processInfo);
    const CSide mainOutputs = OutputSide(processInfo);
    // A negative request means all channels of the main configuration, and a larger one is cut to
    // that number: 8 wanted inputs on a 2-input main configuration become 2.
    const int32_t wantedInputs = inputs < 0 ? mainInputs.channels
                                            : std::min(inputs, mainInputs.channels);
    const int32_t wantedOutputs = outputs < 0 ? mainOutputs.channels
                                              : std::min(outputs, mainOutputs.channels);
    // The main configuration's own distances are the ones to beat: a list element far larger
    // than the main configuration never wins over it.
    CDistances best{mainInputs.channels + wantedInputs, mainOutputs.channels + wantedOutputs,
                    BusesCount(mainInputs) + inputBuses, BusesCount(mainOutputs) + outputBuses};
    // Stays -1, which GetIOConfigurationAt turns into the main configuration, unless an element
    // wins. With 2 inputs and 2 outputs both in the main configuration and wanted, the channel
    // distance to beat starts at 4 + 4 = 8: a 4-in, 4-out element has 2 + 2 = 4 and wins, an 8-in,
    // 8-out one has 12 and loses.
    int32_t bestIndex = -1;
    const CIOConfigurations& list = processInfo.GetIOConfigurations();
    for (int32_t index = 0; index < list.GetCount(); ++index)
    {
        const IIOConfiguration& element = list.GetAt(index);
        const CSide elementInputs = InputSide(element);
        const CSide elementOutputs = OutputSide(element);
        // A wanted bus count of 0 means no preference, so that side's bus distance is 0 for every
        // element.
        const CDistances distances{
            elementInputs.channels - wantedInputs, elementOutputs.channels - wantedOutputs,
            inputBuses != 0 ? BusesCount(elementInputs) - inputBuses : 0,
            outputBuses != 0 ? BusesCount(elementOutputs) - outputBuses : 0};
        // An exact match ends the search at once, so the first one in list order is taken.
        if (distances.inputs == 0 && distances.outputs == 0 && distances.inputBuses == 0 &&
            distances.outputBuses == 0)
            return index;
        // An element with too few channels on either side is never chosen, however close it is.
        if (distances.inputs < 0 || distances.outputs < 0)
            continue;
        // The comparison is strict, so the earlier of two equally good elements is kept.
        if (IsBetter(distances, best))
        {
            best = distances;
            bestIndex = index;
        }
    }
    return bestIndex;
}

void SelectBestIOConfiguration(const IProcessInfo& processInfo, CFilterInitConfig& config)
{
    // The search reads the requested counts, so it has to run before they are overwritten below.
    // The two zeros leave bus counts out of the choice.
    const int32_t index =
        FindBestIOConfiguration(processInfo, config.inputChannels, config.outputChannels, 0, 0);
    const IIOConfiguration& chosen = GetIOConfigurationAt(processInfo, index);
    // Lowers the request to what the chosen configuration has and never raises it: 8 requested
    // inputs become 2 when the main configuration with 2 is chosen. A negative request stays
    // negative.
    config.inputChannels = std::min(chosen.GetInputsInfo().GetCount(), config.inputChannels);
    config.outputChannels = std::min(chosen.GetOutputsInfo().GetCount(), config.outputChannels);
    config.selectedConfiguration = index;
}

const IIOConfiguration& GetIOConfigurationAt(const IProcessInfo& processInfo, int32_t index)
{
    const CIOConfigurations& list = processInfo.GetIOConfigurations();
    // Any index outside the list, -1 included, means the main configuration, which is the process
    // info itself.
    if (index >= 0 && index < list.GetCount())
        return list.GetAt(index);
    return processInfo;
}

const IIOConfiguration& GetDefaultIOConfiguration(const IProcessInfo& processInfo)
{
    const int32_t index = processInfo.GetDefaultIOConfigurationIndex();
    // Only a negative index selects the main configuration here; a non-negative one goes straight
    // to the list and must name an existing element.
    if (index < 0)
        return processInfo;
    return processInfo.GetIOConfigurations().GetAt(index);
}

int32_t NormalizeIOConfigurationIndex(const IProcessInfo& processInfo, int32_t index)
{
    // With an empty list the main configuration is the one selectable entry, at index 0; it
    // becomes -1, the value the search also returns for it.
    if (processInfo.GetIOConfigurations().GetCount() == 0 && index == 0)
        return -1;
    return index;
}

int32_t GetSelectableIOConfigurationsCount(const IProcessInfo& processInfo)
{
    // Counts the main configuration as one entry when the list is empty, matching the index 0 that
    // NormalizeIOConfigurationIndex accepts in that case.
    return std::max(processInfo.GetIOConfigurations().GetCount(), 1);
}

int32_t GetInputBusesCount(const IIOConfiguration& configuration)
{
    return BusesCount(InputSide(configuration));
}

int32_t GetOutputBusesCount(const IIOConfiguration& configuration)
{
    return BusesCount(OutputSide(configuration));
}

const IBusInfo* GetInputBus(const IIOConfiguration& configuration, int32_t index)
{
    const CBusInfos& buses = configuration.GetInputBusesInfo();
    // Only listed buses have a description. For two channels without buses, GetInputBusesCount
    // gives 1 and GetInputBusChannelsCount gives 2 for index 0, yet the result here is null, so
    // callers must check it.
    return index >= 0 && index < buses.GetCount() ? &buses.GetAt(index) : nullptr;
}

const IBusInfo* GetOutputBus(const IIOConfiguration& configuration, int32_t index)
{
    const CBusInfos& buses = configuration.GetOutputBusesInfo();
    return index >= 0 && index < buses.GetCount() ? &buses.GetAt(index) : nullptr;
}

int32_t GetInputBusChannelsCount(const IIOConfiguration& configuration, int32_t index)
{
    return BusChannelsCount(InputSide(configuration), index);
}

int32_t GetOutputBusChannelsCount(const IIOConfiguration& configuration, int32_t index)
{
    return BusChannelsCount(OutputSide(configuration), index);
}

// The result is a number of buses, not the index of the bus that holds the last channel.
int32_t GetInputBusesForChannels(const IIOConfiguration& configuration, int32_t channels)
{
    return BusesForChannels(InputSide(configuration), channels);
}

int32_t GetOutputBusesForChannels(const IIOConfiguration& configuration, int32_t channels)
{
    return BusesForChannels(OutputSide(configuration), channels);
}

int32_t GetMaxInputBusesCount(const IProcessInfo& processInfo)
{
    // Starts from the main configuration and counts listed buses only, so the result is 0 when
    // neither it nor any element lists an input bus, even if they have channels.
    int32_t largest = processInfo.GetInputBusesInfo().GetCount();
    const CIOConfigurations& list = processInfo.GetIOConfigurations();
    for (int32_t index = 0; index < list.GetCount(); ++index)
        largest = std::max(largest, list.GetAt(index).GetInputBusesInfo().GetCount());
    return largest;
}

int32_t GetMaxOutputBusesCount(const IProcessInfo& processInfo)
{
    int32_t largest = processInfo.GetOutputBusesInfo().GetCount();
    const CIOConfigurations& list = processInfo.GetIOConfigurations();
    for (int32_t index = 0; index < list.GetCount(); ++index)
        largest = std::max(largest, list.GetAt(index).GetOutputBusesInfo().GetCount());
    return largest;
}

void GetFilterChannels(const IFilter* filter, int32_t& inputs, int32_t& outputs) noexcept
{
    // Set before the checks, so a null filter or one without a configuration reports 0 channels on
    // both sides.
    inputs = 0;
    outputs = 0;
    const IIOConfiguration* configuration =
        filter == nullptr ? nullptr : filter->GetIOConfiguration();
    if (configuration == nullptr)
        return;
    inputs = configuration->GetInputsInfo().GetCount();
    outputs = configuration->GetOutputsInfo().GetCount();
}

} // namespace Mirren::Audio::DSP
