// The sweep filter: every channel through one second-order low-pass, high-pass, band-pass or
// notch filter whose frequency a sine oscillator sweeps between 0 and twice the set frequency,
// free-running or locked to the host's beats. Its "LFO" output shows the oscillator.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/LFO.h"
#include "Mirren/Audio/DSP/Algorithm/LFOTempoSync.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/Functions/BiquadFrequencyResponse.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/OscillatorValues.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Parameters: "Type", "Freq", "Resonance", "Depth", "Rate", "Sync Rate", "Spread", "Sync",
// "Dephase", "Gain" (locked against presets). One filter and oscillator per processed channel
// (the smaller of the input and output counts). Calls follow IFilter; one thread at a time.
class CSimpleAutoFilter : public CBaseCoreDSPFilter
{
public:
    // The maximum channel count: configurations 1/1 up to channelsCount/channelsCount.
    struct Config
    {
        int32_t channelsCount = 2;
    };

    // One channel's oscillator, the coefficients of its last sample and its memories.
    struct Channel
    {
        Channel();

        Algorithm::CLFO lfo;
        Functions::BiquadCoefficients coefficients{0.0, 0.0, 0.0, 0.0, 0.0};
        double x1 = 0.0;
        double x2 = 0.0;
        double y1 = 0.0;
        double y2 = 0.0;
    };

    CSimpleAutoFilter();
    explicit CSimpleAutoFilter(const Config& config);
    CSimpleAutoFilter(const CSimpleAutoFilter& other) = default;
    CSimpleAutoFilter& operator=(const CSimpleAutoFilter&) = delete;
    ~CSimpleAutoFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleAutoFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override
    {
        return outputValues;
    }

    // For tests: the channels, the design values and the tempo lock.
    [[nodiscard]] const std::vector<Channel>& GetChannels() const noexcept { return channels; }
    [[nodiscard]] int32_t GetFilterType() const noexcept { return filterType; }
    [[nodiscard]] double GetQ() const noexcept { return q; }
    [[nodiscard]] double GetOutputGain() const noexcept { return outputGain; }
    [[nodiscard]] const Algorithm::CLFOTempoSync& GetTempoSync() const noexcept
    {
        return tempoSync;
    }

protected:
    // RT: once a sample rate is known, a set of all ten values becomes the settings.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // RT: the oscillators move on; the filter memories stay.
    void OnSilence(int32_t samplesCount) noexcept override;
    // RT: "LFO", 0 to 100, from the first channel's oscillator; 50 without a channel.
    void UpdateOutputValues() noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: memories, phases and the lock's offsets to 0; the coefficients stay, as every frame
    // recomputes them before use.
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The settings in the units the frame arithmetic uses, or their per-sample increments.
    struct Values : SOscillatorValues
    {
        double type = 0.0;      // 0 LP, 1 HP, 2 BP, 3 notch
        double angle = 0.0;     // "Freq", radians per sample
        double resonance = 0.0; // 0 to 1
        double depth = 0.0;     // 0 to 1

        // RT: one sample of the ramp whose next-order increments are step.
        void Step(const Values& step) noexcept
        {
            SOscillatorValues::Step(step);
            type += step.type;
            angle += step.angle;
            resonance += step.resonance;
            depth += step.depth;
        }
    };

    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void UpdateModulation() noexcept;
    void Design(double angle, Functions::BiquadCoefficients& out) const noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* frame) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { UpdateModulation(); }

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    std::vector<Channel> channels;
    Algorithm::CLFOTempoSync tempoSync;
    // Record 0 in force, records 1 and 2 the ramp's increments.
    std::array<Values, kMaxRampOrders + 1> records{};
    // The design of the type and resonance in force.
    int32_t filterType = 0;
    double q = 0.0;
    double outputGain = 1.0;
    CParamsValues outputValues{1};
};

} // namespace Mirren::Audio::DSP::Filters
