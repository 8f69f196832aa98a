// The shared design of the compressor, the ducker and the gate: a linked peak detector and a
// static hard-knee gain law, with the gain reduction as an output.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/PeakEnvelopeProc.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// Parameters in this order: "Threshold" (dB), "Ratio", "Attack" and "Release" (ms). Every
// channel has its own envelope; the largest drives one gain for all channels, so a silent
// channel is scaled like the loud one. The output "GR" (dB, second output group) reads the gain
// of the last frame. No latency. The derived classes give the descriptions, the product and the
// law; calls follow IFilter, one thread at a time.
class CSimpleDynamics : public CBaseCoreDSPFilter
{
public:
    CSimpleDynamics(const CSimpleDynamics& other) = default;
    CSimpleDynamics& operator=(const CSimpleDynamics&) = delete;
    ~CSimpleDynamics() override = default;

    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    // The time for the envelope to fall by 80 dB after the input stops.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override
    {
        return outputValues;
    }

    // Not RT: "Attack" (default 10 ms) and "Release" (default 400 ms), 0 to 1000 ms on a travel
    // that gives position p the time 1001^p - 1 ms.
    static void AddTimeParams(CParamInfos& infos);

protected:
    // What the family members differ in.
    enum class Law
    {
        // Levels above the threshold are reduced: (m/T)^(r - 1), r = "Ratio".
        kCompressor,
        // The same law with r = 1 - "Ratio" / 100: beyond 100 % a louder input comes out softer.
        kDucker,
        // Levels below the threshold are expanded downwards: (m/T)^(R - 1), R = "Ratio".
        kGate,
    };

    // Not RT: params is the class's table (threshold, ratio, then AddTimeParams).
    CSimpleDynamics(int32_t channelsCount, Law law, const IConstParamInfos& params);

    // RT: a complete set, once a sample rate is known, becomes the settings; earlier sets are
    // ignored.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void UpdateOutputValues() noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The working values, or their per-sample increments for a ramp order.
    struct DynamicsSettings
    {
        // Linear, multiplicative.
        double thresholdGain = 1.0;
        // The slope of the output level over the input level past the threshold; additive.
        double ratioSlope = 1.0;
        // Samples, additive.
        double attackLength = 0.0;
        double releaseLength = 0.0;
    };

    // isIncrement: values are per-sample steps of a ramp order rather than working values.
    void ConvertInputs(const Containers::IConstValueVector<double>& values, bool isIncrement,
                       DynamicsSettings& settings) const noexcept;
    void ApplySettings() noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { ApplySettings(); }

    CFilterChannelWorkArea area;
    CProcessInfo processInfo;
    // Record 0 holds the working values, record k the increments of ramp order k.
    TRampTerms<DynamicsSettings> settingTerms{};
    Algorithm::PeakEnvelopeProc envelope;
    // r - 1. Every member's default settings make it 0: no gain change until values arrive.
    double gainExponent = 0.0;
    double currentThreshold = 1.0;
    double currentGain = 1.0;
    CParamsValues outputValues{1};
    Law law;
};

} // namespace Mirren::Audio::DSP::Filters
