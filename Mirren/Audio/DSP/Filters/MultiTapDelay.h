// The multi-tap delay: up to a configured number of repeats of the input without feedback, tap k
// sounding k + 1 delay times after it, with levels that fall or rise across the taps ("Decay")
// and taps spread from channel to channel ("Spread"); the delay is set in milliseconds or as a
// note length at the host tempo.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/DelayTimeSync.h"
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

// Parameters "Repeats", "Delay", "Sync Delay", "Decay", "Spread", "Mix", "Sync", "Gain",
// "Spillover". One line per processed channel (the smaller of the input and output counts)
// holds the dry input for the longest delay times the most taps. The output is
// Gain · ((1 − Mix) · x + Mix · Σ gain[c][k] · x[n − (k + 1) · delay]). Calls follow IFilter;
// one thread at a time.
class CMultiTapDelay : public CBaseCoreDSPFilter
{
public:
    struct Create
    {
        // Configurations 1 in / 1 out up to channelsCount in / channelsCount out.
        int32_t channelsCount = 2;
        // The top of "Repeats" (at least 1).
        int32_t maxTaps = 8;
        // The top of "Delay", and of a synced delay: the spacing of the taps.
        double maxDelayMs = 5000.0;
    };

    explicit CMultiTapDelay(const Create& create);
    // For Clone: lines with their content, taps, gains, glide, tempo and switches.
    CMultiTapDelay(const CMultiTapDelay& other) = default;
    CMultiTapDelay& operator=(const CMultiTapDelay&) = delete;
    ~CMultiTapDelay() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CMultiTapDelay(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    // Twice the span of all taps at the larger of the current and target spacing, saturated.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    [[nodiscard]] bool HasBypassSpillover() const noexcept override { return isSpillover; }

    // For tests: the spacing glide, the taps in use, one tap's gain on a channel (0 outside),
    // and the lines' ring length (0 without a line).
    [[nodiscard]] const Algorithm::CDelayTimeSync& GetDelayTime() const noexcept
    {
        return delayTime;
    }
    [[nodiscard]] int32_t GetActiveTapsCount() const noexcept { return activeTaps; }
    [[nodiscard]] double GetTapGain(int32_t channel, int32_t tap) const noexcept;
    [[nodiscard]] int32_t GetLineLength() const noexcept;

protected:
    // RT: once a sample rate is known, a set of all nine values becomes the settings.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // RT: the lines take the silent samples; the taps start again from them.
    void OnSilence(int32_t samplesCount) noexcept override;
    // Not RT: the work area, the lines, the tap memories and the gains.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: empty lines and taps, and the spacing on its target.
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The settings in the units the frame uses, or their per-sample increments.
    struct Values
    {
        double repeats = 0.0;
        double delaySamples = 0.0;
        double syncNote = 0.0;
        double decay = 0.0;
        double spread = 0.0;
        double mix = 0.0;
        double sync = 0.0;
        double gain = 1.0; // linear; its increments are factors
    };

    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void StepValues(int32_t order) noexcept;
    void UpdateDelay() noexcept;
    void UpdateGains() noexcept;
    // RT: taps first to last − 1 forget what they last read.
    void ResyncTaps(int32_t first, int32_t last) noexcept;
    [[nodiscard]] int32_t GetProcessedCount() const noexcept
    {
        return static_cast<int32_t>(lines.size());
    }

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { UpdateDelay(); }

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    std::vector<Core::TCircularBuffer<double>> lines;
    // The sample each tap read on each channel one step earlier, tap by tap: index
    // tap × processed channels + channel. Every tap reads at the line's write position, so the
    // previous read is all a tap needs to interpolate between two samples.
    std::vector<double> lastReads;
    // Per channel, one gain per tap: index channel × maxTaps + tap.
    std::vector<double> gains;
    // Per tap, the whole and fractional samples of its delay in the current frame.
    std::vector<int32_t> tapWholes;
    std::vector<double> tapFractions;
    std::array<Values, kMaxRampOrders + 1> records{};
    Algorithm::CDelayTimeSync delayTime;
    int32_t maxTaps = 1;
    int32_t activeTaps = 1;
    double maxDelayMs = 0.0;
    bool isSpillover = false;
};

} // namespace Mirren::Audio::DSP::Filters
