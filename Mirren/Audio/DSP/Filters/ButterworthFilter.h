// What the Butterworth low-pass, high-pass and all-pass effects share: a cutoff and an order
// that may ramp through fractional values, one cascade processor and the gain response curves.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/ButterworthFilterProc.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"
#include "Mirren/Audio/DSP/Functions/FilterCascadeGainResponse.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/Core/TripleBuffer.h"
#include "Mirren/CoreUtilities/Collection.h"
#include "Mirren/CoreUtilities/PointersValueVector.h"
#include "Mirren/Math/FunctionsComposition.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Frequency" (Hz, held below 0.499 × the sample rate) and "Slope" (the order, 6 dB
// per octave each; the all-pass calls it "Amount"). Both ramp additively, the order through
// fractional values that the cascade fades. Curves "Frequency Response (Gain)" and
// "Frequency Response (Gain dB)" show the full design of the current integer order. Base of
// CButterworthLowPassFilter, CButterworthHighPassFilter and CButterworthAllPassFilter. Calls
// follow IFilter; one thread at a time, except that the curves are refreshed from another
// (UpdateOutputObjects reads only the cascade the blocks published).
class CButterworthFilter : public CBaseCoreDSPFilter
{
public:
    struct Create
    {
        // The largest channel count; inputs = outputs.
        int32_t channelsCount = 1;
        // The largest order the slope parameter reaches.
        int32_t maxOrder = 20;
    };

    CButterworthFilter& operator=(const CButterworthFilter&) = delete;
    ~CButterworthFilter() override = default;

    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // Brings the curves up to the cascade the audio thread last published and the sample rate,
    // when a design ran since the last call; both flags are raised only when something they
    // show changed.
    void UpdateOutputObjects() override;
    [[nodiscard]] const IConstOutputCurvesValues& GetOutputCurvesValues() const override
    {
        return curvesValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputCurvesDirty() override { return curvesDirty; }

    [[nodiscard]] const Algorithm::ButterworthFilterProc<double>& GetProcessor() const noexcept
    {
        return processor;
    }

protected:
    enum class Design
    {
        LowPass,
        HighPass,
        AllPass
    };

    CButterworthFilter(const Create& create, Design design);
    // For the derived Clone: the processor with its memories, the sample rate and the curves;
    // the copy has no pending curve change.
    CButterworthFilter(const CButterworthFilter& other);

    // RT: a complete set, once the sample rate is known, becomes the working values and the
    // coefficients.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // RT: a silent block that was not computed leaves nothing to ring.
    void OnSilence(int32_t samplesCount) noexcept override;
    // Not RT: memories for min(inputs, outputs) channels, prepared for the largest order.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ResetState() noexcept override;
    // RT: the frames through the cascade, the design rerun after every sample of a ramp.
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;
    static constexpr int kCurvesCount = 2;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept { processor.ProcessFrame(channels); }
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { Recompute(); }

    // RT: SetOrder, ResizeChannelStates and the design from the working values.
    void Recompute() noexcept;
    // RT: after a design, the cascade the curves show handed over to the reader's thread.
    void PublishCascade() noexcept;
    [[nodiscard]] bool HasSampleRate() const noexcept;
    void LinkCurves();

    Design design;
    CFilterChannelWorkArea area;
    CProcessInfo processInfo;
    Algorithm::ButterworthFilterProc<double> processor;
    // 2π / sample rate; 0 until a set-up with a sample rate.
    double angularFactor = 0.0;
    // Radians per sample and the order, each with its ramp increments.
    TRampTerms<double> w{0.0, 0.0, 0.0};
    TRampTerms<double> order{0.0, 0.0, 0.0};
    int32_t maxOrder;
    Functions::CFilterCascadeGainResponse gainCurve;
    Math::CFunctionsComposition gainDbCurve{2, false};
    // The cascade of the last design, as the curves show it; sections sized for maxOrder.
    struct ShownCascade
    {
        std::vector<Algorithm::CascadeSectionCoefficients> sections;
        int32_t sectionsCount = 0;
        bool isOdd = false;
        Algorithm::FirstOrderCoefficients firstOrder{};
    };
    // A design ran since the last PublishCascade (audio thread only).
    bool isDesignPending = false;
    Core::TTripleBuffer<ShownCascade> shownCascade;
    CoreUtilities::TCollection<Core::CDirty, Core::IDirty> curvesDirty{kCurvesCount};
    CoreUtilities::TPointersValueVector<Math::IFunction> curvesValues{kCurvesCount};
};

} // namespace Mirren::Audio::DSP::Filters
