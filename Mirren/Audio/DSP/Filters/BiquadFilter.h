// What the single-section second-order filters share: one coefficient set for every channel,
// the per-channel memories, the sample period and the three frequency response curves.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/Filters/BiquadFilterProc.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Functions/BiquadGain.h"
#include "Mirren/Audio/DSP/Functions/BiquadPhaseShift.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/Core/TripleBuffer.h"
#include "Mirren/CoreUtilities/Collection.h"
#include "Mirren/CoreUtilities/PointersValueVector.h"
#include "Mirren/Math/FunctionsComposition.h"

#include <cmath>
#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// Base of the resonant, band-pass, peak, multimode and shelving filters; never created alone.
// A derived filter supplies its parameter table, its design (which writes all five coefficients
// and calls MarkResponseChanged), its ramp terms and its product information. Until its first
// design every coefficient is 0, so the filter outputs silence. Calls follow IFilter; one thread
// at a time, except UpdateOutputObjects, which reads only what the designs published.
class CBiquadFilter : public CBaseCoreDSPFilter
{
public:
    struct Create
    {
        // The largest channel count; inputs = outputs.
        int32_t channelsCount = 1;
    };

    CBiquadFilter& operator=(const CBiquadFilter&) = delete;
    ~CBiquadFilter() override = default;

    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // Brings the curves up to the coefficients the last design published and the sample period,
    // when a design ran since the last call; the gain flags (0 and 1) and the phase flag (2) are
    // raised only when the respective curve's coefficients changed. Flags are never cleared here.
    // Runs on the reader's thread while blocks go on: it reads only what designs published.
    void UpdateOutputObjects() override;
    [[nodiscard]] const IConstOutputCurvesValues& GetOutputCurvesValues() const override
    {
        return curvesValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputCurvesDirty() override { return curvesDirty; }

    // The section the frames go through (feedback coefficients added).
    [[nodiscard]] const Functions::BiquadCoefficients& GetCoefficients() const noexcept
    {
        return processor.coefficients;
    }

protected:
    explicit CBiquadFilter(const Create& create);
    // For the derived Clone: configuration, coefficients, memories, sample period and the
    // curves' sections; the copy starts with every curve flag clear and no pending change.
    CBiquadFilter(const CBiquadFilter& other);

    // RT: a silent block that was not computed leaves nothing to ring; 0 samples keeps the
    // memories.
    void OnSilence(int32_t samplesCount) noexcept override;
    // Not RT: the sample period and the memories for min(inputs, outputs) channels; existing
    // memories keep their values, new ones start at zero.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ResetState() noexcept override;
    // RT: the frames through the section, the derived ramps moved on and the design rerun after
    // every sample of a ramped block.
    void ProcessBlock(const CProcessContext& context) noexcept override;

    // RT: the section over the first min(inputs, outputs) channels of one frame, in place.
    void FilterFrame(double* channels) noexcept { processor.ProcessFrame(channels); }
    // RT: min(inputs, outputs) once initialized, the channel count before.
    [[nodiscard]] int32_t GetFilteredChannelsCount() const noexcept
    {
        return processor.GetChannelsCount();
    }
    // RT: derived designs call it after writing the coefficients; publishes the section the
    // curves show for the reader's thread.
    void MarkResponseChanged() noexcept { shownResponse.Publish(GetResponseCoefficients()); }
    // RT: the section that the curves show; a filter with a gain after the section folds it in.
    [[nodiscard]] virtual Functions::BiquadCoefficients GetResponseCoefficients() const noexcept
    {
        return processor.coefficients;
    }

    // RT: the frame loop's side of a derived filter (see TFrameLoop): ramp increments read from
    // the block (orders beyond two are ignored) and one sample of advance of its working values.
    virtual void LoadRamps(const IConstVariations& variations) noexcept = 0;
    virtual void AdvanceRamps(int32_t orders) noexcept = 0;
    // RT: the coefficients from the working values, then MarkResponseChanged.
    virtual void Design() noexcept = 0;
    // RT: Design, unless the sample rate is unknown (the coefficients then stay as they are).
    void UpdateCoefficients() noexcept
    {
        if (HasSampleRate())
            Design();
    }

    // RT: true when values has one entry per parameter; other sets are ignored, as by every
    // effect.
    [[nodiscard]] bool
    IsCompleteSet(const Containers::IConstValueVector<double>& values) const noexcept;
    // RT: the block's increments of ramp order (1 or 2), or null when the block has no such
    // order or its vector is not a complete set (the filter then holds that order still).
    [[nodiscard]] const Containers::IConstValueVector<double>*
    GetRampSteps(const IConstVariations& variations, int32_t order) const noexcept;
    // RT: false while the sample rate is 0 or not a number: designs need the sample period.
    [[nodiscard]] bool HasSampleRate() const noexcept
    {
        return !std::isnan(sampleRate) && sampleRate != 0.0;
    }
    // 0 while the sample rate is 0.
    [[nodiscard]] double GetSamplePeriod() const noexcept { return samplePeriod; }

    CFilterChannelWorkArea area;
    // The coefficients, which the derived designs write, and the memories.
    BiquadFilterProc processor;

private:
    friend class TFrameLoop<double>;
    static constexpr int kCurvesCount = 3;

    void ProcessFrame(double* channels) noexcept { FilterFrame(channels); }
    void LinkCurves();

    CProcessInfo processInfo;
    double samplePeriod = 0.0;
    Functions::CBiquadGain gainCurve;
    Math::CFunctionsComposition gainDbCurve{2, false};
    Functions::CBiquadPhaseShift phaseCurve;
    // From the designs on the audio thread to UpdateOutputObjects on the reader's.
    Core::TTripleBuffer<Functions::BiquadCoefficients> shownResponse;
    CoreUtilities::TCollection<Core::CDirty, Core::IDirty> curvesDirty{kCurvesCount};
    CoreUtilities::TPointersValueVector<Math::IFunction> curvesValues{kCurvesCount};
};

} // namespace Mirren::Audio::DSP::Filters
