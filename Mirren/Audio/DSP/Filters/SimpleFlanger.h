// The flanger: every channel through a feedback comb whose delay, a few milliseconds, swings
// around a gliding average under a sine oscillator, free-running or locked to the host's beats;
// dry and comb paths in equal parts. Its "LFO" output shows the oscillator.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/LFO.h"
#include "Mirren/Audio/DSP/Algorithm/LFOTempoSync.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/Filters/CombElement.h"
#include "Mirren/Audio/DSP/ParamsValues.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/GlidingDelay.h"
#include "Mirren/Audio/DSP/Filters/OscillatorValues.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"
#include "Mirren/Core/CircularBuffer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Parameters: "Delay", "Depth", "Rate", "Sync Rate", "Spread", "Feedback", "Sync", "Dephase",
// "Gain" (locked against presets). One comb and oscillator per processed channel (the smaller of
// the input and output counts). Calls follow IFilter; one thread at a time.
class CSimpleFlanger : public CBaseCoreDSPFilter
{
public:
    // The maximum channel count: configurations 1/1 up to channelsCount/channelsCount.
    struct Config
    {
        int32_t channelsCount = 2;
    };

    // One channel's oscillator and comb.
    struct Channel
    {
        Channel();

        Algorithm::CLFO lfo;
        SCombSettings comb;
        Core::TCircularBuffer<double> delayLine;
    };

    CSimpleFlanger();
    explicit CSimpleFlanger(const Config& config);
    CSimpleFlanger(const CSimpleFlanger& other) = default;
    CSimpleFlanger& operator=(const CSimpleFlanger&) = delete;
    ~CSimpleFlanger() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleFlanger(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    // RT: four times the average delay: the comb's echoes halve at most every average delay
    // at moderate feedback.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override
    {
        return outputValues;
    }

    // For tests: the channels, the average delay and the tempo lock.
    [[nodiscard]] const std::vector<Channel>& GetChannels() const noexcept { return channels; }
    [[nodiscard]] double GetCurrentDelay() const noexcept { return averageDelay.current; }
    [[nodiscard]] const Algorithm::CLFOTempoSync& GetTempoSync() const noexcept
    {
        return tempoSync;
    }

protected:
    // RT: once a sample rate is known, a set of all nine values becomes the settings.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // RT: the combs empty and the oscillators move on; the next block starts at the target
    // delay.
    void OnSilence(int32_t samplesCount) noexcept override;
    // RT: "LFO", 0 to 100, from the first channel's oscillator; 50 without a channel.
    void UpdateOutputValues() noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: empty lines, phases and the lock's offsets to 0, the delay at its target.
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The oscillator's settings and the flanger's own, or their per-sample increments.
    struct Values : SOscillatorValues
    {
        double delay = 0.0;    // average delay, samples
        double depth = 0.0;    // relative swing, 0 to 1
        double feedback = 0.0; // comb feedback, 0 to 1

        // RT: one sample of the ramp whose next-order increments are step.
        void Step(const Values& step) noexcept
        {
            SOscillatorValues::Step(step);
            delay += step.delay;
            depth += step.depth;
            feedback += step.feedback;
        }
    };

    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void UpdateModulation() noexcept;
    [[nodiscard]] double GetLongestDelay() const noexcept;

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
    SGlidingDelay averageDelay;
    CParamsValues outputValues{1};
};

} // namespace Mirren::Audio::DSP::Filters
