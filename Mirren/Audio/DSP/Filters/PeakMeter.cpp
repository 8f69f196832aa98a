// The peak meter: parameters, the two follower stages, the per-block measurement and the dB
// outputs.
#include "Mirren/Audio/DSP/Filters/PeakMeter.h"

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeReal;
using DataModel::Objects::kParamTypeTrigger;

namespace PeakMeterLocal
{

constexpr int32_t kParamsCount = 7;
constexpr int32_t kOutputsPerChannel = 4;
constexpr double kMaxTailSeconds = 10.0;

[[nodiscard]] CParamInfo MakeTimeInfo(const char* name, double max, double defaultValue,
                                      const char* unit = "ms")
{
    return CParamInfo(kParamTypeReal, 0.0, max, defaultValue, name, unit, "",
                      new CParamValueToText("%.0f", false, "{value}"));
}

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(MakeTimeInfo("Attack", 1000.0, 0.0));
        result.Add(MakeTimeInfo("Hold", 500.0, 0.0));
        result.Add(MakeTimeInfo("Release", 3000.0, 400.0));
        result.Add(MakeTimeInfo("Meter Hold", 3000.0, 1500.0));
        result.Add(MakeTimeInfo("Hold Reset Speed", 60.0, 15.0, "dB/s"));
        result.Add(CParamInfo(kParamTypeTrigger, 0.0, 1.0, 0.0, "Clip Reset", "",
                              "Resets the Clip Memory when value changes"));
        result.Add(CParamInfo(kParamTypeTrigger, 0.0, 1.0, 0.0, "Max Peak Reset", "",
                              "Resets the Max Value Memory when value changes"));
        return result;
    }();
    return infos;
}

[[nodiscard]] CParamInfos MakeOutputInfos(const CPeakMeter::Config& config)
{
    CParamInfos infos;
    for (int32_t channel = 0; channel < config.channelCount; ++channel)
    {
        const std::string suffix =
            config.channelCount > 1 ? "(" + std::to_string(channel + 1) + ")" : "";
        auto level = [&](const char* name, double max)
        {
            return CParamInfo(kParamTypeReal, config.minLevel, max, config.minLevel,
                              (name + suffix).c_str(), "dB", "",
                              new CParamValueToText("%+.1f", false, "{value}"));
        };
        infos.Add(level("Peak", config.maxLevel));
        infos.Add(level("Peak Hold", config.maxLevel));
        infos.Add(level("Peak Max", config.maxPeakLevel));
        infos.Add(CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, ("Clipped" + suffix).c_str(), "", "",
                             new DataModel::Objects::CEnumToText("No Clip;Clip", 0, false)));
    }
    return infos;
}

// A double length truncated into the int32 range.
[[nodiscard]] int32_t SaturateToInt32(double length) noexcept
{
    constexpr double kLargest = 2147483647.0;
    if (!(length > 0.0))
        return 0;
    return length >= kLargest ? 2147483647 : static_cast<int32_t>(length);
}

// Hold plus the time to fall across range dB at decadeSamples samples per 20 dB, in 64 bits:
// a slow fall speed makes the product exceed the int32 range.
[[nodiscard]] int64_t StageTail(const Algorithm::PeakEnvelopeProc& stage, double range) noexcept
{
    int64_t tail = stage.holdSamples;
    if (stage.releaseSamples != 0)
        tail += static_cast<int64_t>(std::fabs(range) * 0.05 * stage.releaseSamples);
    return tail;
}

// RT: the first index below last whose sample has the magnitude magnitude, else last. Four
// samples per comparison: a rise of the hold stage looks for its place in every block that
// passes the held level.
[[nodiscard]] int32_t FirstOfMagnitude(const float* data, int32_t last, float magnitude) noexcept
{
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 wanted = _mm_set1_ps(magnitude);
    int32_t index = 0;
    for (; index + 4 <= last; index += 4)
    {
        const __m128 magnitudes = _mm_andnot_ps(signBit, _mm_loadu_ps(data + index));
        const int found = _mm_movemask_ps(_mm_cmpeq_ps(magnitudes, wanted));
        if (found != 0)
            return index + std::countr_zero(static_cast<unsigned>(found));
    }
    while (index < last && std::fabs(data[index]) != magnitude)
        ++index;
    return index;
}

} // namespace PeakMeterLocal
} // namespace

