// The chorus: parameters, the oscillators' rates and offsets, the gliding average delay, the
// frame arithmetic and the block with its tempo lock.
#include "Mirren/Audio/DSP/Filters/SimpleChorus.h"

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
namespace SimpleChorusLocal
{

// Mixes each channel with a copy of itself whose delay swings around a gliding average.
// OnInputsChanged fills record 0, from which UpdateModulation sets the delay target, the shape,
// the oscillator motion and the wet and dry gains; ProcessFrame then writes and reads the delay
// lines. Setup sizes the lines and fills both oscillator tables, and ResetState must follow it to
// clear the lines. Only the oscillator chosen by shapeIndex is stepped, and SelectShape hands its
// phase to the other on a switch.
constexpr int32_t kParamsCount = 10;
constexpr int32_t kTableSize = 4096;
// 60 ms: twice the longest average delay, where the full swing takes it. The factor is the
// single-precision millisecond, as the line length has always been computed.
constexpr double kLineSeconds = 0.06000000284984708;

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = []
    {
        // ReadValues relies on this order: "Rate" at 2, "Shape" at 4 and "Spread" at 5 are
        // addressed by number.
        CParamInfos result;
        result.Add(MakeRealInfo("Delay", 0.0, 30.0, 20.0, "ms", "%.2f",
                                "Average delay applied to the input signal."));
        result.Add(MakeRealInfo("Depth", 0.0, 100.0, 50.0, "%", "%.0f",
                                "Depth of the chorus effect: amount of delay variation around "
                                "the average delay."));
        result.Add(MakeLFORateInfo("Rate", 20.0, static_cast<double>(0.4f), "Rate of the LFO."));
        result.Add(MakeLFOSyncRateInfo("Sync Rate", 13.0));
        auto shape = MakeListInfo("Shape", "Sine;Triangle", 1);
        shape.SetComment("Selects one of the two available shapes for the LFO: sine (0) or "
                         "triangle (1) waveform.");
        result.Add(shape);
        result.Add(MakeRealInfo("Spread", 0.0, 100.0, 0.0, "%", "%.0f",
                                "Stereo spread of the chorus effect"));
        result.Add(MakeRealInfo("Dry-Wet", 0.0, 100.0, 50.0, "%", "%.0f"));
        result.Add(MakeSwitchInfo("Sync"));
        result.Add(MakeRealInfo("Dephase", 0.0, 100.0, 0.0, "%", "%.0f"));
        result.Add(MakeLockedGainInfo("Gain", -20.0, 20.0));
        return result;
    }();
    return infos;
}

// The shape list's index: nearest, limited to the two shapes (NaN reads as the sine).
[[nodiscard]] int32_t ShapeIndex(double shape) noexcept
{
    // A ramped shape therefore switches once, halfway between the two.
    return shape >= 0.5 ? 1 : 0;
}

} // namespace SimpleChorusLocal
} // namespace

// One oscillator per shape, with index 0 for the sine and 1 for the triangle. Keeping both tables
// ready means a shape change during processing needs no refill.
CSimpleChorus::Channel::Channel()
    : oscillators{Algorithm::CLFO(SimpleChorusLocal::kTableSize),
                  Algorithm::CLFO(SimpleChorusLocal::kTableSize)}
{
}

CSimpleChorus::CSimpleChorus() : CSimpleChorus(Config()) {}

CSimpleChorus::CSimpleChorus(const Config& config)
    : processInfo(CreateWithConfigurations(config.channelsCount))
{
    area.ConstructFilterChannelArrays<double>({config.channelsCount, config.channelsCount, 0});
    SetInputParamsInfo(SimpleChorusLocal::GetParamsInfo());
    secondOutputParams.CopyFrom(GetLFOOutputInfos());
}

const IConstFilterProductInfo* CSimpleChorus::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Chorus", "1.1", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

int32_t CSimpleChorus::GetTailLength() const noexcept
{
    // At full depth the delay reaches twice the average, and without feedback nothing sounds
    // longer than that. An average of 960 samples gives a tail of 1920.
    return static_cast<int32_t>(2.0 * averageDelay.current + 0.5);
}

double CSimpleChorus::GetLongestDelay() const noexcept
{
    // Half the line, so that the doubled delay at full swing still fits: about 1440 samples, or 30
    // ms, at 48 kHz.
    return sampleRate * SimpleChorusLocal::kLineSeconds * 0.5;
}

