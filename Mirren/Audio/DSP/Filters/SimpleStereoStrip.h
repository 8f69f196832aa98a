// A stereo channel strip for the image and level of a stereo signal: cross-feed, width, level
// and balance in one stage.
#pragma once

#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

namespace Mirren::Audio::DSP::Filters
{

// Parameters, all in %: "Xtalk" (0 to 100, default 0) feeds each side into the other, 100 %
// swapping them; "Spread" (0 to 200, default 100) runs from mono through the unchanged image to
// the side signal only; "Level" (0 to 100, default 100) scales by its square; "Pan" (-100 to
// 100, default 0) lowers the far side as the pan does. Values apply at once, also before
// Initialize. Stereo only; with fewer than two channels the signal passes unchanged. Calls
// follow IFilter; one thread at a time.
class CSimpleStereoStrip : public CBaseCoreDSPFilter
{
public:
    CSimpleStereoStrip();
    // For Clone: the settings, their steps and both gains.
    CSimpleStereoStrip(const CSimpleStereoStrip& other) = default;
    CSimpleStereoStrip& operator=(const CSimpleStereoStrip&) = delete;
    ~CSimpleStereoStrip() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleStereoStrip(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    // One configuration, 2 in / 2 out, "Stereo".
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override;

protected:
    // RT: a set of exactly four values becomes the settings; any set recomputes the gains.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The working values, or their per-sample increments for a ramp order; all additive.
    struct StripSettings
    {
        // x = Xtalk / 100.
        double crossTalk = 0.0;
        // k = Spread / 100 - 1: -1 mono, 0 unchanged, 1 side only.
        double spreadCoeff = 0.0;
        // l = Level / 100.
        double levelFactor = 0.0;
        // p = Pan / 100.
        double panPosition = 0.0;
    };

    void UpdateGains() noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { UpdateGains(); }

    CFilterChannelWorkArea area;
    // Record 0 holds the working values (the defaults until values arrive), record k the
    // increments of ramp order k.
    TRampTerms<StripSettings> settingTerms{StripSettings{0.0, 0.0, 1.0, 0.0}};
    double leftGain = 1.0;
    double rightGain = 1.0;
};

} // namespace Mirren::Audio::DSP::Filters
