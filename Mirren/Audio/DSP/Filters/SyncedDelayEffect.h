// What the delay effects whose time is set in milliseconds or as a note length at the host tempo
// (echo, multi-tap delay) share: one line per processed channel, the delay glide with its tempo
// reading, the spill-over switch and the block that follows the host's tempo.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/DelayTimeSync.h"
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"
#include "Mirren/Containers/ValueVector.h"
#include "Mirren/Core/CircularBuffer.h"
#include "Mirren/Math/FunctionsLibrary.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

// The settings the synced delays share, in the units their frames use, or their per-sample
// increments. An effect derives its record from this, adds the values of its own and steps them
// in a Step of its own that calls this one.
struct SSyncedDelayValues
{
    double delaySamples = 0.0;
    double syncNote = 0.0;
    double mix = 0.0;
    double sync = 0.0;
    double gain = 1.0; // linear; its increments are factors

    // RT: from a full parameter vector that holds "Delay" (ms) at delayIndex and "Sync Delay"
    // after it, and ends "Mix" (%), "Sync", "Gain" (dB) and "Spillover"; the effect's own
    // parameters lie around them. An increment in dB per sample becomes a factor.
    void Read(const Containers::IConstValueVector<double>& values, int32_t delayIndex,
              double sampleRate) noexcept
    {
        const int32_t last = values.GetCount() - 1;
        delaySamples = values.GetAt(delayIndex) * 0.001 * sampleRate;
        syncNote = values.GetAt(delayIndex + 1);
        mix = values.GetAt(last - 3) * 0.01;
        sync = values.GetAt(last - 2);
        gain = Math::FunctionsLibrary::FromdB(values.GetAt(last - 1));
    }

    // RT: one sample of the ramp whose next-order increments are step.
    void Step(const SSyncedDelayValues& step) noexcept
    {
        delaySamples += step.delaySamples;
        syncNote += step.syncNote;
        mix += step.mix;
        sync += step.sync;
        gain *= step.gain;
    }
};

// Derived is the effect and the frame loop's side (see TFrameLoop) but for the ramps and
// UpdateCoefficients; it grants this class access to its RT bool ReadValues(values, record)
// noexcept, which fills settings record record from a full parameter vector and is false for a
// vector of another count, and to its RT void UpdateDelay() noexcept, which sets the delay
// glide's target from the settings in force. Values is its settings record (see
// SSyncedDelayValues). The parameters end with "Spillover", a switch taken as it stands, never
// ramped. Configurations 1 in / 1 out up to channelsCount in / channelsCount out; one line per
// processed channel (the smaller of the input and output counts). Calls follow IFilter; one
// thread at a time.
template<class Derived, class Values>
class TSyncedDelayEffect : public CBaseCoreDSPFilter
{
public:
    // A copy through Derived's copy constructor.
    [[nodiscard]] IFilter* Clone() const override
    {
        return new Derived(static_cast<const Derived&>(*this));
    }
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    [[nodiscard]] bool HasBypassSpillover() const noexcept override { return isSpillover; }

    // For tests: the delay glide, and the lines' ring length (0 without a line).
    [[nodiscard]] const Algorithm::CDelayTimeSync& GetDelayTime() const noexcept
    {
        return delayTime;
    }
    [[nodiscard]] int32_t GetLineLength() const noexcept
    {
        return lines.empty() ? 0 : lines.front().GetCount();
    }

protected:
    // A negative maxDelayMs counts as 0; each line holds delaysPerLine of the longest delay.
    TSyncedDelayEffect(int32_t channelsCount, double maxDelayMs, int32_t delaysPerLine = 1)
        : processInfo(CreateWithConfigurations(channelsCount)),
          lines(static_cast<size_t>(std::max(channelsCount, 0))),
          maxDelayMs(std::max(maxDelayMs, 0.0)), delaysPerLine(delaysPerLine)
    {
        area.ConstructFilterChannelArrays<double>({channelsCount, channelsCount, 0});
    }
    TSyncedDelayEffect(const TSyncedDelayEffect& other) = default;
    TSyncedDelayEffect& operator=(const TSyncedDelayEffect&) = delete;
    ~TSyncedDelayEffect() override = default;

