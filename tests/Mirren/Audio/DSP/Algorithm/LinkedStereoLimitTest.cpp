// The linked stereo limiter's block passes against the frame law taken one frame at a time, and
// the streams it leaves to the caller.
#include "Mirren/Audio/DSP/Algorithm/LinkedStereoLimit.h"

#include "Mirren/Audio/DSP/Algorithm/PeakBlockFollower.h"
#include "Mirren/Audio/DSP/Algorithm/PeakEnvelopeProc.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

[[nodiscard]] uint32_t BitsOf(float value)
{
    return std::bit_cast<uint32_t>(value);
}

[[nodiscard]] uint64_t BitsOf(double value)
{
    return std::bit_cast<uint64_t>(value);
}

// The frame loop's flushes: +0 for a float whose exponent field is 0, and for a double whose
// exponent field is 0 or 1.
[[nodiscard]] float FlushFloat(float value)
{
    return (BitsOf(value) & 0x7F800000u) == 0 ? 0.0f : value;
}

[[nodiscard]] double FlushDouble(double value)
{
    return ((BitsOf(value) >> 52) & 0x7FFu) <= 1u ? 0.0 : value;
}

// The frame law one frame at a time, as the limiter's frame loop computes it.
struct CFrameLaw
{
    CFrameLaw(double attackSamples, double releaseSamples, double knee) : envelope(2), knee(knee)
    {
        envelope.Setup(attackSamples, 0, releaseSamples);
    }

    void Run(const float* left, const float* right, float* leftOut, float* rightOut, int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            const std::array<double, 2> samples{left[frame], right[frame]};
            double peak = 0.0;
            for (int32_t channel = 0; channel < 2; ++channel)
            {
                const double level = envelope.Step(channel, samples[channel]);
                if (level > peak)
                    peak = level;
            }
            gain = 1.0;
            if (peak > 2.0 - knee)
                gain = 1.0 / peak;
            else if (peak > knee)
                gain = (peak - (0.25 / (1.0 - knee)) * (peak - knee) * (peak - knee)) / peak;
            leftOut[frame] = FlushFloat(static_cast<float>(FlushDouble(gain * samples[0])));
            rightOut[frame] = FlushFloat(static_cast<float>(FlushDouble(gain * samples[1])));
        }
    }

    PeakEnvelopeProc envelope;
    double knee;
    double gain = 1.0;
};

