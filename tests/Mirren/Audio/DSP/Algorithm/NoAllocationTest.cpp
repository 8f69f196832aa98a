// The processors run on the audio thread: within what their set-up prepared, they allocate
// nothing, and neither do their copies.
#include "tests/Support/AllocationCounter.h"

#include "Mirren/Audio/DSP/Algorithm/ButterworthFilterProc.h"
#include "Mirren/Audio/DSP/Algorithm/MultiChannelLatencyDelay.h"
#include "Mirren/Audio/DSP/Algorithm/Oversampler.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

using Mirren::Testing::CAllocationCounter;

TEST(AlgorithmNoAllocationTest, ButterworthOrdersUpToThePreparedMaximumAlsoInACopy)
{
    // Two channels, with 20 as the highest order; the order then drops to 1 before the copy is
    // made, so the copied filter is running far below the size it has to keep in reserve.
    ButterworthFilterProc<double> proc(2, 20);
    proc.PrepareMaxOrder(20);
    proc.SetOrder(1.0);
    proc.ResizeChannelStates();
    proc.DesignLowPass(0.2);
    // Taken at a low order: the copy must still hold room for the largest.
    ButterworthFilterProc<double> copy(proc);
    // Counting starts once both filters exist, so what the set-up and the copy constructor
    // allocate stays out of the total.
    CAllocationCounter counter;
    for (ButterworthFilterProc<double>* target : {&proc, &copy})
    {
        // The steps are fractional, 1.0, 1.37, 1.74 and so on up to 19.87, so whole and in-between
        // orders are both designed; 20 itself is only prepared.
        for (double order = 1.0; order <= 20.0; order += 0.37)
        {
            target->SetOrder(order);
            target->ResizeChannelStates();
            target->DesignHighPass(0.2);
            double frame[2] = {0.5, -0.25};
            target->ProcessFrame(frame);
        }
        // Clearing comes inside the counted stretch, so it too has to manage without the heap.
        target->ClearStates();
    }
    EXPECT_EQ(counter.Stop(), 0);
}

struct CGainProcessor
{
    [[nodiscard]] int GetChannelCount() const noexcept { return 2; }
    [[nodiscard]] double Evaluate(double x) const noexcept { return 0.5 * x; }
};

TEST(AlgorithmNoAllocationTest, OversamplerWithinItsConfiguredStages)
{
    COversampler oversampler(2, 3);
    CGainProcessor processor;
    CAllocationCounter counter;
    // From none to all 3 configured stages, back to 1, then up to 2: stages are switched on and
    // off in both directions, within the depth the constructor was given.
    for (int stages : {0, 3, 1, 2})
    {
        // The other two settings change along with the depth: 2, 5, 3, 4 for the second argument
        // and 0, 1, 1, 0 for the third.
        oversampler.SetStages(stages, stages + 2, static_cast<uint8_t>(stages & 1));
        for (int sample = 0; sample < 64; ++sample)
        {
            double frame[2] = {0.01 * sample, -0.02 * sample};
            oversampler.Process(processor, frame, stages);
        }
    }
    oversampler.ResetStates();
    EXPECT_EQ(counter.Stop(), 0);
}

TEST(AlgorithmNoAllocationTest, LatencyDelayChangesWithinAndBeyondTheMaximumSetUp)
{
    constexpr int32_t kBlock = 64;
    CMultiChannelLatencyDelay delay(2);
    delay.Setup(512, 48000, -1);
    // The buffer is allocated before the counter starts, and it serves as input and output alike.
    std::vector<float> samples(kBlock, 0.5f);
    CAllocationCounter counter;
    // Growing past the minimum, shrinking back, to the maximum and beyond it.
    for (int32_t delaySamples : {64, 600, 5000, 100, 48000, 200000, 0, 700})
    {
        delay.SetDelay(delaySamples);
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            (void)delay.DelayChannel(channel, samples.data(), 1, samples.data(), 1, kBlock);
            (void)delay.DelaySilence(channel, samples.data(), 1, kBlock);
        }
        // Moves channel 1 alone, so that the channels run at different delays; the last round
        // leaves it set to 350 while channel 0 stays at 700, which the final check relies on.
        delay.SetChannelDelay(1, delaySamples / 2);
    }
    delay.Clear();
    EXPECT_EQ(counter.Stop(), 0);
    EXPECT_EQ(delay.GetChannelDelay(0), 700);
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
