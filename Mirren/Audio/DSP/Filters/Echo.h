// The echo: every processed channel recirculated through one delay line with feedback, the delay
// set in milliseconds or as a note length at the host tempo, with a dry/wet mix, an output gain
// and the switch that lets the echoes ring on while the effect is bypassed.
#pragma once

#include "Mirren/Audio/DSP/Filters/SyncedDelayEffect.h"

#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// The shared settings and the echo's own, or their per-sample increments.
struct SEchoValues : SSyncedDelayValues
{
    double feedback = 0.0;

    // RT: one sample of the ramp whose next-order increments are step.
    void Step(const SEchoValues& step) noexcept
    {
        SSyncedDelayValues::Step(step);
        feedback += step.feedback;
    }
};

// Parameters "Delay", "Sync Delay", "Feedback", "Mix", "Sync", "Gain", "Spillover". A line of
// channel c holds v[n] = x[n] + feedback · v[n − (delay + 1)] (the fractional delay read by
// linear interpolation) and the output is Gain · ((1 − Mix) · x + Mix · feedback · v[n − delay −
// 1]): the first echo comes one sample after the delay. One line per processed channel (the
// smaller of the input and output counts), each holding the longest delay. The synced delay's
// rules otherwise (see TSyncedDelayEffect).
class CEcho final : public TSyncedDelayEffect<CEcho, SEchoValues>
{
public:
    struct Create
    {
        // Configurations 1 in / 1 out up to channelsCount in / channelsCount out.
        int32_t channelsCount = 2;
        // The top of "Delay". A synced delay may go on to what the lines hold: their length is
        // rounded up to a power of two (8000 ms at 48 kHz gives lines of 10.9 s).
        double maxDelayMs = 8000.0;
    };

    explicit CEcho(const Create& create);
    // For Clone: lines with their echoes, glide, tempo and switches.
    CEcho(const CEcho& other) = default;
    CEcho& operator=(const CEcho&) = delete;
    ~CEcho() override = default;

    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    // Samples in which echoes of the longest delay (or of a synced delay beyond it) fall by
    // e^4.5; −1 (endless) for a feedback above 0.99, 0 without feedback.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;

private:
    friend class TFrameLoop<double>;
    friend class TSyncedDelayEffect<CEcho, SEchoValues>;

    using Values = SEchoValues;

    // RT: false for a vector that does not hold all seven values.
    bool ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void UpdateDelay() noexcept;

    // The frame loop's side (see TFrameLoop) but for what the synced delay runs.
    void ProcessFrame(double* channels) noexcept;

    double dry = 1.0;
    double wet = 0.0;
    double feedback = 0.0;
};

} // namespace Mirren::Audio::DSP::Filters