void CSimpleChorus::ReadValues(const Containers::IConstValueVector<double>& values,
                               int32_t record) noexcept
{
    // An incomplete set leaves the record unchanged.
    if (values.GetCount() != SimpleChorusLocal::kParamsCount)
        return;
    Values& target = records[static_cast<size_t>(record)];
    target.Read(values, 2, 5);
    // Milliseconds to samples: 20 ms at 48 kHz gives 960. Like the other conversions here it is a
    // pure scaling, so it also holds for ramp increments.
    target.delay = values.GetAt(0) * sampleRate * 0.001;
    target.depth = values.GetAt(1) * 0.01;
    target.shape = values.GetAt(4);
    target.mix = values.GetAt(6) * 0.01;
}

void CSimpleChorus::AdvanceRamps(int32_t orders) noexcept
{
    AdvanceRecords(records, orders);
}

void CSimpleChorus::LoadRamps(const IConstVariations& variations) noexcept
{
    LoadRampRecords(records, variations,
                    [this](const auto& values, int32_t order) { ReadValues(values, order); });
}

void CSimpleChorus::SelectShape(double shape) noexcept
{
    const int32_t selected = SimpleChorusLocal::ShapeIndex(shape);
    if (selected == shapeIndex)
        return;
    // The new shape continues where the old one stands, so a switch makes no jump in time.
    for (Channel& channel : channels)
        channel.oscillators[static_cast<size_t>(selected)].phase =
            channel.oscillators[static_cast<size_t>(shapeIndex)].phase;
    // Changed last, because the loop above still needs the old index as its source.
    shapeIndex = selected;
}

void CSimpleChorus::UpdateModulation() noexcept
{
    const Values& values = records[0];
    // Only the target is set; ProcessFrame moves the delay in use through averageDelay.Step, so a
    // new setting does not act directly on the read position.
    averageDelay.target = LimitDelay(values.delay, GetLongestDelay());
    // Must come before SetLFOMotion below. It copies the phase alone, so the newly chosen
    // oscillator gets its rate and offset from that call.
    SelectShape(values.shape);
    if (channels.empty())
        return;
    const double rate = LFORateHz(values.rate, values.sync, values.syncIndex, tempoSync);
    const auto count = static_cast<int32_t>(channels.size());
    // Two channels with a spread of 0.5 get a width of 0.25 and offsets of -0.125 and +0.125
    // around the phase term. The return above keeps count from being 0 here.
    const double width = values.spread / count;
    // With sync at 1 and no dephase the term is 0.25; with sync at 0 it vanishes.
    // UpdateOutputValues forms the same term for the meter, so a change has to be made in both
    // places.
    const double phaseTerm = (values.dephase + 0.25) * values.sync;
    for (int32_t index = 0; index < count; ++index)
    {
        Channel& channel = channels[static_cast<size_t>(index)];
        SetLFOMotion(channel.oscillators[static_cast<size_t>(shapeIndex)],
                     phaseTerm - width * 0.5 + index * width, rate, sampleRate);
        channel.wetGain = values.gain * values.mix;
        // Wet and dry always add up to the gain: a gain of 1 and a mix of 0.3 give 0.3 and 0.7.
        channel.dryGain = values.gain - channel.wetGain;
    }
}

void CSimpleChorus::ProcessFrame(double* frame) noexcept
{
    const Values& values = records[0];
    // Stepped once per frame, outside the channel loop, so all channels share one average and the
    // glide does not speed up with the channel count.
    const double currentDelay = averageDelay.Step();
    const double syncOffset = tempoSync.smoothedOffset * values.sync;
    // The swing never reaches past the line, whatever depth an aggregate passes.
    const double longest = 2.0 * GetLongestDelay();
    const auto count = static_cast<int32_t>(channels.size());
    for (int32_t index = 0; index < count; ++index)
    {
        Channel& channel = channels[static_cast<size_t>(index)];
        // The oscillator value is rounded to single precision before it is scaled; leaving that
        // out would slightly change the output.
        const auto value = static_cast<float>(
            channel.oscillators[static_cast<size_t>(shapeIndex)].Step(syncOffset));
        // With an average of 960 samples and a depth of 0.5, an oscillator value of 0.5 gives 1.25
        // times 960, that is 1200. At full depth the swing covers 0 to 1920.
        const double delay =
            LimitDelay((static_cast<double>(value) * values.depth + 1.0) * currentDelay, longest);
        const auto delayInteger = static_cast<int32_t>(delay);
        const double delayFraction = delay - delayInteger;
        const double input = frame[index];
        Core::TCircularBuffer<double>& line = channel.delayLine;
        // Pushed before the two reads, so their distances count from a line that already holds the
        // present sample.
        line.Push(input);
        const double first = line.GetDelayed(delayInteger);
        const double second = line.GetDelayed(delayInteger + 1);
        // Linear interpolation between neighbouring samples: a delay of 1200.25 takes three
        // quarters of the sample at 1200 and one quarter of that at 1201. Without it the moving
        // delay would jump in whole samples.
        const double delayed = (second - first) * delayFraction + first;
        // Only the input enters the line, never this mix, so there is no feedback.
        frame[index] = delayed * channel.wetGain + channel.dryGain * input;
    }
    tempoSync.Smooth();
}

