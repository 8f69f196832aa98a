// The tremolo: every channel multiplied by a gain that follows a sine oscillator, free-running in
// hertz or locked to the host's beats, with the channels set apart in phase ("Spread") and moved
// against the beat ("Dephase"), then an output gain. Its "LFO" output shows the oscillator.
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

// Parameters: "Depth", "Rate", "Sync Rate", "Spread", "Sync", "Dephase", "Gain". One oscillator
// per processed channel (the smaller of the input and output counts). Calls follow IFilter; one
// thread at a time.
class CSimpleTremolo : public CBaseCoreDSPFilter
{
public:
    // The maximum channel count: configurations 1/1 up to channelsCount/channelsCount.
    struct Config
    {
        int32_t channelsCount = 2;
    };

    // Two channels.
    CSimpleTremolo();
    explicit CSimpleTremolo(const Config& config);
    CSimpleTremolo(const CSimpleTremolo& other) = default;
    CSimpleTremolo& operator=(const CSimpleTremolo&) = delete;
    ~CSimpleTremolo() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleTremolo(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    [[nodiscard]] const IConstOutputParamsValues& GetSecondOutputParamsValues() const override
    {
        return outputValues;
    }

    // For tests: the oscillators in use and the tempo lock.
    [[nodiscard]] const std::vector<Algorithm::CLFO>& GetOscillators() const noexcept
    {
        return oscillators;
    }
    [[nodiscard]] const Algorithm::CLFOTempoSync& GetTempoSync() const noexcept
    {
        return tempoSync;
    }

protected:
    // RT: once a sample rate is known, a set of all seven values becomes the settings.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // RT: the oscillators move on as if the samples had been processed.
    void OnSilence(int32_t samplesCount) noexcept override;
    // RT: "LFO", 0 to 100, from the first oscillator; 50 without one.
    void UpdateOutputValues() noexcept override;
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: phases and the lock's offsets to 0.
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The settings in the units the frame arithmetic uses, or their per-sample increments.
    struct Values : SOscillatorValues
    {
        double depth = 0.0; // half the depth: 0 to 0.5

        // RT: one sample of the ramp whose next-order increments are step.
        void Step(const Values& step) noexcept
        {
            SOscillatorValues::Step(step);
            depth += step.depth;
        }
    };

    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void UpdateModulation() noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { UpdateModulation(); }

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    std::vector<Algorithm::CLFO> oscillators;
    Algorithm::CLFOTempoSync tempoSync;
    // Record 0 in force, records 1 and 2 the ramp's increments.
    std::array<Values, kMaxRampOrders + 1> records{};
    CParamsValues outputValues{1};
};

} // namespace Mirren::Audio::DSP::Filters
