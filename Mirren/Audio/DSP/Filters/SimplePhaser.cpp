// The phaser: parameters, the stage count and oscillator offsets, the all-pass chain per frame
// and the block with its tempo lock.
#include "Mirren/Audio/DSP/Filters/SimplePhaser.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/ModulationParams.h"
#include "Mirren/Audio/DSP/Filters/ProcessedChannels.h"

namespace Mirren::Audio::DSP::Filters
{
namespace
{
namespace SimplePhaserLocal
{

// Has to equal the number of entries added in GetParamsInfo, since ReadValues ignores a set of any
// other size.
constexpr int32_t kParamsCount = 10;
constexpr int32_t kTableSize = 4096;
// A synchronised cycle starts at the oscillator's minimum: a quarter cycle back.
constexpr double kSyncPhase = -0.25;

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        // The order of these entries is a contract with ReadValues, which picks values by index: 0
        // is "Intensity", 1 "Depth", 5 "Feedback" and 6 "Dry-Wet", and the oscillator's values are
        // located from 2 and 4.
        result.Add(MakeRealInfo("Intensity", 0.0, 100.0, 50.0, "%", "%.0f"));
        result.Add(MakeRealInfo("Depth", 0.0, 100.0, 50.0, "%", "%.0f"));
        result.Add(MakeLFORateInfo("Rate", 20.0, 5.0));
        result.Add(MakeLFOSyncRateInfo("Sync Rate", 13.0));
        result.Add(MakeRealInfo("Spread", 0.0, 100.0, 0.0, "%", "%.0f"));
        result.Add(MakeRealInfo("Feedback", 0.0, 100.0, 0.0, "%", "%.0f"));
        result.Add(MakeRealInfo("Dry-Wet", 0.0, 100.0, 50.0, "%", "%.0f"));
        result.Add(MakeSwitchInfo("Sync"));
        result.Add(MakeRealInfo("Dephase", 0.0, 100.0, 0.0, "%", "%.0f"));
        result.Add(MakeLockedGainInfo("Gain", -20.0, 20.0));
        return result;
    }();
    return infos;
}

// The whole stages and the weight of one more. An "Intensity" out of range (aggregates pass
// values unclamped) is limited to the chain: below 0, or NaN, runs no stage, which also keeps
// the stage index inside the chain's arrays.
void SplitStages(double stages, int32_t& count, double& fraction) noexcept
{
    // Written as a negated comparison because NaN fails every ordering test; with "stages <= 0.0"
    // it would get past this branch and reach the integer cast.
    if (!(stages > 0.0))
    {
        count = 0;
        fraction = 0.0;
        return;
    }
    // At exactly 32 the fraction has to be 0, because ProcessFrame would otherwise run one more
    // stage at index 32, past the end of x and y.
    if (stages >= CSimplePhaser::kMaxStages)
    {
        count = CSimplePhaser::kMaxStages;
        fraction = 0.0;
        return;
    }
    // The cast drops the fraction, which becomes the weight: an "Intensity" of 51 % gives 16.32
    // stages, so count is 16 and fraction 0.32.
    count = static_cast<int32_t>(stages);
    fraction = stages - count;
}

// Empties only the audio memory. The oscillator and the stage split stay, so callers move or reset
// the oscillator themselves.
void ClearChain(CSimplePhaser::Channel& channel) noexcept
{
    channel.x.fill(0.0);
    channel.y.fill(0.0);
    channel.feedbackSample = 0.0;
}

// RT: one first-order all-pass stage (-a + z^-1) / (1 - a z^-1) on u; its state moves on.
[[nodiscard]] double StepStage(double& x1, double& y1, double u, double a) noexcept
{
    // One multiplication serves both coefficients. With a = 0.5 and cleared state, an input of 1
    // gives -0.5, and a following 0 gives (-0.5 - 0) * 0.5 + 1 = 0.75. The result has to be formed
    // before x1 and y1 are overwritten, as it needs the previous sample's values.
    const double out = Algorithm::FlushDenormal((y1 - u) * a + x1);
    y1 = out;
    x1 = u;
    return out;
}

} // namespace SimplePhaserLocal
} // namespace

