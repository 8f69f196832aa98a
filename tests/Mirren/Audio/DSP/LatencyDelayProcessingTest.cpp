/*
 * Blocks with known samples go through a multi-channel latency delay, and the outputs are compared
 * by value and by silence flag. Each test builds its own delay and calls Setup, then SetDelay
 * unless it wants a delay of zero. The line keeps its signal between calls, so what one block
 * writes is looked for in a later one. Normal processing, processing of silence and writing alone
 * all work on that same line.
 */
#include "Mirren/Audio/DSP/LatencyDelayProcessing.h"

#include "StreamTestHelpers.h"
#include "Mirren/Audio/DSP/Algorithm/MultiChannelLatencyDelay.h"
#include "Mirren/Audio/DSP/ProcessContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

using Algorithm::CMultiChannelLatencyDelay;
using Testing::FillStreams;
using Testing::SampleAt;

TEST(LatencyDelayProcessingTest, ImpulseComesOutAfterTheDelayAcrossBlocks)
{
    constexpr int kBlock = 32;
    CMultiChannelLatencyDelay delay(2);
    delay.Setup(512, 512, -1);
    delay.SetDelay(64);
    std::vector<float> left;
    for (int block = 0; block < 4; ++block)
    {
        CDynamicAudioStreams inputs;
        CDynamicAudioStreams outputs;
        FillStreams(inputs, 2, kBlock, [block](int, int sample) {
            return block == 0 && sample == 0 ? 1.0f : 0.0f;
        });
        // The -1 fill differs from both the 0 and the 1 expected, so a sample left unwritten would
        // show in the comparison.
        FillStreams(outputs, 2, kBlock, -1.0f);
        ProcessLatencyDelay(delay, CProcessContext{&inputs, &outputs, kBlock});
        for (int sample = 0; sample < kBlock; ++sample)
            left.push_back(SampleAt(outputs.GetAt(0), sample));
    }
    std::vector<float> expected(4 * kBlock, 0.0f);
    // Two blocks of 32 make up the delay, so the impulse at sample 0 of block 0 is due at the
    // first sample of block 2, index 64.
    expected[64] = 1.0f;
    EXPECT_EQ(left, expected);
}

TEST(LatencyDelayProcessingTest, SilenceReportsWhileTheDelayedSignalPlays)
{
    constexpr int kBlock = 32;
    CMultiChannelLatencyDelay delay(1);
    delay.Setup(512, 512, -1);
    delay.SetDelay(64);
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    FillStreams(inputs, 1, kBlock, [](int, int sample) { return sample == 0 ? 1.0f : 0.0f; });
    FillStreams(outputs, 1, kBlock, 0.0f);
    const CProcessContext context{&inputs, &outputs, kBlock};
    ProcessLatencyDelay(delay, context);
    std::vector<bool> results;
    std::vector<float> heard;
    for (int block = 0; block < 4; ++block)
    {
        // The input still holds the impulse in memory. Were it read again, the first of these
        // calls would put a second 1 at the start of the third, where 0 is expected.
        results.push_back(ProcessLatencyDelaySilence(delay, context));
        heard.push_back(SampleAt(outputs.GetAt(0), 0));
    }
    // The impulse leaves in the second call, so the first reports true although its first sample
    // is 0; from the third on nothing is left to play.
    EXPECT_EQ(results, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(heard, (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f}));
}

TEST(LatencyDelayProcessingTest, DelayZeroPassesThroughAndKeepsSilence)
{
    CMultiChannelLatencyDelay delay(1);
    // No SetDelay follows, so the delay tested is the zero the line starts with.
    delay.Setup(512, 512, -1);
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    FillStreams(inputs, 1, 16, 0.5f);
    FillStreams(outputs, 1, 16, 0.0f);
    ProcessLatencyDelay(delay, CProcessContext{&inputs, &outputs, 16});
    EXPECT_EQ(SampleAt(outputs.GetAt(0), 7), 0.5f);
    inputs.GetAt(0).SetSilent(true);
    ProcessLatencyDelay(delay, CProcessContext{&inputs, &outputs, 16});
    EXPECT_TRUE(outputs.GetAt(0).IsSilent());
}

TEST(LatencyDelayProcessingTest, ChannelCountsThatDisagreeAreAbsorbed)
{
    CMultiChannelLatencyDelay delay(4);
    delay.Setup(16, 16, -1);
    delay.SetDelay(1);
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    FillStreams(inputs, 2, 4, 1.0f);
    FillStreams(outputs, 4, 4, 3.0f);
    ProcessLatencyDelay(delay, CProcessContext{&inputs, &outputs, 4});
    // With a delay of 1, sample 1 is input sample 0. Outputs 2 and 3 have no input and must turn
    // silent instead of keeping their 3.0.
    EXPECT_EQ(SampleAt(outputs.GetAt(1), 1), 1.0f);
    EXPECT_FALSE(outputs.GetAt(1).IsSilent());
    EXPECT_TRUE(outputs.GetAt(2).IsSilent());
    EXPECT_TRUE(outputs.GetAt(3).IsSilent());
}

TEST(LatencyDelayProcessingTest, WriteKeepsTheTimingForALaterDelayedBlock)
{
    CMultiChannelLatencyDelay delay(1);
    delay.Setup(16, 16, -1);
    delay.SetDelay(4);
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    FillStreams(inputs, 1, 4, [](int, int sample) { return sample + 1.0f; });
    FillStreams(outputs, 1, 4, 0.0f);
    WriteLatencyDelay(delay, CProcessContext{&inputs, &outputs, 4});
    EXPECT_EQ(SampleAt(outputs.GetAt(0), 0), 0.0f);
    // A delay of 4 equals one block, so this call plays the 1 to 4 that the write stored.
    ProcessLatencyDelay(delay, CProcessContext{&inputs, &outputs, 4});
    EXPECT_EQ(SampleAt(outputs.GetAt(0), 0), 1.0f);
    EXPECT_EQ(SampleAt(outputs.GetAt(0), 3), 4.0f);
}

} // namespace
} // namespace Mirren::Audio::DSP
