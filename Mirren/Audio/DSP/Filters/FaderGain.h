// The channel fader of the mixer's strips, busses and outputs: a linear gain factor, so that
// automation and mappings move a linear value, with a fader law for its travel and decibel
// texts for its display.
#pragma once

#include "Mirren/Audio/DSP/Filters/GainStageFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

#include <span>

namespace Mirren::Audio::DSP::Filters
{

// One parameter, "Gain", a linear factor from 0 to FromdB(maximum), default 1, with the fader
// position mapper and texts; ramps move the factor linearly. At exactly unity without a ramp
// the block is a stream copy. Calls follow IFilter; one thread at a time.
class CFaderGain : public CGainStageFilter
{
public:
    // Callers change the fields they need after default construction.
    struct Create
    {
        // Inputs = outputs.
        int32_t channelsCount = 1;
        // Fader position, strictly between 0 and 1, where the decibel travel starts.
        double kneePosition = 0.125;
        // Gain at the knee.
        double minimumDb = -50.0;
        // Gain at the top of the travel.
        double maximumDb = 20.0;
    };

    // A default record: one channel, knee 0.125 at -50 dB, top +20 dB.
    CFaderGain();
    explicit CFaderGain(const Create& create);
    // For Clone: the configuration and the working gain.
    CFaderGain(const CFaderGain& other) = default;
    CFaderGain& operator=(const CFaderGain&) = delete;
    ~CFaderGain() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CFaderGain(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    // RT: the factor of a block without input changes (see IGainStage).
    [[nodiscard]] bool GetSteadyAction(CGainStageAction& action,
                                       std::span<double> factors) const noexcept override;

protected:
    // RT: a set of exactly one value, once initialized, becomes the working gain.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<float>;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(float* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept { AdvanceBySum(gain, orders); }
    void UpdateCoefficients() noexcept {}

    CFilterChannelWorkArea area;
    // The linear gain and its per-sample steps.
    TRampTerms<double> gain{1.0, 0.0, 0.0};
    CProcessInfo processInfo;
};

} // namespace Mirren::Audio::DSP::Filters
