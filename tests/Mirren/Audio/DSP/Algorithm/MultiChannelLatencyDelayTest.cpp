/*
 * Exercises a multi-channel delay line that keeps its signal in power-of-two rings inside storage
 * sized by Setup. Setup takes the minimum ring length, the maximum delay and the channel count,
 * where -1 keeps the present count. SetDelay then moves the channels together and SetChannelDelay
 * moves one, both clamped to that maximum, so Setup has to come before long delays. DelayChannel
 * carries strided samples through one channel's ring, and the tests mostly send an impulse and
 * look for where it comes out.
 */
#include "Mirren/Audio/DSP/Algorithm/MultiChannelLatencyDelay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

// An impulse through one channel of delay, read over n samples.
std::vector<float> DelayedImpulse(CMultiChannelLatencyDelay& delay, int32_t samplesCount)
{
    // The buffer is input and output at once, so the impulse returns at the index equal to the
    // delay. The count must be at least 1, since element 0 is written.
    std::vector<float> samples(static_cast<size_t>(samplesCount), 0.0f);
    samples[0] = 1.0f;
    (void)delay.DelayChannel(0, samples.data(), 1, samples.data(), 1, samplesCount);
    return samples;
}

TEST(MultiChannelLatencyDelayTest, RingsFollowTheDelayWithinTheStorageSetUp)
{
    CMultiChannelLatencyDelay delay(1);
    // The maximum of 2000 rounds up to 2048 samples of storage, and the 2 replaces the
    // constructor's single channel.
    delay.Setup(512, 2000, 2);
    ASSERT_EQ(delay.GetChannelCount(), 2);
    EXPECT_EQ(delay.GetMaxDelay(), 2000);
    EXPECT_EQ(delay.GetStorageLength(), 2048);
    // The ring is the smallest power of two that holds the delay, but no shorter than 512: 600
    // takes 1024, while 512 still fits a ring of its own length. Negative delays become 0.
    const struct
    {
        int32_t delay;
        int32_t ring;
        int32_t applied;
    } kSteps[] = {
        {64, 512, 64},
        {600, 1024, 600},
        {64, 512, 64},
        {512, 512, 512},
        {-5, 512, 0},
        {2000, 2048, 2000},
        {5000, 2048, 2000}, // beyond the maximum: clamped, the storage is never grown
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.delay);
        delay.SetDelay(step.delay);
        EXPECT_EQ(delay.GetRingLength(), step.ring);
        EXPECT_EQ(delay.GetChannelDelay(1), step.applied);
        EXPECT_EQ(delay.GetStorageLength(), 2048);
    }
    CMultiChannelLatencyDelay small(1);
    // Even with nothing asked for, a ring of 2 exists; the maximum of 0 still turns a delay of 100
    // into 0.
    small.Setup(0, 0, -1);
    EXPECT_EQ(small.GetRingLength(), 2);
    small.SetDelay(100);
    EXPECT_EQ(small.GetChannelDelay(0), 0);
}

TEST(MultiChannelLatencyDelayTest, DelaysUpToTheMaximumAreExactAndLongerOnesClamped)
{
    // 512 fills the minimum ring exactly and 513 needs the next size, so the pair tests both sides
    // of the resize. 1600 is cut to 1500.
    const struct
    {
        int32_t delay;
        int32_t heardAt;
    } kCases[] = {{1, 1}, {64, 64}, {512, 512}, {513, 513}, {1500, 1500}, {1600, 1500}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.delay);
        CMultiChannelLatencyDelay delay(1);
        delay.Setup(512, 1500, -1);
        delay.SetDelay(c.delay);
        // 2048 samples reach past the longest delay and take the short rings round several times,
        // so comparing the whole output also catches a repeated impulse.
        const std::vector<float> heard = DelayedImpulse(delay, 2048);
        std::vector<float> expected(2048, 0.0f);
        expected[static_cast<size_t>(c.heardAt)] = 1.0f;
        EXPECT_EQ(heard, expected);
    }
}

