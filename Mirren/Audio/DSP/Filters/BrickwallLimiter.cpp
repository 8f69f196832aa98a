// The limiter: parameters, linked envelope, knee law, ramps and the attenuation read-out.
#include "Mirren/Audio/DSP/Filters/BrickwallLimiter.h"

#include "Mirren/Audio/DSP/Algorithm/LinkedStereoLimit.h"
#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/ConstantGainBlock.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Core/LookupTable.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Math/FunctionsLibrary.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeReal;

namespace BrickwallLimiterLocal
{

constexpr int kDecayTimeParam = 0;
constexpr int kKneeParam = 1;
constexpr int kParamsCount = 2;
// The read-out's floor: gains at or below it read as its level.
constexpr double kFloorDb = -60.0;
constexpr int kReadOutPoints = 2048;
// How far below the knee every sample and envelope of such a block stays, relative to it.
constexpr double kKneeMargin = 1e-9;

[[nodiscard]] const CParamInfos& GetInputInfos()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeReal, 0.0, 5000.0, 800.0, "Decay Time", "ms", ""));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 30.0, 0.0, "Knee", "dB", ""));
        return result;
    }();
    return infos;
}

[[nodiscard]] const CParamInfos& GetOutputInfos()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeReal, kFloorDb, 0.0, 0.0, "Attenuation", "dB", ""));
        return result;
    }();
    return infos;
}

[[nodiscard]] double AmplitudeTodB(double amplitude)
{
    return 20.0 * std::log10(amplitude);
}

using CReadOutTable = Core::TLinearLookupTable<double>;

[[nodiscard]] const CReadOutTable& GetReadOutTable()
{
    static const CReadOutTable table(kReadOutPoints, &AmplitudeTodB,
                                     Math::FunctionsLibrary::FromdB(kFloorDb),
                                     Math::FunctionsLibrary::FromdB(0.0));
    return table;
}

// Lengths in samples held where the tail, an int32, can count them.
[[nodiscard]] int32_t ToTailLength(double samples) noexcept
{
    constexpr double kLargest = static_cast<double>(std::numeric_limits<int32_t>::max());
    if (!(samples > 0.0))
        return 0;
    return samples >= kLargest ? std::numeric_limits<int32_t>::max()
                               : static_cast<int32_t>(samples);
}

// RT: CopyFlushed's vector steps eight samples at a time, for a processor with AVX2; the index
// of the first sample left.
__attribute__((target("avx2"))) int32_t CopyFlushedAvx2(const float* input, float* output,
                                                        int32_t count, bool isInPlace) noexcept
{
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    const __m256 smallest = _mm256_set1_ps(std::numeric_limits<float>::min());
    int32_t sample = 0;
    for (; sample + 8 <= count; sample += 8)
    {
        const __m256 value = _mm256_loadu_ps(input + sample);
        const __m256 tiny = _mm256_cmp_ps(_mm256_andnot_ps(signBit, value), smallest, _CMP_LT_OQ);
        if (!isInPlace || _mm256_movemask_ps(tiny) != 0)
            _mm256_storeu_ps(output + sample, _mm256_andnot_ps(tiny, value));
    }
    return sample;
}

