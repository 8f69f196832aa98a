// The Mersenne Twister: the published sequence for a seed, the clock seed, and the scaling of
// outputs into ranges at their ends.
#include "Mirren/CoreUtilities/RandomGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <random>

namespace
{

using Mirren::CoreUtilities::CRandomGenerator;

constexpr uint32_t kLargestOutput = UINT32_MAX;

TEST(RandomGeneratorTest, TheTenThousandthOutputOfTheDefaultSeedIsThePublishedValue)
{
    // The check value published with the generator for the seed 5489.
    CRandomGenerator generator(5489u);
    uint32_t output = 0;
    for (int i = 0; i < 10000; ++i)
        output = generator.NextInt();
    EXPECT_EQ(output, 4123659995u);
}

TEST(RandomGeneratorTest, MatchesTheStandardGeneratorForTheSameSeed)
{
    for (const uint32_t seed : {0u, 1u, 5489u, 1700000000u, UINT32_MAX})
    {
        SCOPED_TRACE(seed);
        CRandomGenerator generator(seed);
        std::mt19937 reference(seed);
        // Past two regenerations of the state.
        for (int i = 0; i < 1500; ++i)
            ASSERT_EQ(generator.NextInt(), reference()) << "output " << i;
    }
}

TEST(RandomGeneratorTest, TheClockSeedIsTheTimeModuloTwoToTheThirtyTwoMinusOne)
{
    const struct
    {
        std::time_t seconds;
        uint32_t seed;
    } kCases[] = {
        {0, 0u},          {1700000000, 1700000000u}, {4294967294, 4294967294u},
        {4294967295, 0u}, {4294967296, 1u},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(CRandomGenerator::GetClockSeed(c.seconds), c.seed);
    }
}

TEST(RandomGeneratorTest, GeneratorsMadeInTheSameSecondGiveTheSameSequence)
{
    // Retried only in the rare case that the clock ticks between the two readings.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const std::time_t before = std::time(nullptr);
        CRandomGenerator first;
        CRandomGenerator second;
        if (std::time(nullptr) != before)
            continue;
        CRandomGenerator expected(CRandomGenerator::GetClockSeed(before));
        for (int i = 0; i < 700; ++i)
        {
            const uint32_t output = first.NextInt();
            ASSERT_EQ(second.NextInt(), output);
            ASSERT_EQ(expected.NextInt(), output);
        }
        return;
    }
    FAIL() << "the clock ticked during every attempt";
}

TEST(RandomGeneratorTest, ScalingReachesBothEndsOfTheRange)
{
    EXPECT_EQ(CRandomGenerator::ToDouble(0, 0.0, 1.0), 0.0);
    EXPECT_EQ(CRandomGenerator::ToDouble(kLargestOutput, 0.0, 1.0), 1.0);
    EXPECT_EQ(CRandomGenerator::ToDouble(0, -2.0, 6.0), -2.0);
    EXPECT_EQ(CRandomGenerator::ToDouble(kLargestOutput, -2.0, 6.0), 6.0);
    EXPECT_NEAR(CRandomGenerator::ToDouble(kLargestOutput / 2, -2.0, 6.0), 2.0, 1e-8);

    EXPECT_EQ(CRandomGenerator::ToFloat(0, 0.0f, 1.0f), 0.0f);
    // The largest outputs round up to 2^32 as floats, which reaches the end of the range.
    EXPECT_EQ(CRandomGenerator::ToFloat(kLargestOutput, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(CRandomGenerator::ToFloat(kLargestOutput - 100, -3.0f, 5.0f), 5.0f);
    // 2^31 is exactly the middle.
    EXPECT_EQ(CRandomGenerator::ToFloat(2147483648u, -3.0f, 5.0f), 1.0f);
    // The largest output that stays below 2^32 as a float: 2^32 - 256.
    EXPECT_LT(CRandomGenerator::ToFloat(4294967040u, 0.0f, 1.0f), 1.0f);
}

TEST(RandomGeneratorTest, NextFloatAndNextDoubleScaleTheNextOutputs)
{
    CRandomGenerator generator(42u);
    CRandomGenerator reference(42u);
    for (int i = 0; i < 100; ++i)
    {
        const float f = generator.NextFloat(10.0f, 20.0f);
        EXPECT_EQ(f, CRandomGenerator::ToFloat(reference.NextInt(), 10.0f, 20.0f));
        EXPECT_GE(f, 10.0f);
        EXPECT_LE(f, 20.0f);
        const double d = generator.NextDouble(-1.0, 1.0);
        EXPECT_EQ(d, CRandomGenerator::ToDouble(reference.NextInt(), -1.0, 1.0));
        EXPECT_GE(d, -1.0);
        EXPECT_LE(d, 1.0);
    }
}

} // namespace