TEST(MultiChannelLatencyDelayTest, ResizedRingsStartSilentAndKeptOnesKeepTheirSignal)
{
    CMultiChannelLatencyDelay delay(1);
    delay.Setup(8, 32, -1);
    delay.SetDelay(4);
    std::vector<float> input{1.0f, 0.0f, 0.0f, 0.0f};
    // Filled with -1 so that the expected zeros must have been written.
    std::vector<float> output(4, -1.0f);
    (void)delay.DelayChannel(0, input.data(), 1, output.data(), 1, 4);
    EXPECT_EQ(output, std::vector<float>(4, 0.0f));

    delay.SetDelay(6); // within the minimum length: ring and signal kept
    std::vector<float> silence(4, 0.0f);
    (void)delay.DelayChannel(0, silence.data(), 1, output.data(), 1, 4);
    // The impulse went in at sample 0 and this block covers samples 4 to 7, so a delay of 6 brings
    // it out at index 2.
    EXPECT_EQ(output, (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));

    // Lengthened within the storage: cleared once, as a new ring of that length would be.
    (void)delay.DelayChannel(0, input.data(), 1, output.data(), 1, 4);
    // 20 exceeds the minimum of 8 and needs a ring of 32, and it is this change of length that
    // clears the signal.
    delay.SetDelay(20);
    (void)delay.DelayChannel(0, silence.data(), 1, output.data(), 1, 4);
    EXPECT_EQ(output, std::vector<float>(4, 0.0f));
    EXPECT_EQ(DelayedImpulse(delay, 32)[20], 1.0f);
}

TEST(MultiChannelLatencyDelayTest, ChannelDelaysAreIndependentAndWorkInPlace)
{
    CMultiChannelLatencyDelay delay(2);
    delay.Setup(16, 16, -1);
    delay.SetChannelDelay(0, 1);
    delay.SetChannelDelay(1, 3);
    delay.SetChannelDelay(5, 3); // no such channel: ignored
    // Interleaved stereo delayed in place.
    std::vector<float> frames{1, 10, 2, 20, 3, 30, 4, 40};
    (void)delay.DelayChannel(0, frames.data(), 2, frames.data(), 2, 4);
    (void)delay.DelayChannel(1, frames.data() + 1, 2, frames.data() + 1, 2, 4);
    // The left channel 1 2 3 4 comes out one frame late and the right channel 10 20 30 40 three
    // frames late, each leaving the other's samples alone.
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
            delay.Setup(c.minimumLength, 64, -1);
        delay.SetChannelCount(3);
        // Adding channels keeps the storage length: 64 from the set-up, or the 2 of a line never
        // set up, which is just enough for the delay of 2 below.
        EXPECT_EQ(delay.GetStorageLength(), c.isSetUp ? 64 : 2);
        delay.SetChannelDelay(2, 2);
        std::vector<float> samples{1, 2, 3, 4};
        EXPECT_TRUE(delay.DelayChannel(2, samples.data(), 1, samples.data(), 1, 4));
        EXPECT_EQ(samples, (std::vector<float>{0, 0, 1, 2}));
        // Storage of 2 cannot hold the delay of 40 that follows.
        if (!c.isSetUp)
            continue;
        // Storage like the others: a long delay reaches the added channel too.
        delay.SetDelay(40);
        std::vector<float> impulse(64, 0.0f);
        impulse[0] = 1.0f;
        (void)delay.DelayChannel(2, impulse.data(), 1, impulse.data(), 1, 64);
        EXPECT_EQ(impulse[40], 1.0f);
    }
}

TEST(MultiChannelLatencyDelayTest, HugeMaximumsAreCappedInsteadOfSizingTheStorage)
{
    CMultiChannelLatencyDelay delay(1);
    // Rounding INT32_MAX up to a power of two would give 2^31, which does not fit an int32_t, so
    // the cap has to apply to the maximum and the storage alike.
    delay.Setup(512, INT32_MAX, -1);
    EXPECT_EQ(delay.GetMaxDelay(), CMultiChannelLatencyDelay::kMaxRingLength);
    EXPECT_EQ(delay.GetStorageLength(), CMultiChannelLatencyDelay::kMaxRingLength);
    delay.SetDelay(INT32_MAX);
    EXPECT_EQ(delay.GetRingLength(), CMultiChannelLatencyDelay::kMaxRingLength);
    EXPECT_EQ(delay.GetChannelDelay(0), CMultiChannelLatencyDelay::kMaxRingLength);
    std::vector<float> samples{1, 2};
    EXPECT_TRUE(delay.DelayChannel(0, samples.data(), 1, samples.data(), 1, 2));

    delay.SetDelay(64);
    EXPECT_EQ(delay.GetRingLength(), 512);
    // A later set-up with a smaller maximum gives the storage back and cuts the delays.
    delay.SetDelay(4000);
    // The new maximum of 1000 needs 1024 samples of storage, and the delay of 4000 already set is
    // cut to 1000.
    delay.Setup(512, 1000, -1);
    EXPECT_EQ(delay.GetStorageLength(), 1024);
    EXPECT_EQ(delay.GetChannelDelay(0), 1000);
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
