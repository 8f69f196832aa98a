// Below 44.1 kHz the frequency ranges of the biquad filters reach beyond the Nyquist frequency:
// every design must still place its poles inside the unit circle.
#include "Mirren/Audio/DSP/Filters/BandFilter.h"
#include "Mirren/Audio/DSP/Filters/HighShelfFilter.h"
#include "Mirren/Audio/DSP/Filters/LowShelfFilter.h"
#include "Mirren/Audio/DSP/Filters/PeakFilter.h"
#include "Mirren/Audio/DSP/Filters/ResonantHighPassFilter.h"
#include "Mirren/Audio/DSP/Filters/ResonantLowPassFilter.h"
#include "Mirren/Audio/DSP/Filters/SimpleMultiModeFilter.h"

#include "BiquadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace BiquadFrequencyLimitTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

// Both roots of z² - a1·z - a2 strictly inside the unit circle.
[[nodiscard]] bool IsStable(const Functions::BiquadCoefficients& c)
{
    // The first condition bounds the product of the roots and the second their sum, which together
    // cover real and complex pairs. A NaN coefficient makes a comparison false, so it counts as
    // unstable.
    return std::abs(c.outputCoeff2) < 1.0 && std::abs(c.outputCoeff1) < 1.0 - c.outputCoeff2;
}

// Designs each filter at 65 frequencies for 17 settings and two sample rates, 2210 designs in all,
// and reads the coefficients without processing a block.
TEST(BiquadFrequencyLimitTest, EveryFrequencyOfTheRangeIsStableAtLowSampleRates)
{
    using Values = std::vector<std::vector<double>>;
    const struct
    {
        const char* name;
        std::function<CBiquadFilter*()> make;
        int frequencyParam;
        double lowestHz;
        // Settings of the other parameters, by index, frequency slot left at 0.
        Values settings;
    } kCases[] = {
        {"low-pass",
         [] { return new CResonantLowPassFilter({1}); },
         0,
         20.0,
         {{0.0, -3.0}, {0.0, 20.0}}},
        {"high-pass",
         [] { return new CResonantHighPassFilter({1}); },
         0,
         20.0,
         {{0.0, -3.0}, {0.0, 20.0}}},
        {"band-pass", [] { return new CBandFilter({1}); }, 0, 20.0, {{0.0, 0.01}, {0.0, 5.0}}},
        {"peak",
         [] { return new CPeakFilter({1}); },
         0,
         20.0,
         {{0.0, 0.01, 40.0}, {0.0, 5.0, -40.0}, {0.0, 1.0, 40.0}}},
        {"multimode",
         [] { return new CSimpleMultiModeFilter({1}); },
         1,
         20.0,
         {{0.0, 0.0, 100.0}, {1.0, 0.0, 0.0}, {2.0, 0.0, 100.0}, {3.0, 0.0, 0.0}}},
        {"low shelf",
         [] { return new CLowShelfFilter({1}); },
         0,
         10.0,
         {{0.0, 40.0}, {0.0, -40.0}}},
        {"high shelf",
         [] { return new CHighShelfFilter({1}); },
         0,
         10.0,
         {{0.0, 40.0}, {0.0, -40.0}}},
    };
    // 64 steps give 65 frequencies, since both ends of the range are visited.
    constexpr int kSteps = 64;
    for (const auto& c : kCases)
    {
        // The Nyquist frequencies are 11025 Hz and 16000 Hz, so the upper part of each sweep lies
        // beyond them.
        for (const double sampleRate : {22050.0, 32000.0})
        {
            for (const std::vector<double>& setting : c.settings)
            {
                for (int step = 0; step <= kSteps; ++step)
                {
                    // Geometric spacing from lowestHz at step 0 to 22000 Hz at step 64. For a
                    // lowest frequency of 20 Hz, step 32 gives 20 × sqrt(1100), about 663 Hz.
                    const double frequencyHz =
                        c.lowestHz * std::pow(22000.0 / c.lowestHz, double(step) / kSteps);
                    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(sampleRate) + " " +
                                 std::to_string(frequencyHz) + " " + std::to_string(setting[1]));
                    // Each design gets a new filter, so nothing carries over from the frequency
                    // before. The filter is declared ahead of the driver that refers to it and
                    // therefore outlives it.
                    const std::unique_ptr<CBiquadFilter> filter(c.make());
                    CEffectTestDriver driver(*filter);
                    for (size_t index = 0; index < setting.size(); ++index)
                        driver.SetParam(int(index), setting[index]);
                    // This has to follow the loop, which has just written the placeholder 0 into
                    // the frequency slot. Initialize comes last so that the design sees the
                    // complete settings.
                    driver.SetParam(c.frequencyParam, frequencyHz);
                    driver.Initialize(1, 1, 256, -1, sampleRate);
                    const Functions::BiquadCoefficients& coefficients = filter->GetCoefficients();
                    ASSERT_TRUE(IsStable(coefficients))
                        << coefficients.outputCoeff1 << " " << coefficients.outputCoeff2;
                    // The stability check reads only the feedback coefficients, so an infinite or
                    // NaN feedforward coefficient needs its own check.
                    ASSERT_TRUE(std::isfinite(coefficients.inputCoeff0) &&
                                std::isfinite(coefficients.inputCoeff1) &&
                                std::isfinite(coefficients.inputCoeff2));
                }
            }
        }
    }
}

// Compares a request of 22000 Hz with a request of exactly the limit, then runs audio through the
// limited filter.
TEST(BiquadFrequencyLimitTest, FrequenciesAboveTheLimitDesignTheLimit)
{
    // At 32 kHz everything from 0.499 × 32000 = 15968 Hz up gives the same section.
    CResonantLowPassFilter limited({1});
    CEffectTestDriver driver(limited);
    driver.SetParam(0, 22000.0);
    driver.SetParam(1, 6.0);
    driver.Initialize(1, 1, 256, -1, 32000.0);
    CResonantLowPassFilter atLimit({1});
    CEffectTestDriver limitDriver(atLimit);
    limitDriver.SetParam(0, 0.499 * 32000.0);
    limitDriver.SetParam(1, 6.0);
    limitDriver.Initialize(1, 1, 256, -1, 32000.0);
    // The comparison is exact: both requests must reach the design as the same frequency, not
    // merely as close ones.
    EXPECT_EQ(limited.GetCoefficients(), atLimit.GetCoefficients());
    // A sine through the limited filter stays bounded.
    driver.SetInputSignal([](int, int sample) { return std::sin(2.9f * float(sample)); });
    // 2.9 radians per sample is about 14770 Hz at 32 kHz, close below the limit. The sample index
    // restarts with each block, so the sine jumps back to phase zero every 256 samples and excites
    // the filter anew. The bound of 100 is 40 dB above the input's amplitude.
    for (int block = 0; block < 100; ++block)
    {
        driver.Process(256);
        for (int sample = 0; sample < 256; ++sample)
            ASSERT_LT(std::abs(driver.Output(0, sample)), 100.0f);
    }
}

} // namespace
} // namespace BiquadFrequencyLimitTests
} // namespace Mirren::Audio::DSP::Filters
