// The test signal, the fill pattern and the sample-for-sample comparisons of the host check.
#include "tools/juce-host-check/TestSignal.h"

#include <cmath>
#include <cstddef>
#include <sstream>

namespace Corvex::JuceHostCheck
{
namespace
{
// A quarter of full scale: loud enough that any gain is heard, far from clipping.
constexpr float kNoiseAmplitude = 0.25f;
// The numerical recipe's linear congruential step: a fixed sequence for a fixed seed.
constexpr uint32_t kMultiplier = 1664525u;
// The increment is odd and the multiplier is one more than a multiple of 4, so the sequence passes
// through every 32-bit state before it repeats. Any start state will do, 0 included.
constexpr uint32_t kIncrement = 1013904223u;
constexpr int kVaryingLengthsCount = 64;

// Advances the caller's state in place, wrapping modulo 2^32 as unsigned arithmetic does. The low
// 8 bits are dropped because they repeat after short cycles. The 24 bits kept convert to float
// exactly: 0 gives -1, 0x800000 gives 0 and 0xFFFFFF gives 8388607/8388608.
float NextNoise(uint32_t& state) noexcept
{
    state = state * kMultiplier + kIncrement;
    // The upper 24 bits as a value in [-1, 1).
    return static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) /
           static_cast<float>(1 << 23);
}
} // namespace

CAudio MakeTestSignal(int channelsCount, int samplesCount, uint32_t seed)
{
    CAudio audio(static_cast<size_t>(channelsCount));
    for (int channel = 0; channel < channelsCount; ++channel)
    {
        // Each channel starts elsewhere in the same sequence: seed 5 gives 39596 for channel 0 and
        // 144325 for channel 1. Neither count enters the state, so a shorter signal is the
        // beginning of a longer one with the same seed.
        uint32_t state = seed * 7919u + static_cast<uint32_t>(channel) * 104729u + 1u;
        auto& samples = audio[static_cast<size_t>(channel)];
        samples.resize(static_cast<size_t>(samplesCount));
        for (float& sample : samples)
            sample = kNoiseAmplitude * NextNoise(state);
    }
    return audio;
}

float GetFillPattern(int channel) noexcept
{
    return 0.123456f + 0.001f * static_cast<float>(channel);
}

std::optional<std::string> FindNonFinite(const CAudio& audio)
{
    for (size_t channel = 0; channel < audio.size(); ++channel)
    {
        for (size_t index = 0; index < audio[channel].size(); ++index)
        {
            const float sample = audio[channel][index];
            if (std::isfinite(sample))
                continue;
            std::ostringstream text;
            text << "channel " << channel << " sample " << index << " is " << sample;
            return text.str();
        }
    }
    return std::nullopt;
}

std::optional<std::string> FindDifference(const CAudio& expected, const CAudio& actual)
{
    std::ostringstream text;
    if (expected.size() != actual.size())
    {
        text << actual.size() << " channels where " << expected.size() << " were expected";
        return text.str();
    }
    size_t differing = 0;
    for (size_t channel = 0; channel < expected.size(); ++channel)
    {
        const auto& want = expected[channel];
        const auto& got = actual[channel];
        if (want.size() != got.size())
        {
            text << "channel " << channel << " has " << got.size() << " samples where "
                 << want.size() << " were expected";
            return text.str();
        }
        for (size_t index = 0; index < want.size(); ++index)
        {
            // Exact equality, with no tolerance: 0 and -0 count as equal, while a NaN differs even
            // from a NaN at the same place.
            if (want[index] == got[index])
                continue;
            if (differing == 0)
                text << "channel " << channel << " sample " << index << " is " << got[index]
                     << " where " << want[index] << " was expected";
            ++differing;
        }
    }
    if (differing == 0)
        return std::nullopt;
    text << " (" << differing << " samples differ)";
    return text.str();
}

bool IsSilent(const std::vector<float>& channel) noexcept
{
    for (const float sample : channel)
    {
        // -0 passes as silent too, a NaN does not, and a channel without samples is silent.
        if (sample != 0.0f)
            return false;
    }
    return true;
}

std::vector<int> MakeVaryingBlockLengths(int maxBlockSamples)
{
    // For 512 the list opens with 1, 512, 2, 511, 3 and 59 drawn lengths follow. These five stay
    // within the range when maxBlockSamples is at least 3.
    std::vector<int> lengths = {1, maxBlockSamples, 2, maxBlockSamples - 1, 3};
    uint32_t state = 12345u;
    while (static_cast<int>(lengths.size()) < kVaryingLengthsCount)
    {
        state = state * kMultiplier + kIncrement;
        // The remainder runs from 0 to maxBlockSamples - 1, so adding 1 rules out an empty block
        // and still reaches the maximum.
        lengths.push_back(1 + static_cast<int>((state >> 8) % static_cast<uint32_t>(maxBlockSamples)));
    }
    return lengths;
}

} // namespace Corvex::JuceHostCheck
