// The wave shaper effect: each sample through a static transfer curve at two or four times the
// host rate, with knee softness, drive, rectification of the negative half and a dry/wet blend.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/Oversampler.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/Functions/WaveShapingFunction.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Shape" ("Saturate", "Clip", "Freak Out"), "Softness" (0 to 100 %), "Rectify" (0 to
// 100 %: at 50 % the negative half is silenced, at 100 % it is folded up), "Drive" (0 to 11, each
// step 6 dB further into the curve) and "Mix" (0 to 100 %). The curve runs oversampled so that
// its harmonics alias less: four times below 32 kHz or so, twice at 44.1 and 48 kHz, not at all
// from 88.2 kHz on. Every value ramps across a block. Calls follow IFilter; one thread at a time.
class CSimpleWaveShaper : public CBaseCoreDSPFilter
{
public:
    // The per-sample curve of every channel: the shape mirrored for negative input, its negative
    // output scaled by the rectification, blended with the input.
    class CTransferFunction
    {
    public:
        // RT: mix 1 gives the curve's value, mix 0 gives x; between, the magnitude is the
        // geometric blend |x|^(1 − mix) · |c|^mix and the sign moves linearly from x's to c's.
        [[nodiscard]] double Evaluate(double x) const noexcept;
        [[nodiscard]] int GetChannelCount() const noexcept { return channelCount; }

        Functions::CWaveShapingFunction curve;
        double negativeScale = 1.0;
        double mix = 1.0;
        int channelCount = 0;
    };

    explicit CSimpleWaveShaper(int32_t channelsCount);
    // For Clone: oversampler with its filter memories, transfer and channel count.
    CSimpleWaveShaper(const CSimpleWaveShaper& other) = default;
    CSimpleWaveShaper& operator=(const CSimpleWaveShaper&) = delete;
    ~CSimpleWaveShaper() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleWaveShaper(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    [[nodiscard]] const CTransferFunction& GetTransfer() const noexcept { return transfer; }
    [[nodiscard]] const Algorithm::COversampler& GetOversampler() const noexcept
    {
        return oversampler;
    }

protected:
    // Not RT: work area, the transfer's channels, the oversampler and its active stages.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: the oversampling filters' memories cleared; the transfer stays.
    void ResetState() noexcept override;
    // RT: a complete set, once the sample rate is known, rebuilds the transfer.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { UpdateTransferFunction(); }
    // RT: the transfer from the working values.
    void UpdateTransferFunction() noexcept;

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    Algorithm::COversampler oversampler;
    int activeStages = 0;
    // Working values as the transfer takes them: shape index (unrounded), softness and mix as
    // fractions, rectify as −rectify / 50, drive as the factor on the breakpoints (multiplied).
    TRampTerms<double> shape{1.0, 0.0, 0.0};
    TRampTerms<double> softness{1.0, 0.0, 0.0};
    TRampTerms<double> rectify{0.0, 0.0, 0.0};
    TRampTerms<double> driveGain{1.0, 1.0, 1.0};
    TRampTerms<double> mix{1.0, 0.0, 0.0};
    CTransferFunction transfer;
};

} // namespace Mirren::Audio::DSP::Filters
