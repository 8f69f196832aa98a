// The spectrum analysis engine: frames, transforms, smoothing and the display curves.
#include "Mirren/Audio/DSP/Algorithm/FFTAnalyzer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

// +0 for a float whose exponent field is 0, so that smoothed powers never turn subnormal.
[[nodiscard]] float FlushToZero(float value) noexcept
{
    return (std::bit_cast<uint32_t>(value) & 0x7F800000u) == 0 ? 0.0f : value;
}

// The per-frame factor that shrinks the distance to the new power 100 times (20 dB of power)
// per time, with frames every fftSize / frames samples; 0 for no smoothing.
[[nodiscard]] float SmoothingCoefficient(int32_t fftSize, int32_t frames, double samples) noexcept
{
    if (!(samples > 0.0))
        return 0.0f;
    // The exponent is −2·ln 10 divided by the number of frames that end within the given samples.
    // With 4 frames of 4096 and 10240 samples that is 10 frames, so the factor is about 0.631, and
    // 0.631^10 is 0.01.
    return static_cast<float>(
        std::exp(-2.0 * std::numbers::ln10 * fftSize / (static_cast<double>(frames) * samples)));
}

[[nodiscard]] double PowerFromDb(double levelDb) noexcept
{
    return std::pow(10.0, levelDb * 0.1);
}

} // namespace

int32_t RoundToPowerOfTwo(int32_t a) noexcept
{
    int32_t b = 2;
    while (b < a && b <= std::numeric_limits<int32_t>::max() / 2)
        b *= 2;
    // b is now the first power of two not below a, capped at 2^30, and the comparison is with the
    // midpoint between b/2 and b. 13 gives 16, while 12 is a tie and goes down to 8; nothing below
    // 2 comes out.
    return a > (b + b / 2) / 2 ? b : std::max(b / 2, 2);
}

template<class Sample, class Value, class Table>
TFFTAnalyzer<Sample, Value, Table>::TFFTAnalyzer(const TFFTAnalyzer& other)
    : fftSize(other.fftSize), frames(other.frames), window(other.window),
      windowSum(other.windowSum), binPower(other.binPower),
      attackCoefficient(other.attackCoefficient), releaseCoefficient(other.releaseCoefficient),
      releaseSamples(other.releaseSamples), floorLevel(other.floorLevel),
      absThresholdPower(other.absThresholdPower), isAbsThresholdUsed(other.isAbsThresholdUsed),
      relThreshold(other.relThreshold), isRelThresholdUsed(other.isRelThresholdUsed),
      maxDecay(other.maxDecay), instantCurve(other.instantCurve), maxCurve(other.maxCurve),
      samplesSinceUpdate(other.samplesSinceUpdate), updateCount(other.updateCount),
      curvesDirty(other.curvesDirty), frameOffset(other.frameOffset)
{
    // TFFT cannot be copied, so the copy gets tables of its own, which its first transform fills.
    static_cast<void>(transform.SetSize(fftSize));
}

