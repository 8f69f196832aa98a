#include "Mirren/Audio/DSP/Algorithm/PeakBlockFollower.h"

#include "Mirren/Audio/DSP/Algorithm/PeakEnvelopeProc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

// Every length of block, whole pieces and pieces cut short alike, against the per-sample
// follower it stands for: the level after the block, the level after its first sample, the
// largest level and magnitude. The loudest sample sits in each part of a piece in turn (a
// whole piece sums its parts side by side), and the release runs from an instant fall to a
// fall slower than the mixer's meters.
TEST(PeakBlockFollowerTest, BlocksMatchThePerSampleFollower)
{
    constexpr double kRelativeTolerance = 2e-6;
    const struct
    {
        const char* name;
        std::function<float(int)> signal;
    } kSignals[] = {
        {"a tone",
         [](int position) { return static_cast<float>(0.3 * std::sin(0.03 * position)); }},
        {"a click that moves through the piece",
         [](int position) { return position % 71 == 0 ? -0.9f : 0.01f * (position % 5); }},
        {"bursts over silence",
         [](int position)
         {
             const uint32_t hashed = static_cast<uint32_t>(position) * 2654435761u;
             return position % 300 < 40
                        ? static_cast<float>((hashed >> 8) * (1.0 / 16777216.0) - 0.5) * 1.6f
                        : 0.0f;
         }},
    };
    const int32_t kLength = CPeakBlockFollower::kPieceSamples;
    for (const double releaseSamples : {0.0, 3.0, 40.0, 19200.0, 1e7})
    {
        PeakEnvelopeProc reference(1);
        reference.Setup(0.0, 0, releaseSamples);
        CPeakBlockFollower follower;
        follower.SetReleaseCoeff(reference.releaseCoeff);
        for (const auto& c : kSignals)
        {
            for (const int32_t count :
                 {1, 7, kLength - 1, kLength, kLength + 1, 2 * kLength, 3 * kLength + 20})
            {
                SCOPED_TRACE(std::string(c.name) + ", release " + std::to_string(releaseSamples) +
                             ", blocks of " + std::to_string(count));
                reference.ResetEnvelopes();
                double level = 0.0;
                std::vector<float> block(static_cast<size_t>(count));
                for (int32_t start = 0; start < 1400; start += count)
                {
                    double first = 0.0;
                    double maxLevel = 0.0;
                    float maxMagnitude = 0.0f;
                    for (int32_t index = 0; index < count; ++index)
                    {
                        const float sample = c.signal(start + index);
                        block[static_cast<size_t>(index)] = sample;
                        const double stepped = reference.Step(0, sample);
                        if (index == 0)
                            first = stepped;
                        maxLevel = std::max(maxLevel, stepped);
                        maxMagnitude = std::max(maxMagnitude, std::fabs(sample));
                    }
                    const double expected = reference.GetState(0).envelopeLevel;
                    const CPeakBlockFollower::CBlockLevels levels =
                        follower.Run(level, block.data(), count);
                    ASSERT_NEAR(levels.level, expected, kRelativeTolerance * expected) << start;
                    ASSERT_NEAR(levels.firstLevel, first, kRelativeTolerance * first) << start;
                    ASSERT_NEAR(levels.maxLevel, maxLevel, kRelativeTolerance * maxLevel) << start;
                    ASSERT_EQ(levels.maxMagnitude, maxMagnitude) << start;
                    // Carry the follower's own level, as its owners do.
                    level = levels.level;
                }
            }
        }
    }
}

// Release coefficients from an instant fall to none: the table of powers then holds only 1 and
// 0, or only 1 (no fall at all: the weights never shrink).
constexpr double kReleaseCoeffs[] = {0.0, 0.5, 0.9439, 0.99988, 0.999999999, 1.0};

