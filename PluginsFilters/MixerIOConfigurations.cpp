// The mixer's host bus layouts.
#include "PluginsFilters/MixerIOConfigurations.h"

#include "Mirren/Audio/DSP/BusInfo.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

namespace PluginsFilters
{

namespace
{

using Mirren::Audio::DSP::CBusInfo;
using Mirren::Audio::DSP::CIOConfiguration;

constexpr int kBusChannels = 2;

struct CMixerBuses
{
    // The side-chain input set, the main-only input set and the main and aux output set.
    CBusInfo sideChainInputs[2] = {CBusInfo("Main", 0, kBusChannels),
                                   CBusInfo("Side Chain", kBusChannels, kBusChannels)};
    CBusInfo mainInput[1] = {CBusInfo("Main", 0, kBusChannels)};
    CBusInfo auxOutputs[2] = {CBusInfo("Main", 0, kBusChannels),
                              CBusInfo("Aux", kBusChannels, kBusChannels)};
};

[[nodiscard]] CIOConfiguration MakeConfiguration(const char* name, const CBusInfo* inputBuses,
                                                 int inputBusesCount, const CBusInfo* outputBuses,
                                                 int outputBusesCount)
{
    return CIOConfiguration(inputBusesCount * kBusChannels, outputBusesCount * kBusChannels, name,
                            nullptr, nullptr, inputBusesCount, outputBusesCount, inputBuses,
                            outputBuses);
}

} // namespace

const Mirren::Audio::DSP::CProcessInfo& GetMixerHostProcessInfo()
{
    static const Mirren::Audio::DSP::CProcessInfo info = []
    {
        const CMixerBuses buses;
        const CIOConfiguration configurations[] = {
            MakeConfiguration("Stereo", buses.mainInput, 1, buses.mainInput, 1),
            MakeConfiguration("Stereo SC", buses.sideChainInputs, 2, buses.mainInput, 1),
            MakeConfiguration("Stereo Aux", buses.mainInput, 1, buses.auxOutputs, 2),
            MakeConfiguration("Stereo Aux SC", buses.sideChainInputs, 2, buses.auxOutputs, 2),
        };
        Mirren::Audio::DSP::CProcessInfo layouts(4, configurations, 0);
        // The main layout names its buses as the widest layouts do: a host sees "Main" and
        // "Side Chain" in, "Main" and "Aux" out, two channels each, never one wide bus.
        Mirren::Audio::DSP::UpdateMainBuses(layouts);
        return layouts;
    }();
    return info;
}

} // namespace PluginsFilters
