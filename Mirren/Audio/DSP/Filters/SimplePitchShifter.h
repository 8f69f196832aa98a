// The pitch shifter effect: every channel shifted by up to an octave with the delay-line engine,
// optionally at twice the host rate, the shift spread across the channels, the dry signal
// optionally delayed by the engine's lookahead and reported as latency.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/Oversampler.h"
#include "Mirren/Audio/DSP/Algorithm/PitchShiftVoices.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"
#include "Mirren/Core/CircularBuffer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Shift" (±12 st), "Lookahead" (5 to 80 ms, the tap spacing), "Spread" (channel i of
// n shifted by Shift × (1 − 2 × Spread × i / (n − 1))), "Mix", "Compensate", "Antialias", "Mode"
// ("Fast;Regular;Smooth") and "Gain". Calls follow IFilter; one thread at a time.
class CSimplePitchShifter : public CBaseCoreDSPFilter
{
public:
    explicit CSimplePitchShifter(int32_t channelsCount);
    // For Clone: voices, dry lines and oversampler with their memories.
    CSimplePitchShifter(const CSimplePitchShifter& other) = default;
    CSimplePitchShifter& operator=(const CSimplePitchShifter&) = delete;
    ~CSimplePitchShifter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimplePitchShifter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // For tests: the engine's state per output channel and the rate factor it runs at.
    [[nodiscard]] const std::vector<Algorithm::CPitchShiftChannelVoice>& GetVoices() const noexcept
    {
        return voices;
    }
    [[nodiscard]] int GetOversampling() const noexcept { return oversampling; }

protected:
    // Not RT: work area, dry lines and histories sized for the longest lookahead at twice the
    // rate, the oversampler for the output channels at the current factor.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: voices, oversampler memories and dry lines cleared.
    void ResetState() noexcept override;
    // RT: once a sample rate is known, a set of all eight values: "Antialias" and "Mode" act at
    // once (resetting the voices where the window changes its meaning), the rest becomes the
    // working values.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The settings as the frame arithmetic uses them, or their per-sample increments.
    struct Values
    {
        double shift = 0.0;            // semitones
        double lookaheadSamples = 0.0; // input samples
        double spread = 0.0;           // fraction
        double mix = 0.0;              // fraction
        double compensate = 0.0;       // 0 or 1
        double gain = 1.0;             // linear; its increments are factors
    };

    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void StepValues(int32_t order) noexcept;
    // RT: window lengths, increments, the dry delay and the latency from record 0.
    void Update() noexcept;
    void ResetVoices() noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { Update(); }

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    Algorithm::COversampler oversampler;
    int oversampling = 1;
    std::vector<Algorithm::CPitchShiftChannelVoice> voices;
    std::vector<Core::TCircularBuffer<double>> dryLines;
    // The dry lines are read dryOffset samples back, interpolated towards the newer neighbour.
    int32_t dryOffset = 1;
    double dryFraction = 1.0;
    // The longest lookahead the dry lines and histories hold, in input samples.
    int32_t maxLookaheadSamples = 0;
    // Record 0 in force, records 1 and 2 the ramp's increments.
    std::array<Values, kMaxRampOrders + 1> records{};
};

} // namespace Mirren::Audio::DSP::Filters
