// The gain stages' blocks at steady factors, scaled channel by channel, against the frame loop
// that a block carrying (unchanging) ramps runs: the same output to the bit, subnormal products
// flushed alike.
#include "Mirren/Audio/DSP/Filters/ConstantGainBlock.h"

#include "Mirren/Audio/DSP/Filters/FaderGain.h"
#include "Mirren/Audio/DSP/Filters/Gain.h"
#include "Mirren/Audio/DSP/Filters/SimplePan.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

TEST(ConstantGainBlockTest, SteadyFactorsScaleAsTheFrameLoopDoes)
{
    const auto makeGain = []
    {
        CGain::Create create;
        create.channelsCount = 2;
        return std::unique_ptr<IFilter>(new CGain(create));
    };
    const auto makeFader = []
    {
        CFaderGain::Create create;
        create.channelsCount = 2;
        return std::unique_ptr<IFilter>(new CFaderGain(create));
    };
    const auto makePan = [] { return std::unique_ptr<IFilter>(new CSimplePan()); };
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<IFilter>()> make;
        double value;
    } kCases[] = {
        {"trim at -7.3 dB", makeGain, -7.3}, {"trim at +12 dB", makeGain, 12.0},
        {"fader at 0.37", makeFader, 0.37},  {"pan at -40", makePan, -40.0},
        {"pan at 65", makePan, 65.0},
    };
    // A tone with a tiny sample whose scaled value goes subnormal and flushes.
    const auto signal = [](int channel, int sample)
    {
        if (sample == 7)
            return 2e-38f;
        return 0.4f * static_cast<float>(std::sin(0.03 * (channel + 1) * (sample + 1)));
    };
    constexpr int kBlock = 96;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<IFilter> steady = c.make();
        const std::unique_ptr<IFilter> framed = c.make();
        CEffectTestDriver steadyDriver(*steady);
        CEffectTestDriver framedDriver(*framed);
        for (CEffectTestDriver* driver : {&steadyDriver, &framedDriver})
        {
            driver->SetParam(0, c.value);
            driver->Initialize(2, 2, kBlock);
            driver->SetInputSignal(signal);
            driver->Process(kBlock);
        }
        steadyDriver.Process(kBlock);
        framedDriver.Process(kBlock, true);
        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < kBlock; ++sample)
                ASSERT_EQ(std::bit_cast<uint32_t>(steadyDriver.Output(channel, sample)),
                          std::bit_cast<uint32_t>(framedDriver.Output(channel, sample)))
                    << "channel " << channel << ", sample " << sample;
        // The factors are not 1: the block was scaled, not copied.
        EXPECT_TRUE(steadyDriver.Output(0, 1) != signal(0, 1) ||
                    steadyDriver.Output(1, 1) != signal(1, 1));
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