template<class Sample, class Value, class Table>
void TFFTAnalyzer<Sample, Value, Table>::Setup(double sampleRate, int32_t newFFTSize,
                                               int32_t attackSamples, int32_t releaseSamplesCount,
                                               int32_t frameCount, double maxDisplayFrequency)
{
    const bool isPowerOfTwo = newFFTSize >= 2 && (newFFTSize & (newFFTSize - 1)) == 0;
    // Rejected arguments return before anything is written, so the previous setup stays in force.
    if (!(sampleRate > 0.0) || !isPowerOfTwo || newFFTSize > TFFT<Value>::kMaxSize)
        return;
    // With more frames than samples in a frame, two frames would share a start position.
    const int32_t frameTotal = std::clamp(frameCount, 1, newFFTSize);
    const bool isNewSize = newFFTSize != fftSize;
    if (isNewSize || frameTotal != GetFrameCount())
    {
        fftSize = newFFTSize;
        curvesDirty = true;
        frames.resize(static_cast<size_t>(frameTotal));
        for (int32_t j = 0; j < frameTotal; ++j)
        {
            frames[static_cast<size_t>(j)].buffer.assign(static_cast<size_t>(fftSize), Value(0));
            // A negative position is the number of samples a frame still waits before it records.
            // Four frames of 4096 start at 0, −1024, −2048 and −3072, so that later one of them
            // completes every 1024 samples.
            frames[static_cast<size_t>(j)].position = -(j * fftSize / frameTotal);
        }
        static_cast<void>(transform.SetSize(fftSize));
        if (window.size() != static_cast<size_t>(fftSize))
        {
            window.resize(static_cast<size_t>(fftSize));
            for (int32_t j = 0; j < fftSize; ++j)
                window[static_cast<size_t>(j)] = static_cast<Value>(
                    0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * j / (fftSize - 1)));
            windowSum = static_cast<Value>(fftSize);
        }
    }
    // Bin 0 up to the bin nearest the highest display frequency: 4096 samples, 20000 Hz and a rate
    // of 48000 Hz give 1707 + 1 = 1708 points.
    const auto points = static_cast<int32_t>(fftSize * maxDisplayFrequency / sampleRate + 0.5) + 1;
    if (points != instantCurve.GetCount())
    {
        curvesDirty = true;
        for (Table* curve : {&instantCurve, &maxCurve})
        {
            curve->SetCount(points);
            std::fill_n(curve->GetSamples(), points, floorLevel);
            curve->CopyEndSamplesIntoGuards();
        }
        // One smoothed power per curve point. The old powers are dropped, since TransformFrame and
        // UpdateCurves both take their bin count from this length.
        binPower.assign(static_cast<size_t>(points), 0.0f);
        updateCount = 0;
    }
    for (Table* curve : {&instantCurve, &maxCurve})
    {
        curve->SetMin(0.0);
        curve->SetMax(points * sampleRate / (fftSize - 1));
    }
    releaseSamples = releaseSamplesCount;
    releaseCoefficient = SmoothingCoefficient(fftSize, frameTotal, releaseSamplesCount);
    attackCoefficient = SmoothingCoefficient(fftSize, frameTotal, attackSamples);
    // Bin k stands for another frequency once the size changes, so the smoothed powers are cleared
    // and the held peaks are replaced by the instant curve. This comes last because it needs the
    // new frames and curves in place.
    if (isNewSize)
    {
        Reset();
        CopyInstantToMax();
        curvesDirty = true;
    }
}

template<class Sample, class Value, class Table>
void TFFTAnalyzer<Sample, Value, Table>::RestartFrames() noexcept
{
    const auto frameTotal = static_cast<int32_t>(frames.size());
    const auto offset = static_cast<int32_t>(fftSize * frameOffset);
    // frameOffset, a fraction of a frame, delays all frames alike on top of their stagger. The
    // buffers need no clearing: a frame that starts at or below 0 overwrites each slot before its
    // next transform.
    for (int32_t j = 0; j < frameTotal; ++j)
        frames[static_cast<size_t>(j)].position = -(offset + j * fftSize / frameTotal);
}

template<class Sample, class Value, class Table>
void TFFTAnalyzer<Sample, Value, Table>::Reset() noexcept
{
    std::fill(binPower.begin(), binPower.end(), 0.0f);
    RestartFrames();
    samplesSinceUpdate = 0;
    updateCount = 0;
    curvesDirty = true;
}

template<class Sample, class Value, class Table>
void TFFTAnalyzer<Sample, Value, Table>::CopyInstantToMax() noexcept
{
    // Copies the whole storage, guards included, so the guards need no separate update; the
    // smaller size bounds the copy.
    const int32_t count = std::min(instantCurve.GetStorageSize(), maxCurve.GetStorageSize());
    std::copy_n(instantCurve.GetStorage(), count, maxCurve.GetStorage());
}

