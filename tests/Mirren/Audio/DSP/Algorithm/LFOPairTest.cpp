// The oscillator pair: its two shapes, the weight that mixes them, and the advancing and the
// still reads agreeing on the same positions.
#include "Mirren/Audio/DSP/Algorithm/LFOPair.h"

#include "Mirren/Audio/DSP/Algorithm/LFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

constexpr int32_t kLFOPairSize = 4096;

struct CPair
{
    CLFO lfoA{kLFOPairSize};
    CLFO lfoB{kLFOPairSize};

    CPair() { FillLFOPair(lfoA, lfoB); }
};

TEST(LFOPairTest, ShapesAreTheCosineAndThePeakedCosine)
{
    const CPair pair;
    for (const double x : {0.0, 0.125, 0.25, 0.4, 0.5, 0.75, 0.9})
    {
        SCOPED_TRACE(x);
        const double position = x * kLFOPairSize;
        const double centred = 2.0 * x - 1.0;
        EXPECT_NEAR(pair.lfoA.ValueAt(position), std::cos(2.0 * std::numbers::pi * x), 1e-6);
        EXPECT_NEAR(pair.lfoB.ValueAt(position),
                    -std::cos(std::numbers::pi * std::pow(centred, 4.0)), 1e-6);
    }
    // Both start at the top and reach the bottom at half a cycle.
    EXPECT_FLOAT_EQ(pair.lfoA.ValueAt(0.0), 1.0);
    EXPECT_FLOAT_EQ(pair.lfoB.ValueAt(0.0), 1.0);
    EXPECT_FLOAT_EQ(pair.lfoA.ValueAt(kLFOPairSize / 2), -1.0);
    EXPECT_FLOAT_EQ(pair.lfoB.ValueAt(kLFOPairSize / 2), -1.0);
}

TEST(LFOPairTest, WeightMixesTheShapes)
{
    // Three tenths of a cycle in: lfoA is near its zero crossing while lfoB is near its floor, so
    // every weight gives a distinct value.
    const CPair pair;
    const double position = kLFOPairSize * 0.3;
    const auto a = static_cast<float>(pair.lfoA.ValueAt(position));
    const auto b = static_cast<float>(pair.lfoB.ValueAt(position));
    ASSERT_GT(std::fabs(a - b), 0.1f);
    const struct
    {
        float weight;
        float expected;
    } kCases[] = {
        {0.0f, a},                   // lfoA alone
        {1.0f, -b},                  // lfoB alone, inverted
        {-1.0f, b},                  // lfoB alone
        {0.5f, 0.5f * a - 0.5f * b}, // halfway
        {-0.25f, 0.75f * a + 0.25f * b},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.weight);
        EXPECT_FLOAT_EQ(PeekLFOPair(pair.lfoA, pair.lfoB, c.weight, position, position),
                        c.expected);
    }
}

TEST(LFOPairTest, ReadUsesEachOscillatorsOwnPositionThenAdvancesBoth)
{
    CPair pair;
    pair.lfoA.phase = 100.0;
    pair.lfoA.offset = 30.0;
    pair.lfoA.increment = 2.0;
    pair.lfoB.phase = 500.0;
    pair.lfoB.offset = kLFOPairSize * 0.5;
    pair.lfoB.increment = 3.0;
    const double extraSamples = 7.0;
    const float weight = 0.4f;
    const double positionA = 100.0 + 30.0 + 2.0 * extraSamples;
    const double positionB = 500.0 + kLFOPairSize * 0.5 + 3.0 * extraSamples;
    const float expected = PeekLFOPair(pair.lfoA, pair.lfoB, weight, positionA, positionB);

    EXPECT_EQ(ReadLFOPair(pair.lfoA, pair.lfoB, weight, extraSamples), expected);
    EXPECT_EQ(pair.lfoA.phase, 102.0);
    EXPECT_EQ(pair.lfoB.phase, 503.0);
    // The peek left both where they were; the next read starts one increment later.
    const float next = PeekLFOPair(pair.lfoA, pair.lfoB, weight, positionA + 2.0, positionB + 3.0);
    EXPECT_EQ(ReadLFOPair(pair.lfoA, pair.lfoB, weight, extraSamples), next);
}

TEST(LFOPairTest, ReadOverACycleFollowsTheMix)
{
    // Swing +100 % reads lfoB half a cycle later, inverted: a full cycle of reads is then
    // -lfoB shifted by half a cycle at every sample.
    CPair pair;
    const double increment = kLFOPairSize / 64.0;
    pair.lfoA.increment = increment;
    pair.lfoB.increment = increment;
    pair.lfoB.offset = kLFOPairSize * 0.5;
    for (int32_t sample = 0; sample < 64; ++sample)
    {
        SCOPED_TRACE(sample);
        const double x = std::fmod(sample / 64.0 + 0.5, 1.0);
        const double expected = std::cos(std::numbers::pi * std::pow(2.0 * x - 1.0, 4.0));
        EXPECT_NEAR(ReadLFOPair(pair.lfoA, pair.lfoB, 1.0f, 0.0), expected, 1e-5);
    }
}

TEST(LFOPairTest, WeightIsSinglePrecisionWithoutSubnormals)
{
    EXPECT_EQ(LFOPairWeight(0.25), 0.25f);
    EXPECT_EQ(LFOPairWeight(-1.0), -1.0f);
    EXPECT_EQ(LFOPairWeight(0.1), 0.1f);
    EXPECT_EQ(LFOPairWeight(1e-40), 0.0f);
    EXPECT_EQ(LFOPairWeight(-1e-39), 0.0f);
    EXPECT_FALSE(std::signbit(LFOPairWeight(-1e-39)));
}

TEST(LFOPairTest, PairWithoutTablesReadsZeroAndStillAdvances)
{
    CLFO lfoA(0);
    CLFO lfoB(0);
    FillLFOPair(lfoA, lfoB);
    lfoA.increment = 1.0;
    lfoB.increment = 1.0;
    EXPECT_EQ(ReadLFOPair(lfoA, lfoB, 0.5f, 0.0), 0.0f);
    EXPECT_EQ(lfoA.phase, 1.0);
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
