// The flanger: parameters, the oscillators' rates and offsets, the gliding average delay, the
// comb per frame and the block with its tempo lock.
#include "Mirren/Audio/DSP/Filters/SimpleFlanger.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/ModulationParams.h"
#include "Mirren/Audio/DSP/Filters/ProcessedChannels.h"

namespace Mirren::Audio::DSP::Filters
{
namespace
{
namespace SimpleFlangerLocal
{

// Must match the number of Add calls in GetParamsInfo, since ReadValues drops a set of any other
// size and leaves the record as it was.
constexpr int32_t kParamsCount = 9;
constexpr int32_t kTableSize = 4096;
// 60 ms, the chorus's line: room for twice the longest average delay with the comb's extra
// sample. The factor is the single-precision millisecond, as the line length has always been
// computed.
constexpr double kLineSeconds = 0.06000000284984708;
// The longest average delay the parameter offers.
constexpr double kLongestDelaySeconds = 0.01;

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    // Built on the first call and then shared by every instance. The order of the Add calls fixes
    // the indices ReadValues uses: Delay is 0, Depth 1 and Feedback 5, so a parameter inserted
    // ahead of these means changing those numbers too.
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(MakeRealInfo("Delay", 0.0, 10.0, 5.0, "ms", "%.2f",
                                "Average delay applied to the input signal."));
        result.Add(MakeRealInfo("Depth", 0.0, 100.0, 50.0, "%", "%.0f",
                                "Depth of the flanger effect: amount of delay variation around "
                                "the average delay."));
        result.Add(MakeLFORateInfo("Rate", 20.0, static_cast<double>(0.4f), "Rate of the LFO."));
        result.Add(MakeLFOSyncRateInfo("Sync Rate", 13.0));
        result.Add(MakeRealInfo("Spread", 0.0, 100.0, 0.0, "%", "%.0f",
                                "Stereo spread of the flanger effect"));
        result.Add(MakeRealInfo("Feedback", 0.0, 100.0, 0.0, "%", "%.0f"));
        result.Add(MakeSwitchInfo("Sync"));
        result.Add(MakeRealInfo("Dephase", 0.0, 100.0, 0.0, "%", "%.0f"));
        result.Add(MakeLockedGainInfo("Gain", -20.0, 20.0));
        return result;
    }();
    return infos;
}

} // namespace SimpleFlangerLocal
} // namespace

CSimpleFlanger::Channel::Channel() : lfo(SimpleFlangerLocal::kTableSize) {}

CSimpleFlanger::CSimpleFlanger() : CSimpleFlanger(Config()) {}

CSimpleFlanger::CSimpleFlanger(const Config& config)
    : processInfo(CreateWithConfigurations(config.channelsCount))
{
    area.ConstructFilterChannelArrays<double>({config.channelsCount, config.channelsCount, 0});
    SetInputParamsInfo(SimpleFlangerLocal::GetParamsInfo());
    secondOutputParams.CopyFrom(GetLFOOutputInfos());
}

const IConstFilterProductInfo* CSimpleFlanger::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Flanger", "1.1", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

int32_t CSimpleFlanger::GetTailLength() const noexcept
{
    // Works from the gliding delay rather than its target, and 0.5 rounds to the nearest sample: a
    // current delay of 240.2 samples gives 961.3 and so 961.
    return static_cast<int32_t>(4.0 * averageDelay.current + 0.5);
}

double CSimpleFlanger::GetLongestDelay() const noexcept
{
    return sampleRate * SimpleFlangerLocal::kLongestDelaySeconds;
}

void CSimpleFlanger::ReadValues(const Containers::IConstValueVector<double>& values,
                                int32_t record) noexcept
{
    if (values.GetCount() != SimpleFlangerLocal::kParamsCount)
        return;
    Values& target = records[static_cast<size_t>(record)];
    target.Read(values, 2, 4);
    // Milliseconds become samples: 5 ms at 48000 Hz gives 240. This and the two percentages below
    // are plain factors with no offset, so the same lines convert both settings (record 0) and a
    // ramp's per-sample increments (the later records).
    target.delay = values.GetAt(0) * sampleRate * 0.001;
    target.depth = values.GetAt(1) * 0.01;
    target.feedback = values.GetAt(5) * 0.01;
}

void CSimpleFlanger::AdvanceRamps(int32_t orders) noexcept
{
    AdvanceRecords(records, orders);
}

void CSimpleFlanger::LoadRamps(const IConstVariations& variations) noexcept
{
    LoadRampRecords(records, variations,
                    [this](const auto& values, int32_t order) { ReadValues(values, order); });
}