// Samples of every range a whole block meets: silence, full scale, sums that round at every
// step, magnitudes below the normal range, and a loud run over near silence.
const struct
{
    const char* name;
    std::function<float(int)> signal;
} kBitSignals[] = {
    {"silence", [](int) { return 0.0f; }},
    {"full scale", [](int position) { return position % 3 == 0 ? 1.0f : -1.0f; }},
    {"random",
     [](int position)
     {
         const uint32_t hashed = static_cast<uint32_t>(position + 1) * 2654435761u;
         return static_cast<float>((hashed >> 8) * (2.0 / 16777216.0) - 1.0);
     }},
    {"denormal range",
     [](int position)
     {
         const uint32_t hashed = static_cast<uint32_t>(position + 7) * 2246822519u;
         return std::bit_cast<float>((hashed >> 9) | (position % 2 == 0 ? 0x80000000u : 0u));
     }},
    {"a loud run over near silence",
     [](int position) { return position % 200 < 23 ? 0.97f : 1e-7f * (position % 11); }},
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Samples outside the audio range, which the passes must still treat alike.
const struct
{
    const char* name;
    std::function<float(int)> signal;
} kOutOfRange[] = {
    {"an infinity", [](int position) { return position == 77 ? -kInfinity : 0.5f; }},
    // A NaN after the loudest sample of its lane, first among the samples of the first half
    // of a whole length, then among those of the second: the largest magnitude then depends
    // on the order of the comparisons.
    {"a NaN in the first half",
     [](int position)
     {
         const int offset = position % 64;
         return offset == 1 ? 0.9f : offset == 13 ? kNaN : 0.1f * (position % 5);
     }},
    {"a NaN in the second half",
     [](int position)
     {
         const int offset = position % 64;
         return offset == 1 ? 0.9f : offset == 45 ? kNaN : 0.1f * (position % 5);
     }},
    // A NaN last in its lane, which the largest magnitude keeps.
    {"a NaN last in its lane",
     [](int position) { return position % 64 == 62 ? kNaN : 0.1f * (position % 5); }},
};

// Every signal above, in range and out of it.
std::vector<std::pair<const char*, std::function<float(int)>>> AllSignals()
{
    std::vector<std::pair<const char*, std::function<float(int)>>> signals;
    for (const auto& c : kBitSignals)
        signals.emplace_back(c.name, c.signal);
    for (const auto& c : kOutOfRange)
        signals.emplace_back(c.name, c.signal);
    return signals;
}

std::vector<float> MakeSamples(const std::function<float(int)>& signal, int32_t count)
{
    std::vector<float> samples(static_cast<size_t>(count));
    for (int32_t index = 0; index < count; ++index)
        samples[static_cast<size_t>(index)] = signal(index);
    return samples;
}

void ExpectSameBits(const CPeakBlockFollower::CBlockLevels& actual,
                    const CPeakBlockFollower::CBlockLevels& expected)
{
    EXPECT_EQ(std::bit_cast<uint64_t>(actual.level), std::bit_cast<uint64_t>(expected.level))
        << actual.level << " vs " << expected.level;
    EXPECT_EQ(std::bit_cast<uint64_t>(actual.firstLevel),
              std::bit_cast<uint64_t>(expected.firstLevel))
        << actual.firstLevel << " vs " << expected.firstLevel;
    EXPECT_EQ(std::bit_cast<uint64_t>(actual.maxLevel), std::bit_cast<uint64_t>(expected.maxLevel))
        << actual.maxLevel << " vs " << expected.maxLevel;
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.maxMagnitude),
              std::bit_cast<uint32_t>(expected.maxMagnitude))
        << actual.maxMagnitude << " vs " << expected.maxMagnitude;
}