void CSimpleChorus::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // The delay in samples and the oscillator motion both depend on the sample rate.
    if (sampleRate == 0.0)
        return;
    ReadValues(values, 0);
    UpdateModulation();
}

void CSimpleChorus::OnSilence(int32_t samplesCount) noexcept
{
    for (Channel& channel : channels)
    {
        // The other oscillator can stand still, as SelectShape overwrites its phase when it is
        // chosen.
        Algorithm::CLFO& oscillator = channel.oscillators[static_cast<size_t>(shapeIndex)];
        oscillator.Advance(samplesCount);
        oscillator.WrapPhase();
    }
    averageDelay.isInitialised = false;
}

void CSimpleChorus::UpdateOutputValues() noexcept
{
    double value = 0.0;
    if (!channels.empty())
    {
        const Values& values = records[0];
        value = ReadLFOMeter(channels.front().oscillators[static_cast<size_t>(shapeIndex)],
                             tempoSync.smoothedOffset, values.sync,
                             (values.dephase + 0.25) * values.sync);
    }
    // Maps -1 to 0, 0 to 50 and +1 to 100; without a channel the meter rests at 50.
    outputValues.SetAt(0, (value + 1.0) * 50.0);
}

void CSimpleChorus::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    FitToProcessedChannels(channels, inputChannels, outputChannels);
    // 60 ms rounded to whole samples, plus one: 2881 entries at 48 kHz, 2647 at 44.1 kHz.
    const auto lineLength =
        static_cast<int32_t>(sampleRate * SimpleChorusLocal::kLineSeconds + 0.5) + 1;
    for (Channel& channel : channels)
    {
        // New storage is not cleared here: ResetState, which always follows, clears it.
        channel.delayLine.SetCount(lineLength);
        // Both tables are filled whatever the current shape, and their order must match
        // ShapeIndex.
        channel.oscillators[0].FillSine(-1.0f, 1.0f);
        channel.oscillators[1].FillTriangle();
    }
    averageDelay.SetSampleRate(sampleRate);
    tempoSync.SetSampleRate(sampleRate);
}

void CSimpleChorus::ResetState() noexcept
{
    averageDelay.Reset();
    for (Channel& channel : channels)
    {
        channel.delayLine.Clear();
        // Resetting the selected oscillator is enough, since a later switch copies its phase.
        channel.oscillators[static_cast<size_t>(shapeIndex)].SetPosition(0);
    }
    tempoSync.ResetOffsets();
}

void CSimpleChorus::ProcessBlock(const CProcessContext& context) noexcept
{
    int32_t rampOrders = 0;
    if (!TFrameLoop<double>::PrepareBlock(*this, area, context, *this, rampOrders))
        return;
    // The selected oscillator of the first channel is the reference for the lock. If the lock
    // reports a change, the motion is derived again before any frame runs.
    if (!channels.empty() &&
        LockToTransport(tempoSync, channels.front().oscillators[static_cast<size_t>(shapeIndex)],
                        sampleRate, context.transport, records[0].syncIndex))
        UpdateModulation();
    // Placed after the last call that can set a new delay target and before the first frame steps
    // toward it.
    averageDelay.StartBlock();
    TFrameLoop<double>::RunFrames(area, context.samplesCount, rampOrders, *this);
    TFrameLoop<double>::FinishBlock(*this, context);
    for (Channel& channel : channels)
        channel.oscillators[static_cast<size_t>(shapeIndex)].WrapPhase();
}

} // namespace Mirren::Audio::DSP::Filters
