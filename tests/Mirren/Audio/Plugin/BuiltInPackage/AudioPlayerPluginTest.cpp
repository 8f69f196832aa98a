// The audio player as a host runs it: the host's parameter changes reach the player in the
// blocks that carry them, "Mix" gliding sample by sample across a block and ending on the value
// asked for.
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Mirren::Testing
{
namespace
{

constexpr int kPlayerBlock = 64;
constexpr int kPlayerEntry = 37;
// "Bypass" comes first among the plug-in's parameters, then the player's own.
constexpr int kPluginMix = 2;
constexpr float kInputLevel = 0.5f;

TEST(AudioPlayerPluginTest, HostChangesOfMixGlideAcrossTheirBlock)
{
    ASSERT_TRUE(RegisterPackage());
    const auto plugin = CreatePlugin(kEntryCases[kPlayerEntry - 1].classId);
    ASSERT_NE(plugin, nullptr);
    Audio::DSP::CFilterInitConfig setup;
    setup.applyDefaults = true;
    setup.maxBlockSize = kPlayerBlock;
    plugin->InitializeProcessing(48000.0, setup);
    Audio::Plugin::IAudioProcessor& processor = *plugin->GetAudioProcessor();
    ASSERT_EQ(std::string(processor.GetParameters()->GetAt(kPluginMix).GetInfo().GetName()), "Mix");
    CPluginBlockStreams streams(*plugin, kPlayerBlock);
    ASSERT_GT(streams.outputsCount, 0);
    for (int channel = 0; channel < streams.inputsCount; ++channel)
        std::fill_n(streams.GetInput(channel), kPlayerBlock, kInputLevel);
    const auto output = [&streams](int sample)
    { return streams.outputs.GetVector()[0].GetData()[sample]; };

    // No file: the whole input is mixed away at the default "Mix" of 100 %.
    processor.Process(streams.context);
    EXPECT_EQ(output(kPlayerBlock - 1), 0.0f);

    // From 100 % to 0 % over one block: the first sample still has the start value, every
    // later one a 64th more of the input.
    processor.SetInputParamValue(kPluginMix, 0.0);
    processor.Process(streams.context);
    for (int sample = 0; sample < kPlayerBlock; ++sample)
        EXPECT_NEAR(output(sample), kInputLevel * sample / kPlayerBlock, 1e-6) << sample;

    // The block ended on the value asked for: the input passes whole.
    processor.Process(streams.context);
    for (int sample = 0; sample < kPlayerBlock; ++sample)
        EXPECT_EQ(output(sample), kInputLevel) << sample;
}

} // namespace
} // namespace Mirren::Testing