CPeakMeter::CPeakMeter(const Config& config)
    : connectedOnly(config.connectedOnly), useSecondOutputGroup(config.useSecondOutputGroup),
      floorLevel(std::pow(10.0, config.minLevel * 0.05)),
      channelsCount(std::max(config.channelCount, 0)), minLevel(config.minLevel),
      maxLevel(config.maxLevel), maxPeakLevel(config.maxPeakLevel),
      outputValues(channelsCount * PeakMeterLocal::kOutputsPerChannel),
      moreLevels(channelsCount > 2 ? static_cast<size_t>(channelsCount) : 0),
      ceilingLevel(std::pow(10.0, config.maxLevel * 0.05)),
      processInfo(CreateWithConfigurations(channelsCount, 0, 0))
{
    PointChannelLevels();
    SetInputParamsInfo(PeakMeterLocal::GetParamsInfo());
    const CParamInfos outputs = PeakMeterLocal::MakeOutputInfos(config);
    if (useSecondOutputGroup)
        secondOutputParams.CopyFrom(outputs);
    else
        SetOutputParamsInfo(outputs);
    for (int32_t index = 0; index < outputValues.GetCount(); ++index)
        outputValues.SetAt(index, index % PeakMeterLocal::kOutputsPerChannel == 3 ? 0.0 : minLevel);
}

CPeakMeter::CPeakMeter(const CPeakMeter& other)
    : CBaseCoreDSPFilter(other), connectedOnly(other.connectedOnly), isBlockWise(other.isBlockWise),
      useSecondOutputGroup(other.useSecondOutputGroup), blockFallSamples(other.blockFallSamples),
      floorLevel(other.floorLevel), blockFallFactor(other.blockFallFactor),
      channelsCount(other.channelsCount), holdSamples(other.holdSamples),
      holdFallCoeff(other.holdFallCoeff), blockPeak(other.blockPeak), ownLevels(other.ownLevels),
      minLevel(other.minLevel), maxLevel(other.maxLevel), maxPeakLevel(other.maxPeakLevel),
      outputValues(other.outputValues), moreLevels(other.moreLevels),
      ceilingLevel(other.ceilingLevel), peak(other.peak),
      hold(other.hold), clipReset(other.clipReset), maxPeakReset(other.maxPeakReset),
      processInfo(other.processInfo)
{
    PointChannelLevels();
}

void CPeakMeter::PointChannelLevels() noexcept
{
    channelLevels = moreLevels.empty() ? ownLevels.data() : moreLevels.data();
}

const IConstFilterProductInfo* CPeakMeter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Peak Meter", "1.0", kEffectCopyright,
                                         "Peak Level Meter", kEffectCategory);
    return &info;
}

const IConstOutputParamsValues& CPeakMeter::GetOutputParamsValues() const
{
    return useSecondOutputGroup ? CBaseCoreDSPFilter::GetOutputParamsValues() : outputValues;
}

const IConstOutputParamsValues& CPeakMeter::GetSecondOutputParamsValues() const
{
    return useSecondOutputGroup ? outputValues : CBaseCoreDSPFilter::GetSecondOutputParamsValues();
}

int32_t CPeakMeter::GetTailLength() const noexcept
{
    const double range = maxLevel - minLevel;
    // The peak stage gets 10 dB more room: samples above the ceiling start it higher.
    const int64_t peakTail = PeakMeterLocal::StageTail(peak, range + 10.0);
    const int64_t holdTail = PeakMeterLocal::StageTail(hold, range);
    const int64_t limit =
        PeakMeterLocal::SaturateToInt32(PeakMeterLocal::kMaxTailSeconds * sampleRate);
    return static_cast<int32_t>(std::min(std::max(peakTail, holdTail), limit));
}