void CSimpleFlanger::UpdateModulation() noexcept
{
    const Values& values = records[0];
    // Set before the check for channels, so the average delay has its target even without any. The
    // limit is 10 ms, 480 samples at 48000 Hz.
    averageDelay.target = LimitDelay(values.delay, GetLongestDelay());
    if (channels.empty())
        return;
    const double rate = LFORateHz(values.rate, values.sync, values.syncIndex, tempoSync);
    const auto count = static_cast<int32_t>(channels.size());
    // Neighbouring channels lie one width apart, starting half a width below phaseTerm. With two
    // channels and a spread of 0.5 the width is 0.25 and the offsets are phaseTerm - 0.125 and
    // phaseTerm + 0.125.
    const double width = values.spread / count;
    // Zero while sync is 0, so dephase then has no effect; with sync at 1 a dephase of 0 gives
    // -0.25. UpdateOutputValues passes the same expression to the meter, and the two have to
    // change together.
    const double phaseTerm = (values.dephase - 0.25) * values.sync;
    for (int32_t index = 0; index < count; ++index)
    {
        Channel& channel = channels[static_cast<size_t>(index)];
        SetLFOMotion(channel.lfo, phaseTerm - width * 0.5 + index * width, rate, sampleRate);
        channel.comb.feedback = values.feedback;
        // The gain is folded into both paths in equal halves, so a gain of 1 gives 0.5 and 0.5 and
        // the frame loop needs no separate output gain.
        channel.comb.dry = values.gain * 0.5;
        channel.comb.wet = values.gain * 0.5;
    }
}

void CSimpleFlanger::ProcessFrame(double* frame) noexcept
{
    const Values& values = records[0];
    // Stepped once per frame, outside the loop, so the channels share one average delay and the
    // glide's speed does not depend on their number.
    const double currentDelay = averageDelay.Step();
    const double syncOffset = tempoSync.smoothedOffset * values.sync;
    // The swing never reaches past the line, whatever depth an aggregate passes.
    const double longest = 2.0 * GetLongestDelay();
    const auto count = static_cast<int32_t>(channels.size());
    for (int32_t index = 0; index < count; ++index)
    {
        Channel& channel = channels[static_cast<size_t>(index)];
        const auto value = static_cast<float>(channel.lfo.Step(syncOffset));
        // The oscillator's -1 to 1 scales the average: at 240 samples and depth 0.5 the delay runs
        // from 120 to 360, and full depth reaches from 0 to twice the average.
        const double delay =
            LimitDelay((static_cast<double>(value) * values.depth + 1.0) * currentDelay, longest);
        channel.comb.delayWhole = static_cast<int32_t>(delay);
        channel.comb.delayFraction = delay - channel.comb.delayWhole;
        frame[index] = StepComb(channel.comb, channel.delayLine, frame[index]);
    }
    // Moves on after the loop, so that the channels of one frame read the same offset.
    tempoSync.Smooth();
}

void CSimpleFlanger::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    if (sampleRate == 0.0)
        return;
    ReadValues(values, 0);
    UpdateModulation();
}

void CSimpleFlanger::OnSilence(int32_t samplesCount) noexcept
{
    for (Channel& channel : channels)
    {
        channel.delayLine.Clear();
        // The phase moves by the skipped samples, so the sweep resumes as if the silent stretch
        // had been processed.
        channel.lfo.Advance(samplesCount);
        channel.lfo.WrapPhase();
    }
    averageDelay.isInitialised = false;
}

void CSimpleFlanger::UpdateOutputValues() noexcept
{
    double value = 0.0;
    if (!channels.empty())
    {
        const Values& values = records[0];
        value = ReadLFOMeter(channels.front().lfo, tempoSync.smoothedOffset, values.sync,
                             (values.dephase - 0.25) * values.sync);
    }
    // Maps the oscillator's range upside down: 1 shows as 0, 0.5 as 25 and -1 as 100.
    outputValues.SetAt(0, (1.0 - value) * 50.0);
}

void CSimpleFlanger::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    FitToProcessedChannels(channels, inputChannels, outputChannels);
    const auto lineLength =
        static_cast<int32_t>(sampleRate * SimpleFlangerLocal::kLineSeconds + 0.5) + 1;
    for (Channel& channel : channels)
    {
        // New storage is not cleared here: ResetState, which always follows, clears it.
        channel.delayLine.SetCount(lineLength);
        // The delay formula in ProcessFrame relies on this range: a wider one would make the
        // unlimited delay negative at full depth.
        channel.lfo.FillSine(-1.0f, 1.0f);
        channel.comb.dry = 0.5;
        channel.comb.wet = 0.5;
    }
    averageDelay.SetSampleRate(sampleRate);
    tempoSync.SetSampleRate(sampleRate);
}

void CSimpleFlanger::ResetState() noexcept
{
    averageDelay.Reset();
    for (Channel& channel : channels)
    {
        channel.delayLine.Clear();
        channel.lfo.SetPosition(0);
    }
    tempoSync.ResetOffsets();
}

void CSimpleFlanger::ProcessBlock(const CProcessContext& context) noexcept
{
    int32_t rampOrders = 0;
    if (!TFrameLoop<double>::PrepareBlock(*this, area, context, *this, rampOrders))
        return;
    // When LockToTransport returns true the modulation is recomputed before any frame runs,
    // because LFORateHz takes tempoSync into account. The test for channels comes first because
    // front() needs one.
    if (!channels.empty() && LockToTransport(tempoSync, channels.front().lfo, sampleRate,
                                             context.transport, records[0].syncIndex))
        UpdateModulation();
    averageDelay.StartBlock();
    TFrameLoop<double>::RunFrames(area, context.samplesCount, rampOrders, *this);
    TFrameLoop<double>::FinishBlock(*this, context);
    for (Channel& channel : channels)
        channel.lfo.WrapPhase();
}

} // namespace Mirren::Audio::DSP::Filters
