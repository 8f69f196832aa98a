// Process infos: the offered layouts and the main configuration derived from them.
#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{
namespace
{

// The configuration that wins a side of UpdateMainBuses: more buses, then more channels, then
// the earlier one; it must have at least one of either. -1 when none qualifies.
template<class GetBuses, class GetChannels>
[[nodiscard]] int FindRichestConfiguration(const CIOConfigurations& configurations,
                                           GetBuses getBuses, GetChannels getChannels)
{
    int best = -1;
    int bestBuses = 0;
    int bestChannels = 0;
    for (int index = 0; index < configurations.GetCount(); ++index)
    {
        const IIOConfiguration& configuration = configurations.GetAt(index);
        const int buses = getBuses(configuration).GetCount();
        const int channels = getChannels(configuration).GetCount();
        // Both comparisons are strict, so a tie keeps the earlier index, and the 0 and 0 start
        // shuts out a configuration with neither buses nor channels. With buses/channels of 1/2,
        // 1/6 and 2/2 the pick moves from index 0 to 1 to 2: a second bus outranks four more
        // channels. A configuration of 0 buses and 2 channels still qualifies, through the channel
        // comparison.
        if (buses > bestBuses || (buses == bestBuses && channels > bestChannels))
        {
            best = index;
            bestBuses = buses;
            bestChannels = channels;
        }
    }
    return best;
}

// Each element up to the new count is overwritten, so nothing the target held before shows
// through; an empty source leaves the target empty.
void CopyBuses(CBusInfos& target, const CBusInfos& source)
{
    target.SetCount(source.GetCount(), true);
    for (int index = 0; index < source.GetCount(); ++index)
        target.GetVector()[index] = source.GetVector()[index];
}

// Only −1 stands for any count. A wanted 0 is a real demand, met only by a side that has none.
[[nodiscard]] bool Matches(int wanted, int actual)
{
    return wanted == -1 || wanted == actual;
}

} // namespace

// The main configuration is taken over as the other object holds it, not derived again from the
// copied list.
CProcessInfo::CProcessInfo(const IProcessInfo& other)
    : CIOConfiguration(static_cast<const IIOConfiguration*>(&other)),
      configurations(other.GetIOConfigurations()),
      defaultIndex(other.GetDefaultIOConfigurationIndex())
{
}

CProcessInfo::CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputsInfo,
                           const COutputInfo* outputsInfo)
    : CIOConfiguration(inputsCount, outputsCount, kMainConfigurationName, inputsInfo,
                       outputsInfo)
{
}

CProcessInfo::CProcessInfo(int configurationsCount, const CIOConfiguration* configurationsArray,
                           int defaultIndex)
    : CIOConfiguration(0, 0, kMainConfigurationName), defaultIndex(defaultIndex)
{
    if (configurationsArray != nullptr && configurationsCount > 0)
    {
        configurations.SetCount(configurationsCount, true);
        for (int index = 0; index < configurationsCount; ++index)
            configurations.GetVector()[index].Assign(configurationsArray[index]);
    }
    // Has to follow the filling of the list, which it reads back through this object. Only the
    // channels are derived here; the main buses change only through a separate UpdateMainBuses
    // call.
    UpdateMainChannels(*this);
}

CProcessInfo& CProcessInfo::operator=(const CProcessInfo& other)
{
    if (&other == this)
        return *this;
    configurations.SetCount(other.configurations.GetCount(), true);
    for (int index = 0; index < other.configurations.GetCount(); ++index)
        configurations.GetVector()[index].Assign(other.configurations.GetVector()[index]);
    defaultIndex = other.defaultIndex;
    // Copied rather than derived from the new list, so a main configuration that differs from what
    // the list would give survives the assignment.
    Assign(static_cast<const IIOConfiguration&>(other));
    return *this;
}

// Appends a copy and returns its index, which is the former count. The main configuration is not
// touched: UpdateMainChannels and UpdateMainBuses have to run afterwards for it to reflect the
// addition.
int CProcessInfo::AddIOConfiguration(const IIOConfiguration& configuration)
{
    const int index = configurations.GetCount();
    configurations.SetCount(index + 1, false);
    configurations.GetVector()[index].Assign(configuration);
    return index;
}