CSimplePhaser::Channel::Channel() : lfo(SimplePhaserLocal::kTableSize) {}

CSimplePhaser::CSimplePhaser() : CSimplePhaser(Config()) {}

CSimplePhaser::CSimplePhaser(const Config& config)
    : processInfo(CreateWithConfigurations(config.channelsCount))
{
    area.ConstructFilterChannelArrays<double>({config.channelsCount, config.channelsCount, 0});
    SetInputParamsInfo(SimplePhaserLocal::GetParamsInfo());
    secondOutputParams.CopyFrom(GetLFOOutputInfos());
}

const IConstFilterProductInfo* CSimplePhaser::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Phaser", "1.1", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CSimplePhaser::ReadValues(const Containers::IConstValueVector<double>& values,
                               int32_t record) noexcept
{
    // A set of the wrong size leaves the record as it is.
    if (values.GetCount() != SimplePhaserLocal::kParamsCount)
        return;
    Values& target = records[static_cast<size_t>(record)];
    // The fields this struct inherits, such as rate, spread, sync and gain, are left to the base's
    // reader; the lines below fill the phaser's own.
    target.Read(values, 2, 4);
    // A pure scaling without an offset, so the same line serves settings and ramp increments: 50 %
    // becomes 16 stages, and a step of 1 % becomes 0.32 stages.
    target.stages = values.GetAt(0) * 0.01 * kMaxStages;
    target.depth = values.GetAt(1) * 0.01;
    target.feedback = values.GetAt(5) * 0.01;
    target.mix = values.GetAt(6) * 0.01;
}

void CSimplePhaser::AdvanceRamps(int32_t orders) noexcept
{
    AdvanceRecords(records, orders);
}

void CSimplePhaser::LoadRamps(const IConstVariations& variations) noexcept
{
    LoadRampRecords(records, variations,
                    [this](const auto& values, int32_t order) { ReadValues(values, order); });
}

double CSimplePhaser::GetPhaseTerm() const noexcept
{
    const Values& values = records[0];
    // With sync at 0 the whole term vanishes, so "Dephase" and the quarter-cycle shift act only on
    // a synchronised oscillator. With sync at 1, a dephase of 0.25 cancels the shift.
    return (values.dephase + SimplePhaserLocal::kSyncPhase) * values.sync;
}

void CSimplePhaser::UpdateModulation() noexcept
{
    // Also protects the division by the channel count below.
    if (channels.empty())
        return;
    const Values& values = records[0];
    const double rate = LFORateHz(values.rate, values.sync, values.syncIndex, tempoSync);
    const auto count = static_cast<int32_t>(channels.size());
    // The spacing is taken in single precision, as the offsets have always been placed.
    const float width = static_cast<float>(values.spread / count);
    // Half a spacing is taken off so that a stereo pair lies evenly around the phase term: a
    // spread of 1 over two channels gives a width of 0.5 and offsets of -0.25 and +0.25.
    const double base = GetPhaseTerm() - static_cast<double>(width * 0.5f);
    for (int32_t index = 0; index < count; ++index)
    {
        Channel& channel = channels[static_cast<size_t>(index)];
        const double place = static_cast<double>(static_cast<float>(index) * width);
        SetLFOMotion(channel.lfo, place + base, rate, sampleRate);
        // ProcessFrame reads only this split, not the stages setting, so a changed "Intensity"
        // takes effect only after this method has run.
        SimplePhaserLocal::SplitStages(values.stages, channel.stageCount, channel.stageFraction);
    }
}

