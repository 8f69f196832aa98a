// The harmonizer effect: follows the pitch of all input channels summed, and adds up to two
// voices a number of scale degrees above or below the detected note in the selected major key,
// each voice and the dry signal with its own level and pan.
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

// Parameters "Key", "Dry Level", "Dry Pan", "Voice 1", "V1 Shift", "V1 Level", "V1 Pan",
// "Voice 2", "V2 Shift", "V2 Level", "V2 Pan", "Lookahead", "Antialias", "Mode" and "Range"
// (the frequencies the detector searches). The voices keep the last interval found while the
// input is silent or unpitched. Calls follow IFilter; one thread at a time.
class CSimpleHarmonizer : public CBaseCoreDSPFilter
{
public:
    explicit CSimpleHarmonizer(int32_t channelsCount);
    CSimpleHarmonizer(const CSimpleHarmonizer& other) = default;
    CSimpleHarmonizer& operator=(const CSimpleHarmonizer&) = delete;
    ~CSimpleHarmonizer() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CSimpleHarmonizer(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

    // For tests: the voices, the detector, its rate and the gains per channel.
    [[nodiscard]] const Algorithm::CSharedPitchShiftVoice& GetVoice1() const noexcept
    {
        return voice1;
    }
    [[nodiscard]] const Algorithm::CSharedPitchShiftVoice& GetVoice2() const noexcept
    {
        return voice2;
    }
    [[nodiscard]] const Algorithm::CCascadeDecimator& GetDecimator() const noexcept
    {
        return decimator;
    }
    [[nodiscard]] const Algorithm::CAutocorrelationSettings& GetDetectorSettings() const noexcept
    {
        return settings;
    }
    [[nodiscard]] const Algorithm::CAutocorrelationState& GetDetectorState() const noexcept
    {
        return state;
    }
    [[nodiscard]] double GetDecimatedRate() const noexcept { return decimatedRate; }
    // The note of the last confident detection (69 is 440 Hz); -1 before the first.
    [[nodiscard]] int GetDetectedNote() const noexcept { return detectedNote; }
    [[nodiscard]] const std::vector<Harmonizer::CHarmonyGains>& GetGains() const noexcept
    {
        return gains;
    }

protected:
    // Not RT: work area, the detector sized for 20 Hz at its set-up rate (its only clearing),
    // the voices' histories for the longest lookahead at twice the rate.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: the voices and the oversampling memories cleared; detector and intervals stay.
    void ResetState() noexcept override;
    // RT: once a sample rate is known, a set of all fifteen values: key, range, voice switches,
    // antialiasing and mode act at once, the rest becomes the working values.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // RT: window lengths and gains from record 0.
    void Update() noexcept;
    // RT: both voices on one channel's sample at the processing rate, weighted by their gains.
    void ProcessVoices(int channel, double& sample) noexcept;
    // RT: the voices' increments for a detected period.
    void ApplyDetection(double lag) noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* frame) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { Update(); }

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    Algorithm::CCascadeDecimator decimator;
    Algorithm::CAutocorrelationSettings settings;
    Algorithm::CAutocorrelationState state;
    double decimatedRate = 0.0;
    int key = 0;
    int detectedNote = -1;
    // Record 0 in force, records 1 and 2 the ramp's increments.
    std::array<Harmonizer::Values, kMaxRampOrders + 1> records{};
    Algorithm::COversampler oversampler;
    Algorithm::CSharedPitchShiftVoice voice1;
    Algorithm::CSharedPitchShiftVoice voice2;
    bool voice1On = true;
    bool voice2On = false;
    int oversampling = 1;
    // The longest lookahead the histories hold, in input samples.
    double maxLookaheadSamples = 0.0;
    std::vector<Harmonizer::CHarmonyGains> gains;
};

} // namespace Mirren::Audio::DSP::Filters
