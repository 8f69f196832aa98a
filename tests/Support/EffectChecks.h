// Checks that every frame-by-frame effect runs over its own table of settings: silence decays
// to exact zeros without subnormal floats, extreme settings stay finite, and a ramped parameter
// makes no step that a jump would. Built on the effect test driver.
#pragma once

#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace Mirren::Testing
{

// What a run of blocks wrote to the outputs.
struct COutputScan
{
    bool finite = true;
    bool subnormal = false;
    // Whether the last block wrote exact zeros on every output.
    bool lastBlockZero = true;
    // Largest sample-to-sample step on output 0 across all blocks.
    double largestStep = 0.0;
    // The last sample of output 0.
    double lastOutput = 0.0;
};

// Runs blocks of blockSize, the input from signal(channel, absolute sample), and scans every
// output sample. A finite previousOutput is the sample before the first, so that a change at
// the block boundary counts as a step.
template<class Signal>
COutputScan RunAndScan(CEffectTestDriver& driver, int blocks, int blockSize, Signal signal,
                       bool ramp = false,
                       double previousOutput = std::numeric_limits<double>::quiet_NaN())
{
    COutputScan scan;
    double previous = previousOutput;
    bool hasPrevious = std::isfinite(previousOutput);
    for (int block = 0; block < blocks; ++block)
    {
        const int start = block * blockSize;
        driver.SetInputSignal([&signal, start](int channel, int sample)
                              { return signal(channel, start + sample); });
        driver.Process(blockSize, ramp);
        scan.lastBlockZero = true;
        for (int channel = 0; channel < driver.GetOutputsCount(); ++channel)
        {
            for (int sample = 0; sample < blockSize; ++sample)
            {
                const float value = driver.Output(channel, sample);
                const uint32_t exponent = std::bit_cast<uint32_t>(value) & 0x7F800000u;
                scan.finite = scan.finite && std::isfinite(value);
                scan.subnormal = scan.subnormal || (exponent == 0 && value != 0.0f);
                scan.lastBlockZero = scan.lastBlockZero && value == 0.0f;
                if (channel != 0)
                    continue;
                if (hasPrevious)
                    scan.largestStep = std::max(scan.largestStep, std::fabs(value - previous));
                previous = value;
                hasPrevious = true;
                scan.lastOutput = value;
            }
        }
    }
    return scan;
}

// Full-scale white noise, the same for every run.
class CNoise
{
public:
    float operator()(int channel, int sample) const
    {
        std::minstd_rand generator(static_cast<uint32_t>(sample * 16 + channel + 1));
        return std::uniform_real_distribution<float>(-1.0f, 1.0f)(generator);
    }
};

// A full-scale step: 0 for the first sample, 1 from then on.
inline float FullScaleStep(int, int sample)
{
    return sample == 0 ? 0.0f : 1.0f;
}

// A busy signal within -0.15 to 0.15, the same for every run: a 23-step pattern, shifted per
// channel, so that every sample is told apart from its neighbours.
inline float PatternSignal(int channel, int sample)
{
    return 0.013f * static_cast<float>((sample * 5 + channel * 7) % 23) - 0.15f;
}

// A sine of the given frequency and amplitude at the driver's rate.
struct CSine
{
    double frequency = 100.0;
    double amplitude = 0.5;

    float operator()(int, int sample) const
    {
        return static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * sample /
                                                       CEffectTestDriver::kSampleRate));
    }
    // The largest sample-to-sample step of the sine itself.
    [[nodiscard]] double LargestStep() const
    {
        return amplitude * 2.0 *
               std::sin(std::numbers::pi * frequency / CEffectTestDriver::kSampleRate);
    }
};

// After a second of noise, silence decays to exact zeros within the given number of blocks and
// no output is ever subnormal or not finite.
inline void ExpectSilenceDecaysToZero(CEffectTestDriver& driver, int silentBlocks,
                                      int blockSize = 512)
{
    const COutputScan loud = RunAndScan(driver, 94, blockSize, CNoise());
    EXPECT_TRUE(loud.finite);
    EXPECT_FALSE(loud.subnormal);
    const COutputScan quiet =
        RunAndScan(driver, silentBlocks, blockSize, [](int, int) { return 0.0f; });
    EXPECT_TRUE(quiet.finite);
    EXPECT_FALSE(quiet.subnormal);
    EXPECT_TRUE(quiet.lastBlockZero);
}

// Ten seconds of noise and then of a full-scale step give finite outputs and no subnormals.
inline void ExpectFiniteForTenSeconds(CEffectTestDriver& driver, int blockSize = 512)
{
    const int blocks = static_cast<int>(10.0 * CEffectTestDriver::kSampleRate) / blockSize;
    const COutputScan noise = RunAndScan(driver, blocks, blockSize, CNoise());
    EXPECT_TRUE(noise.finite);
    EXPECT_FALSE(noise.subnormal);
    const COutputScan step = RunAndScan(driver, blocks, blockSize, FullScaleStep);
    EXPECT_TRUE(step.finite);
    EXPECT_FALSE(step.subnormal);
}

} // namespace Mirren::Testing
