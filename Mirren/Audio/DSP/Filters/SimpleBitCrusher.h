// The bit crusher effect: every sample rounded to a coarser amplitude grid and the sample rate
// lowered by powers of two, with optional halfband filtering against the aliases.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/RateReducer.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Bit Depth" (1 to 31 bits, 32 "Off"), "Decimation" ("None", then one halving of
// the rate more per step from "~20kHz"; one more at 88.2 and 96 kHz, one fewer at 11.025 kHz,
// at most ten) and "Anti Alias" ("None", then the order of the halfband filters, up to 6). The
// bit depth ramps across a block; decimation and anti-aliasing change between blocks. Calls
// follow IFilter; one thread at a time.
class CSimpleBitCrusher : public CBaseCoreDSPFilter
{
public:
    // The quantiser scale that marks "Off": no rounding at all.
    static constexpr double kNoQuantization = -2147483648.0;

    explicit CSimpleBitCrusher(int32_t channelsCount);
    // For Clone: scale, rate offset and the reducers with their memories and counters.
    CSimpleBitCrusher(const CSimpleBitCrusher& other) = default;
    CSimpleBitCrusher& operator=(const CSimpleBitCrusher&) = delete;
    ~CSimpleBitCrusher() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleBitCrusher(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // RT: v rounded half away from zero to a multiple of 1 / scale. Products scale · v beyond
    // the int32 range saturate at its ends, so out-of-range samples at high depths clip to the
    // largest representable value instead of wrapping.
    [[nodiscard]] static double Quantize(double v, double scale) noexcept;
    // 2^(bits − 1) for 1 to 31 bits, kNoQuantization from 32 bits on.
    [[nodiscard]] static double GetScaleForBits(double bits) noexcept;

    [[nodiscard]] double GetQuantizerScale() const noexcept { return quantizerScale; }
    [[nodiscard]] int GetRateOffset() const noexcept { return rateOffset; }
    [[nodiscard]] int GetReducersCount() const noexcept
    {
        return static_cast<int>(reducers.size());
    }
    [[nodiscard]] const Algorithm::CRateReducer& GetReducer(int channel) const noexcept
    {
        return reducers[static_cast<size_t>(channel)];
    }

protected:
    // Not RT: work area, one reducer per output (new ones without stages), the rate offset.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: every reducer's memories, buffers and counters cleared.
    void ResetState() noexcept override;
    // RT: a complete set, once the sample rate is known, sets the scale and every reducer.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept;

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    TRampTerms<double> bitDepth{32.0, 0.0, 0.0};
    double quantizerScale = 1.0;
    std::vector<Algorithm::CRateReducer> reducers;
    int rateOffset = 0;
};

} // namespace Mirren::Audio::DSP::Filters
