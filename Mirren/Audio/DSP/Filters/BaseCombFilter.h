// What the feed-forward and the feedback comb filters share: the delay set by a frequency, its
// glide towards a new value, one delay line per channel and the two response curves.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"
#include "Mirren/Core/CircularBuffer.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/Core/TripleBuffer.h"
#include "Mirren/CoreUtilities/Collection.h"
#include "Mirren/CoreUtilities/PointersValueVector.h"
#include "Mirren/Math/FunctionsComposition.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Base of CCombFilter and CCombFilterIIR; never created alone. Parameter 0 "Freq" (20 to 22000
// Hz) sets the target delay fs / Freq; parameter 1 (-100 to 100 %) is the derived class's. The
// delay used glides towards the target, a tenth of the distance left every 50 ms, so a change of
// frequency sweeps instead of clicking. A derived class supplies its law per channel, what the
// second parameter sets and its response curve. Calls follow IFilter; one thread at a time,
// except UpdateOutputObjects, which reads only what the blocks published (TakeShownResponse).
class CBaseCombFilter : public CBaseCoreDSPFilter
{
public:
    struct Config
    {
        // The largest channel count; configurations run from 1 in / 1 out up to it.
        uint32_t channelsCount = 1;
    };

    CBaseCombFilter& operator=(const CBaseCombFilter&) = delete;
    ~CBaseCombFilter() override = default;

    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    [[nodiscard]] const IConstOutputCurvesValues& GetOutputCurvesValues() const override
    {
        return curvesValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputCurvesDirty() override { return curvesDirty; }

    // The delay the glide aims at and the one it has reached, in samples.
    [[nodiscard]] double GetTargetDelay() const noexcept { return targetDelay; }
    [[nodiscard]] double GetCurrentDelay() const noexcept { return currentDelay; }
    // The ring length of each channel's delay line (0 before the first initialisation), and
    // the number of lines.
    [[nodiscard]] int32_t GetLineLength() const noexcept;
    [[nodiscard]] int32_t GetLinesCount() const noexcept
    {
        return static_cast<int32_t>(lines.size());
    }
    [[nodiscard]] double GetDry() const noexcept { return dry; }
    [[nodiscard]] double GetWet() const noexcept { return wet; }

protected:
    explicit CBaseCombFilter(const Config& config);
    // For the derived Clone: lines with their content, delays, ramps and gains. The derived
    // copy links its own curves.
    CBaseCombFilter(const CBaseCombFilter& other);

    // Not RT: the work area, one line per channel pair, each long enough for the lowest Freq,
    // and the glide coefficient.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: empty lines, and the delay at its target at once.
    void ResetState() noexcept override;
    // RT: a complete set, once the sample rate is known, moves the target and the gains.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // RT: the frames through the glide and the law; ramps re-applied after every sample.
    void ProcessBlock(const CProcessContext& context) noexcept override;

    // Not RT: the curve values point at response (the gain) and at its decibel composition;
    // both flags clear. Derived constructors, the copy ones too, call it.
    void LinkCurves(Math::IFunction& response);
    // RT: raises both curve flags.
    void MarkCurvesChanged() noexcept;

    // What the response curve shows, as the audio thread last published it.
    struct ShownResponse
    {
        double dry = 1.0;
        double wet = 0.0;
        double feedback = 0.0;
        double delay = 0.0;
    };
    // On the reader's thread: the newest published response (the last one taken when nothing
    // was published since).
    [[nodiscard]] const ShownResponse& TakeShownResponse() noexcept
    {
        static_cast<void>(shownResponse.Fetch());
        return shownResponse.GetFront();
    }
    // RT: the loop gain the curve shows; 0 for a comb without feedback.
    [[nodiscard]] virtual double GetShownFeedback() const noexcept { return 0.0; }
    // 0 while the sample rate is 0.
    [[nodiscard]] double GetSamplePeriod() const noexcept { return samplePeriod; }

    // RT: what the second parameter, as a fraction (-1 to 1), sets.
    virtual void ApplyAmount(double amount) noexcept = 0;
    // RT: one sample x of a channel through its line; the output.
    virtual double FilterSample(Core::TCircularBuffer<double>& line, double x) noexcept = 0;

    // Whole and fractional part of the delay used by the current sample.
    int32_t delayWhole = 0;
    double delayFraction = 0.0;
    double dry = 1.0;
    double wet = 0.0;

private:
    friend class TFrameLoop<double>;
    static constexpr int kCurvesCount = 2;

    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { ApplyValues(); }
    void ApplyValues() noexcept;
    void SplitDelay(double delay) noexcept;
    // RT: gains, loop gain and target delay handed over to the reader's thread.
    void PublishResponse() noexcept;

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    std::vector<Core::TCircularBuffer<double>> lines;
    // Normalised frequency Freq / fs and the second parameter as a fraction, with the ramp
    // increments of the block.
    TRampTerms<double> frequency{0.0, 0.0, 0.0};
    TRampTerms<double> amount{0.0, 0.0, 0.0};
    double samplePeriod = 0.0;
    double glide = 0.0;
    double currentDelay = 0.0;
    double targetDelay = 0.0;
    Core::TTripleBuffer<ShownResponse> shownResponse;
    Math::CFunctionsComposition gainDbCurve{2, false};
    CoreUtilities::TCollection<Core::CDirty, Core::IDirty> curvesDirty{kCurvesCount};
    CoreUtilities::TPointersValueVector<Math::IFunction> curvesValues{kCurvesCount};
};

} // namespace Mirren::Audio::DSP::Filters