// A whole block of 64 samples, one single-precision operation at a time in the order the vector
// pass takes them: eight lanes of eight consecutive samples each, the sums of the lanes before
// each lane added at the end as two groups of four, then the double-precision levels. Any
// change in the order of the rounded operations moves the result off these bits.
CPeakBlockFollower::CBlockLevels WholeBlockByLanes(double level, const float* data,
                                                   double releaseCoeff)
{
    constexpr int kSamples = 64;
    float weights[kSamples];
    double power = 1.0;
    for (int exponent = 0; exponent < kSamples; ++exponent, power *= releaseCoeff)
    {
        const auto weight = static_cast<float>(power);
        weights[kSamples - 1 - exponent] = weight < 1e-30f ? 0.0f : weight;
    }
    const double startPower = power;
    const float fall = static_cast<float>(1.0 - releaseCoeff);
    float sums[8];
    float best[8];
    float largest = 0.0f;
    for (int lane = 0; lane < 8; ++lane)
    {
        sums[lane] = 0.0f;
        best[lane] = -HUGE_VALF;
        for (int step = 0; step < 8; ++step)
        {
            const int sample = 8 * lane + step;
            const float magnitude = std::fabs(data[sample]);
            largest = std::max(largest, magnitude);
            const float weighted = magnitude * weights[sample];
            sums[lane] += weighted;
            best[lane] = std::max(best[lane], weighted - fall * sums[lane]);
        }
    }
    // The sums of the lanes before each lane, in the order of two shifted additions per group.
    auto inclusive = [](const float* v, float* out)
    {
        const float once[4] = {v[0], v[1] + v[0], v[2] + v[1], v[3] + v[2]};
        out[0] = once[0];
        out[1] = once[1];
        out[2] = once[2] + once[0];
        out[3] = once[3] + once[1];
    };
    float lowInclusive[4];
    float highInclusive[4];
    inclusive(sums, lowInclusive);
    inclusive(sums + 4, highInclusive);
    float bestTerm = -HUGE_VALF;
    for (int lane = 0; lane < 4; ++lane)
    {
        highInclusive[lane] += lowInclusive[3];
        bestTerm = std::max(bestTerm, best[lane] - fall * (lowInclusive[lane] - sums[lane]));
        bestTerm =
            std::max(bestTerm, best[4 + lane] - fall * (highInclusive[lane] - sums[4 + lane]));
    }
    const double rest = static_cast<double>(fall) * highInclusive[3];
    const double fromStart = startPower * level + rest;
    const double ceiling = std::max(level, static_cast<double>(largest));
    CPeakBlockFollower::CBlockLevels expected;
    expected.level = std::max(std::min(std::max(fromStart, rest + bestTerm), ceiling),
                              static_cast<double>(std::fabs(data[kSamples - 1])));
    if (expected.level < 0x1p-1021)
        expected.level = 0.0;
    const double firstMagnitude = std::fabs(data[0]);
    expected.firstLevel =
        std::max(firstMagnitude, releaseCoeff * level + (1.0 - releaseCoeff) * firstMagnitude);
    if (expected.firstLevel < 0x1p-1021)
        expected.firstLevel = 0.0;
    expected.maxLevel = std::max(expected.firstLevel, static_cast<double>(largest));
    expected.maxMagnitude = largest;
    return expected;
}

// Blocks of whole 64-sample lengths carry their level from one length to the next exactly as
// the lane arithmetic above gives it, whatever the processor's vectors.
TEST(PeakBlockFollowerTest, WholeLengthsFollowTheirLaneArithmeticToTheBit)
{
    constexpr int32_t kLength = CPeakBlockFollower::kPieceSamples;
    for (const auto kernels : {EPeakFollowerKernels::kWidest, EPeakFollowerKernels::kBaseline})
    {
        for (const double releaseCoeff : kReleaseCoeffs)
        {
            CPeakBlockFollower follower(kernels);
            follower.SetReleaseCoeff(releaseCoeff);
            for (const auto& c : kBitSignals)
            {
                for (const double start : {0.0, 1e-300, 0.25, 1.0, 3.0})
                {
                    SCOPED_TRACE(std::string(c.name) + ", release " + std::to_string(releaseCoeff) +
                                 ", from " + std::to_string(start) +
                                 (follower.UsesAvx2() ? ", AVX2" : ", SSE2"));
                    const std::vector<float> samples = MakeSamples(c.signal, 8 * kLength);
                    for (const int32_t count : {kLength, 2 * kLength, 8 * kLength})
                    {
                        CPeakBlockFollower::CBlockLevels expected;
                        expected.level = start;
                        for (int32_t offset = 0; offset < count; offset += kLength)
                        {
                            const CPeakBlockFollower::CBlockLevels step = WholeBlockByLanes(
                                expected.level, samples.data() + offset, releaseCoeff);
                            if (offset == 0)
                                expected.firstLevel = step.firstLevel;
                            expected.level = step.level;
                            expected.maxLevel = std::max(expected.maxLevel, step.maxLevel);
                            expected.maxMagnitude =
                                std::max(expected.maxMagnitude, step.maxMagnitude);
                        }
                        SCOPED_TRACE("blocks of " + std::to_string(count));
                        ExpectSameBits(follower.Run(start, samples.data(), count), expected);
                    }
                }
            }
        }
    }
}

