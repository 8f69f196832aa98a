// The multi-channel harmonizer: every channel harmonized after its own pitch, with its own
// detector and its own pair of voices; parameters, intervals, pan law and oversampling are the
// harmonizer's.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/Autocorrelation.h"
#include "Mirren/Audio/DSP/Algorithm/CascadeDecimator.h"
#include "Mirren/Audio/DSP/Algorithm/Oversampler.h"
#include "Mirren/Audio/DSP/Algorithm/PitchShiftVoices.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/Filters/HarmonizerCommon.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// The harmonizer's fifteen parameters. A channel that stays silent keeps the interval it last
// found. Unlike the harmonizer, a mode change rescales the windows without resetting the voices,
// and nothing wraps the voices' phases at the end of a block. Calls follow IFilter; one thread
// at a time; it must be initialised before it processes.
class CSimpleHarmonizerMultiMono : public CBaseCoreDSPFilter
{
public:
    explicit CSimpleHarmonizerMultiMono(int32_t channelsCount);
    CSimpleHarmonizerMultiMono(const CSimpleHarmonizerMultiMono& other) = default;
    CSimpleHarmonizerMultiMono& operator=(const CSimpleHarmonizerMultiMono&) = delete;
    ~CSimpleHarmonizerMultiMono() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleHarmonizerMultiMono(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // RT: 1 − 2^(semitones / 12) for a voice shift in scale degrees from a note of pitchClass
    // above the key.
    [[nodiscard]] static double ShiftToIncrement(double shift, int pitchClass) noexcept;

    // For tests: each channel's voices and the gains per channel.
    [[nodiscard]] const std::vector<Algorithm::CPitchShiftChannelVoice>& GetVoices1() const noexcept
    {
        return voice1;
    }
    [[nodiscard]] const std::vector<Algorithm::CPitchShiftChannelVoice>& GetVoices2() const noexcept
    {
        return voice2;
    }
    [[nodiscard]] const std::vector<Harmonizer::CHarmonyGains>& GetGains() const noexcept
    {
        return gains;
    }

protected:
    // Not RT: work area, one detector per channel sized for 20 Hz at the set-up rate (their
    // only clearing), the voices' histories for the longest lookahead at twice the rate.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: the voices and the oversampling memories cleared; detectors and intervals stay.
    void ResetState() noexcept override;
    // RT: once a sample rate is known, a set of all fifteen values (see the harmonizer).
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // RT: window lengths and gains from record 0.
    void Update() noexcept;
    // RT: channel's two voices on its sample at the processing rate, weighted by their gains.
    void ProcessVoices(int channel, double& sample) noexcept;
    void ResetVoices(std::vector<Algorithm::CPitchShiftChannelVoice>& voices) noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* frame) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { Update(); }

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    std::vector<Algorithm::CCascadeDecimator> decimators;
    Algorithm::CAutocorrelationSettings settings;
    std::vector<Algorithm::CAutocorrelationState> states;
    double decimatedRate = 0.0;
    int key = 0;
    // Record 0 in force, records 1 and 2 the ramp's increments.
    std::array<Harmonizer::Values, kMaxRampOrders + 1> records{};
    Algorithm::COversampler oversampler;
    std::vector<Algorithm::CPitchShiftChannelVoice> voice1;
    std::vector<Algorithm::CPitchShiftChannelVoice> voice2;
    bool voice1On = true;
    bool voice2On = false;
    int oversampling = 1;
    // The longest lookahead the histories hold, in input samples.
    double maxLookaheadSamples = 0.0;
    std::vector<Harmonizer::CHarmonyGains> gains;
};

} // namespace Mirren::Audio::DSP::Filters