template<class Sample, class Value, class Table>
void TFFTAnalyzer<Sample, Value, Table>::PushSample(Sample x) noexcept
{
    // Saturates, because the counter restarts only in Reset and when UpdateCurves redraws, and
    // curves that are not fetched for long would otherwise overflow it.
    if (samplesSinceUpdate < std::numeric_limits<int32_t>::max())
        ++samplesSinceUpdate;
    // Each frame records the same input at its own position, already windowed, so that the buffer
    // can go straight into the transform. As the starts are staggered, the transforms fall on
    // different samples instead of piling up on one.
    for (CFFTLocalData& frame : frames)
    {
        if (frame.position >= 0)
            frame.buffer[static_cast<size_t>(frame.position)] =
                static_cast<Value>(x) * window[static_cast<size_t>(frame.position)];
        if (++frame.position == fftSize)
        {
            curvesDirty = true;
            frame.position = 0;
            TransformFrame(frame);
        }
    }
}

template<class Sample, class Value, class Table>
void TFFTAnalyzer<Sample, Value, Table>::TransformFrame(CFFTLocalData& frame) noexcept
{
    Value* const data = frame.buffer.data();
    // Works in place: from here the buffer holds the packed spectrum, not samples, until the frame
    // has been recorded over again.
    transform.Forward(data);
    const int32_t half = fftSize / 2;
    // The curves may show fewer bins than the transform yields, or more; powers beyond fftSize / 2
    // then stay 0.
    const int32_t count = std::min(half + 1, static_cast<int32_t>(binPower.size()));
    const double scale = 4.0 / (static_cast<double>(windowSum) * windowSum);
    for (int32_t k = 0; k < count; ++k)
    {
        float power = 0.0f;
        // In the packed layout the first two values are the purely real bins 0 and fftSize / 2;
        // every other bin k is a pair at 2k and 2k + 1.
        if (k == 0)
            power = static_cast<float>(data[0] * data[0]);
        else if (k == half)
            power = static_cast<float>(data[1] * data[1]);
        else
            power =
                static_cast<float>(data[2 * k] * data[2 * k] + data[2 * k + 1] * data[2 * k + 1]);
        const auto target = static_cast<float>(power * scale);
        float& smoothed = binPower[static_cast<size_t>(k)];
        // Rising powers use the attack and falling ones the release. All frames feed the same
        // smoothed value, which is why the coefficients depend on the number of frames. A
        // coefficient of 0 takes the new power at once.
        const float coefficient = target >= smoothed ? attackCoefficient : releaseCoefficient;
        smoothed = FlushToZero((smoothed - target) * coefficient + target);
    }
}

template<class Sample, class Value, class Table>
void TFFTAnalyzer<Sample, Value, Table>::SkipSamples(int32_t count) noexcept
{
    if (count < 1)
        return;
    // Added in 64 bits and then limited, so the sum cannot overflow. The skipped time still counts
    // towards the fall of the held peaks at the next redraw.
    samplesSinceUpdate = static_cast<int32_t>(std::min<int64_t>(
        static_cast<int64_t>(samplesSinceUpdate) + count, std::numeric_limits<int32_t>::max()));
    for (CFFTLocalData& frame : frames)
    {
        // A waiting frame first uses the skipped samples to count up to 0; only what remains
        // touches its buffer.
        int64_t remaining = count;
        if (frame.position < 0)
        {
            const int64_t waited =
                std::min<int64_t>(remaining, -static_cast<int64_t>(frame.position));
            frame.position += static_cast<int32_t>(waited);
            remaining -= waited;
        }
        // Zeros over at most one whole frame, then the position wraps without a transform.
        for (int64_t k = 0; k < std::min<int64_t>(remaining, fftSize); ++k)
            frame.buffer[static_cast<size_t>((frame.position + k) % fftSize)] = Value(0);
        // In a frame of 8 at position 6, skipping 5 zeroes slots 6, 7, 0, 1 and 2 and leaves the
        // position at 3. Without the zeros, remains of the last spectrum would be transformed as
        // if they were samples.
        if (remaining > 0)
            frame.position = static_cast<int32_t>((frame.position + remaining) % fftSize);
    }
}