// RT: count samples from input to output through FlushDenormal, output either input itself
// (the mixer's limiters work in place) or apart from it. Four at a time, or eight where useAvx2
// (the processor must have it): a sample whose exponent field is 0 is one whose magnitude lies
// below the smallest normal float, NaN aside. In place, only vectors holding such a sample are
// written back.
void CopyFlushed(const float* input, float* output, int32_t count, bool useAvx2) noexcept
{
    const auto from = reinterpret_cast<uintptr_t>(input);
    const auto to = reinterpret_cast<uintptr_t>(output);
    const uintptr_t bytes = static_cast<uintptr_t>(count) * sizeof(float);
    const bool isInPlace = from == to;
    if (!isInPlace && to + bytes > from && from + bytes > to)
    {
        // Streams that overlap otherwise keep the sample order of the plain loop.
        for (int32_t sample = 0; sample < count; ++sample)
            output[sample] = Algorithm::FlushDenormal(input[sample]);
        return;
    }
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 smallest = _mm_set1_ps(std::numeric_limits<float>::min());
    int32_t sample = useAvx2 ? CopyFlushedAvx2(input, output, count, isInPlace) : 0;
    for (; sample + 4 <= count; sample += 4)
    {
        const __m128 value = _mm_loadu_ps(input + sample);
        const __m128 tiny = _mm_cmplt_ps(_mm_andnot_ps(signBit, value), smallest);
        if (!isInPlace || _mm_movemask_ps(tiny) != 0)
            _mm_storeu_ps(output + sample, _mm_andnot_ps(tiny, value));
    }
    for (; sample < count; ++sample)
        output[sample] = Algorithm::FlushDenormal(input[sample]);
}

} // namespace BrickwallLimiterLocal
} // namespace

CBrickwallLimiter::CBrickwallLimiter(const Create& create)
    : processInfo(CreateWithConfigurations(create.channelsCount)),
      envelope(std::max(create.channelsCount, 0))
{
    area.ConstructFilterChannelArrays<double>({create.channelsCount, create.channelsCount, 0});
    SetInputParamsInfo(BrickwallLimiterLocal::GetInputInfos());
    if (create.secondOutputGroup)
        secondOutputParams.CopyFrom(BrickwallLimiterLocal::GetOutputInfos());
    else
        SetOutputParamsInfo(BrickwallLimiterLocal::GetOutputInfos());
    (void)BrickwallLimiterLocal::GetReadOutTable();
}

const IConstFilterProductInfo* CBrickwallLimiter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Brickwall Limiter", "1", kEffectCopyright,
                                         "", kEffectCategory);
    return &info;
}

int32_t CBrickwallLimiter::GetTailLength() const noexcept
{
    return BrickwallLimiterLocal::ToTailLength(settingTerms[0].decaySamples * 4.0 + 0.5);
}

const IConstOutputParamsValues& CBrickwallLimiter::GetOutputParamsValues() const
{
    if (outputParams.GetCount() == 0)
        return CBaseCoreDSPFilter::GetOutputParamsValues();
    return outputValues;
}

const IConstOutputParamsValues& CBrickwallLimiter::GetSecondOutputParamsValues() const
{
    if (secondOutputParams.GetCount() == 0)
        return CBaseCoreDSPFilter::GetSecondOutputParamsValues();
    return outputValues;
}

double CBrickwallLimiter::GainTodB(double gain) noexcept
{
    // The table clamps into its range and reads NaN at its floor. Full scale is answered
    // directly: the interpolation position of 1 can round a hair below the last point.
    if (gain >= 1.0)
        return 0.0;
    return BrickwallLimiterLocal::GetReadOutTable().GetValue(gain);
}

void CBrickwallLimiter::OnInputsChanged(
    const Containers::IConstValueVector<double>& values) noexcept
{
    if (sampleRate == 0.0 || values.GetCount() < BrickwallLimiterLocal::kParamsCount)
        return;
    ConvertInputs(values, settingTerms[0]);
    ApplySettings();
}

void CBrickwallLimiter::ConvertInputs(const Containers::IConstValueVector<double>& values,
                                      LimiterSettings& settings) const noexcept
{
    settings.decaySamples =
        values.GetAt(BrickwallLimiterLocal::kDecayTimeParam) * sampleRate * 0.001;
    settings.kneeStart =
        Math::FunctionsLibrary::FromdB(-values.GetAt(BrickwallLimiterLocal::kKneeParam));
}

void CBrickwallLimiter::ApplySettings() noexcept
{
    kneeStart = settingTerms[0].kneeStart;
    envelope.Setup(0.0, 0, settingTerms[0].decaySamples);
    blockEnvelope.SetReleaseCoeff(envelope.releaseCoeff);
}

void CBrickwallLimiter::UpdateOutputValues() noexcept
{
    outputValues.SetAt(0, GainTodB(currentGain));
}