// Over random blocks of every length up to four stretches, silent, quiet, about the knee and far
// above full scale, with odd samples (NaN, infinities, -0, subnormals, full scale), both vector
// passes give the frame law's bits, in place and into streams of their own: every output, both
// envelope levels, the last gain and each block's over flags, block after block.
TEST(LinkedStereoLimitTest, BothPassesKeepTheFrameLawBits)
{
    const std::array<float, 8> oddSamples{std::numeric_limits<float>::quiet_NaN(),
                                          -std::numeric_limits<float>::infinity(),
                                          -0.0f,
                                          1e-40f,
                                          -1e-42f,
                                          1.0f,
                                          -1.0f,
                                          std::numeric_limits<float>::max()};
    const std::array<std::array<float, 2>, 3> ranges{{{0.01f, 0.2f}, {0.4f, 1.3f}, {1.2f, 6.0f}}};
    const bool hasAvx2 = CPeakBlockFollower().UsesAvx2();
    const struct
    {
        const char* name;
        double attackSamples;
        double releaseSamples;
        double knee;
        bool useAvx2;
        bool isInPlace;
    } kCases[] = {
        {"the mixer's law, AVX2, in place", 0.0, 38400.0, 1.0, true, true},
        {"the mixer's law, SSE2, in place", 0.0, 38400.0, 1.0, false, true},
        {"a 6 dB knee, AVX2, apart", 0.0, 2400.0, 0.5, true, false},
        {"a 6 dB knee, SSE2, apart", 0.0, 2400.0, 0.5, false, false},
        {"a 30 dB knee and an attack, AVX2, in place", 3.0, 240.0, 0.0316, true, true},
        {"a 30 dB knee and an attack, SSE2, apart", 3.0, 240.0, 0.0316, false, false},
        {"an instant fall, AVX2, apart", 0.0, 0.0, 0.7, true, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        if (c.useAvx2 && !hasAvx2)
            continue;
        std::mt19937 generator(23);
        auto uniform = [&generator](int below)
        { return std::uniform_int_distribution<int>(0, below - 1)(generator); };
        CFrameLaw law(c.attackSamples, c.releaseSamples, c.knee);
        CLinkedStereoLimit limit;
        limit.attackCoeff = law.envelope.attackCoeff;
        limit.releaseCoeff = law.envelope.releaseCoeff;
        limit.knee = c.knee;
        for (int block = 0; block < 400; ++block)
        {
            const int count = 1 + uniform(uniform(3) == 0 ? 9 : 256);
            const std::array<float, 2> range = ranges[static_cast<size_t>(uniform(3))];
            const float peak = std::uniform_real_distribution<float>(range[0], range[1])(generator);
            const bool hasOddSamples = uniform(6) == 0;
            const bool isSilent = uniform(5) == 0;
            std::vector<float> samples(2 * static_cast<size_t>(count));
            for (float& sample : samples)
            {
                sample =
                    isSilent ? 0.0f : std::uniform_real_distribution<float>(-peak, peak)(generator);
                if (hasOddSamples && uniform(40) == 0)
                    sample = oddSamples[static_cast<size_t>(uniform(8))];
            }
            // The over flags are sticky: each block starts them lowered, so that every block
            // checks its own.
            limit.isOver = {false, false};
            for (int32_t channel = 0; channel < 2; ++channel)
                law.envelope.GetState(channel).overFlag = false;
            std::vector<float> expected(samples.size());
            law.Run(samples.data(), samples.data() + count, expected.data(),
                    expected.data() + count, count);
            std::vector<float> outputs(samples.size(), 9.0f);
            float* out = c.isInPlace ? samples.data() : outputs.data();
            ASSERT_TRUE(LimitLinkedStereo(limit, {samples.data(), samples.data() + count},
                                          {out, out + count}, count, c.useAvx2));
            for (size_t index = 0; index < expected.size(); ++index)
                ASSERT_EQ(BitsOf(out[index]), BitsOf(expected[index]))
                    << "block " << block << " index " << index;
            for (int32_t channel = 0; channel < 2; ++channel)
            {
                const PeakEnvelopeState& state = law.envelope.GetState(channel);
                // A NaN level's sign depends on which operand the compiler puts first; no
                // output reads it, since the peak passes NaN levels over.
                if (std::isnan(state.envelopeLevel))
                    ASSERT_TRUE(std::isnan(limit.levels[channel])) << block;
                else
                    ASSERT_EQ(BitsOf(limit.levels[channel]), BitsOf(state.envelopeLevel)) << block;
                ASSERT_EQ(limit.isOver[channel], state.overFlag) << block;
            }
            ASSERT_EQ(BitsOf(limit.gain), BitsOf(law.gain)) << block;
        }
    }
}

// A fall of 200 dB per frame takes the levels from a loud frame to below 2^-1021 some thirty
// frames into silence, where the frame law flushes them to 0; the block ends on each of the frames
// about that point, in a vector's frames and past them, and the levels left, with every output,
// are the frame law's to the bit.
TEST(LinkedStereoLimitTest, LevelsBelowTheSmallestKeptAreFlushedWhereTheyArise)
{
    const bool hasAvx2 = CPeakBlockFollower().UsesAvx2();
    for (const bool useAvx2 : {false, true})
    {
        if (useAvx2 && !hasAvx2)
            continue;
        for (int count = 28; count <= 40; ++count)
        {
            SCOPED_TRACE(testing::Message() << count << " frames, " << (useAvx2 ? "AVX2" : "SSE2"));
            CFrameLaw law(0.0, 0.1, 0.5);
            CLinkedStereoLimit limit;
            limit.releaseCoeff = law.envelope.releaseCoeff;
            limit.knee = 0.5;
            std::vector<float> samples(2 * static_cast<size_t>(count), 0.0f);
            samples[0] = 0.5f;
            samples[static_cast<size_t>(count)] = -0.25f;
            std::vector<float> expected(samples.size());
            law.Run(samples.data(), samples.data() + count, expected.data(),
                    expected.data() + count, count);
            ASSERT_TRUE(LimitLinkedStereo(limit, {samples.data(), samples.data() + count},
                                          {samples.data(), samples.data() + count}, count,
                                          useAvx2));
            for (int32_t channel = 0; channel < 2; ++channel)
                EXPECT_EQ(BitsOf(limit.levels[channel]),
                          BitsOf(law.envelope.GetState(channel).envelopeLevel));
            for (size_t index = 0; index < expected.size(); ++index)
                EXPECT_EQ(BitsOf(samples[index]), BitsOf(expected[index])) << index;
        }
    }
}

// The envelopes of a stretch are stepped before its outputs are written: an output that lies
// over the other channel's input, or over the other output, would change what later frames
// read. Such a block is refused untouched; a channel in place is taken.
TEST(LinkedStereoLimitTest, OverlappingStreamsAreRefusedUntouched)
{
    constexpr int kCount = 32;
    const struct
    {
        const char* name;
        // Offsets into one buffer of the left and right input and output.
        int leftInput;
        int rightInput;
        int leftOutput;
        int rightOutput;
        bool isTaken;
    } kCases[] = {
        {"both in place", 0, kCount, 0, kCount, true},
        {"apart", 0, kCount, 2 * kCount, 3 * kCount, true},
        {"the left output a frame into the right input", 0, kCount, kCount + 1, 3 * kCount, false},
        {"the right output over the left input's end", 0, kCount, 2 * kCount, kCount - 3, false},
        {"the outputs over each other", 0, kCount, 2 * kCount, 2 * kCount + 5, false},
        {"the left output shifted from its own input", 0, kCount, 1, 3 * kCount, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> buffer(4 * kCount);
        for (size_t index = 0; index < buffer.size(); ++index)
            buffer[index] = 3.0f * std::sin(0.3f * static_cast<float>(index));
        const std::vector<float> before = buffer;
        CLinkedStereoLimit limit;
        limit.releaseCoeff = 0.999;
        limit.levels = {0.5, 0.25};
        const bool isTaken = LimitLinkedStereo(
            limit, {buffer.data() + c.leftInput, buffer.data() + c.rightInput},
            {buffer.data() + c.leftOutput, buffer.data() + c.rightOutput}, kCount, false);
        EXPECT_EQ(isTaken, c.isTaken);
        if (c.isTaken)
        {
            EXPECT_LT(limit.gain, 1.0);
            continue;
        }
        EXPECT_EQ(buffer, before);
        EXPECT_EQ(limit.levels[0], 0.5);
        EXPECT_EQ(limit.levels[1], 0.25);
        EXPECT_EQ(limit.gain, 1.0);
        EXPECT_FALSE(limit.isOver[0] || limit.isOver[1]);
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
