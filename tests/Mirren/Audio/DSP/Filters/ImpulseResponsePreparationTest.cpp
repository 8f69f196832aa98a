// The impulse-response preparation on small clips in memory: conversion, normalisation, gain,
// mix, start and length, fades, reversal, trimming, refusals, partition sizes and the spectrum.
#include "Mirren/Audio/DSP/Filters/ImpulseResponsePreparation.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Filters/ConvolverInfos.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Math/Function.h"
#include "tests/Mirren/Audio/DSP/Filters/ConvolverTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Testing::ConvolverTests::Channels;
using Testing::ConvolverTests::MakeClip;

// Serves as the clips' own rate and as the host rate, so nothing is resampled unless a test
// changes the shift factor.
constexpr double kImpulseResponsePreparationRate = 48000.0;

// Settings with nothing to shape.
CImpulseResponseSettings Plain()
{
    // Only normalisation has to be switched off. The other default settings leave a response
    // alone, which the test of the unchanged response relies on.
    CImpulseResponseSettings settings;
    settings.normalizeMode = 0;
    return settings;
}

// Copies one channel into plain consecutive samples. It steps by the stream's increment, so the
// comparison does not depend on how the prepared data is laid out.
std::vector<float> ImpulseResponsePreparationChannelOf(const IAudioData& data, int channel)
{
    const IAudioStream& stream = data.GetStreams().GetAt(channel);
    std::vector<float> samples(static_cast<size_t>(data.GetSamplesCount()));
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = stream.GetData()[k * static_cast<size_t>(stream.GetIncrement())];
    return samples;
}

