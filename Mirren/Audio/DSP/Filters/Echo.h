// The echo: every processed channel recirculated through one delay line with feedback, the delay
// set in milliseconds or as a note length at the host tempo, with a dry/wet mix, an output gain
// and the switch that lets the echoes ring on while the effect is bypassed.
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

// Parameters "Delay", "Sync Delay", "Feedback", "Mix", "Sync", "Gain", "Spillover". A line of
// channel c holds v[n] = x[n] + feedback · v[n − (delay + 1)] (the fractional delay read by
// linear interpolation) and the output is Gain · ((1 − Mix) · x + Mix · feedback · v[n − delay −
// 1]): the first echo comes one sample after the delay. One line per processed channel (the
// smaller of the input and output counts), each holding the longest delay. Calls follow IFilter;
// one thread at a time.
class CEcho : public CBaseCoreDSPFilter
{
public:
    struct Create
    {
        // Configurations 1 in / 1 out up to channelsCount in / channelsCount out.
        int32_t channelsCount = 2;
        // The top of "Delay", and of a synced delay.
        double maxDelayMs = 8000.0;
    };

    explicit CEcho(const Create& create);
    // For Clone: lines with their echoes, glide, tempo and switches.
    CEcho(const CEcho& other) = default;
    CEcho& operator=(const CEcho&) = delete;
    ~CEcho() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CEcho(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    // Samples in which echoes of the longest delay fall by e^4.5; −1 (endless) for a feedback
    // above 0.99, 0 without feedback.
    [[nodiscard]] int32_t GetTailLength() const noexcept override;
    [[nodiscard]] bool HasBypassSpillover() const noexcept override { return isSpillover; }

    // For tests: the delay glide, and the lines' ring length (0 without a line).
    [[nodiscard]] const Algorithm::CDelayTimeSync& GetDelayTime() const noexcept
    {
        return delayTime;
    }
    [[nodiscard]] int32_t GetLineLength() const noexcept;

protected:
    // RT: once a sample rate is known, a set of all seven values becomes the settings.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    // RT: the lines take the silent samples; the next block starts on its target delay.
    void OnSilence(int32_t samplesCount) noexcept override;
    // Not RT: the work area, one line per processed channel and the glide coefficient.
    void Setup(const CFilterInitConfig& config, bool changed) override;
    // RT: empty lines, and the delay on its target.
    void ResetState() noexcept override;
    void ProcessBlock(const CProcessContext& context) noexcept override;

private:
    friend class TFrameLoop<double>;

    // The settings in the units the frame uses, or their per-sample increments.
    struct Values
    {
        double delaySamples = 0.0;
        double syncNote = 0.0;
        double feedback = 0.0;
        double mix = 0.0;
        double sync = 0.0;
        double gain = 1.0; // linear; its increments are factors
    };

    void ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept;
    void StepValues(int32_t order) noexcept;
    void UpdateDelay() noexcept;
    [[nodiscard]] double GetMaxDelaySamples() const noexcept;

    // The frame loop's side (see TFrameLoop).
    void LoadRamps(const IConstVariations& variations) noexcept;
    void ProcessFrame(double* channels) noexcept;
    void AdvanceRamps(int32_t orders) noexcept;
    void UpdateCoefficients() noexcept { UpdateDelay(); }

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    std::vector<Core::TCircularBuffer<double>> lines;
    std::array<Values, kMaxRampOrders + 1> records{};
    Algorithm::CDelayTimeSync delayTime;
    double maxDelayMs = 0.0;
    double dry = 1.0;
    double wet = 0.0;
    double feedback = 0.0;
    bool isSpillover = false;
};

} // namespace Mirren::Audio::DSP::Filters
