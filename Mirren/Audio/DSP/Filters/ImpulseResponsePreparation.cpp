// The impulse-response preparation: every step runs on the convolver's background job, never on
// the audio thread.
#include "Mirren/Audio/DSP/Filters/ImpulseResponsePreparation.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Algorithm/RealFFT.h"
#include "Mirren/Audio/DSP/AudioData.h"
#include "Mirren/Audio/DSP/Filters/ConvolverInfos.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/AudioDataResampler.h"
#include "Mirren/Core/LookupTable.h"
#include "Mirren/Math/LUTFunction.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace ImpulseResponsePreparationLocal
{

// The converter's medium quality.
constexpr int kResampleQuality = 1;
// The spectrum curve spans the audible range whatever the rate.
constexpr double kSpectrumMaxHz = 22000.0;
// Caps the far-tail block: a long response with a head of 512 reaches it exactly (32 × 512), and
// larger heads are cut to it.
constexpr int32_t kMaxTailBlock = 16384;
// Inclusive: a response of exactly 32000 samples still gets the smaller tail multipliers.
constexpr int32_t kShortResponseSamples = 32000;
// Floor for the worker's share when tail blocks are small: with blocks of 64, the part beyond the
// first 128 samples must still reach 1024, so the response needs at least 1152.
constexpr int32_t kMinBackgroundSamples = 1024;
// Head-block partitions up to which one uniform stage is cheaper than the head and tail stages:
// each partition adds a spectrum product per block, where the tail stages add a second
// transform pair per block and the far tail's; the two meet near 40 partitions.
constexpr int64_t kMaxOneStagePartitions = 32;

// The fade curve x^e: e = 4 at rate 0, towards 40 for steep (rate 9) and 0.4 for soft
// (rate −9) fades.
class CMixFunction
{
public:
    // Both branches meet at 4 for rate 0 and mirror each other around it: rate 1 gives 8, rate −1
    // gives 2. The division only sees rates of 0 or less, so its divisor is at least 1.
    explicit CMixFunction(double rate) noexcept
        : exponent(rate > 0.0 ? (rate + 1.0) * 4.0 : 4.0 / (1.0 - rate))
    {
    }
    // The exponent is positive, so x from 0 to 1 gives a gain from 0 to 1, with exactly 0 and 1 at
    // the ends.
    [[nodiscard]] double Evaluate(double x) const noexcept { return std::pow(x, exponent); }

private:
    double exponent;
};

// A missing value, or one a mapping made not a number or infinite, counts as the default: it
// would make the whole response, and so the output, not a number.
[[nodiscard]] double ValueOr(const Containers::IConstValueVector<double>& values, int index,
                             double fallback) noexcept
{
    if (index >= values.GetCount())
        return fallback;
    const double value = values.GetAt(index);
    return std::isfinite(value) ? value : fallback;
}

// Fractions that place samples: a value outside 0..1, or not a number, must not become an
// index outside the response.
[[nodiscard]] double Fraction(double percent, double fallback) noexcept
{
    // The fallback is already a fraction, unlike ValueOr's, which is in the parameter's own unit.
    // The NaN test has to come before the clamp, because std::clamp hands a NaN back unchanged.
    // 150 percent becomes 1.0.
    const double value = percent * 0.01;
    return std::isnan(value) ? fallback : std::clamp(value, 0.0, 1.0);
}

// Reads through the stream's increment, so interleaved and planar data look alike to the callers.
// A stream without data, or one shorter than the others, reads as silence past its end; index must
// not be negative.
[[nodiscard]] float SampleAt(const IAudioStream& stream, int64_t index) noexcept
{
    const float* data = stream.GetData();
    if (data == nullptr || index >= stream.GetSamplesCount())
        return 0.0f;
    return data[index * stream.GetIncrement()];
}

// The sum of squares of the loudest channel. One value for all channels keeps their balance when
// it is turned into a gain.
[[nodiscard]] double GetLargestEnergy(const IAudioData& data) noexcept
{
    const IConstAudioStreams& streams = data.GetStreams();
    // 1.0 is the neutral energy: with it, normalisation by energy leaves only the ratio to divide
    // by.
    if (streams.GetCount() == 0)
        return 1.0;
    double largest = 0.0;
    for (int channel = 0; channel < streams.GetCount(); ++channel)
    {
        const IAudioStream& stream = streams.GetAt(channel);
        double energy = 0.0;
        for (int64_t k = 0; k < data.GetSamplesCount(); ++k)
        {
            const double x = SampleAt(stream, k);
            energy += x * x;
        }
        largest = std::max(largest, energy);
    }
    return largest;
}

// The peak over all channels, 0 for empty or silent data. A NaN sample is passed over, since
// std::max keeps its first argument when the comparison fails.
[[nodiscard]] float GetLargestMagnitude(const IAudioData& data) noexcept
{
    const IConstAudioStreams& streams = data.GetStreams();
    float largest = 0.0f;
    for (int channel = 0; channel < streams.GetCount(); ++channel)
    {
        for (int64_t k = 0; k < data.GetSamplesCount(); ++k)
            largest = std::max(largest, std::fabs(SampleAt(streams.GetAt(channel), k)));
    }
    return largest;
}

// energy was measured before the rate conversion, and ratio accounts for the change in sample
// count: energy 4 at ratio 2 gives 1/8. Amplitude mode instead measures the converted data, and it
// can amplify: a peak of 0.25 gives 4. Any other mode gives 1.
[[nodiscard]] float GetNormalization(const IAudioData& data,
                                     const CImpulseResponseSettings& settings, double energy,
                                     double ratio) noexcept
{
    float factor = 1.0f;
    if (settings.normalizeMode == 1)
    {
        // Responses with an energy of 1 or less are never amplified.
        factor = static_cast<float>(1.0 / (ratio * std::max(energy, 1.0)));
    }
    else if (settings.normalizeMode == 2)
    {
        const float largest = GetLargestMagnitude(data);
        // A silent response keeps a factor of 1 instead of dividing by zero.
        factor = largest == 0.0f ? 1.0f : 1.0f / largest;
    }
    return Algorithm::FlushDenormal(factor);
}

// False lets the preparation hand on its data without a copy, so every setting that changes
// samples has to be tested here. Normalisation and gain arrive combined in totalGain. The fade
// rates are left out because they have no effect while their fade fraction is 0.
[[nodiscard]] bool NeedsShaping(const CImpulseResponseSettings& settings, float totalGain) noexcept
{
    return totalGain != 1.0f || settings.start != 0.0 || settings.fadeIn != 0.0 ||
           settings.length != 1.0 || settings.fadeOut != 0.0 || settings.mix != 1.0 ||
           settings.isReversed;
}

// The fade walks the position p from 0 towards 1 in float steps, from the first sample or,
// backwards, from the last.
void ApplyFade(float* samples, int32_t count, double fraction, double rate, bool isBackwards)
{
    const CMixFunction curve(rate);
    // The fade spans count × fraction samples: 1000 samples at 0.25 give a step of 0.004, so the
    // gain reaches 1 after 250 samples and stays there. A span under one sample gives a step above
    // 1, which the clamp below absorbs.
    const float step = 1.0f / static_cast<float>(static_cast<double>(count) * fraction);
    float position = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        // Backwards, the first step falls on the last sample, which gets gain 0; the response thus
        // ends in silence.
        const int32_t k = isBackwards ? count - 1 - i : i;
        const float gain = Algorithm::FlushDenormal(static_cast<float>(curve.Evaluate(position)));
        samples[k] = Algorithm::FlushDenormal(samples[k] * gain);
        position = std::max(std::min(position + step, 1.0f), 0.0f);
    }
}

