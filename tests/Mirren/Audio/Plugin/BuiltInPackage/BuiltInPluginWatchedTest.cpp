// Every entry of the package with all of its parameters moving at every block, each block a
// watched span of the real-time watch: run under the watch (the test command does so in strict
// mode), nothing on the audio path may allocate, free, wait, sleep or do I/O.
#include "tests/Support/RealTimeWatchTestSupport.h"

#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace Mirren::Testing
{
namespace
{

constexpr int kBlockSize = 256;
constexpr double kSampleRate = 48000.0;
// About a second: every parameter sweeps its whole range up and down in that time.
constexpr int kBlocks = 192;
constexpr int kSweepBlocks = 96;

// A triangle from 0 to 1 and back over kSweepBlocks, shifted for each parameter so that they do
// not move in step.
double SweepPosition(int block, int param)
{
    const int phase = (block + 7 * param) % kSweepBlocks;
    const double half = kSweepBlocks / 2.0;
    return phase < half ? phase / half : 2.0 - phase / half;
}

// Gives every input parameter of the plug-in its next value, as a host's automation does
// between blocks.
void MoveParameters(Audio::Plugin::IAudioProcessor& processor, int block)
{
    Audio::Plugin::IAudioProcessor::Parameters* params = processor.GetParameters();
    if (params == nullptr)
        return;
    for (int index = 0; index < params->GetCount(); ++index)
    {
        const DataModel::Objects::IConstParamInfo& info = params->GetAt(index).GetInfo();
        const double value =
            info.GetMin() + (info.GetMax() - info.GetMin()) * SweepPosition(block, index);
        processor.SetInputParamValue(index, value);
    }
}

// Runs the plug-in with moving parameters; returns the violations the watch recorded during its
// blocks.
uint64_t RunWatched(Audio::Plugin::CAudioPluginFromCore& plugin)
{
    Audio::DSP::CFilterInitConfig setup;
    setup.applyDefaults = true;
    setup.maxBlockSize = kBlockSize;
    plugin.InitializeProcessing(kSampleRate, setup);
    Audio::Plugin::IAudioProcessor& processor = *plugin.GetAudioProcessor();
    CPluginBlockStreams streams(plugin, kBlockSize);

    const uint64_t before = Corvex::RTWatch::GetViolationCount();
    for (int block = 0; block < kBlocks; ++block)
    {
        for (int channel = 0; channel < streams.inputsCount; ++channel)
        {
            float* data = streams.GetInput(channel);
            for (int sample = 0; sample < kBlockSize; ++sample)
                data[sample] = 0.25f * std::sin(0.031f * static_cast<float>(
                                                             block * kBlockSize + sample));
        }
        MoveParameters(processor, block);
        Corvex::RTWatch::CWatchedSpan span;
        processor.Process(streams.context);
    }
    return Corvex::RTWatch::GetViolationCount() - before;
}

TEST(BuiltInPluginWatchedTest, EveryEntryWithMovingParametersStaysRealTimeSafe)
{
    if (!IsRealTimeWatchLoaded())
        GTEST_SKIP() << "the real-time watch is not loaded (the test command preloads it)";
    ASSERT_TRUE(RegisterPackage());
    for (const SEntryCase& entry : kEntryCases)
    {
        SCOPED_TRACE(testing::Message() << entry.number << " " << entry.displayName);
        const auto plugin = CreatePlugin(entry.classId);
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(RunWatched(*plugin), 0u);
    }
}

} // namespace
} // namespace Mirren::Testing
