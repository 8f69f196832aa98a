// The spectrum analysis of one signal: overlapping windowed frames, a power spectrum per frame
// smoothed per bin with attack and release, and a max-hold spectrum falling at a set speed,
// sampled over frequency in decibels for display.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/FFT.h"
#include "Mirren/Core/LookupTable.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{

// The power of two nearest to a (at least 2), a midpoint going down: 3 gives 2, 6 gives 4,
// 7 gives 8, 2229 gives 2048.
[[nodiscard]] int32_t RoundToPowerOfTwo(int32_t a) noexcept;

// Sample is the type of the samples pushed, Value that of the transform, Table the curve table
// over frequency. Owned by one thread at a time (an analysis worker); copies are independent
// and keep all state.
template<class Sample, class Value, class Table>
class TFFTAnalyzer
{
public:
    // One analysis frame: the windowed samples and the write position, negative while the
    // frame has not started.
    struct CFFTLocalData
    {
        std::vector<Value> buffer;
        int32_t position = 0;
    };

    TFFTAnalyzer() = default;
    TFFTAnalyzer(const TFFTAnalyzer& other);
    TFFTAnalyzer& operator=(const TFFTAnalyzer&) = delete;

    // Not RT: sizes frames, window, transform and curves for the settings (fftSize a power of
    // two from 2 to TFFT's largest; anything else leaves the analyzer as it was), and the
    // smoothing for attack and release in samples. A new size restarts the analysis and the
    // max-hold curve from the instant one.
    void Setup(double sampleRate, int32_t newFFTSize, int32_t attackSamples, int32_t releaseSamples,
               int32_t frameCount, double maxDisplayFrequency);
    // RT: smoothed powers cleared, frames restarted at their offsets.
    void Reset() noexcept;
    void CopyInstantToMax() noexcept;
    // RT: one sample into every started frame; a frame that fills is transformed and smoothed
    // into the bin powers.
    void PushSample(Sample x) noexcept;
    // RT: count samples of silence that are not analysed: frames advance over zeros.
    void SkipSamples(int32_t count) noexcept;
    // RT: rewrites both curves from the bin powers when a frame was transformed or a setting
    // changed since the last update; false when there was nothing to do.
    bool UpdateCurves() noexcept;

    // Levels in dB written for bins under the threshold; changing it marks the curves dirty.
    void SetFloorLevel(double levelDb) noexcept;
    // The start delay of the first frame as a fraction of the transform (at most 1).
    void SetFrameOffset(double fraction) noexcept { frameOffset = fraction > 1.0 ? 1.0 : fraction; }
    void SetAbsoluteThreshold(double thresholdDb) noexcept;
    // A fraction of the way from the floor to the loudest bin, in power decibels.
    void SetRelativeThreshold(double fraction) noexcept;
    // The max-hold curve's fall in dB per sample.
    void SetMaxDecay(double decayDbPerSample) noexcept { maxDecay = decayDbPerSample; }

    [[nodiscard]] int32_t GetFFTSize() const noexcept { return fftSize; }
    [[nodiscard]] int32_t GetFrameCount() const noexcept
    {
        return static_cast<int32_t>(frames.size());
    }
    [[nodiscard]] int32_t GetFramePosition(int32_t frame) const noexcept
    {
        return frames[static_cast<size_t>(frame)].position;
    }
    [[nodiscard]] double GetReleaseSamples() const noexcept { return releaseSamples; }
    [[nodiscard]] double GetFloorLevel() const noexcept { return floorLevel; }
    [[nodiscard]] double GetMaxDecay() const noexcept { return maxDecay; }
    [[nodiscard]] const Table& GetInstantCurve() const noexcept { return instantCurve; }
    [[nodiscard]] const Table& GetMaxCurve() const noexcept { return maxCurve; }
    [[nodiscard]] int32_t GetUpdateCount() const noexcept { return updateCount; }

private:
    void TransformFrame(CFFTLocalData& frame) noexcept;
    void RestartFrames() noexcept;

    int32_t fftSize = 0;
    std::vector<CFFTLocalData> frames;
    std::vector<Value> window;
    // One per window point, not the window's sum, so that a bin-centred full-scale sine reads
    // about −6 dB.
    Value windowSum = 0;
    TFFT<Value> transform;
    std::vector<float> binPower;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    double releaseSamples = 0.0;
    double floorLevel = -120.0;
    double absThresholdPower = 0.0;
    bool isAbsThresholdUsed = false;
    double relThreshold = 0.0;
    bool isRelThresholdUsed = false;
    double maxDecay = 0.0;
    Table instantCurve;
    Table maxCurve;
    int32_t samplesSinceUpdate = 0;
    int32_t updateCount = 0;
    bool curvesDirty = false;
    double frameOffset = 0.0;
};

extern template class TFFTAnalyzer<float, double, Core::TSplineLookupTable<double>>;

} // namespace Mirren::Audio::DSP::Algorithm