// A long block is its 64-sample lengths and its remainder taken in turn, each from the level the
// one before it left: the same bits, so that an owner may split a block anywhere on a 64-sample
// boundary.
TEST(PeakBlockFollowerTest, ALongBlockIsItsLengthsInTurn)
{
    constexpr int32_t kLength = CPeakBlockFollower::kPieceSamples;
    for (const double releaseCoeff : kReleaseCoeffs)
    {
        CPeakBlockFollower follower;
        follower.SetReleaseCoeff(releaseCoeff);
        for (const auto& c : kBitSignals)
        {
            for (const int32_t count :
                 {kLength + 1, 2 * kLength + 9, 5 * kLength + 63, 24 * kLength})
            {
                SCOPED_TRACE(std::string(c.name) + ", release " + std::to_string(releaseCoeff) +
                             ", blocks of " + std::to_string(count));
                const std::vector<float> samples = MakeSamples(c.signal, count);
                CPeakBlockFollower::CBlockLevels expected;
                expected.level = 0.5;
                for (int32_t offset = 0; offset < count; offset += kLength)
                {
                    const CPeakBlockFollower::CBlockLevels step = follower.Run(
                        expected.level, samples.data() + offset, std::min(kLength, count - offset));
                    if (offset == 0)
                        expected.firstLevel = step.firstLevel;
                    expected.level = step.level;
                    expected.maxLevel = std::max(expected.maxLevel, step.maxLevel);
                    expected.maxMagnitude = std::max(expected.maxMagnitude, step.maxMagnitude);
                }
                ExpectSameBits(follower.Run(0.5, samples.data(), count), expected);
            }
        }
    }
}

// Where the processor has AVX2, its pass and the SSE2 pass give the same bits for every block
// length, samples outside the audio range (infinities, NaN) included.
TEST(PeakBlockFollowerTest, BothVectorPassesGiveTheSameBits)
{
    CPeakBlockFollower widest(EPeakFollowerKernels::kWidest);
    CPeakBlockFollower baseline(EPeakFollowerKernels::kBaseline);
    ASSERT_FALSE(baseline.UsesAvx2());
    if (!widest.UsesAvx2())
        GTEST_SKIP() << "the processor lacks AVX2";
    constexpr int32_t kLength = CPeakBlockFollower::kPieceSamples;
    const auto signals = AllSignals();
    for (const double releaseCoeff : kReleaseCoeffs)
    {
        widest.SetReleaseCoeff(releaseCoeff);
        baseline.SetReleaseCoeff(releaseCoeff);
        for (const auto& [name, signal] : signals)
        {
            const std::vector<float> samples = MakeSamples(signal, 16 * kLength + 5);
            for (const int32_t count : {1, 9, kLength, kLength + 3, 8 * kLength, 16 * kLength + 5})
            {
                for (const double start : {0.0, 0.7, 2.0})
                {
                    SCOPED_TRACE(std::string(name) + ", release " + std::to_string(releaseCoeff) +
                                 ", blocks of " + std::to_string(count) + ", from " +
                                 std::to_string(start));
                    ExpectSameBits(widest.Run(start, samples.data(), count),
                                   baseline.Run(start, samples.data(), count));
                }
            }
        }
    }
}

// A stereo pair run together gives each channel the bits of its own run, whichever pass, for
// every length: whole lengths side by side, and the samples past them.
TEST(PeakBlockFollowerTest, APairGivesEachChannelItsOwnBits)
{
    constexpr int32_t kLength = CPeakBlockFollower::kPieceSamples;
    const std::function<float(int)>& random = kBitSignals[2].signal;
    const std::function<float(int)> right = [&](int position) { return random(position + 9000); };
    const auto signals = AllSignals();
    for (const auto kernels : {EPeakFollowerKernels::kWidest, EPeakFollowerKernels::kBaseline})
    {
        for (const double releaseCoeff : kReleaseCoeffs)
        {
            CPeakBlockFollower follower(kernels);
            follower.SetReleaseCoeff(releaseCoeff);
            for (const auto& [name, left] : signals)
            {
                for (const int32_t count :
                     {1, 9, kLength, kLength + 3, 8 * kLength, 16 * kLength + 5})
                {
                    SCOPED_TRACE(std::string(name) + ", release " + std::to_string(releaseCoeff) +
                                 ", blocks of " + std::to_string(count) +
                                 (follower.UsesAvx2() ? ", AVX2" : ", SSE2"));
                    const std::vector<float> first = MakeSamples(left, count);
                    // The second channel loud at first and silent after it, so that its level falls
                    // while the first channel's rises.
                    std::vector<float> second = MakeSamples(right, count);
                    std::fill(second.begin() + std::min(count, 70), second.end(), 0.0f);
                    const std::array<CPeakBlockFollower::CBlockLevels, 2> pair =
                        follower.RunPair({0.3, 0.9}, {first.data(), second.data()}, count);
                    ExpectSameBits(pair[0], follower.Run(0.3, first.data(), count));
                    ExpectSameBits(pair[1], follower.Run(0.9, second.data(), count));
                }
            }
        }
    }
}

