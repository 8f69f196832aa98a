// The multi-tap delay: up to a configured number of repeats of the input without feedback, tap k
// sounding k + 1 delay times after it, with levels that fall or rise across the taps ("Decay")
// and taps spread from channel to channel ("Spread"); the delay is set in milliseconds or as a
// note length at the host tempo.
#pragma once

#include "Mirren/Audio/DSP/Filters/SyncedDelayEffect.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// The shared settings and the taps' own, or their per-sample increments.
struct SMultiTapDelayValues : SSyncedDelayValues
{
    double repeats = 0.0;
    double decay = 0.0;
    double spread = 0.0;

    // RT: one sample of the ramp whose next-order increments are step.
    void Step(const SMultiTapDelayValues& step) noexcept
    {
        SSyncedDelayValues::Step(step);
        repeats += step.repeats;
        decay += step.decay;
        spread += step.spread;
    }
};

// Parameters "Repeats", "Delay", "Sync Delay", "Decay", "Spread", "Mix", "Sync", "Gain",
// "Spillover". One line per processed channel (the smaller of the input and output counts)
// holds the dry input for the longest delay times the most taps. The output is
// Gain · ((1 − Mix) · x + Mix · Σ gain[c][k] · x[n − (k + 1) · delay]). The synced delay's rules
// otherwise (see TSyncedDelayEffect).
class CMultiTapDelay final : public TSyncedDelayEffect<CMultiTapDelay, SMultiTapDelayValues>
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

    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    // Twice the span of all taps at the larger of the current and target spacing, saturated.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;

    // For tests: the taps in use, and one tap's gain on a channel (0 outside).
    [[nodiscard]] int32_t GetActiveTapsCount() const noexcept { return activeTaps; }
    [[nodiscard]] double GetTapGain(int32_t channel, int32_t tap) const noexcept;

protected:
    // RT: the lines take the silent samples; the taps start again from them.
    void OnSilence(int32_t samplesCount) noexcept override;
    // Not RT: the work area, the lines, the tap memories and the gains.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: empty lines and taps, and the spacing on its target.
    void ResetState() noexcept override;

private:
    friend class TFrameLoop<double>;
    friend class TSyncedDelayEffect<CMultiTapDelay, SMultiTapDelayValues>;

    using Values = SMultiTapDelayValues;

    // RT: false for a vector that does not hold all nine values.
    bool ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void UpdateDelay() noexcept;
    void UpdateGains() noexcept;
    // RT: taps first to last − 1 forget what they last read.
    void ResyncTaps(int32_t first, int32_t last) noexcept;
    [[nodiscard]] int32_t GetProcessedCount() const noexcept
    {
        return static_cast<int32_t>(lines.size());
    }

    // The frame loop's side (see TFrameLoop) but for what the synced delay runs.
    void ProcessFrame(double* channels) noexcept;

    // The sample each tap read on each channel one step earlier, tap by tap: index
    // tap × processed channels + channel. Every tap reads at the line's write position, so the
    // previous read is all a tap needs to interpolate between two samples.
    std::vector<double> lastReads;
    // Per channel, one gain per tap: index channel × maxTaps + tap.
    std::vector<double> gains;
    // Per tap, the whole and fractional samples of its delay in the current frame.
    std::vector<int32_t> tapWholes;
    std::vector<double> tapFractions;
    int32_t maxTaps = 1;
    int32_t activeTaps = 1;
};

} // namespace Mirren::Audio::DSP::Filters