// Rises from 0.01 in steps of 0.01, so no two samples are alike and none is zero. A sample that is
// shifted, dropped or reversed therefore shows up in a comparison.
std::vector<float> Ramp(int count)
{
    std::vector<float> samples(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        samples[static_cast<size_t>(k)] = 0.01f * static_cast<float>(k + 1);
    return samples;
}

TEST(ImpulseResponsePreparationTest, SettingsFromParameterValues)
{
    // The values stand in parameter order: mix, shift, normalisation, gain in dB, reverse, start,
    // length, then amount and rate of the fade-in and of the fade-out.
    const double values[kConvolverParamsCount] = {50, 1, 2, 20, 1, 10, 30, 40, -100, 60, 100};
    const CParamsValues params(kConvolverParamsCount, values);
    const CImpulseResponseSettings settings = ReadImpulseResponseSettings(params);
    EXPECT_DOUBLE_EQ(settings.mix, 0.5);
    // One octave up is 2^-1. The factor scales the number of samples, so a higher pitch means a
    // smaller factor.
    EXPECT_DOUBLE_EQ(settings.shiftFactor, 0.5);
    EXPECT_EQ(settings.normalizeMode, 2);
    // 20 dB is 10^(20 / 20) = 10.
    EXPECT_FLOAT_EQ(settings.gain, 10.0f);
    EXPECT_TRUE(settings.isReversed);
    EXPECT_DOUBLE_EQ(settings.start, 0.1);
    EXPECT_DOUBLE_EQ(settings.length, 0.3);
    EXPECT_DOUBLE_EQ(settings.fadeIn, 0.4);
    // Rates run from -100 to 100 and are scaled by 0.09, so the ends become -9 and 9.
    EXPECT_DOUBLE_EQ(settings.fadeInRate, -9.0);
    EXPECT_DOUBLE_EQ(settings.fadeOut, 0.6);
    EXPECT_DOUBLE_EQ(settings.fadeOutRate, 9.0);

    // Stored values beyond the ranges never place samples outside the response.
    const double wild[kConvolverParamsCount] = {100, 0, 1e300, 0, 0, NAN, 1e9, -5, 0, 250, 0};
    const CImpulseResponseSettings held = ReadImpulseResponseSettings(CParamsValues(11, wild));
    // 1e300 does not fit an integer, so the value has to be limited before it is converted to a
    // mode.
    EXPECT_EQ(held.normalizeMode, 3);
    // The start was not a number and falls back to 0. The length of 1e9, the fade-in of -5 and the
    // fade-out of 250 are held to the ends of 0 to 1.
    EXPECT_EQ(held.start, 0.0);
    EXPECT_EQ(held.length, 1.0);
    EXPECT_EQ(held.fadeIn, 0.0);
    EXPECT_EQ(held.fadeOut, 1.0);
}

// A mapping may hand on a value that is not a number or infinite: each such value counts as
// its parameter's default, and the response stays finite.
TEST(ImpulseResponsePreparationTest, NonFiniteValuesCountAsTheDefaults)
{
    // Mix and both fades on, so that every value shapes the response.
    const double shaping[kConvolverParamsCount] = {50, 0.5, 1, 6, 0, 5, 90, 10, 30, 10, -30};
    // Has to match the defaults of the parameters, index by index; the expected response is built
    // from these numbers.
    const double defaults[kConvolverParamsCount] = {100, 0, 1, 0, 0, 0, 100, 0, 0, 0, 0};
    const std::unique_ptr<CAudioData> clip(
        MakeClip({Ramp(200), Ramp(200)}, kImpulseResponsePreparationRate));
    for (int index = 0; index < kConvolverParamsCount; ++index)
    {
        for (const double bad : {double(NAN), double(INFINITY), -double(INFINITY)})
        {
            SCOPED_TRACE(testing::Message() << "value " << index << " = " << bad);
            double values[kConvolverParamsCount];
            std::copy(std::begin(shaping), std::end(shaping), values);
            // The expected response takes the default in this one place and keeps the shaping
            // values elsewhere. The same place then gets the bad value, so any difference comes
            // from how that value is read.
            values[index] = defaults[index];
            const auto expected = PrepareImpulseResponseData(
                clip.get(), ReadImpulseResponseSettings(CParamsValues(11, values)),
                kImpulseResponsePreparationRate);
            values[index] = bad;
            const auto prepared = PrepareImpulseResponseData(
                clip.get(), ReadImpulseResponseSettings(CParamsValues(11, values)),
                kImpulseResponsePreparationRate);
            ASSERT_NE(expected.data, nullptr);
            ASSERT_NE(prepared.data, nullptr);
            ASSERT_EQ(prepared.length, expected.length);
            for (int channel = 0; channel < 2; ++channel)
            {
                // The comparison is exact, and since a NaN is not equal even to itself, one that
                // reached the samples would fail here too.
                EXPECT_EQ(ImpulseResponsePreparationChannelOf(*prepared.data, channel),
                          ImpulseResponsePreparationChannelOf(*expected.data, channel));
            }
        }
    }
}

TEST(ImpulseResponsePreparationTest, UnchangedResponseIsTheSourceItself)
{
    const std::unique_ptr<CAudioData> clip(MakeClip({Ramp(8)}, kImpulseResponsePreparationRate));
    const CPreparedImpulseResponse prepared =
        PrepareImpulseResponseData(clip.get(), Plain(), kImpulseResponsePreparationRate);
    // With nothing to change no copy is made: data points at the clip and ownedData stays empty.
    // The clip therefore has to outlive the prepared response.
    EXPECT_EQ(prepared.data, clip.get());
    EXPECT_EQ(prepared.ownedData, nullptr);
    EXPECT_EQ(prepared.length, 8);
}

TEST(ImpulseResponsePreparationTest, ShiftResamplesAndEnergyNormalisationCountsTheRatio)
{
    const int count = 4800;
    std::vector<float> noise(static_cast<size_t>(count));
    // The sum of squares of this sine is about 4800 × 0.1² / 2 = 24, comfortably above the 1
    // asserted below.
    for (int k = 0; k < count; ++k)
        noise[static_cast<size_t>(k)] = 0.1f * std::sin(0.05f * static_cast<float>(k));
    const std::unique_ptr<CAudioData> clip(MakeClip({noise}, kImpulseResponsePreparationRate));
    double energy = 0.0;
    for (float x : noise)
        energy += static_cast<double>(x) * x;
    ASSERT_GT(energy, 1.0);

    CImpulseResponseSettings up = Plain();
    up.shiftFactor = 0.5; // "IR Shift" +1
    const CPreparedImpulseResponse halved =
        PrepareImpulseResponseData(clip.get(), up, kImpulseResponsePreparationRate);
    ASSERT_NE(halved.data, nullptr);
    // The clip is converted to 48000 × 0.5 = 24000 Hz, which leaves 2400 of 4800 samples. Played
    // at the host rate they last half as long and sound an octave higher.
    EXPECT_EQ(halved.length, count / 2);
    EXPECT_EQ(halved.data->GetSampleRate(), kImpulseResponsePreparationRate / 2);

    CImpulseResponseSettings down;
    down.shiftFactor = 2.0; // "IR Shift" −1: twice the rate, ratio 2
    down.normalizeMode = 1;
    const CPreparedImpulseResponse doubled =
        PrepareImpulseResponseData(clip.get(), down, kImpulseResponsePreparationRate);
    ASSERT_NE(doubled.data, nullptr);
    EXPECT_EQ(doubled.length, 2 * count);
    const std::unique_ptr<CAudioData> reference(MakeClip({noise}, kImpulseResponsePreparationRate));
    // The resampled response scaled by 1 / (2 E), against the same conversion unscaled.
    CImpulseResponseSettings unscaled = down;
    // Everything but the scaling stays the same, so both responses go through the same resampling
    // and its rounding and filtering cancel out of the comparison.
    unscaled.normalizeMode = 0;
    const CPreparedImpulseResponse raw =
        PrepareImpulseResponseData(reference.get(), unscaled, kImpulseResponsePreparationRate);
    const std::vector<float> scaled = ImpulseResponsePreparationChannelOf(*doubled.data, 0);
    const std::vector<float> plain = ImpulseResponsePreparationChannelOf(*raw.data, 0);
    // Twice the rate gives twice as many samples and so about twice the sum of squares, hence the
    // 2 beside the energy of the source. With an energy near 24 the factor is about 1 / 48.
    const float factor = static_cast<float>(1.0 / (2.0 * energy));
    // A stride of 97 samples spreads about a hundred checks over the 9600 samples.
    for (size_t k = 0; k < plain.size(); k += 97)
        EXPECT_NEAR(scaled[k], plain[k] * factor, 1e-9) << k;
}

TEST(ImpulseResponsePreparationTest, ShapingTable)
{
    const std::vector<float> source = Ramp(100);
    struct Case
    {
        const char* name;
        // Each case changes the plain settings in one respect, and expected computes sample k
        // straight from the source. It is a plain function pointer, so its lambdas cannot capture
        // anything.
        CImpulseResponseSettings settings;
        // expected(k, count) for the prepared sample k.
        float (*expected)(const std::vector<float>& x, int k, int count);
        int length;
    };
    // Starts from Plain() and applies one change, so a case names only what it sets.
    auto with = [](auto change)
    {
        CImpulseResponseSettings settings = Plain();
        change(settings);
        return settings;
    };
    const Case cases[] = {
        {"mix 0 is the identity", with([](auto& s) { s.mix = 0.0; }),
         [](const std::vector<float>&, int k, int) { return k == 0 ? 1.0f : 0.0f; }, 100},
        {"mix 50 % halves and adds half a dry impulse", with([](auto& s) { s.mix = 0.5; }),
         [](const std::vector<float>& x, int k, int)
         { return static_cast<float>(x[k] * 0.5) + (k == 0 ? 0.5f : 0.0f); },
         100},
        {"start 50 % with length 50 % keeps 50 to 75 %",
         with(
             [](auto& s)
             {
                 s.start = 0.5;
                 // The length is a share of what remains after the start, not of the whole: 50
                 // samples remain, half of them is 25, so samples 50 to 74 are kept.
                 s.length = 0.5;
             }),
         [](const std::vector<float>& x, int k, int) { return x[50 + k]; }, 25},
        {"reverse", with([](auto& s) { s.isReversed = true; }),
         [](const std::vector<float>& x, int k, int) { return x[99 - k]; }, 100},
        {"gain", with([](auto& s) { s.gain = 2.0f; }),
         [](const std::vector<float>& x, int k, int) { return x[k] * 2.0f; }, 100},
    };
    // One clip serves all the cases, so preparing a response must leave its source untouched; a
    // change made in place would spoil the cases that follow.
    const std::unique_ptr<CAudioData> clip(
        MakeClip({source, source}, kImpulseResponsePreparationRate));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CPreparedImpulseResponse prepared =
            PrepareImpulseResponseData(clip.get(), c.settings, kImpulseResponsePreparationRate);
        ASSERT_NE(prepared.data, nullptr);
        ASSERT_EQ(prepared.length, c.length);
        // Any shaping has to yield data of its own. Pointing at the clip is reserved for a
        // response that needs no change.
        EXPECT_NE(prepared.data, clip.get());
        for (int channel = 0; channel < 2; ++channel)
        {
            const std::vector<float> result =
                ImpulseResponsePreparationChannelOf(*prepared.data, channel);
            ASSERT_EQ(static_cast<int>(result.size()), c.length);
            for (int k = 0; k < c.length; ++k)
                EXPECT_FLOAT_EQ(result[static_cast<size_t>(k)], c.expected(source, k, c.length))
                    << k;
        }
    }
}