void CBrickwallLimiter::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    envelope.SetChannelsCount(std::max(inputChannels, outputChannels));
}

void CBrickwallLimiter::ResetState() noexcept
{
    envelope.ResetEnvelopes();
    currentGain = 1.0;
}

void CBrickwallLimiter::ProcessBlock(const CProcessContext& context) noexcept
{
    CBlockChannels channels;
    // The mixer's blocks: no input changes, contiguous streams.
    if (context.inputChanges == nullptr && BindBlockChannels(context, channels))
    {
        if (!PassBelowKnee(channels, context.samplesCount))
            LimitFrames(channels, context.samplesCount);
        return;
    }
    int32_t rampOrders = 0;
    if (!TFrameLoop<double>::PrepareBlock(*this, area, context, *this, rampOrders))
        return;
    const bool isBlockWise = rampOrders == 0 && HasBlockChannels(context);
    if (!isBlockWise)
    {
        TFrameLoop<double>::RunFrames(area, context.samplesCount, rampOrders, *this);
    }
    else
    {
        for (int32_t channel = 0; channel < envelope.GetChannelsCount(); ++channel)
        {
            const auto index = static_cast<size_t>(channel);
            channels.inputs[index] = context.inputs->GetAt(channel).GetData();
            channels.outputs[index] = context.outputs->GetAt(channel).GetData();
        }
        if (!PassBelowKnee(channels, context.samplesCount))
            LimitFrames(channels, context.samplesCount);
    }
    TFrameLoop<double>::FinishBlock(*this, context);
}

bool CBrickwallLimiter::HasBlockChannels(const CProcessContext& context) const noexcept
{
    const int32_t count = envelope.GetChannelsCount();
    return area.GetInputsCount() == count && count <= kMaxBlockChannels &&
           context.samplesCount > 0 && HasContiguousChannels(area, context);
}

bool CBrickwallLimiter::BindBlockChannels(const CProcessContext& context,
                                          CBlockChannels& channels) const noexcept
{
    const int32_t count = envelope.GetChannelsCount();
    if (count == 0 || count > kMaxBlockChannels || area.GetInputsCount() != count ||
        area.GetOutputsCount() != count || context.samplesCount <= 0 || context.inputs == nullptr ||
        context.outputs == nullptr || context.inputs->GetCount() < count ||
        context.outputs->GetCount() < count)
        return false;
    for (int32_t channel = 0; channel < count; ++channel)
    {
        const IAudioStream& stream = context.inputs->GetAt(channel);
        const float* data = stream.GetData();
        if (data == nullptr || stream.GetIncrement() != 1)
            return false;
        channels.inputs[static_cast<size_t>(channel)] = data;
    }
    for (int32_t channel = 0; channel < count; ++channel)
    {
        IAudioStream& stream = context.outputs->GetAt(channel);
        float* data = stream.GetData();
        if (data == nullptr || stream.GetIncrement() != 1)
            return false;
        channels.outputs[static_cast<size_t>(channel)] = data;
    }
    // A frame reads every input before it writes: an output must not be another channel's
    // input (its own, in place, is fine).
    for (int32_t channel = 0; channel < count; ++channel)
        for (int32_t other = 0; other < count; ++other)
            if (other != channel && channels.outputs[static_cast<size_t>(channel)] ==
                                        channels.inputs[static_cast<size_t>(other)])
                return false;
    return true;
}

