// How the switches of an aggregate take the changes of a whole state: a switch the state turns
// on works from the block's start, without a fade, and one it turns off waits until the state's
// ramps are over, so that a gain ramping within the state is never heard through an opening mute.
#include "Mirren/Audio/DSP/FilterChain.h"

#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "tests/Support/EffectTestDriver.h"

#include "ProbeTestFilter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Mirren::Audio::DSP
{
namespace
{

constexpr int kStateBlock = 32;
constexpr float kStateInput = 0.5f;

// A gain ramped within a state and a mute behind it, switched by the states of a strip: the
// mute closes at once when a state raises the gain, and opens only in the block after a state
// that lowers it, fading in there at the new gain. No sample is louder than the louder state.
TEST(AggregateFilterStateTest, AStateClosesASwitchAtOnceAndOpensItAfterItsRamps)
{
    CFilterChain chain(2);
    (void)chain.AddFilter(new Testing::CProbeTestFilter(2, 2, {1.0}));
    const int32_t gain = chain.AddLastFilterParamsMappings("Gain ", nullptr, nullptr);
    (void)chain.AddFilter(new Testing::CProbeTestFilter(2, 2, {0.0}));
    const int32_t mute = chain.AddLastFilterBypassParam("Mute", false, nullptr);
    // 1 ms: a fade of 48 samples, over two blocks.
    chain.SetBypassFadeTime(1.0);
    Mirren::Testing::CEffectTestDriver driver(chain);
    driver.Initialize(2, 2, kStateBlock);
    driver.SetInputSignal([](int, int) { return kStateInput; });
    driver.Process(kStateBlock);

    constexpr float kOpen = kStateInput;
    const struct
    {
        const char* what;
        bool isState;
        double gain;
        double mute;
        // Every sample of the block lies within [0, highest]; the last one is last.
        float highest;
        float last;
    } kSteps[] = {
        {"a state that raises the gain fourfold and mutes", true, 4.0, 1.0, 0.0f, 0.0f},
        {"a state that lowers the gain and lifts the mute", true, 1.0, 0.0, 0.0f, 0.0f},
        {"a state that mutes again before the mute lifted", true, 1.0, 1.0, 0.0f, 0.0f},
        {"a state that lifts it", true, 1.0, 0.0, 0.0f, 0.0f},
        {"the next block: the fade in starts", false, -1.0, -1.0, kOpen, -1.0f},
        {"the fade ends", false, -1.0, -1.0, kOpen, kOpen},
        {"a user's mute fades", false, -1.0, 1.0, kOpen, -1.0f},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.what);
        if (step.gain >= 0.0)
            driver.SetParam(gain, step.gain);
        if (step.mute >= 0.0)
            driver.SetParam(mute, step.mute);
        driver.GetVariations().SetStateChange(step.isState);
        driver.Process(kStateBlock, step.isState);
        float lowest = kOpen;
        float highest = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int sample = 0; sample < kStateBlock; ++sample)
            {
                lowest = std::min(lowest, driver.Output(channel, sample));
                highest = std::max(highest, driver.Output(channel, sample));
            }
        }
        EXPECT_GE(lowest, 0.0f);
        EXPECT_LE(highest, step.highest * (1.0f + 1e-6f));
        // A fade moves the samples; a settled block holds one value.
        if (step.last >= 0.0f)
        {
            EXPECT_FLOAT_EQ(driver.Output(0, kStateBlock - 1), step.last);
        }
        else
        {
            EXPECT_GT(highest, lowest);
        }
    }
}

} // namespace
} // namespace Mirren::Audio::DSP