    // Not RT: the work area for the current channel counts, one line per processed channel and
    // the glide's coefficient.
    void Setup(const CFilterInitConfig&, bool) override
    {
        area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
        lines.resize(static_cast<size_t>(std::max(std::min(inputChannels, outputChannels), 0)));
        lines.shrink_to_fit();
        const int32_t request = Algorithm::DelayLineRequest(maxDelayMs, sampleRate, delaysPerLine);
        for (Core::TCircularBuffer<double>& line : lines)
            line.SetCount(request);
        delayTime.SetSampleRate(sampleRate);
    }
    // RT: the lines take the silent samples; the next block starts on its target delay.
    void OnSilence(int32_t samplesCount) noexcept override
    {
        for (Core::TCircularBuffer<double>& line : lines)
            Algorithm::PushZeros(line, samplesCount);
        delayTime.isInitialised = false;
    }
    // RT: empty lines, and the delay on its target.
    void ResetState() noexcept override
    {
        for (Core::TCircularBuffer<double>& line : lines)
            line.Clear();
        delayTime.Reset();
    }
    [[nodiscard]] double GetMaxDelaySamples() const noexcept
    {
        return maxDelayMs * 0.001 * sampleRate;
    }

    // RT: once a sample rate is known, a full set of values becomes the settings.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override
    {
        Derived& effect = static_cast<Derived&>(*this);
        if (sampleRate == 0.0 || !effect.ReadValues(values, 0))
            return;
        isSpillover = values.GetAt(values.GetCount() - 1) > 0.5;
        effect.UpdateDelay();
    }

    // RT: nothing before a sample rate is known (there are no lines). A tempo change that a
    // synced delay follows sets a new target; the first tempo also resets the effect, since what
    // its lines held was timed for no tempo at all.
    void ProcessBlock(const CProcessContext& context) noexcept override
    {
        if (sampleRate == 0.0)
            return;
        Derived& effect = static_cast<Derived&>(*this);
        int32_t rampOrders = 0;
        if (!TFrameLoop<double>::PrepareBlock(*this, area, context, effect, rampOrders))
            return;
        using TempoChange = Algorithm::CDelayTimeSync::TempoChange;
        const TempoChange change = delayTime.UpdateFromTransport(context.transport, sampleRate);
        if (change != TempoChange::kNone && delayTime.isSynced)
        {
            effect.UpdateDelay();
            if (change == TempoChange::kFirst)
                ResetState();
        }
        delayTime.StartBlock();
        TFrameLoop<double>::RunFrames(area, context.samplesCount, rampOrders, effect);
        TFrameLoop<double>::FinishBlock(*this, context);
    }

    CProcessInfo processInfo;
    CFilterChannelWorkArea area;
    std::vector<Core::TCircularBuffer<double>> lines;
    Algorithm::CDelayTimeSync delayTime;
    // Record 0 in force, records 1 and 2 the ramp's increments.
    std::array<Values, kMaxRampOrders + 1> records{};
    double maxDelayMs = 0.0;
    int32_t delaysPerLine = 1;
    bool isSpillover = false;

private:
    friend class TFrameLoop<double>;

    // The frame loop's side (see TFrameLoop): the ramps and the recomputation after they moved.
    void LoadRamps(const IConstVariations& variations) noexcept
    {
        LoadRampRecords(records, variations,
                        [this](const auto& values, int32_t order)
                        { (void)static_cast<Derived&>(*this).ReadValues(values, order); });
    }
    void AdvanceRamps(int32_t orders) noexcept
    {
        AdvanceRecords(records, orders);
    }
    void UpdateCoefficients() noexcept { static_cast<Derived&>(*this).UpdateDelay(); }
};

} // namespace Mirren::Audio::DSP::Filters
