// The stereo width control of the mixer's master and aux outputs: from the full input width
// down to mono.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

namespace Mirren::Audio::DSP::Filters
{

// One parameter, "Spread" (0 to 100 %, default 100): each side loses a scaled copy of the other
// and the pair is renormalised, so 0 % gives (L + R) / 2 on both sides. Values apply at once,
// also before Initialize. At 100 % without a ramp the block is a stream copy. Stereo only; with
// fewer than two channels the signal passes unchanged. Calls follow IFilter; one thread at a
// time.
class CStereoSpread : public CBaseCoreDSPFilter
{
public:
    CStereoSpread();
    // For Clone: the working coefficient and its normalisation.
    CStereoSpread(const CStereoSpread& other) = default;
    CStereoSpread& operator=(const CStereoSpread&) = delete;
    ~CStereoSpread() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CStereoSpread(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    // One configuration, 2 in / 2 out, "Stereo".
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override;

protected:
    // RT: a set of exactly one value becomes the working coefficient; any set renormalises.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept { AdvanceBySum(spreadTerms, orders); }
    void UpdateCoefficients() noexcept;

    CFilterChannelWorkArea area;
    // The coefficient k = (Spread - 100) / 100, -1 at 0 % and 0 at 100 %, and its steps.
    TRampTerms<double> spreadTerms{0.0, 0.0, 0.0};
    // 1 / (|k| + 1).
    double spreadNorm = 1.0;
};

} // namespace Mirren::Audio::DSP::Filters