void CSimplePhaser::ProcessFrame(double* frame) noexcept
{
    const Values& values = records[0];
    const double syncOffset = tempoSync.smoothedOffset * values.sync;
    const auto count = static_cast<int32_t>(channels.size());
    for (int32_t index = 0; index < count; ++index)
    {
        Channel& channel = channels[static_cast<size_t>(index)];
        // Step moves the oscillator, so it has to be called exactly once per channel and frame.
        // The table spans -1 to 1, which makes depth the largest magnitude of the coefficient.
        const double a = channel.lfo.Step(syncOffset) * values.depth;
        const double input = frame[index];
        // The fed-back sample is the chain's output from the previous frame, so the loop has one
        // sample of delay and needs no solving within the frame.
        double u = Algorithm::FlushDenormal(input + values.feedback * channel.feedbackSample);
        const int32_t stages = channel.stageCount;
        for (int32_t stage = 0; stage < stages; ++stage)
            u = SimplePhaserLocal::StepStage(channel.x[static_cast<size_t>(stage)],
                                             channel.y[static_cast<size_t>(stage)], u, a);
        if (channel.stageFraction != 0.0)
        {
            const double out =
                SimplePhaserLocal::StepStage(channel.x[static_cast<size_t>(stages)],
                                             channel.y[static_cast<size_t>(stages)], u, a);
            // Blends from the output of the whole stages towards that of one more, so a moving
            // "Intensity" brings a stage in gradually: at 16.32 stages the seventeenth counts for
            // 0.32.
            u += (out - u) * channel.stageFraction;
        }
        // Taken before the mix and the gain, so neither of them changes the strength of the
        // feedback loop.
        channel.feedbackSample = u;
        frame[index] = (input + (u - input) * values.mix) * values.gain;
    }
    // Moved on after the channel loop, so that all channels of a frame use the same offset.
    tempoSync.Smooth();
}

void CSimplePhaser::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    if (sampleRate == 0.0)
        return;
    ReadValues(values, 0);
    UpdateModulation();
}

void CSimplePhaser::OnSilence(int32_t samplesCount) noexcept
{
    for (Channel& channel : channels)
    {
        SimplePhaserLocal::ClearChain(channel);
        // The sweep advances by the length of the silent block, so it goes on from the right place
        // when the signal returns.
        channel.lfo.Advance(samplesCount);
        channel.lfo.WrapPhase();
    }
}

void CSimplePhaser::UpdateOutputValues() noexcept
{
    double value = 0.0;
    if (!channels.empty())
        value = ReadLFOMeter(channels.front().lfo, tempoSync.smoothedOffset, records[0].sync,
                             GetPhaseTerm());
    // The reading is inverted: a meter value of 1 shows as 0, 0 as 50 and -1 as 100.
    outputValues.SetAt(0, (1.0 - value) * 50.0);
}

void CSimplePhaser::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    FitToProcessedChannels(channels, inputChannels, outputChannels);
    // Done after the fit, so that channels it has just added get their waveform too.
    for (Channel& channel : channels)
        channel.lfo.FillSine(-1.0f, 1.0f);
    tempoSync.SetSampleRate(sampleRate);
}

void CSimplePhaser::ResetState() noexcept
{
    // The settings and stage splits are kept, so processing can resume without a new set of
    // inputs.
    for (Channel& channel : channels)
    {
        SimplePhaserLocal::ClearChain(channel);
        channel.lfo.SetPosition(0);
    }
    tempoSync.ResetOffsets();
}

void CSimplePhaser::ProcessBlock(const CProcessContext& context) noexcept
{
    int32_t rampOrders = 0;
    if (!TFrameLoop<double>::PrepareBlock(*this, area, context, *this, rampOrders))
        return;
    // The lock is judged on the first channel's oscillator alone. When it reports a change, the
    // rate and phases of all channels are derived again, before any frame runs, because the rate
    // calculation reads tempoSync.
    if (!channels.empty() && LockToTransport(tempoSync, channels.front().lfo, sampleRate,
                                             context.transport, records[0].syncIndex))
        UpdateModulation();
    TFrameLoop<double>::RunFrames(area, context.samplesCount, rampOrders, *this);
    TFrameLoop<double>::FinishBlock(*this, context);
    // Wrapped once after the block instead of on every step.
    for (Channel& channel : channels)
        channel.lfo.WrapPhase();
}

} // namespace Mirren::Audio::DSP::Filters