// The two sides are picked independently, so the main input buses may come from one configuration
// and the main output buses from another.
void UpdateMainBuses(IProcessInfo& processInfo)
{
    const CIOConfigurations& configurations = processInfo.GetIOConfigurations();
    // The lambdas name their reference return types because a deduced type would return each list
    // by value.
    const int inputPick = FindRichestConfiguration(
        configurations, [](const IIOConfiguration& c) -> const CBusInfos& {
            return c.GetInputBusesInfo();
        },
        [](const IIOConfiguration& c) -> const CInputInfos& { return c.GetInputsInfo(); });
    const int outputPick = FindRichestConfiguration(
        configurations, [](const IIOConfiguration& c) -> const CBusInfos& {
            return c.GetOutputBusesInfo();
        },
        [](const IIOConfiguration& c) -> const COutputInfos& { return c.GetOutputsInfo(); });
    // When no configuration qualifies for a side, its present buses stay, whereas
    // UpdateMainChannels sets the channel count to 0 for an empty list.
    if (inputPick >= 0)
        CopyBuses(processInfo.GetInputBusesInfo(),
                  configurations.GetVector()[inputPick].GetInputBusesInfo());
    if (outputPick >= 0)
        CopyBuses(processInfo.GetOutputBusesInfo(),
                  configurations.GetVector()[outputPick].GetOutputBusesInfo());
}

// Each side gets its largest channel count over all configurations. Offers of 2 in/2 out and 1
// in/6 out give 2 in/6 out, a pair that neither of them offers.
void UpdateMainChannels(IProcessInfo& processInfo)
{
    const CIOConfigurations& configurations = processInfo.GetIOConfigurations();
    int inputsCount = 0;
    int outputsCount = 0;
    for (int index = 0; index < configurations.GetCount(); ++index)
    {
        const IIOConfiguration& configuration = configurations.GetAt(index);
        inputsCount = std::max(inputsCount, configuration.GetInputsInfo().GetCount());
        outputsCount = std::max(outputsCount, configuration.GetOutputsInfo().GetCount());
    }
    CInputInfos& inputs = processInfo.GetInputsInfo();
    COutputInfos& outputs = processInfo.GetOutputsInfo();
    // Read before the resize, because they mark where the reset below starts: growing from 2
    // inputs to 6 resets indexes 2 to 5 and leaves 0 and 1 out of it. When a side shrinks or keeps
    // its count, its loop does not run.
    const int formerInputs = inputs.GetCount();
    const int formerOutputs = outputs.GetCount();
    inputs.SetCount(inputsCount, true);
    outputs.SetCount(outputsCount, true);
    // Elements hidden by an earlier shrink would come back with their old names.
    for (int index = formerInputs; index < inputsCount; ++index)
        inputs.GetVector()[index] = CInputInfo();
    for (int index = formerOutputs; index < outputsCount; ++index)
        outputs.GetVector()[index] = COutputInfo();
}

// Returns the first configuration that meets all four counts, so list order decides between
// several matches. Asking for −1, 2, −1, −1 finds the first one with two outputs, whatever its
// inputs and buses.
int FindIOConfiguration(const IProcessInfo& processInfo, int inputsCount, int outputsCount,
                        int inputBusesCount, int outputBusesCount)
{
    const CIOConfigurations& configurations = processInfo.GetIOConfigurations();
    for (int index = 0; index < configurations.GetCount(); ++index)
    {
        const IIOConfiguration& configuration = configurations.GetAt(index);
        if (Matches(inputsCount, configuration.GetInputsInfo().GetCount()) &&
            Matches(outputsCount, configuration.GetOutputsInfo().GetCount()) &&
            Matches(inputBusesCount, configuration.GetInputBusesInfo().GetCount()) &&
            Matches(outputBusesCount, configuration.GetOutputBusesInfo().GetCount()))
            return index;
    }
    // Here −1 means that nothing matched, while in the arguments it means any count.
    return -1;
}

} // namespace Mirren::Audio::DSP
