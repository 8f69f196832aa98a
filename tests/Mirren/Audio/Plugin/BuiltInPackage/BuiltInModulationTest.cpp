// The modulation effects as a host runs them: a channel that "Dephase" and "Spread" together
// place more than a whole cycle back sounds where that place lies in the cycle.
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Mirren::Testing
{
namespace
{

constexpr int kModulationBlockSize = 256;
constexpr float kInputAmplitude = 0.5f;
constexpr float kInputRadiansPerSample = 0.05f;

// Sets the plug-in's parameter of that name, as a host's automation does; false when it has
// none. The plug-in's list holds more than its effect's inputs.
[[nodiscard]] bool SetPluginParam(Audio::Plugin::IAudioProcessor& processor, const char* name,
                                  double value)
{
    Audio::Plugin::IAudioProcessor::Parameters* params = processor.GetParameters();
    for (int index = 0; params != nullptr && index < params->GetCount(); ++index)
        if (std::strcmp(params->GetAt(index).GetInfo().GetName(), name) == 0)
        {
            processor.SetInputParamValue(index, value);
            return true;
        }
    return false;
}

// Mono, synchronised to a host that gives no tempo, so the oscillator stands where it is
// placed: "Dephase" 100 % and "Spread" 100 % put it (-1 + 0.25) - 0.5 = -1.25 cycles away, at
// three quarters of the sine, its trough. There the full depth takes the delay to 0 and the wet
// signal is the input itself; a place cut at one cycle back would read the sine at 0 and delay
// the input by the whole average delay.
TEST(BuiltInModulationTest, ChorusPlacedPastACycleSoundsAtItsPlaceInTheCycle)
{
    ASSERT_TRUE(RegisterPackage());
    const SEntryCase& chorus = kEntryCases[0];
    ASSERT_STREQ(chorus.displayName, "Chorus");
    const auto plugin = CreatePlugin(chorus.classId);
    ASSERT_NE(plugin, nullptr);
    Audio::DSP::CFilterInitConfig setup;
    setup.applyDefaults = true;
    setup.maxBlockSize = kModulationBlockSize;
    setup.selectedConfiguration = 0; // 1 in / 1 out
    plugin->InitializeProcessing(48000.0, setup);
    Audio::Plugin::IAudioProcessor& processor = *plugin->GetAudioProcessor();
    ASSERT_TRUE(SetPluginParam(processor, "Depth", 100.0));
    ASSERT_TRUE(SetPluginParam(processor, "Dry-Wet", 100.0));
    ASSERT_TRUE(SetPluginParam(processor, "Sync", 1.0));
    ASSERT_TRUE(SetPluginParam(processor, "Dephase", 100.0));
    ASSERT_TRUE(SetPluginParam(processor, "Spread", 100.0));

    CPluginBlockStreams streams(*plugin, kModulationBlockSize);
    ASSERT_EQ(streams.inputsCount, 1);
    ASSERT_EQ(streams.outputsCount, 1);
    float* input = streams.GetInput(0);
    double worst = 0.0;
    for (int block = 0; block < 12; ++block)
    {
        for (int sample = 0; sample < kModulationBlockSize; ++sample)
            input[sample] = kInputAmplitude *
                            std::sin(kInputRadiansPerSample *
                                     static_cast<float>(block * kModulationBlockSize + sample));
        processor.Process(streams.context);
        // The first block carries the change of the settings.
        if (block == 0)
            continue;
        const float* output = streams.outputs.GetAt(0).GetData();
        for (int sample = 0; sample < kModulationBlockSize; ++sample)
            worst = std::max(worst, std::fabs(static_cast<double>(output[sample]) - input[sample]));
    }
    EXPECT_LT(worst, 1e-6);
}

} // namespace
} // namespace Mirren::Testing