TEST(ImpulseResponsePreparationTest, FadesFollowTheCurveAtFloatPositions)
{
    const int count = 64;
    const std::unique_ptr<CAudioData> clip(
        MakeClip({std::vector<float>(count, 1.0f)}, kImpulseResponsePreparationRate));
    CImpulseResponseSettings in = Plain();
    // The fade covers the whole response and its rate is left at the default, for which the curve
    // is expected to have exponent 4.
    in.fadeIn = 1.0;
    const CPreparedImpulseResponse fadedIn =
        PrepareImpulseResponseData(clip.get(), in, kImpulseResponsePreparationRate);
    CImpulseResponseSettings out = Plain();
    out.fadeOut = 0.5;
    out.fadeOutRate = 9.0; // exponent 40
    const CPreparedImpulseResponse fadedOut =
        PrepareImpulseResponseData(clip.get(), out, kImpulseResponsePreparationRate);
    ASSERT_NE(fadedIn.data, nullptr);
    ASSERT_NE(fadedOut.data, nullptr);
    const std::vector<float> rising = ImpulseResponsePreparationChannelOf(*fadedIn.data, 0);
    const std::vector<float> falling = ImpulseResponsePreparationChannelOf(*fadedOut.data, 0);
    const float inStep = 1.0f / static_cast<float>(count);
    // The fade-out covers half of the 64 samples, so its position moves by 1/32 per sample, twice
    // as fast as that of the fade-in.
    const float outStep = 1.0f / static_cast<float>(count * 0.5);
    // Positions are added up in float and held at 1, in the same manner as the fades under test,
    // instead of being computed afresh from k.
    float inPosition = 0.0f;
    float outPosition = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        // The flush matters for the steep curve below: at position 3/32 the 40th power is about
        // 8e-42, a subnormal float, and zero is expected there. At 4/32 it is 2^-120, which is
        // still normal and is kept.
        EXPECT_FLOAT_EQ(rising[static_cast<size_t>(k)],
                        Algorithm::FlushDenormal(static_cast<float>(std::pow(inPosition, 4.0))))
            << k;
        // The fade-out is the rising curve read from the end, so k counts back from the last
        // sample. From k = 32 on the position stays at 1 and the first half is unchanged.
        EXPECT_FLOAT_EQ(falling[static_cast<size_t>(count - 1 - k)],
                        Algorithm::FlushDenormal(static_cast<float>(std::pow(outPosition, 40.0))))
            << k;
        inPosition = std::min(inPosition + inStep, 1.0f);
        outPosition = std::min(outPosition + outStep, 1.0f);
    }
    EXPECT_EQ(falling.back(), 0.0f);
    EXPECT_EQ(falling.front(), 1.0f);
}

