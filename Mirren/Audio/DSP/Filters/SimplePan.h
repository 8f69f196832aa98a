// The balance control of every mixer strip: the side the control points to keeps unity gain,
// the other is lowered, to silence at the end of the travel.
#pragma once

#include "Mirren/Audio/DSP/Filters/GainStageFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

#include <span>

namespace Mirren::Audio::DSP::Filters
{

// One parameter, "Pan" (-100 to +100 %, default 0). For a position p = Pan / 100 ≥ 0 the left
// gain is (1 - p) / (1 + p) and the right gain 1; mirrored below 0. Values apply once a sample
// rate is known. At 0 without a ramp the block is a stream copy. Stereo; with a single output
// channel the signal passes unchanged. Calls follow IFilter; one thread at a time.
class CSimplePan : public CGainStageFilter
{
public:
    CSimplePan();
    // For Clone: the position, its steps and both gains.
    CSimplePan(const CSimplePan& other) = default;
    CSimplePan& operator=(const CSimplePan&) = delete;
    ~CSimplePan() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimplePan(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    // The main configuration 2 in / 2 out.
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override;
    // RT: the side gains of a block without input changes (see IGainStage).
    [[nodiscard]] bool GetSteadyAction(CGainStageAction& action,
                                       std::span<double> factors) const noexcept override;

protected:
    // RT: once initialized, the first value of a set becomes the working position.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<float>;

    void UpdateGains() noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(float* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept { AdvanceBySum(panTerms, orders); }
    void UpdateCoefficients() noexcept { UpdateGains(); }

    CFilterChannelWorkArea area;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    // The position p, -1 to 1, and its steps.
    TRampTerms<double> panTerms{0.0, 0.0, 0.0};
};

} // namespace Mirren::Audio::DSP::Filters