void CPeakMeter::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    if (sampleRate == 0.0 || values.GetCount() != PeakMeterLocal::kParamsCount)
        return;
    const double samplesPerMs = sampleRate * 0.001;
    peak.Setup(values.GetAt(0) * samplesPerMs,
               PeakMeterLocal::SaturateToInt32(values.GetAt(1) * samplesPerMs + 0.5),
               values.GetAt(2) * samplesPerMs);
    blockPeak.SetReleaseCoeff(peak.releaseCoeff);
    isBlockWise = peak.attackCoeff == 0.0 && peak.holdSamples == 0;
    const double fallSpeed = values.GetAt(4) * (0.05 / sampleRate);
    hold.SetHoldAndFallSpeed(PeakMeterLocal::SaturateToInt32(values.GetAt(3) * samplesPerMs),
                             std::isfinite(fallSpeed) && fallSpeed > 0.0 ? fallSpeed : 0.0);
    holdSamples = hold.holdSamples;
    holdFallCoeff = hold.releaseCoeff;
    // The fall over a whole block is computed again at the next block.
    blockFallSamples = -1;

    const bool clip = values.GetAt(5) > 0.5;
    if (clip != clipReset)
    {
        clipReset = clip;
        for (int32_t channel = 0; channel < channelsCount; ++channel)
            channelLevels[channel].peak.overFlag = false;
    }
    const bool max = values.GetAt(6) > 0.5;
    if (max != maxPeakReset)
    {
        maxPeakReset = max;
        for (int32_t channel = 0; channel < channelsCount; ++channel)
            channelLevels[channel].maxValue = 0.0;
    }
}

void CPeakMeter::UpdateOutputValues() noexcept
{
    auto toDb = [this](double value, double ceiling)
    {
        const double db = value > 0.0 ? std::max(20.0 * std::log10(value), minLevel) : minLevel;
        return std::max(std::min(ceiling, db), minLevel);
    };
    for (int32_t channel = 0; channel < channelsCount; ++channel)
    {
        const int32_t base = channel * PeakMeterLocal::kOutputsPerChannel;
        const Algorithm::PeakEnvelopeState& state = channelLevels[channel].peak;
        outputValues.SetAt(base, toDb(state.envelopeLevel, maxLevel));
        outputValues.SetAt(base + 1, toDb(channelLevels[channel].hold.envelopeLevel, maxLevel));
        outputValues.SetAt(base + 2, toDb(channelLevels[channel].maxValue, maxPeakLevel));
        outputValues.SetAt(base + 3, state.overFlag ? 1.0 : 0.0);
    }
}

void CPeakMeter::ResetState() noexcept
{
    for (int32_t channel = 0; channel < channelsCount; ++channel)
    {
        for (Algorithm::PeakEnvelopeState* state :
             {&channelLevels[channel].peak, &channelLevels[channel].hold})
        {
            state->envelopeLevel = 0.0;
            state->holdCounter = 0;
        }
    }
}

// The block-wise steps are defined ahead of their callers and inlined into them, down to the
// follower's pass: a block's measure is a few dozen operations per channel, which calls and
// copies of results would double.
[[gnu::always_inline]] inline double
CPeakMeter::HoldBlock(Algorithm::PeakEnvelopeState& state,
                      const Algorithm::CPeakBlockFollower::CBlockLevels& levels, int32_t maxIndex,
                      int32_t samplesCount) noexcept
{
    int64_t steps = samplesCount;
    if (levels.maxLevel > state.envelopeLevel)
    {
        state.envelopeLevel = levels.maxLevel;
        state.holdCounter = 0;
        steps = samplesCount - 1 - maxIndex;
    }
    if (state.holdCounter < holdSamples)
    {
        const int64_t held = std::min<int64_t>(steps, holdSamples - state.holdCounter);
        state.holdCounter += static_cast<int32_t>(held);
        steps -= held;
    }
    if (steps <= 0)
        return state.envelopeLevel;
    double factor = 0.0;
    if (steps == samplesCount)
    {
        if (blockFallSamples != samplesCount)
        {
            blockFallSamples = samplesCount;
            blockFallFactor = std::pow(holdFallCoeff, static_cast<double>(samplesCount));
        }
        factor = blockFallFactor;
    }
    else
    {
        factor = std::pow(holdFallCoeff, static_cast<double>(steps));
    }
    const double target = levels.level;
    const double fallenFrom = state.envelopeLevel;
    const double level = target + (fallenFrom - target) * factor;
    constexpr double kSmallestKept = 0x1p-1021;
    state.envelopeLevel = std::fabs(level) < kSmallestKept ? 0.0 : level;
    // Sample by sample it falls towards each sample's level, never faster than towards silence.
    return fallenFrom * factor;
}