TEST(ImpulseResponsePreparationTest, RefusalsAndEmptyResponses)
{
    // A refusal shows as null data. A missing clip and a clip without a sample rate are both
    // refused.
    EXPECT_EQ(PrepareImpulseResponseData(nullptr, Plain(), kImpulseResponsePreparationRate).data,
              nullptr);
    const std::unique_ptr<CAudioData> noRate(MakeClip({Ramp(4)}, 0.0));
    EXPECT_EQ(
        PrepareImpulseResponseData(noRate.get(), Plain(), kImpulseResponsePreparationRate).data,
        nullptr);

    // 60 s at the host rate after the shift is the limit; one sample more is refused.
    const int limit = static_cast<int>(kMaxImpulseResponseSeconds * 8000);
    // The low rate of 8000 Hz keeps the clips at the limit down to 480000 samples.
    const std::unique_ptr<CAudioData> longest(MakeClip({std::vector<float>(limit, 0.0f)}, 8000));
    const std::unique_ptr<CAudioData> tooLong(
        MakeClip({std::vector<float>(limit + 1, 0.0f)}, 8000));
    CImpulseResponseSettings atHostRate = Plain();
    EXPECT_NE(PrepareImpulseResponseData(longest.get(), atHostRate, 8000).data, nullptr);
    EXPECT_EQ(PrepareImpulseResponseData(tooLong.get(), atHostRate, 8000).data, nullptr);
    // Shifted up an octave the same response lasts half as long.
    CImpulseResponseSettings shifted = Plain();
    // The limit applies to the length after the shift: 480001 samples become about 240000, or 30
    // s, so the clip refused just above is accepted.
    shifted.shiftFactor = 0.5;
    EXPECT_NE(PrepareImpulseResponseData(tooLong.get(), shifted, 8000).data, nullptr);

    // No channels is not a refusal.
    const std::unique_ptr<CAudioData> empty(MakeClip({}, kImpulseResponsePreparationRate));
    const CPreparedImpulseResponse none =
        PrepareImpulseResponseData(empty.get(), Plain(), kImpulseResponsePreparationRate);
    // The source itself comes back with length 0. Callers can thus tell an empty response, with
    // data that is not null, from a refused one.
    EXPECT_EQ(none.data, empty.get());
    EXPECT_EQ(none.length, 0);
}