// The order matters: gain and mix scale the wet response, the fades follow, and the dry impulse is
// added last. Added earlier, a fade-in would erase it, because the first sample's fade gain is 0.
// With mix 0.3, sample 0 ends as its wet value plus 0.7, and totalGain never touches that dry
// part.
void ShapeChannel(float* samples, int32_t count, const CImpulseResponseSettings& settings,
                  float totalGain)
{
    const double scale = static_cast<double>(totalGain) * settings.mix;
    for (int32_t k = 0; k < count; ++k)
        samples[k] =
            Algorithm::FlushDenormal(static_cast<float>(static_cast<double>(samples[k]) * scale));
    if (settings.fadeIn != 0.0)
        ApplyFade(samples, count, settings.fadeIn, settings.fadeInRate, false);
    if (settings.fadeOut != 0.0)
        ApplyFade(samples, count, settings.fadeOut, settings.fadeOutRate, true);
    // The convolution then gives mix × wet + (1 − mix) × dry.
    if (count > 0)
        samples[0] += static_cast<float>(1.0 - settings.mix);
}

// A planar copy of the part that start and length keep, reversed first when asked.
[[nodiscard]] std::unique_ptr<CAudioData>
CopyShaped(const IAudioData& source, const CImpulseResponseSettings& settings, float totalGain)
{
    const auto count = static_cast<int32_t>(source.GetSamplesCount());
    // Length is a share of what start leaves: 48000 samples with start 0.25 skip 12000 and keep
    // 36000, and length 0.5 then keeps 18000.
    const auto skipped = static_cast<int32_t>(static_cast<double>(count) * settings.start);
    int32_t kept = std::max(count - skipped, 0);
    if (settings.length < 1.0)
        kept = static_cast<int32_t>(static_cast<double>(kept) * settings.length);
    const IConstAudioStreams& streams = source.GetStreams();
    auto copy = std::make_unique<CAudioData>();
    copy->SetSampleRate(source.GetSampleRate());
    copy->SetChannelsCount(streams.GetCount());
    copy->SetSamplesCount(kept);
    for (int channel = 0; channel < streams.GetCount(); ++channel)
    {
        const IAudioStream& stream = streams.GetAt(channel);
        // At least one element is allocated, so a channel trimmed to nothing still has a real
        // buffer.
        auto* samples = new float[static_cast<size_t>(std::max(kept, 1))];
        for (int32_t k = 0; k < kept; ++k)
        {
            // Start counts from the beginning of the reversed response, so it drops the end of the
            // original: with 100 samples and 10 skipped, the first sample copied is number 89.
            const int64_t index = settings.isReversed ? count - 1 - (skipped + k) : skipped + k;
            samples[k] = SampleAt(stream, index);
        }
        // Runs on the trimmed and reversed samples, so the fades and the dry impulse sit at the
        // ends that will be heard.
        ShapeChannel(samples, kept, settings, totalGain);
        copy->SetChannel(channel, samples, kept, 0, 1, true);
    }
    return copy;
}