[[gnu::always_inline]] inline void
CPeakMeter::ApplyBlock(int32_t channel, const float* data,
                       const Algorithm::CPeakBlockFollower::CBlockLevels& levels,
                       int32_t samplesCount) noexcept
{
    Algorithm::PeakEnvelopeState& peakState = channelLevels[channel].peak;
    Algorithm::PeakEnvelopeState& holdState = channelLevels[channel].hold;
    double& maxValue = channelLevels[channel].maxValue;
    const double peakBefore = peakState.envelopeLevel;
    peakState.envelopeLevel = levels.level;
    peakState.overFlag = peakState.overFlag || levels.maxMagnitude > 1.0f;
    maxValue = std::max(maxValue, levels.maxLevel);
    int32_t maxIndex = 0;
    // The hold stage rises to the block's largest level where the peak stage first reached it:
    // the first sample's level, or the first sample of the largest magnitude (a rise there sets
    // the peak level to that magnitude exactly). Only a rise needs the place; a silent block's
    // largest level is its first.
    if (levels.maxLevel > holdState.envelopeLevel && levels.maxLevel > levels.firstLevel)
        maxIndex = PeakMeterLocal::FirstOfMagnitude(data, samplesCount - 1, levels.maxMagnitude);
    const Algorithm::PeakEnvelopeState holdBefore = holdState;
    // Once the hold has run out inside the block, a later level above the falling hold holds it
    // again. A block whose largest level stays at or below the lowest the hold may have fallen
    // to had none; the rare block above it (a hold running out under a steady level, a hit
    // coming back as loud) is taken again sample by sample. Silence never passes the hold.
    const double lowestHold = HoldBlock(holdState, levels, maxIndex, samplesCount);
    if (data != nullptr && levels.maxLevel > lowestHold)
    {
        holdState = holdBefore;
        HoldSamples(holdState, peakBefore, data, samplesCount);
    }
}

void CPeakMeter::HoldSamples(Algorithm::PeakEnvelopeState& state, double peakLevel,
                             const float* data, int32_t samplesCount) const noexcept
{
    Algorithm::PeakEnvelopeState peakState;
    peakState.envelopeLevel = peakLevel;
    Algorithm::PeakEnvelopeState holdState = state;
    for (int32_t sample = 0; sample < samplesCount; ++sample)
        (void)hold.Step(holdState, peak.Step(peakState, data[sample]));
    state = holdState;
}

[[gnu::always_inline]] inline void
CPeakMeter::MeasureBlockPair(int32_t first, const float* firstData, int32_t second,
                             const float* secondData, int32_t samplesCount) noexcept
{
    if (samplesCount <= 0)
        return;
    const std::array<Algorithm::CPeakBlockFollower::CBlockLevels, 2> levels = blockPeak.RunPair(
        {channelLevels[first].peak.envelopeLevel, channelLevels[second].peak.envelopeLevel},
        {firstData, secondData}, samplesCount);
    ApplyBlock(first, firstData, levels[0], samplesCount);
    ApplyBlock(second, secondData, levels[1], samplesCount);
}