TEST(ImpulseResponsePreparationTest, TrailingNearSilenceIsTrimmed)
{
    const std::unique_ptr<CAudioData> clip(
        MakeClip({{0.5f, 0.0f, 2e-10f, 1e-10f, -1e-10f, 0.0f}, {1e-10f, 0, 0, 0, 0, 0}},
                 kImpulseResponsePreparationRate));
    // The length ends after the last sample that is louder than the threshold. 2e-10 at index 2
    // still counts, giving 3, while 1e-10 of either sign does not. The zero at index 1 stays,
    // since only the end is trimmed.
    EXPECT_EQ(GetTrimmedLength(*clip, 0), 3);
    // A channel with nothing above the threshold is trimmed to length 0, not to a single sample.
    EXPECT_EQ(GetTrimmedLength(*clip, 1), 0);
}

TEST(ImpulseResponsePreparationTest, PartitionSizes)
{
    // P is the block size rounded up to a power of two and at least 2, so 1 becomes 2 and 100
    // becomes 128. The tail is a multiple of P that grows with the length: for P = 64 it is 8 × 64
    // = 512 at 20000 samples but 64 × 64 = 4096 at 40000.
    const struct
    {
        int32_t blockSize;
        int32_t length;
        int32_t tailBlockSize;
        bool isBackground;
    } kCases[] = {
        {512, 100000, 16384, true}, // 100000 − 32768 ≥ 32768
        {64, 20000, 512, true},     // 20000 − 1024 ≥ 1024
        {64, 1500, 512, false},     // 1500 − 1024 < 1024
        {1, 1000, 32, false},       // P = 2: 16 × 2
        {16, 40000, 2048, true},    // long, P < 32: 128 × 16
        {64, 40000, 4096, true},    // long, P < 128: 64 × 64
        {100, 500, 1024, false},    // P = 128
        {2048, 5000, 16384, false}, // 8 × 2048 is the cap
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.blockSize << " " << c.length);
        EXPECT_EQ(GetTailBlockSize(c.blockSize, c.length), c.tailBlockSize);
        // Takes the tail size from the table, not the computed one, so the two functions are
        // checked apart. Length alone does not decide: 1000 samples with a tail of 32 leave 1000 -
        // 64 ≥ 64, yet no background tail is expected.
        EXPECT_EQ(NeedsBackgroundTail(c.length, c.tailBlockSize), c.isBackground);
    }
}

