// A run of gain stages: gathering their actions per stream, and the single pass that applies
// the factors in the stages' order.
#include "Mirren/Audio/DSP/GainStageRun.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{
namespace
{

// The most factors one pass applies: a strip's trim, pan and fader; longer runs take further
// passes over the same samples, which are then in the cache.
constexpr int32_t kFactorsPerPass = 3;

// RT: every sample through Count stages, each rounding its product to float and flushing it,
// as the stages themselves do.
template<int32_t Count>
void ScaleInOnePass(float* data, int32_t samplesCount, const double* stageFactors) noexcept
{
    double factors[Count];
    std::copy_n(stageFactors, Count, factors);
    for (int32_t sample = 0; sample < samplesCount; ++sample)
    {
        float value = data[sample];
        for (int32_t stage = 0; stage < Count; ++stage)
            value = Algorithm::FlushDenormal(
                static_cast<float>(static_cast<double>(value) * factors[stage]));
        data[sample] = value;
    }
}

void Scale(float* data, int32_t samplesCount, const double* factors, int32_t count) noexcept
{
    for (; count > 0; factors += kFactorsPerPass, count -= kFactorsPerPass)
    {
        if (count == 1)
            ScaleInOnePass<1>(data, samplesCount, factors);
        else if (count == 2)
            ScaleInOnePass<2>(data, samplesCount, factors);
        else
            ScaleInOnePass<kFactorsPerPass>(data, samplesCount, factors);
    }
}

} // namespace

void CGainStageRun::Reserve(int32_t stagesCount, int32_t channelsCount)
{
    maxStages = std::max(stagesCount, 0);
    maxChannels = std::max(channelsCount, 0);
    const size_t channels = static_cast<size_t>(maxChannels);
    silenced.assign(channels, 0);
    factorCounts.assign(channels, 0);
    factors.assign(channels * static_cast<size_t>(maxStages), 0.0);
    streamData.assign(channels, nullptr);
    stageFactors.assign(channels, 0.0);
    touchedChannels = 0;
    isKept = false;
}

void CGainStageRun::Clear() noexcept
{
    std::fill_n(silenced.begin(), touchedChannels, uint8_t{0});
    std::fill_n(factorCounts.begin(), touchedChannels, 0);
    touchedChannels = 0;
    isKept = false;
}

bool CGainStageRun::Add(const IGainStage& stage, int32_t width) noexcept
{
    CGainStageAction action;
    if (width > maxChannels || !stage.GetSteadyAction(action, stageFactors))
        return false;
    if (action.kind == CGainStageAction::kPass)
        return true;
    if (action.kind == CGainStageAction::kSilence)
    {
        // What came before on these streams no longer matters: the stage clears them.
        std::fill_n(silenced.begin(), width, uint8_t{1});
        std::fill_n(factorCounts.begin(), width, 0);
        touchedChannels = std::max(touchedChannels, width);
        return true;
    }
    const int32_t channels = action.channelsCount;
    if (channels > width)
        return false;
    // Before the factors go in, so that Clear reaches every stream a refusal below leaves.
    touchedChannels = std::max(touchedChannels, channels);
    for (int32_t channel = 0; channel < channels; ++channel)
    {
        int32_t& count = factorCounts[static_cast<size_t>(channel)];
        if (count == maxStages)
            return false;
        GetFactors(channel)[count] = stageFactors[static_cast<size_t>(channel)];
        ++count;
    }
    return true;
}

// Inline in ApplyTo, its only caller: every block of a run goes through both.
template<class Streams>
inline bool CGainStageRun::CanApply(Streams& streams) noexcept
{
    if (streams.GetCount() < touchedChannels)
        return false;
    for (int32_t channel = 0; channel < touchedChannels; ++channel)
    {
        const bool isScaled = factorCounts[static_cast<size_t>(channel)] > 0;
        const IAudioStream& stream = streams.GetAt(channel);
        const float* data = stream.GetData();
        // The streams before this one were read above; their samples stay where they lie.
        streamData[static_cast<size_t>(channel)] = data;
        if (isScaled && (data == nullptr || stream.GetIncrement() != 1))
            return false;
        if (data == nullptr || (!isScaled && silenced[static_cast<size_t>(channel)] == 0))
            continue;
        const auto earlier = streamData.begin();
        if (std::find(earlier, earlier + channel, data) != earlier + channel)
            return false;
    }
    return true;
}

template<class Streams>
bool CGainStageRun::ApplyTo(Streams& streams, int32_t samplesCount) noexcept
{
    if (!CanApply(streams))
        return false;
    for (int32_t channel = 0; channel < touchedChannels; ++channel)
    {
        IAudioStream& stream = streams.GetAt(channel);
        if (silenced[static_cast<size_t>(channel)] != 0)
            ClearAudioStream(stream, samplesCount);
        const int32_t count = factorCounts[static_cast<size_t>(channel)];
        if (count > 0)
            Scale(stream.GetData(), samplesCount, GetFactors(channel), count);
    }
    return true;
}

bool CGainStageRun::Apply(IAudioStreams& streams, int32_t samplesCount) noexcept
{
    return ApplyTo(streams, samplesCount);
}

bool CGainStageRun::Apply(CAudioStreamsView& streams, int32_t samplesCount) noexcept
{
    return ApplyTo(streams, samplesCount);
}

} // namespace Mirren::Audio::DSP
