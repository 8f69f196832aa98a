// The squared-taper level: the unity copy, the taper, ramps in level and the extra outputs.
#include "Mirren/Audio/DSP/Filters/Level.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

// Values whose products with a gain below 1 are not themselves, with a subnormal among them.
float LevelSignal(int channel, int sample)
{
    // 1e-40 lies below the smallest normal float, about 1.18e-38, so a copy that flushes
    // subnormals to zero on the way changes this sample and fails the bit comparison.
    if (sample == 3)
        return 1e-40f;
    // The remainder runs from 0 to 10, so these values lie between -1.7 and about 2.0. The channel
    // shifts the pattern by 3: sample 0 is -1.7 on channel 0 and about -0.59 on channel 1, so
    // exchanged channels would show.
    return 0.37f * static_cast<float>((sample * 7 + channel * 3) % 11) - 1.7f;
}

// No level is set, so this also relies on the default of 100. Comparing bits is stricter than
// comparing floats, where 0.0 and -0.0 count as equal.
TEST(LevelTest, FullLevelIsABitIdenticalCopy)
{
    CLevel level(2);
    CEffectTestDriver driver(level);
    driver.Initialize();
    driver.SetInputSignal(LevelSignal);
    driver.Process(16);
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < 16; ++sample)
            EXPECT_EQ(std::bit_cast<uint32_t>(driver.Output(channel, sample)),
                      std::bit_cast<uint32_t>(LevelSignal(channel, sample)));
}

TEST(LevelTest, TaperSquaresTheLevel)
{
    // A percentage p gives a gain of (p / 100) squared, so 50 gives 0.25. The gain for 10 is
    // written as 0.1 * 0.1 because that product, rounded as a double, is not the double 0.01, and
    // the check below is exact.
    const struct
    {
        double percent;
        double gain;
    } kCases[] = {{50.0, 0.25}, {10.0, 0.1 * 0.1}, {0.0, 0.0}, {100.0, 1.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.percent);
        CLevel level(1);
        CEffectTestDriver driver(level);
        // The level is set before Initialize, and the first sample must already have the final
        // gain, with no ramp from the default.
        driver.SetParam(0, c.percent);
        driver.Initialize();
        driver.SetInputSignal([](int, int) { return 1.0f; });
        driver.Process(4);
        EXPECT_EQ(level.GetGain(), c.gain);
        for (int sample = 0; sample < 4; ++sample)
            EXPECT_EQ(driver.Output(0, sample), static_cast<float>(c.gain));
    }
}

TEST(LevelTest, RampRisesLinearlyInLevelAndEndsOnExactlyOne)
{
    constexpr int kBlock = 100;
    CLevel level(1);
    CEffectTestDriver driver(level);
    driver.SetParam(0, 0.0);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });
    // This block at level 0 gives the next one a settled starting point to ramp from.
    driver.Process(kBlock);
    driver.SetParam(0, 100.0);
    driver.Process(kBlock, true);
    // Sample s plays the level reached after s steps of 1 / 100.
    for (int sample = 0; sample < kBlock; ++sample)
    {
        // Sample 50 plays level 0.5, so the output is 0.25. The last sample, 99, still plays
        // 0.9801, so the end of the ramp shows in GetGain and not in this block.
        const double amplitude = sample / 100.0;
        EXPECT_NEAR(driver.Output(0, sample), amplitude * amplitude, 1e-6) << sample;
    }
    // Adding 0.01 a hundred times in doubles does not give exactly 1, so the end value has to be
    // met exactly for the next block to be a bit-identical copy.
    EXPECT_EQ(level.GetGain(), 1.0);
    // The block after the ramp is a plain copy again.
    driver.SetInputSignal(LevelSignal);
    driver.Process(8);
    for (int sample = 0; sample < 8; ++sample)
        EXPECT_EQ(std::bit_cast<uint32_t>(driver.Output(0, sample)),
                  std::bit_cast<uint32_t>(LevelSignal(0, sample)));
}

TEST(LevelTest, ExtraOutputsReadZero)
{
    // Full level and half level are both tried because unity gain is a plain copy while 50 needs a
    // multiplication.
    for (const double percent : {100.0, 50.0})
    {
        SCOPED_TRACE(percent);
        CLevel level(2);
        CEffectTestDriver driver(level);
        driver.SetParam(0, percent);
        driver.Initialize(1, 2);
        driver.SetInputSignal([](int, int) { return 0.5f; });
        driver.Process(4);
        for (int sample = 0; sample < 4; ++sample)
        {
            // At 50 the input 0.5 is scaled by 0.25 to 0.125, and at 100 it stays 0.5.
            EXPECT_EQ(driver.Output(0, sample), static_cast<float>(0.5 * percent * percent / 1e4));
            EXPECT_EQ(driver.Output(1, sample), 0.0f);
        }
    }
}

TEST(LevelTest, DescriptionAndSlopeLimit)
{
    CLevel level(3);
    // This stops the test on a mismatch, since GetAt(0) below needs the one entry.
    ASSERT_EQ(level.GetInputParamsInfo().GetCount(), 1);
    const DataModel::Objects::IConstParamInfo& info = level.GetInputParamsInfo().GetAt(0);
    EXPECT_STREQ(info.GetName(), "Level");
    EXPECT_EQ(info.GetDefault(), 100.0);
    EXPECT_STREQ(level.GetProductInfo()->GetName(), "Level");
    // A copy keeps the level it had.
    CEffectTestDriver driver(level);
    driver.SetParam(0, 50.0);
    driver.Initialize();
    // The unique_ptr takes ownership of the pointer Clone returns. The cast to a reference below
    // throws if the copy is of another type, which fails the test.
    std::unique_ptr<IFilter> clone(level.Clone());
    EXPECT_EQ(dynamic_cast<CLevel&>(*clone).GetGain(), 0.25);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
