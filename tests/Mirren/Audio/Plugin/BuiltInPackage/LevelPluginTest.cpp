// The "Level" plug-in as a host drives it: at 100 % the audio passes bit for bit, a new level is
// reached no faster than 1250 % per second (the parameter's slope limit), gliding sample by
// sample, and the samples are scaled by the square of the level once it is there.
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Mirren::Testing
{
namespace
{

constexpr int kLevelBlock = 256;
constexpr double kLevelRate = 48000.0;
constexpr int kLevelEntry = 14;
// "Bypass" comes first among the plug-in's parameters.
constexpr int kPluginLevel = 1;
constexpr float kLevelInput = 0.5f;

TEST(LevelPluginTest, LevelGlidesAtItsSlopeLimitToTheSquaredGain)
{
    ASSERT_TRUE(RegisterPackage());
    const auto plugin = CreatePlugin(kEntryCases[kLevelEntry - 1].classId);
    ASSERT_NE(plugin, nullptr);
    Audio::DSP::CFilterInitConfig setup;
    setup.applyDefaults = true;
    setup.maxBlockSize = kLevelBlock;
    plugin->InitializeProcessing(kLevelRate, setup);
    Audio::Plugin::IAudioProcessor& processor = *plugin->GetAudioProcessor();
    CPluginBlockStreams streams(*plugin, kLevelBlock);
    for (int channel = 0; channel < streams.inputsCount; ++channel)
        std::fill_n(streams.GetInput(channel), kLevelBlock, kLevelInput);

    processor.Process(streams.context);
    for (int sample = 0; sample < kLevelBlock; ++sample)
        ASSERT_EQ(streams.outputs.GetVector()[0].GetData()[sample], kLevelInput);

    // From 100 % to 50 %: 40 ms at 1250 % per second.
    processor.SetInputParamValue(kPluginLevel, 50.0);
    std::vector<double> levels;
    for (int block = 0; block < 12; ++block)
    {
        processor.Process(streams.context);
        const float* data = streams.outputs.GetVector()[0].GetData();
        for (int sample = 0; sample < kLevelBlock; ++sample)
            levels.push_back(100.0 * std::sqrt(data[sample] / kLevelInput));
    }
    const double fastestStep = 1250.0 / kLevelRate;
    for (size_t sample = 1; sample < levels.size(); ++sample)
    {
        ASSERT_LE(levels[sample], levels[sample - 1] + 1e-4) << sample;
        ASSERT_LE(levels[sample - 1] - levels[sample], fastestStep + 1e-4) << sample;
    }
    const auto arrived = std::find_if(levels.begin(), levels.end(),
                                      [](double level) { return std::fabs(level - 50.0) < 1e-3; });
    ASSERT_NE(arrived, levels.end());
    const auto arrival = arrived - levels.begin();
    EXPECT_GE(arrival, 1920 - kLevelBlock);
    EXPECT_LE(arrival, 1920 + kLevelBlock);
    EXPECT_EQ(streams.outputs.GetVector()[0].GetData()[kLevelBlock - 1], kLevelInput * 0.25f);
}

} // namespace
} // namespace Mirren::Testing
