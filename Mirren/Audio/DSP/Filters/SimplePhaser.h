// The phaser: every channel through a chain of up to 32 first-order all-pass stages whose
// common coefficient a sine oscillator sweeps, free-running or locked to the host's beats, with
// the chain's output fed back to its input and mixed with the dry signal. Its "LFO" output shows
// the oscillator.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/LFO.h"
#include "Mirren/Audio/DSP/Algorithm/LFOTempoSync.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/OscillatorValues.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Parameters: "Intensity" (the stage count, fractional), "Depth", "Rate", "Sync Rate",
// "Spread", "Feedback", "Dry-Wet", "Sync", "Dephase", "Gain" (locked against presets). One chain
// and oscillator per processed channel (the smaller of the input and output counts). Calls
// follow IFilter; one thread at a time.
class CSimplePhaser : public CBaseCoreDSPFilter
{
public:
    static constexpr int32_t kMaxStages = 32;

    // The maximum channel count: configurations 1/1 up to channelsCount/channelsCount.
    struct Config
    {
        int32_t channelsCount = 2;
    };

    // One channel's oscillator and chain: the whole stages that run, the weight of one more,
    // the fed-back sample and each stage's previous input and output.
    struct Channel
    {
        Channel();

        Algorithm::CLFO lfo;
        int32_t stageCount = 0;
        double stageFraction = 0.0;
        double feedbackSample = 0.0;
        std::array<double, kMaxStages> x{};
        std::array<double, kMaxStages> y{};
    };

    CSimplePhaser();
    explicit CSimplePhaser(const Config& config);
    CSimplePhaser(const CSimplePhaser& other) = default;
    CSimplePhaser& operator=(const CSimplePhaser&) = delete;
    ~CSimplePhaser() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimplePhaser(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override
    {
        return outputValues;
    }

    // For tests: the channels and the tempo lock.
    [[nodiscard]] const std::vector<Channel>& GetChannels() const noexcept { return channels; }
    [[nodiscard]] const Algorithm::CLFOTempoSync& GetTempoSync() const noexcept
    {
        return tempoSync;
    }

protected:
    // RT: once a sample rate is known, a set of all ten values becomes the settings.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // RT: the chains empty and the oscillators move on.
    void OnSilence(int32_t samplesCount) noexcept override;
    // RT: "LFO", 0 to 100, from the first channel's oscillator; 50 without a channel.
    void UpdateOutputValues() noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: empty chains, phases and the lock's offsets to 0.
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The settings in the units the frame arithmetic uses, or their per-sample increments.
    struct Values : SOscillatorValues
    {
        double stages = 0.0;   // 0 to 32, fractional
        double depth = 0.0;    // scale of the all-pass coefficient
        double feedback = 0.0; // 0 to 1
        double mix = 0.0;      // 0 dry only, 1 wet only

        // RT: one sample of the ramp whose next-order increments are step.
        void Step(const Values& step) noexcept
        {
            SOscillatorValues::Step(step);
            stages += step.stages;
            depth += step.depth;
            feedback += step.feedback;
            mix += step.mix;
        }
    };

    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void UpdateModulation() noexcept;
    [[nodiscard]] double GetPhaseTerm() const noexcept;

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
    CParamsValues outputValues{1};
};

} // namespace Mirren::Audio::DSP::Filters