template<class Sample, class Value, class Table>
bool TFFTAnalyzer<Sample, Value, Table>::UpdateCurves() noexcept
{
    if (!curvesDirty)
        return false;
    curvesDirty = false;
    const double floorPower = PowerFromDb(floorLevel);
    double threshold = floorPower;
    if (isAbsThresholdUsed)
        threshold = std::max(absThresholdPower, floorPower);
    if (isRelThresholdUsed)
    {
        // Starting at the floor keeps the logarithm below away from 0 when every bin is silent.
        double loudest = floorPower;
        for (float power : binPower)
            loudest = std::max(loudest, static_cast<double>(power));
        const double loudestDb = 20.0 * std::log10(loudest);
        // Both levels are doubled decibels, which the factor 0.05 undoes. With the floor at −90
        // dB, the loudest bin at 0 dB and a fraction of 0.5, the exponent is −4.5, a threshold of
        // −45 dB.
        const double floorDb = 2.0 * floorLevel;
        // Never above the loudest power, which the decibel round trip could otherwise pass by
        // a rounding step at 100 %, hiding the very bin it is meant to keep.
        const double relative =
            std::pow(10.0, ((loudestDb - floorDb) * relThreshold + floorDb) * 0.05);
        threshold = std::max(threshold, std::min(relative, loudest));
    }
    const int32_t points = std::min(instantCurve.GetCount(), static_cast<int32_t>(binPower.size()));
    double* const instant = instantCurve.GetSamples();
    double* const held = maxCurve.GetSamples();
    // maxDecay is in decibels per sample, so the peaks fall at the same speed however often the
    // curves are redrawn.
    const double fall = samplesSinceUpdate * maxDecay;
    for (int32_t i = 0; i < points && i < maxCurve.GetCount(); ++i)
    {
        const double power = binPower[static_cast<size_t>(i)];
        // The threshold is never below the floor's power, so a silent bin takes the floor level
        // and does not reach the logarithm.
        const double level = power >= threshold ? 10.0 * std::log10(power) : floorLevel;
        instant[i] = level;
        // A peak held at −20 dB with a fall of 3 drops to −23 dB while the level is lower, and
        // jumps up to any higher level.
        held[i] = std::max(level, held[i] - fall);
    }
    // The guards repeat the end samples, so they have to follow each rewrite of the curve.
    instantCurve.CopyEndSamplesIntoGuards();
    maxCurve.CopyEndSamplesIntoGuards();
    ++updateCount;
    samplesSinceUpdate = 0;
    return true;
}

template<class Sample, class Value, class Table>
void TFFTAnalyzer<Sample, Value, Table>::SetFloorLevel(double levelDb) noexcept
{
    // An unchanged value must not mark the curves dirty, or repeated calls would force a redraw
    // each time.
    if (levelDb == floorLevel)
        return;
    floorLevel = levelDb;
    curvesDirty = true;
}

template<class Sample, class Value, class Table>
void TFFTAnalyzer<Sample, Value, Table>::SetAbsoluteThreshold(double thresholdDb) noexcept
{
    // Converted once here, so that UpdateCurves can compare it with the bin powers directly.
    const double power = PowerFromDb(thresholdDb);
    if (isAbsThresholdUsed && power == absThresholdPower)
        return;
    absThresholdPower = power;
    isAbsThresholdUsed = true;
    curvesDirty = true;
}

template<class Sample, class Value, class Table>
void TFFTAnalyzer<Sample, Value, Table>::SetRelativeThreshold(double fraction) noexcept
{
    if (isRelThresholdUsed && fraction == relThreshold)
        return;
    relThreshold = fraction;
    isRelThresholdUsed = true;
    curvesDirty = true;
}

// The member definitions are in this source file, so other sources can link only against the
// combination instantiated here.
template class TFFTAnalyzer<float, double, Core::TSplineLookupTable<double>>;

} // namespace Mirren::Audio::DSP::Algorithm
