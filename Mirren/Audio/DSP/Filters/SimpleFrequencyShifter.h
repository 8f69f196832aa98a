// The frequency shifter effect: every frequency moved by a fixed number of hertz (Weaver
// single-sideband shifting) or ring-modulated by it, spread across channels, with high-pass
// filters faded in against components that would fold through 0 Hz.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/Oversampler.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/FrequencyShiftChannel.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Mode" ("Shift;Ring"), "Shift" (±2000 Hz, channel i of n shifted by Shift × (1 − 2 ×
// Spread × i / (n − 1))), "Spread", "Mix" and "Gain". Below 88 kHz the shifter runs at twice the
// rate. Calls follow IFilter; one thread at a time.
class CSimpleFrequencyShifter : public CBaseCoreDSPFilter
{
public:
    explicit CSimpleFrequencyShifter(int32_t channelsCount);
    CSimpleFrequencyShifter(const CSimpleFrequencyShifter& other) = default;
    CSimpleFrequencyShifter& operator=(const CSimpleFrequencyShifter&) = delete;
    ~CSimpleFrequencyShifter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleFrequencyShifter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // For tests: the channels, the oversampler and how freely the shift oscillators run.
    [[nodiscard]] const std::vector<CFrequencyShiftChannel>& GetChannels() const noexcept
    {
        return channels;
    }
    [[nodiscard]] const Algorithm::COversampler& GetOversampler() const noexcept
    {
        return oversampler;
    }
    [[nodiscard]] double GetLockAmount() const noexcept { return lockAmount; }

protected:
    // Not RT: work area, channels and filters, the crossfade coefficient and the oversampling
    // for the rate.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: phases and memories cleared; every crossfade at its target.
    void ResetState() noexcept override;
    // RT: once a sample rate is known, a set of all five values becomes the settings and the
    // high-pass filters' targets.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The settings as the frame arithmetic uses them, or their per-sample increments.
    struct Values
    {
        double mode = 0.0;   // 0 shift, 1 ring
        double shift = 0.0;  // cycles per input sample
        double spread = 0.0; // fraction
        double mix = 0.0;    // fraction
        double gain = 1.0;   // linear; its increments are factors
    };

    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void StepValues(int32_t order) noexcept;
    // RT: the oscillator steps and high-pass cutoffs of every channel from record 0.
    void Update() noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* frame) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { Update(); }

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    std::vector<CFrequencyShiftChannel> channels;
    Algorithm::COversampler oversampler;
    // The input rate over the processing rate.
    double rateScale = 1.0;
    // One-pole coefficient of every crossfade: a difference shrinks tenfold every 10 ms.
    double smoothing = 0.0;
    // 1 lets the channels' shift oscillators run free (with spread), 0 pulls them onto the first.
    double lockTarget = 0.0;
    double lockAmount = 0.0;
    // Record 0 in force, records 1 and 2 the ramp's increments.
    std::array<Values, kMaxRampOrders + 1> records{};
};

} // namespace Mirren::Audio::DSP::Filters