[[gnu::always_inline]] inline CPeakMeter::CChannelRead
CPeakMeter::ReadChannel(const IAudioStream& stream, int32_t channel) const noexcept
{
    // A silent stream whose levels lie at the floor has nothing to show: its samples are not
    // even asked for.
    const bool isSilent = stream.IsSilent();
    if (isSilent && floorLevel >= channelLevels[channel].peak.envelopeLevel &&
        floorLevel >= channelLevels[channel].hold.envelopeLevel)
        return {};
    const float* data = stream.GetData();
    if (data == nullptr)
        return {};
    // A silent stream holds zeros: the levels only fall.
    if (isSilent)
        return {EChannelRead::kSilence, nullptr, 0};
    const int32_t increment = stream.GetIncrement();
    return {increment == 1 ? EChannelRead::kContiguous : EChannelRead::kStrided, data, increment};
}

void CPeakMeter::MeasureRead(int32_t channel, const CChannelRead& read,
                             int32_t samplesCount) noexcept
{
    switch (read.kind)
    {
    case EChannelRead::kNothing:
        return;
    case EChannelRead::kSilence:
    case EChannelRead::kContiguous:
        MeasureBlock(channel, read.data, samplesCount);
        return;
    case EChannelRead::kStrided:
        MeasureOne({read.data, read.increment, &channelLevels[channel].peak,
                    &channelLevels[channel].hold, &channelLevels[channel].maxValue},
                   samplesCount);
        return;
    }
}

[[gnu::always_inline]] inline void
CPeakMeter::MeasureStereo(const CProcessContext& context) noexcept
{
    const int32_t samples = context.samplesCount;
    const CChannelRead left = ReadChannel(context.inputs->GetAt(0), 0);
    const CChannelRead right = ReadChannel(context.inputs->GetAt(1), 1);
    if (left.kind == EChannelRead::kContiguous && right.kind == EChannelRead::kContiguous)
    {
        MeasureBlockPair(0, left.data, 1, right.data, samples);
        return;
    }
    // Silent channels at the floor, the mixer's idle strips, need no call.
    if (left.kind != EChannelRead::kNothing)
        MeasureRead(0, left, samples);
    if (right.kind != EChannelRead::kNothing)
        MeasureRead(1, right, samples);
}

[[gnu::always_inline]] inline void CPeakMeter::Measure(const CProcessContext& context) noexcept
{
    const double floor = floorLevel;
    const int32_t channels = std::min(inputChannels, channelsCount);
    // The mixer's meters: two channels and the block-wise stages.
    if (channels == 2 && isBlockWise)
    {
        MeasureStereo(context);
        return;
    }
    const int32_t samples = context.samplesCount;
    CChannelRun pending;
    bool hasPending = false;
    // A contiguous block-wise channel waits for a second one, so that a stereo pair is measured
    // at once.
    int32_t pendingBlock = -1;
    const float* pendingBlockData = nullptr;
    for (int32_t channel = 0; channel < channels; ++channel)
    {
        const IAudioStream& stream = context.inputs->GetAt(channel);
        Algorithm::PeakEnvelopeState& peakState = channelLevels[channel].peak;
        Algorithm::PeakEnvelopeState& holdState = channelLevels[channel].hold;
        // A silent stream whose levels lie at the floor has nothing to show: its samples are
        // not even asked for.
        const bool isSilent = stream.IsSilent();
        if (isSilent && floor >= peakState.envelopeLevel && floor >= holdState.envelopeLevel)
            continue;
        const float* data = stream.GetData();
        if (data == nullptr)
            continue;
        // A silent stream holds zeros: the levels only fall.
        if (isSilent && isBlockWise)
        {
            MeasureBlock(channel, nullptr, samples);
            continue;
        }
        const int32_t increment = stream.GetIncrement();
        if (isBlockWise && increment == 1)
        {
            if (pendingBlock < 0)
            {
                pendingBlock = channel;
                pendingBlockData = data;
                continue;
            }
            MeasureBlockPair(pendingBlock, pendingBlockData, channel, data, samples);
            pendingBlock = -1;
            continue;
        }
        const CChannelRun run{data, increment, &peakState, &holdState,
                              &channelLevels[channel].maxValue};
        if (!hasPending)
        {
            pending = run;
            hasPending = true;
            continue;
        }
        MeasurePair(pending, run, samples);
        hasPending = false;
    }
    if (hasPending)
        MeasureOne(pending, samples);
    if (pendingBlock >= 0)
        MeasureBlock(pendingBlock, pendingBlockData, samples);
}