bool CBrickwallLimiter::PassBelowKnee(const CBlockChannels& channels, int32_t samples) noexcept
{
    const int32_t count = envelope.GetChannelsCount();
    // The per-frame envelope can round a few units in the last place above the largest value
    // it follows: a margin keeps every frame's level below the knee, where the gain is 1.
    const double ceiling = std::min(kneeStart, 1.0) * (1.0 - BrickwallLimiterLocal::kKneeMargin);
    std::array<double, kMaxBlockChannels> levels{};
    // Two channels at a time through the follower where two are left (the master and the aux
    // are stereo), the last of an odd count alone.
    for (int32_t channel = 0; channel < count; channel += 2)
    {
        const double first = envelope.GetState(channel).envelopeLevel;
        if (channel + 1 == count)
        {
            if (!(first < ceiling))
                return false;
            const Algorithm::CPeakBlockFollower::CBlockLevels block =
                blockEnvelope.Run(first, channels.inputs[static_cast<size_t>(channel)], samples);
            if (!(block.maxMagnitude < ceiling))
                return false;
            levels[static_cast<size_t>(channel)] = block.level;
            break;
        }
        const double second = envelope.GetState(channel + 1).envelopeLevel;
        if (!(first < ceiling) || !(second < ceiling))
            return false;
        const std::array<Algorithm::CPeakBlockFollower::CBlockLevels, 2> pair =
            blockEnvelope.RunPair({first, second},
                                  {channels.inputs[static_cast<size_t>(channel)],
                                   channels.inputs[static_cast<size_t>(channel + 1)]},
                                  samples);
        if (!(pair[0].maxMagnitude < ceiling) || !(pair[1].maxMagnitude < ceiling))
            return false;
        levels[static_cast<size_t>(channel)] = pair[0].level;
        levels[static_cast<size_t>(channel + 1)] = pair[1].level;
    }
    for (int32_t channel = 0; channel < count; ++channel)
    {
        envelope.GetState(channel).envelopeLevel = levels[static_cast<size_t>(channel)];
        BrickwallLimiterLocal::CopyFlushed(channels.inputs[static_cast<size_t>(channel)],
                                           channels.outputs[static_cast<size_t>(channel)], samples,
                                           blockEnvelope.UsesAvx2());
    }
    currentGain = 1.0;
    return true;
}

void CBrickwallLimiter::LoadRamps(const IConstVariations& variations) noexcept
{
    // An order the block lacks, or one without both values, holds the settings still.
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        settingTerms[order] = LimiterSettings();
        if (order > variations.GetCount())
            continue;
        const Containers::IConstValueVector<double>& steps = variations.GetAt(order - 1);
        if (steps.GetCount() >= BrickwallLimiterLocal::kParamsCount)
            ConvertInputs(steps, settingTerms[order]);
    }
}

void CBrickwallLimiter::LimitFrames(const CBlockChannels& channels, int32_t samplesCount) noexcept
{
    const int32_t count = envelope.GetChannelsCount();
    const float* const* inputs = channels.inputs.data();
    float* const* outputs = channels.outputs.data();
    // The master and the aux are stereo.
    if (count == 2)
    {
        if (!LimitStereoFrames(inputs, outputs, samplesCount))
            LimitFixedFrames<2>(inputs, outputs, samplesCount);
        return;
    }
    std::array<double, kMaxBlockChannels> frame{};
    for (int32_t sample = 0; sample < samplesCount; ++sample)
    {
        // Every input of the frame is read before any output is written, as the frame loop
        // does: a channel may work in place.
        for (int32_t channel = 0; channel < count; ++channel)
            frame[static_cast<size_t>(channel)] = inputs[static_cast<size_t>(channel)][sample];
        ProcessFrame(frame.data());
        for (int32_t channel = 0; channel < count; ++channel)
            outputs[static_cast<size_t>(channel)][sample] =
                Algorithm::FlushDenormal(static_cast<float>(frame[static_cast<size_t>(channel)]));
    }
}

