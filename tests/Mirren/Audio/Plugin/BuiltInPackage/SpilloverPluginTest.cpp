// The "Spillover" switch of the delays and the reverb as a host meets it: a plug-in bypassed by
// its host while its tail rings keeps that tail sounding over the passed-through input when the
// switch is on, and falls silent when it is off.
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Testing
{
namespace
{

constexpr int kSpillBlock = 256;
constexpr int kBypassIndex = 0;

// The plug-in parameter named name (the effect's own follow "Bypass"); -1 when none.
int FindParam(Audio::Plugin::IAudioProcessor& processor, const std::string& name)
{
    for (int index = 0; index < processor.GetParameters()->GetCount(); ++index)
        if (name == processor.GetParameters()->GetAt(index).GetInfo().GetName())
            return index;
    return -1;
}

// Energy of what the plug-in plays while bypassed, once the bypass fade is over, after an
// impulse that set its tail ringing.
double EnergyWhileBypassed(int entry, const std::vector<std::pair<std::string, double>>& settings)
{
    const auto plugin = CreatePlugin(kEntryCases[entry - 1].classId);
    EXPECT_NE(plugin, nullptr);
    if (plugin == nullptr)
        return -1.0;
    Audio::DSP::CFilterInitConfig setup;
    setup.applyDefaults = true;
    setup.maxBlockSize = kSpillBlock;
    plugin->InitializeProcessing(48000.0, setup);
    Audio::Plugin::IAudioProcessor& processor = *plugin->GetAudioProcessor();
    CPluginBlockStreams streams(*plugin, kSpillBlock);
    const auto fill = [&streams](float first)
    {
        for (int channel = 0; channel < streams.inputsCount; ++channel)
        {
            float* data = streams.GetInput(channel);
            std::fill_n(data, kSpillBlock, 0.0f);
            data[0] = first;
        }
    };
    fill(0.0f);
    processor.Process(streams.context);
    for (const auto& [name, value] : settings)
    {
        const int index = FindParam(processor, name);
        EXPECT_GE(index, 0) << name;
        processor.SetInputParamValue(index, value);
    }
    // Two blocks: the changes ramp across the first and stand from the second on.
    processor.Process(streams.context);
    processor.Process(streams.context);
    fill(1.0f);
    processor.Process(streams.context);

    processor.SetInputParamValue(kBypassIndex, 1.0);
    fill(0.0f);
    double energy = 0.0;
    for (int block = 0; block < 16; ++block)
    {
        processor.Process(streams.context);
        if (block < 8)
            continue;
        for (int channel = 0; channel < streams.outputsCount; ++channel)
        {
            const float* data = streams.outputs.GetVector()[channel].GetData();
            for (int sample = 0; sample < kSpillBlock; ++sample)
                energy += static_cast<double>(data[sample]) * data[sample];
        }
    }
    return energy;
}

TEST(SpilloverPluginTest, BypassedTailsRingOnOnlyWithSpillover)
{
    ASSERT_TRUE(RegisterPackage());
    const struct
    {
        const char* name;
        int entry;
        std::vector<std::pair<std::string, double>> settings;
    } kCases[] = {
        {"echo", 34, {{"Delay", 20.0}, {"Feedback", 80.0}, {"Mix", 100.0}}},
        {"multi-tap delay", 36, {{"Delay", 20.0}, {"Repeats", 4.0}, {"Mix", 100.0}}},
        {"reverb", 35, {{"Length", 3.0}, {"Dry", 0.0}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        for (const bool spillover : {false, true})
        {
            SCOPED_TRACE(spillover);
            std::vector<std::pair<std::string, double>> settings = c.settings;
            settings.emplace_back("Spillover", spillover ? 1.0 : 0.0);
            const double energy = EnergyWhileBypassed(c.entry, settings);
            if (spillover)
                EXPECT_GT(energy, 1e-6);
            else
                EXPECT_EQ(energy, 0.0);
        }
    }
}

} // namespace
} // namespace Mirren::Testing
