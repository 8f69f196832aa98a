// A gain in decibels over every channel: the strips' input trim, the make-up gain of the
// dynamics chains and the gain stages of the equalisers. It publishes its response as a flat
// gain curve and a zero phase curve, so that response displays draw it like any filter.
#pragma once

#include "Mirren/Audio/DSP/Filters/GainStageFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Dirty.h"
#include "Mirren/CoreUtilities/Collection.h"
#include "Mirren/CoreUtilities/PointersValueVector.h"
#include "Mirren/Math/ConstantFunction.h"

#include <atomic>
#include <span>

namespace Mirren::Audio::DSP::Filters
{

// One parameter, "Gain" in dB, applied as a linear factor that ramps evenly in decibels. At
// exactly unity without a ramp the block is a stream copy. Calls follow IFilter; one thread at
// a time, except UpdateOutputObjects, which reads only the gain the blocks published.
class CGain : public CGainStageFilter
{
public:
    // Callers change the fields they need after default construction.
    struct Create
    {
        // Inputs = outputs.
        int32_t channelsCount = 1;
        double minimumDb = -60.0;
        double maximumDb = 60.0;
        // printf format of the displayed value.
        Core::CCharString textFormat = "%+.2f";
    };

    // A default record: one channel, -60 to +60 dB.
    CGain();
    explicit CGain(const Create& create);
    // For Clone: the configuration, the working gain and the curve values and flags.
    CGain(const CGain& other);
    CGain& operator=(const CGain&) = delete;
    ~CGain() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CGain(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    // RT: the factor of a block without input changes (see IGainStage).
    [[nodiscard]] bool GetSteadyAction(CGainStageAction& action,
                                       std::span<double> factors) const noexcept override;

    // The gain curve follows the working gain as the audio thread last published it; its flag
    // is raised only when its value changes.
    void UpdateOutputObjects() override;
    [[nodiscard]] const IConstOutputCurvesValues& GetOutputCurvesValues() const override
    {
        return curvesValues;
    }
    [[nodiscard]] IOutputDirtyFlags& GetOutputCurvesDirty() override { return curvesDirty; }

protected:
    // RT: a set of exactly one value, once initialized, becomes the working gain.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<float>;
    static constexpr int kCurvesCount = 2;

    void LinkCurves();
    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(float* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept { AdvanceByProduct(gain, orders); }
    void UpdateCoefficients() noexcept {}
    // RT: the working gain handed over to UpdateOutputObjects.
    void PublishGain() noexcept { shownGain.store(gain[0], std::memory_order_relaxed); }

    CFilterChannelWorkArea area;
    // The linear gain and its per-sample factors.
    TRampTerms<float> gain{1.0f, 1.0f, 1.0f};
    // The working gain as of the end of the last block or change, for the reader's thread.
    std::atomic<float> shownGain{1.0f};
    Math::CConstantFunction gainCurve{1.0};
    Math::CConstantFunction phaseCurve{0.0};
    CoreUtilities::TPointersValueVector<Math::IFunction> curvesValues{kCurvesCount};
    CoreUtilities::TCollection<Core::CDirty, Core::IDirty> curvesDirty{kCurvesCount};
    CProcessInfo processInfo;
};

} // namespace Mirren::Audio::DSP::Filters