template<int32_t kChannels>
void CBrickwallLimiter::LimitFixedFrames(const float* const* inputs, float* const* outputs,
                                         int32_t samplesCount) noexcept
{
    // ProcessFrame's arithmetic in the same order, with the envelopes held in locals.
    std::array<Algorithm::PeakEnvelopeState, kChannels> states;
    for (int32_t channel = 0; channel < kChannels; ++channel)
        states[static_cast<size_t>(channel)] = envelope.GetState(channel);
    const double knee = kneeStart;
    double gain = currentGain;
    for (int32_t sample = 0; sample < samplesCount; ++sample)
    {
        std::array<double, kChannels> frame;
        for (int32_t channel = 0; channel < kChannels; ++channel)
            frame[static_cast<size_t>(channel)] = inputs[channel][sample];
        double peak = 0.0;
        for (int32_t channel = 0; channel < kChannels; ++channel)
        {
            const double level = envelope.Step(states[static_cast<size_t>(channel)],
                                               frame[static_cast<size_t>(channel)]);
            if (level > peak)
                peak = level;
        }
        gain = 1.0;
        if (peak > 2.0 - knee)
            gain = 1.0 / peak;
        else if (peak > knee)
            gain = (peak - (0.25 / (1.0 - knee)) * (peak - knee) * (peak - knee)) / peak;
        for (int32_t channel = 0; channel < kChannels; ++channel)
            outputs[channel][sample] = Algorithm::FlushDenormal(static_cast<float>(
                Algorithm::FlushDenormal(gain * frame[static_cast<size_t>(channel)])));
    }
    currentGain = gain;
    for (int32_t channel = 0; channel < kChannels; ++channel)
        envelope.GetState(channel) = states[static_cast<size_t>(channel)];
}

bool CBrickwallLimiter::LimitStereoFrames(const float* const* inputs, float* const* outputs,
                                          int32_t samplesCount) noexcept
{
    Algorithm::PeakEnvelopeState& left = envelope.GetState(0);
    Algorithm::PeakEnvelopeState& right = envelope.GetState(1);
    // Without a hold and with both counters at 0 a step never holds, and a rise sets a counter
    // to the 0 it holds already: only the levels and the over flags move.
    if (envelope.holdSamples > 0 || left.holdCounter != 0 || right.holdCounter != 0)
        return false;
    Algorithm::CLinkedStereoLimit limit;
    limit.attackCoeff = envelope.attackCoeff;
    limit.releaseCoeff = envelope.releaseCoeff;
    limit.knee = kneeStart;
    limit.levels = {left.envelopeLevel, right.envelopeLevel};
    limit.gain = currentGain;
    limit.isOver = {left.overFlag, right.overFlag};
    // The processor runs AVX2 where the follower does.
    if (!Algorithm::LimitLinkedStereo(limit, {inputs[0], inputs[1]}, {outputs[0], outputs[1]},
                                      samplesCount, blockEnvelope.UsesAvx2()))
        return false;
    left.envelopeLevel = limit.levels[0];
    right.envelopeLevel = limit.levels[1];
    left.overFlag = limit.isOver[0];
    right.overFlag = limit.isOver[1];
    currentGain = limit.gain;
    return true;
}

void CBrickwallLimiter::ProcessFrame(double* channels) noexcept
{
    const int32_t count = envelope.GetChannelsCount();
    double peak = 0.0;
    for (int32_t channel = 0; channel < count; ++channel)
    {
        const double level = envelope.Step(channel, channels[channel]);
        if (level > peak)
            peak = level;
    }
    // The knee's output peak m - (m - k)² / (4(1 - k)) rises from k at m = k to exactly 1 at
    // m = 2 - k, where the hard limit takes over; with k = 1 (no knee) it never applies.
    const double knee = kneeStart;
    double gain = 1.0;
    if (peak > 2.0 - knee)
        gain = 1.0 / peak;
    else if (peak > knee)
        gain = (peak - (0.25 / (1.0 - knee)) * (peak - knee) * (peak - knee)) / peak;
    currentGain = gain;
    for (int32_t channel = 0; channel < count; ++channel)
        channels[channel] = Algorithm::FlushDenormal(gain * channels[channel]);
}

void CBrickwallLimiter::AdvanceRamps(int32_t orders) noexcept
{
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
    {
        settingTerms[order].decaySamples += settingTerms[order + 1].decaySamples;
        settingTerms[order].kneeStart *= settingTerms[order + 1].kneeStart;
    }
}

} // namespace Mirren::Audio::DSP::Filters