// The smallest result is 2, also for 0 or negative values; 480 gives 512 and 512 stays. value must
// not exceed 2^30, the largest power of two an int32_t holds.
[[nodiscard]] int32_t RoundUpToPowerOfTwo(int32_t value) noexcept
{
    int32_t result = 2;
    while (result < value)
        result *= 2;
    return result;
}

} // namespace ImpulseResponsePreparationLocal
} // namespace

// Turns parameter units into the units of the preparation. Each value passes ValueOr first, so the
// powers, products and casts below start from finite numbers.
CImpulseResponseSettings
ReadImpulseResponseSettings(const Containers::IConstValueVector<double>& values) noexcept
{
    CImpulseResponseSettings settings;
    // A shift of 1 gives 0.5: the response is converted to half the host rate, and its samples,
    // used at the full rate, sound an octave higher and half as long.
    settings.shiftFactor =
        std::pow(2.0, -ImpulseResponsePreparationLocal::ValueOr(values, kConvolverShift, 0.0));
    // Not clamped like the fractions below: mix only scales samples and never becomes an index.
    settings.mix = ImpulseResponsePreparationLocal::ValueOr(values, kConvolverMix, 100.0) * 0.01;
    settings.start = ImpulseResponsePreparationLocal::Fraction(
        ImpulseResponsePreparationLocal::ValueOr(values, kConvolverStart, 0.0), 0.0);
    settings.length = ImpulseResponsePreparationLocal::Fraction(
        ImpulseResponsePreparationLocal::ValueOr(values, kConvolverLength, 100.0), 1.0);
    settings.fadeIn = ImpulseResponsePreparationLocal::Fraction(
        ImpulseResponsePreparationLocal::ValueOr(values, kConvolverFadeIn, 0.0), 0.0);
    // Maps −100..100 to the −9..9 of the fade curve; 50 gives 4.5 and so an exponent of 22.
    settings.fadeInRate =
        ImpulseResponsePreparationLocal::ValueOr(values, kConvolverFadeInRate, 0.0) * 0.09;
    settings.fadeOut = ImpulseResponsePreparationLocal::Fraction(
        ImpulseResponsePreparationLocal::ValueOr(values, kConvolverFadeOut, 0.0), 0.0);
    settings.fadeOutRate =
        ImpulseResponsePreparationLocal::ValueOr(values, kConvolverFadeOutRate, 0.0) * 0.09;
    // Decibels to amplitude: −20 gives 0.1.
    settings.gain = static_cast<float>(std::pow(
        10.0, ImpulseResponsePreparationLocal::ValueOr(values, kConvolverGain, 0.0) * 0.05));
    // Held to one step beyond the list first, so that any stored value converts safely.
    const double mode = std::clamp(
        ImpulseResponsePreparationLocal::ValueOr(values, kConvolverNormalize, 1.0), -1.0, 3.0);
    // Rounds to the nearest integer, halves away from zero, since the cast alone truncates: 1.6
    // becomes 2. The results −1 and 3 match no mode and act as no normalisation.
    settings.normalizeMode = static_cast<int32_t>(mode < 0.0 ? mode - 0.5 : mode + 0.5);
    settings.isReversed =
        ImpulseResponsePreparationLocal::ValueOr(values, kConvolverReverse, 0.0) > 0.5;
    return settings;
}