// Up to 32 partitions of the head block (rounded up to a power of two) run as one stage.
TEST(ImpulseResponsePreparationTest, ShortResponsesRunAsOneStage)
{
    // The pairs sit on both sides of the limit. For 256 it is 32 × 256 = 8192; for 100, which
    // rounds up to 128, it is 4096; for 64 it is 2048, so 4800 samples need more than one stage.
    const struct
    {
        int32_t blockSize;
        int32_t length;
        bool isOneStage;
    } kCases[] = {
        {256, 4800, true}, {256, 8192, true}, {256, 8193, false},
        {64, 4800, false}, {100, 4096, true}, {100, 4097, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.blockSize << " " << c.length);
        EXPECT_EQ(IsOneStageResponse(c.blockSize, c.length), c.isOneStage);
    }
}

TEST(ImpulseResponsePreparationTest, SpectrumOfAUnitImpulseIsFlat)
{
    const std::unique_ptr<CAudioData> impulse(MakeClip({{1.0f}}, kImpulseResponsePreparationRate));
    const std::unique_ptr<Math::IFunction> flat(
        MakeSpectrumCurve(*impulse, 1, kImpulseResponsePreparationRate));
    for (double hz : {0.0, 20.0, 1000.0, 22000.0})
        EXPECT_DOUBLE_EQ(flat->Evaluate(hz), 1.0) << hz;

    // Two channels average: a 0.5 impulse on one and 1.5 on the other read 1 everywhere, and a
    // longer response holds its magnitudes per bin (here a two-sample echo).
    const std::unique_ptr<CAudioData> pair(
        MakeClip({{0.5f, 0.0f}, {1.5f, 0.0f}}, kImpulseResponsePreparationRate));
    const std::unique_ptr<Math::IFunction> mean(
        MakeSpectrumCurve(*pair, 2, kImpulseResponsePreparationRate));
    // The mean of the two channels is (0.5 + 1.5) / 2 = 1. Taking just the first channel would
    // read 0.5, and a plain sum would read 2.
    EXPECT_NEAR(mean->Evaluate(5000.0), 1.0, 1e-9);
    const std::unique_ptr<CAudioData> echo(
        MakeClip({{1.0f, 0.0f, 0.0f, 1.0f}}, kImpulseResponsePreparationRate));
    const std::unique_ptr<Math::IFunction> comb(
        MakeSpectrumCurve(*echo, 4, kImpulseResponsePreparationRate));
    // At 0 Hz both impulses add in phase, 1 + 1 = 2.
    EXPECT_NEAR(comb->Evaluate(0.0), 2.0, 1e-9);
    // Three points span 0 to 22000 Hz, one per bin from DC: bin 1 is |1 + e^(−3iπ/2)| = √2.
    EXPECT_NEAR(comb->Evaluate(11000.0), std::sqrt(2.0), 1e-6);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
