// The oversampler: the stage recursion, the host-rate shortcut, stages kept while inactive,
// the passband and copies.
#include "Mirren/Audio/DSP/Algorithm/Oversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

// Counts its calls and records its inputs; y = gain · x.
struct CProbe
{
    // Must match the channel count of the oversampler under test; tests with one channel set it to
    // 1.
    int channels = 2;
    double gain = 1.0;
    int calls = 0;
    std::vector<double> seen;

    [[nodiscard]] int GetChannelCount() const noexcept { return channels; }
    // Not const, unlike a plain processor's, because it counts. The result depends on x and the
    // gain alone, so one probe can serve two oversamplers without coupling them.
    double Evaluate(double x) noexcept
    {
        ++calls;
        seen.push_back(x);
        return gain * x;
    }
};

// The channels are one radian apart, so mixing them up would change the results.
double Signal(int channel, int sample)
{
    return std::sin(0.05 * sample + channel) * 0.8;
}

// SetStages is not called here: the constructor alone has to leave the stages in this state.
TEST(OversamplerTest, ConfigureMakesEveryStageActiveAtOrderSix)
{
    const COversampler oversampler(3, 2);
    EXPECT_EQ(oversampler.GetActiveStages(), 2);
    EXPECT_EQ(oversampler.GetConfiguredStages(), 2);
    for (int index = 0; index < 2; ++index)
    {
        const CHalfBandStage& stage = oversampler.GetStage(index);
        EXPECT_EQ(stage.channelCount, 3);
        EXPECT_EQ(stage.interpolator.GetChannelCount(), 3);
        EXPECT_EQ(stage.decimator.GetChannelCount(), 3);
        EXPECT_EQ(stage.interpolator.GetOrder(), 6);
        EXPECT_EQ(stage.interpolator.GetGain(), 1.0);
        EXPECT_EQ(stage.decimator.GetGain(), 0.5);
    }
}

TEST(OversamplerTest, TheProcessorRunsOncePerChannelAndHighRateSample)
{
    for (int stages : {0, 1, 2, 3})
    {
        SCOPED_TRACE(stages);
        COversampler oversampler(2, 3);
        oversampler.SetStages(stages, 4, 1);
        CProbe probe;
        for (int sample = 0; sample < 10; ++sample)
        {
            double frame[2] = {Signal(0, sample), Signal(1, sample)};
            oversampler.Process(probe, frame, stages);
            if (stages == 0)
            {
                // At the host rate the processor sees the samples themselves.
                EXPECT_EQ(frame[0], Signal(0, sample));
                // The probe adds one entry per channel, so after a host-rate frame of two channels
                // the second entry from the end belongs to channel 0.
                EXPECT_EQ(probe.seen[probe.seen.size() - 2], Signal(0, sample));
            }
        }
        // Each active stage doubles the rate: with 3 stages, 10 frames of 2 channels make 10 * 2 *
        // 8 = 160 calls.
        EXPECT_EQ(probe.calls, 10 * 2 * (1 << stages));
    }
}

// A constant 1 is the lowest frequency there is; after 3000 samples the filters have settled and
// only the gain of 0.5 should remain.
TEST(OversamplerTest, ALinearProcessorComesBackAtItsGainAndLowFrequenciesPass)
{
    COversampler oversampler(1, 2);
    oversampler.SetStages(2, 6, 0);
    CProbe probe;
    probe.channels = 1;
    probe.gain = 0.5;
    double frame[1] = {0.0};
    for (int sample = 0; sample < 3000; ++sample)
    {
        // Process works in place, so the input has to be written again each time; otherwise the
        // previous output would be fed back.
        frame[0] = 1.0;
        oversampler.Process(probe, frame, 2);
    }
    EXPECT_NEAR(frame[0], 0.5, 1e-9);
}

TEST(OversamplerTest, ReactivatedStagesStartCleared)
{
    COversampler oversampler(2, 2);
    oversampler.SetStages(2, 3, 1);
    CProbe probe;
    for (int sample = 0; sample < 50; ++sample)
    {
        double frame[2] = {Signal(0, sample), Signal(1, sample)};
        oversampler.Process(probe, frame, 2);
    }
    oversampler.SetStages(0, 3, 1);
    EXPECT_EQ(oversampler.GetConfiguredStages(), 2);
    double hostRate[2] = {1.0, 2.0};
    // Depth 2 is requested while no stage is active, so the sample runs at the host rate and
    // returns unchanged at gain 1.
    oversampler.Process(probe, hostRate, 2);
    EXPECT_EQ(hostRate[0], 1.0);

    oversampler.SetStages(2, 3, 1);
    // Same settings, but no history: anything left in the reactivated stages from the first 50
    // samples would break the exact comparison below.
    COversampler fresh(2, 2);
    fresh.SetStages(2, 3, 1);
    for (int index = 0; index < 2; ++index)
        EXPECT_EQ(oversampler.GetStage(index).interpolator.GetChannelCount(), 2);
    for (int sample = 0; sample < 50; ++sample)
    {
        double a[2] = {Signal(0, sample), Signal(1, sample)};
        double b[2] = {Signal(0, sample), Signal(1, sample)};
        oversampler.Process(probe, a, 2);
        fresh.Process(probe, b, 2);
        ASSERT_EQ(a[0], b[0]);
        ASSERT_EQ(a[1], b[1]);
    }
}

TEST(OversamplerTest, ResetStatesAndCopiesRunOnAlike)
{
    COversampler oversampler(2, 2);
    oversampler.SetStages(2, 5, 0);
    CProbe probe;
    for (int sample = 0; sample < 40; ++sample)
    {
        double frame[2] = {Signal(0, sample), Signal(1, sample)};
        oversampler.Process(probe, frame, 2);
    }
    // Taken in mid-stream, so the copy matches only if it carries the filter states as well as the
    // settings.
    COversampler copy(oversampler);
    for (int sample = 0; sample < 40; ++sample)
    {
        // The channels are swapped against the first run, so both objects continue from their old
        // states with new input.
        double a[2] = {Signal(1, sample), Signal(0, sample)};
        double b[2] = {Signal(1, sample), Signal(0, sample)};
        oversampler.Process(probe, a, 2);
        copy.Process(probe, b, 2);
        ASSERT_EQ(a[0], b[0]);
    }
    // After the reset the used oversampler must equal a new one, although it has processed 80
    // frames.
    oversampler.ResetStates();
    COversampler fresh(2, 2);
    fresh.SetStages(2, 5, 0);
    double a[2] = {1.0, -1.0};
    double b[2] = {1.0, -1.0};
    oversampler.Process(probe, a, 2);
    fresh.Process(probe, b, 2);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
}

TEST(OversamplerTest, ADepthBeyondTheActiveStagesIsHeldToThem)
{
    COversampler oversampler(1, 2);
    oversampler.SetStages(1, 2, 1);
    CProbe probe;
    probe.channels = 1;
    double frame[1] = {0.25};
    oversampler.Process(probe, frame, 5);
    // One active stage and one channel give 2 calls; going by the 2 configured stages would give
    // 4, and by the requested depth of 5, 32.
    EXPECT_EQ(probe.calls, 2);
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