// Runs in a fixed order: refuse, measure the energy, convert the rate, normalise, shape. Each
// early return leaves data null and length 0, which is how the caller sees a refusal.
CPreparedImpulseResponse PrepareImpulseResponseData(const IAudioData* source,
                                                    const CImpulseResponseSettings& settings,
                                                    double hostRate)
{
    CPreparedImpulseResponse prepared;
    if (source == nullptr)
        return prepared;
    const double sourceRate = source->GetSampleRate();
    const int64_t count = source->GetSamplesCount();
    // Written as a negated comparison so that a NaN rate is refused too.
    if (!(sourceRate > 0.0) || !std::isfinite(sourceRate) || count < 0)
        return prepared;
    const double targetRate = settings.shiftFactor * hostRate;
    // A host rate of 0 makes the target 0 and skips the conversion. The comparison is with the
    // shifted rate: a 24000 Hz response with a shift of 1 on a 48000 Hz host needs no conversion.
    const bool isResampled = targetRate != 0.0 && targetRate != sourceRate;
    const double ratio = isResampled ? targetRate / sourceRate : 1.0;
    // Checked before anything is sized by the length.
    const double limitRate = hostRate > 0.0 ? hostRate : sourceRate;
    // count × ratio is the length after conversion. At a 48000 Hz host the limit is 2880000
    // samples, whatever the rate of the source.
    if (static_cast<double>(count) * ratio > kMaxImpulseResponseSeconds * limitRate)
        return prepared;
    // Has to be taken from the unconverted source, because GetNormalization applies the ratio
    // itself.
    const double energy = ImpulseResponsePreparationLocal::GetLargestEnergy(*source);
    const IAudioData* data = source;
    if (isResampled)
    {
        prepared.ownedData.reset(ResampleAudioData(
            *source, targetRate, ImpulseResponsePreparationLocal::kResampleQuality));
        if (!prepared.ownedData)
            return prepared;
        data = prepared.ownedData.get();
    }
    const float totalGain =
        ImpulseResponsePreparationLocal::GetNormalization(*data, settings, energy, ratio) *
        settings.gain;
    if (ImpulseResponsePreparationLocal::NeedsShaping(settings, totalGain))
    {
        std::unique_ptr<CAudioData> shaped =
            ImpulseResponsePreparationLocal::CopyShaped(*data, settings, totalGain);
        // data may still point into the converted copy held by ownedData, so the shaped copy has
        // to be complete before this assignment frees it.
        prepared.ownedData = std::move(shaped);
        data = prepared.ownedData.get();
    }
    // Without conversion or shaping this is the caller's own source, which must then outlive the
    // result.
    prepared.data = data;
    prepared.length = static_cast<int32_t>(data->GetSamplesCount());
    return prepared;
}

// Scans back from the end, so silence inside the response stays: 0.5, 0, 0.2, 0 gives 3. channel
// must be a valid index.
int32_t GetTrimmedLength(const IAudioData& data, int channel) noexcept
{
    const IAudioStream& stream = data.GetStreams().GetAt(channel);
    auto length =
        static_cast<int32_t>(std::min<int64_t>(data.GetSamplesCount(), stream.GetSamplesCount()));
    // The negated comparison also trims trailing NaN samples, as they are not greater than the
    // threshold.
    while (length > 0 && !(std::fabs(ImpulseResponsePreparationLocal::SampleAt(
                               stream, length - 1)) > kImpulseResponseSilence))
        --length;
    return length;
}