// More release times than the process's store holds tables for: the first ones get shared
// tables, the later ones their own; each follower, and a second one of the same time, follows
// its own time (the per-sample follower's level), whichever tables it reads.
TEST(PeakBlockFollowerTest, SharedAndOwnTablesFollowTheirOwnRelease)
{
    constexpr int32_t kCount = 3 * CPeakBlockFollower::kPieceSamples + 20;
    const std::vector<float> samples = MakeSamples(kBitSignals[2].signal, kCount);
    int32_t shared = 0;
    int32_t own = 0;
    for (int32_t index = 0; index < 40; ++index)
    {
        const double releaseSamples = 50.0 + 131.0 * index;
        SCOPED_TRACE(releaseSamples);
        PeakEnvelopeProc reference(1);
        reference.Setup(0.0, 0, releaseSamples);
        double expected = 0.0;
        for (const float sample : samples)
            expected = reference.Step(0, sample);
        CPeakBlockFollower follower;
        follower.SetReleaseCoeff(reference.releaseCoeff);
        CPeakBlockFollower second;
        second.SetReleaseCoeff(reference.releaseCoeff);
        EXPECT_EQ(second.HasSharedTables(), follower.HasSharedTables());
        (follower.HasSharedTables() ? shared : own) += 1;
        const double level = follower.Run(0.0, samples.data(), kCount).level;
        EXPECT_NEAR(level, expected, 2e-6 * expected);
        ExpectSameBits(second.Run(0.0, samples.data(), kCount),
                       follower.Run(0.0, samples.data(), kCount));
    }
    EXPECT_GT(shared, 0);
    EXPECT_GT(own, 0);
}

// A copy, and an assignment, keep the source's results after the source moves to another
// release time: shared tables stay shared, own tables are copied, not pointed at.
TEST(PeakBlockFollowerTest, CopiesKeepTheirTablesWhenTheSourceChanges)
{
    constexpr int32_t kCount = 2 * CPeakBlockFollower::kPieceSamples + 5;
    const std::vector<float> samples = MakeSamples(kBitSignals[2].signal, kCount);
    // Fill the store, so that the last coefficients get tables of their own.
    std::vector<CPeakBlockFollower> fillers(40);
    for (size_t index = 0; index < fillers.size(); ++index)
        fillers[index].SetReleaseCoeff(0.5 + 0.011 * static_cast<double>(index));
    // Every follower starts at 0, whose tables the first one shared.
    for (const double releaseCoeff : {0.0, 0.4321})
    {
        CPeakBlockFollower source;
        source.SetReleaseCoeff(releaseCoeff);
        SCOPED_TRACE(releaseCoeff);
        ASSERT_EQ(source.HasSharedTables(), releaseCoeff == 0.0);
        const CPeakBlockFollower::CBlockLevels expected = source.Run(0.2, samples.data(), kCount);
        const CPeakBlockFollower copy(source);
        CPeakBlockFollower assigned;
        assigned = source;
        EXPECT_EQ(copy.HasSharedTables(), source.HasSharedTables());
        EXPECT_EQ(assigned.HasSharedTables(), source.HasSharedTables());
        source.SetReleaseCoeff(0.1234);
        ExpectSameBits(copy.Run(0.2, samples.data(), kCount), expected);
        ExpectSameBits(assigned.Run(0.2, samples.data(), kCount), expected);
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
