#include "Mirren/Audio/DSP/Algorithm/MultiChannelLatencyDelay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

TEST(MultiChannelLatencyDelayTest, RingsFollowTheDelayAboveTheMinimum)
{
    CMultiChannelLatencyDelay delay(1);
    delay.Setup(512, 2);
    ASSERT_EQ(delay.GetChannelCount(), 2);
    const struct
    {
        int32_t delay;
        int32_t ring;
    } kSteps[] = {{64, 512}, {600, 1024}, {64, 512}, {512, 512}, {-5, 512}};
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.delay);
        delay.SetDelay(step.delay);
        EXPECT_EQ(delay.GetRingLength(0), step.ring);
        EXPECT_EQ(delay.GetRingLength(1), step.ring);
        EXPECT_EQ(delay.GetChannelDelay(1), step.delay < 0 ? 0 : step.delay);
    }
    CMultiChannelLatencyDelay small(1);
    small.Setup(0, -1);
    EXPECT_EQ(small.GetRingLength(0), 2);
}

TEST(MultiChannelLatencyDelayTest, ResizedRingsStartSilentAndKeptOnesKeepTheirSignal)
{
    CMultiChannelLatencyDelay delay(1);
    delay.Setup(8, -1);
    delay.SetDelay(4);
    std::vector<float> input{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<float> output(4, -1.0f);
    (void)delay.DelayChannel(0, input.data(), 1, output.data(), 1, 4);
    EXPECT_EQ(output, std::vector<float>(4, 0.0f));

    delay.SetDelay(6); // within the minimum length: ring and signal kept
    std::vector<float> silence(4, 0.0f);
    (void)delay.DelayChannel(0, silence.data(), 1, output.data(), 1, 4);
    EXPECT_EQ(output, (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));

    delay.SetDelay(20); // grown: cleared once
    (void)delay.DelayChannel(0, input.data(), 1, output.data(), 1, 4);
    EXPECT_EQ(output, std::vector<float>(4, 0.0f));
}

TEST(MultiChannelLatencyDelayTest, ChannelDelaysAreIndependentAndWorkInPlace)
{
    CMultiChannelLatencyDelay delay(2);
    delay.Setup(16, -1);
    delay.SetChannelDelay(0, 1);
    delay.SetChannelDelay(1, 3);
    delay.SetChannelDelay(5, 3); // no such channel: ignored
    // Interleaved stereo delayed in place.
    std::vector<float> frames{1, 10, 2, 20, 3, 30, 4, 40};
    (void)delay.DelayChannel(0, frames.data(), 2, frames.data(), 2, 4);
    (void)delay.DelayChannel(1, frames.data() + 1, 2, frames.data() + 1, 2, 4);
    EXPECT_EQ(frames, (std::vector<float>{0, 0, 1, 0, 2, 0, 3, 10}));
}

TEST(MultiChannelLatencyDelayTest, ChannelsAddedLaterDelayLikeTheOthers)
{
    const struct
    {
        const char* name;
        int32_t minimumLength;
        bool isSetUp;
    } kCases[] = {
        {"added after set-up", 16, true},
        {"never set up", 0, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMultiChannelLatencyDelay delay(1);
        if (c.isSetUp)
            delay.Setup(c.minimumLength, -1);
        delay.SetChannelCount(3);
        EXPECT_EQ(delay.GetRingLength(2), delay.GetRingLength(0));
        delay.SetChannelDelay(2, 2);
        std::vector<float> samples{1, 2, 3, 4};
        EXPECT_TRUE(delay.DelayChannel(2, samples.data(), 1, samples.data(), 1, 4));
        EXPECT_EQ(samples, (std::vector<float>{0, 0, 1, 2}));
    }
}

TEST(MultiChannelLatencyDelayTest, HugeDelaysAreCappedInsteadOfSizingTheRings)
{
    CMultiChannelLatencyDelay delay(1);
    delay.Setup(512, -1);
    delay.SetDelay(INT32_MAX);
    EXPECT_EQ(delay.GetRingLength(0), CMultiChannelLatencyDelay::kMaxRingLength);
    EXPECT_EQ(delay.GetChannelDelay(0), CMultiChannelLatencyDelay::kMaxRingLength);
    std::vector<float> samples{1, 2};
    EXPECT_TRUE(delay.DelayChannel(0, samples.data(), 1, samples.data(), 1, 2));

    delay.SetDelay(64);
    EXPECT_EQ(delay.GetRingLength(0), 512);
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