// The multiplier falls as the head grows. A block of 480 rounds to a head of 512 and gives 4096
// for a short response, 16384 for a long one; a head of 16 gives 256 or 2048. The products are
// 64-bit, so a large head cannot overflow before the cap.
int32_t GetTailBlockSize(int32_t blockSize, int32_t responseLength) noexcept
{
    const int64_t head = ImpulseResponsePreparationLocal::RoundUpToPowerOfTwo(blockSize);
    int64_t tail = 0;
    if (responseLength <= ImpulseResponsePreparationLocal::kShortResponseSamples)
        tail = head < 32 ? 16 * head : 8 * head;
    else
        tail = head < 32 ? 128 * head : (head < 128 ? 64 * head : 32 * head);
    return static_cast<int32_t>(
        std::min<int64_t>(tail, ImpulseResponsePreparationLocal::kMaxTailBlock));
}

// The limit is inclusive: blocks of 480 round to a head of 512, so up to 32 × 512 = 16384 samples
// run as one stage.
bool IsOneStageResponse(int32_t blockSize, int32_t responseLength) noexcept
{
    const int64_t head = ImpulseResponsePreparationLocal::RoundUpToPowerOfTwo(blockSize);
    return responseLength <= ImpulseResponsePreparationLocal::kMaxOneStagePartitions * head;
}

// The far part must be at least as long as the two tail blocks before it. With blocks of 4096 that
// means 8192 samples beyond the first 8192, so a response of 16384 or more.
bool NeedsBackgroundTail(int32_t responseLength, int32_t tailBlockSize) noexcept
{
    const int64_t twoBlocks = 2 * static_cast<int64_t>(tailBlockSize);
    return responseLength - twoBlocks >=
           std::max<int64_t>(twoBlocks, ImpulseResponsePreparationLocal::kMinBackgroundSamples);
}

Math::IFunction* MakeSpectrumCurve(const IAudioData& data, int32_t longestLength, double sampleRate)
{
    // The transform needs a power of two; the samples past longestLength stay 0, so 3000 samples
    // are padded to 4096.
    const int32_t size = ImpulseResponsePreparationLocal::RoundUpToPowerOfTwo(longestLength);
    std::vector<float> mean(static_cast<size_t>(size), 0.0f);
    const IConstAudioStreams& streams = data.GetStreams();
    const int channels = streams.GetCount();
    const float weight = 1.0f / static_cast<float>(channels);
    for (int channel = 0; channel < channels; ++channel)
    {
        const IAudioStream& stream = streams.GetAt(channel);
        // A channel shorter than longestLength adds nothing past its end but still counts fully in
        // the mean's weight.
        const int64_t used = std::min<int64_t>(stream.GetSamplesCount(), longestLength);
        for (int64_t k = 0; k < used; ++k)
            mean[static_cast<size_t>(k)] +=
                ImpulseResponsePreparationLocal::SampleAt(stream, k) * weight;
    }
    Algorithm::RealFFTNoTables(size, 1, mean.data());
    // The bins lie sampleRate / size apart, so this counts those from 0 up to about 22000 Hz: 4096
    // at 48000 Hz gives 1878 points. A rate that is not positive gives an empty curve.
    const int points =
        sampleRate > 0.0
            ? static_cast<int>(size / sampleRate * ImpulseResponsePreparationLocal::kSpectrumMaxHz +
                               0.5) +
                  1
            : 0;
    std::vector<double> magnitudes(static_cast<size_t>(points), 0.0);
    // At low rates the curve reaches past Nyquist: 4096 at 32000 Hz has 2817 points but only 2049
    // bins, and the rest keep their 0.
    const int filled = std::min(size / 2 + 1, points);
    for (int i = 0; i < filled; ++i)
    {
        // The first and last bins have no imaginary part, and the transform packs them into
        // mean[0] and mean[1]. The general case would read past the end of the buffer at i = size
        // / 2.
        if (i == 0)
            magnitudes[0] = std::fabs(mean[0]);
        else if (i == size / 2)
            magnitudes[i] = std::fabs(mean[1]);
        else
        {
            const float re = mean[2 * static_cast<size_t>(i)];
            const float im = mean[2 * static_cast<size_t>(i) + 1];
            magnitudes[i] = std::sqrt(static_cast<double>(re * re + im * im));
        }
    }
    using Table = Core::TSplineLookupTable<double>;
    auto* curve = new Math::TLUTFunction<Table>(0, nullptr, 0.0,
                                                ImpulseResponsePreparationLocal::kSpectrumMaxHz);
    curve->GetTable().SetValues(magnitudes.data(), points);
    return curve;
}

} // namespace Mirren::Audio::DSP::Filters