void CPeakMeter::ProcessBlock(const CProcessContext& context) noexcept
{
    if (context.inputs == nullptr || context.outputs == nullptr ||
        context.inputs->GetCount() < inputChannels)
        return;
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetCurrent());
    if (connectedOnly && context.connected == 0)
    {
        for (int32_t channel = 0; channel < channelsCount; ++channel)
        {
            channelLevels[channel].peak.envelopeLevel = 0.0;
            channelLevels[channel].hold.envelopeLevel = 0.0;
        }
    }
    else
    {
        Measure(context);
        KeepLevelsFinite();
    }
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetNext());
}

void CPeakMeter::KeepLevelsFinite() noexcept
{
    for (int32_t channel = 0; channel < channelsCount; ++channel)
    {
        for (Algorithm::PeakEnvelopeState* state :
             {&channelLevels[channel].peak, &channelLevels[channel].hold})
        {
            if (std::isfinite(state->envelopeLevel))
                continue;
            state->envelopeLevel = std::isnan(state->envelopeLevel) ? 0.0 : ceilingLevel;
            state->holdCounter = 0;
        }
    }
}

void CPeakMeter::MeasureBlock(int32_t channel, const float* data, int32_t samplesCount) noexcept
{
    if (samplesCount <= 0)
        return;
    const double level = channelLevels[channel].peak.envelopeLevel;
    ApplyBlock(channel, data,
               data == nullptr ? blockPeak.RunSilence(level, samplesCount)
                               : blockPeak.Run(level, data, samplesCount),
               samplesCount);
}

void CPeakMeter::MeasureOne(const CChannelRun& run, int32_t samplesCount) const noexcept
{
    // Locals, not the stored states: stores through the references would put a memory round
    // trip on every step's dependency chain.
    Algorithm::PeakEnvelopeState peakState = *run.peak;
    Algorithm::PeakEnvelopeState holdState = *run.hold;
    double maxValue = *run.maxValue;
    const float* data = run.data;
    for (int32_t sample = 0; sample < samplesCount; ++sample, data += run.increment)
    {
        const double level = peak.Step(peakState, *data);
        maxValue = std::max(maxValue, level);
        (void)hold.Step(holdState, level);
    }
    *run.peak = peakState;
    *run.hold = holdState;
    *run.maxValue = maxValue;
}

void CPeakMeter::MeasurePair(const CChannelRun& first, const CChannelRun& second,
                             int32_t samplesCount) const noexcept
{
    // Two channels per pass: each step waits for the one before it on the same channel, so the
    // other channel's step fills that wait.
    Algorithm::PeakEnvelopeState firstPeak = *first.peak;
    Algorithm::PeakEnvelopeState firstHold = *first.hold;
    double firstMax = *first.maxValue;
    Algorithm::PeakEnvelopeState secondPeak = *second.peak;
    Algorithm::PeakEnvelopeState secondHold = *second.hold;
    double secondMax = *second.maxValue;
    const float* firstData = first.data;
    const float* secondData = second.data;
    for (int32_t sample = 0; sample < samplesCount; ++sample)
    {
        const double firstLevel = peak.Step(firstPeak, *firstData);
        const double secondLevel = peak.Step(secondPeak, *secondData);
        firstMax = std::max(firstMax, firstLevel);
        secondMax = std::max(secondMax, secondLevel);
        (void)hold.Step(firstHold, firstLevel);
        (void)hold.Step(secondHold, secondLevel);
        firstData += first.increment;
        secondData += second.increment;
    }
    *first.peak = firstPeak;
    *first.hold = firstHold;
    *first.maxValue = firstMax;
    *second.peak = secondPeak;
    *second.hold = secondHold;
    *second.maxValue = secondMax;
}

} // namespace Mirren::Audio::DSP::Filters
