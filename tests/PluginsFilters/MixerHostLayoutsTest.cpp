/*
 * Checks the four channel layouts that the mixer's process info offers a host, and the two
 * policies that turn a layout into an audio init request. The first test walks the configurations
 * against a table, reading bus names through a helper that also checks how the buses' channels are
 * laid out. The second gives both policies the same proposal for layouts of several widths:
 * channel counts must follow the layout, the other checked fields the proposal.
 */
#include "PluginsFilters/HardWiredInitConfig.h"
#include "PluginsFilters/MixerIOConfigurations.h"
#include "PluginsFilters/StereoIOAudioInitConfig.h"

#include "Mirren/Audio/DSP/BusInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::DSP::CAudioInitRequest;
using Mirren::Audio::DSP::CBusInfos;

// Besides collecting names, this holds every bus to two channels, packed without gaps: bus 1 must
// start at channel 2. A failed check is reported but the names are still returned, so the caller's
// comparison runs too.
std::vector<std::string> BusNames(const CBusInfos& buses)
{
    std::vector<std::string> names;
    for (int index = 0; index < buses.GetCount(); ++index)
    {
        EXPECT_EQ(buses.GetAt(index).GetChannelsCount(), 2);
        EXPECT_EQ(buses.GetAt(index).GetFirstChannel(), 2 * index);
        names.emplace_back(buses.GetAt(index).GetName());
    }
    return names;
}

TEST(MixerHostLayoutsTest, FourConfigurationsInOneProcessInfo)
{
    using Names = std::vector<std::string>;
    // Row order matters: each row is compared with the configuration at the same index, and index
    // 0 must be the default.
    const struct
    {
        const char* name;
        int inputs;
        int outputs;
        Names inputBuses;
        Names outputBuses;
    } kCases[] = {
        {"Stereo", 2, 2, {"Main"}, {"Main"}},
        {"Stereo SC", 4, 2, {"Main", "Side Chain"}, {"Main"}},
        {"Stereo Aux", 2, 4, {"Main"}, {"Main", "Aux"}},
        {"Stereo Aux SC", 4, 4, {"Main", "Side Chain"}, {"Main", "Aux"}},
    };
    const Mirren::Audio::DSP::CProcessInfo& info = GetMixerHostProcessInfo();
    // Both calls must return the same object, not equal copies.
    EXPECT_EQ(&info, &GetMixerHostProcessInfo());
    const auto& configurations = info.GetIOConfigurations();
    // Stops the test on a wrong count, since the loop below reads indexes 0 to 3.
    ASSERT_EQ(configurations.GetCount(), 4);
    EXPECT_EQ(info.GetDefaultIOConfigurationIndex(), 0);
    for (int index = 0; index < 4; ++index)
    {
        const auto& c = kCases[index];
        SCOPED_TRACE(c.name);
        const auto& configuration = configurations.GetAt(index);
        EXPECT_STREQ(configuration.GetName(), c.name);
        EXPECT_EQ(configuration.GetInputsInfo().GetCount(), c.inputs);
        EXPECT_EQ(configuration.GetOutputsInfo().GetCount(), c.outputs);
        EXPECT_EQ(BusNames(configuration.GetInputBusesInfo()), c.inputBuses);
        EXPECT_EQ(BusNames(configuration.GetOutputBusesInfo()), c.outputBuses);
    }
    // The main configuration is as wide as the widest layout, with its buses: a host that
    // reads the main layout sees two stereo buses each way, never one of four channels.
    EXPECT_EQ(info.GetInputsInfo().GetCount(), 4);
    EXPECT_EQ(info.GetOutputsInfo().GetCount(), 4);
    EXPECT_EQ(BusNames(info.GetInputBusesInfo()), (Names{"Main", "Side Chain"}));
    EXPECT_EQ(BusNames(info.GetOutputBusesInfo()), (Names{"Main", "Aux"}));
}

TEST(MixerHostLayoutsTest, PoliciesReplaceOnlyTheChannelCounts)
{
    // The hard-wired policy takes the layout's counts as they are; the stereo one caps each side
    // at 2, so 6 in and 8 out become 2 and 2, while 0 and 1 stay.
    const struct
    {
        int layoutInputs;
        int layoutOutputs;
        int hardWiredInputs;
        int hardWiredOutputs;
        int stereoInputs;
        int stereoOutputs;
    } kCases[] = {
        {1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {1, 2, 1, 2, 1, 2},
        {4, 2, 4, 2, 2, 2}, {6, 8, 6, 8, 2, 2}, {0, 2, 0, 2, 0, 2},
    };
    CAudioInitRequest proposed;
    proposed.sampleRate = 44100.0;
    proposed.maxBlockSize = 512;
    // No row expects 16 inputs, so a policy that let the proposed count through would fail in
    // every row.
    proposed.inputChannels = 16;
    proposed.outputChannels = 1;
    // The two factors differ so that swapping them would show.
    proposed.inputFactor = 3;
    proposed.outputFactor = 5;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.layoutInputs << " in, " << c.layoutOutputs << " out");
        const Mirren::Audio::DSP::CProcessInfo layout(c.layoutInputs, c.layoutOutputs);
        CAudioInitRequest hardWired;
        // The returned reference must be the very request passed in to be filled.
        EXPECT_EQ(&CHardWiredInitConfig::GetInstance().MapChannels(hardWired, layout, proposed),
                  &hardWired);
        EXPECT_EQ(hardWired.inputChannels, c.hardWiredInputs);
        EXPECT_EQ(hardWired.outputChannels, c.hardWiredOutputs);
        CAudioInitRequest stereo;
        (void)CStereoIOAudioInitConfig::GetInstance().MapChannels(stereo, layout, proposed);
        EXPECT_EQ(stereo.inputChannels, c.stereoInputs);
        EXPECT_EQ(stereo.outputChannels, c.stereoOutputs);
        for (const CAudioInitRequest* out : {&hardWired, &stereo})
        {
            EXPECT_EQ(out->sampleRate, 44100.0);
            EXPECT_EQ(out->maxBlockSize, 512);
            EXPECT_EQ(out->inputFactor, 3);
            EXPECT_EQ(out->outputFactor, 5);
        }
    }
}

} // namespace
} // namespace PluginsFilters
