// The echo: parameters, the feedback comb of every channel and the block with its tempo reading.
#include "Mirren/Audio/DSP/Filters/Echo.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/CombElement.h"
#include "Mirren/Audio/DSP/Filters/DelayParamInfos.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Math/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeReal;

namespace EchoLocal
{

enum Param : int32_t
{
    kDelay,
    kSyncNote,
    kFeedback,
    kMix,
    kSync,
    kGain,
    kSpillover,
    kParamsCount,
};

// Feedback above which the echoes are taken as never dying away.
constexpr double kEndlessFeedback = 0.99;
// The tail lasts until the echoes of the longest delay have fallen by e^4.5 (about 39 dB).
constexpr double kTailNepers = 4.5;

[[nodiscard]] CParamInfos MakeParamsInfo(double maxDelayMs)
{
    CParamInfos result;
    result.Add(MakeDelayTimeInfo(maxDelayMs));
    result.Add(MakeDelaySyncNoteInfo());
    result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "Feedback", "%", "",
                          new CParamValueToText("%.0f", false, "{value}")));
    result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 50.0, "Mix", "%", "",
                          new CParamValueToText("%.0f", false, "{value}")));
    result.Add(MakeDelaySyncInfo());
    result.Add(MakeLockedGainInfo());
    result.Add(MakeSpilloverInfo());
    return result;
}

} // namespace EchoLocal
} // namespace

CEcho::CEcho(const Create& create)
    : processInfo(CreateWithConfigurations(create.channelsCount)),
      lines(static_cast<size_t>(std::max(create.channelsCount, 0))),
      maxDelayMs(std::max(create.maxDelayMs, 0.0))
{
    area.ConstructFilterChannelArrays<double>({create.channelsCount, create.channelsCount, 0});
    SetInputParamsInfo(EchoLocal::MakeParamsInfo(maxDelayMs));
}

const IConstFilterProductInfo* CEcho::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Echo", "1.2", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

int32_t CEcho::GetTailLength() const noexcept
{
    // Aggregates pass values unclamped: a negative feedback rings as long as its magnitude.
    const double magnitude = std::fabs(feedback);
    if (magnitude > EchoLocal::kEndlessFeedback)
        return -1;
    // In double and saturated: the longest delays at the highest rates pass the int32 range.
    const double samples = std::trunc(0.5 - maxDelayMs * 0.001 * EchoLocal::kTailNepers *
                                                sampleRate / std::log(magnitude));
    if (!(samples > 0.0))
        return 0;
    if (samples >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(samples);
}

int32_t CEcho::GetLineLength() const noexcept
{
    return lines.empty() ? 0 : lines.front().GetCount();
}

double CEcho::GetMaxDelaySamples() const noexcept
{
    return maxDelayMs * 0.001 * sampleRate;
}

void CEcho::ReadValues(const Containers::IConstValueVector<double>& values,
                       int32_t record) noexcept
{
    if (values.GetCount() != EchoLocal::kParamsCount)
        return;
    Values& target = records[static_cast<size_t>(record)];
    target.delaySamples = values.GetAt(EchoLocal::kDelay) * 0.001 * sampleRate;
    target.syncNote = values.GetAt(EchoLocal::kSyncNote);
    target.feedback = values.GetAt(EchoLocal::kFeedback) * 0.01;
    target.mix = values.GetAt(EchoLocal::kMix) * 0.01;
    target.sync = values.GetAt(EchoLocal::kSync);
    // An increment in dB per sample becomes a factor per sample.
    target.gain = Math::FunctionsLibrary::FromdB(values.GetAt(EchoLocal::kGain));
}

void CEcho::StepValues(int32_t order) noexcept
{
    Values& value = records[static_cast<size_t>(order)];
    const Values& step = records[static_cast<size_t>(order) + 1];
    value.delaySamples += step.delaySamples;
    value.syncNote += step.syncNote;
    value.feedback += step.feedback;
    value.mix += step.mix;
    value.sync += step.sync;
    value.gain *= step.gain;
}

void CEcho::LoadRamps(const IConstVariations& variations) noexcept
{
    LoadRampRecords(
        records, variations,
        [this](const auto& values, int32_t order) { ReadValues(values, order); },
        Values{0.0, 0.0, 0.0, 0.0, 0.0, 1.0});
}

void CEcho::AdvanceRamps(int32_t orders) noexcept
{
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        StepValues(order);
}

void CEcho::UpdateDelay() noexcept
{
    const Values& values = records[0];
    feedback = values.feedback;
    wet = values.mix * values.gain;
    dry = values.gain - wet;
    delayTime.SetTarget(values.sync, values.syncNote, values.delaySamples, GetMaxDelaySamples());
}

void CEcho::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    if (sampleRate == 0.0 || values.GetCount() != EchoLocal::kParamsCount)
        return;
    ReadValues(values, 0);
    // A switch: taken as it stands, never ramped.
    isSpillover = values.GetAt(EchoLocal::kSpillover) > 0.5;
    UpdateDelay();
}

void CEcho::OnSilence(int32_t samplesCount) noexcept
{
    for (Core::TCircularBuffer<double>& line : lines)
        Algorithm::PushZeros(line, samplesCount);
    delayTime.isInitialised = false;
}

void CEcho::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    lines.resize(static_cast<size_t>(std::max(std::min(inputChannels, outputChannels), 0)));
    lines.shrink_to_fit();
    const int32_t request = Algorithm::DelayLineRequest(maxDelayMs, sampleRate, 1);
    for (Core::TCircularBuffer<double>& line : lines)
        line.SetCount(request);
    delayTime.SetSampleRate(sampleRate);
}

void CEcho::ResetState() noexcept
{
    for (Core::TCircularBuffer<double>& line : lines)
        line.Clear();
    delayTime.Reset();
}

void CEcho::ProcessBlock(const CProcessContext& context) noexcept
{
    // Lines exist only once a sample rate is known.
    if (sampleRate == 0.0)
        return;
    int32_t rampOrders = 0;
    if (!TFrameLoop<double>::PrepareBlock(*this, area, context, *this, rampOrders))
        return;
    using TempoChange = Algorithm::CDelayTimeSync::TempoChange;
    const TempoChange change = delayTime.UpdateFromTransport(context.transport, sampleRate);
    if (change != TempoChange::kNone && delayTime.isSynced)
    {
        UpdateDelay();
        // The first tempo: what the lines held was timed for no tempo at all.
        if (change == TempoChange::kFirst)
            ResetState();
    }
    delayTime.StartBlock();
    TFrameLoop<double>::RunFrames(area, context.samplesCount, rampOrders, *this);
    TFrameLoop<double>::FinishBlock(*this, context);
}

void CEcho::ProcessFrame(double* channels) noexcept
{
    const double delay = delayTime.GlideFlushing();
    const auto whole = static_cast<int32_t>(delay);
    const SCombSettings comb{dry, wet, feedback, delay - whole, whole};
    const size_t count = lines.size();
    for (size_t index = 0; index < count; ++index)
        channels[index] = StepComb(comb, lines[index], channels[index]);
}

} // namespace Mirren::Audio::DSP::Filters
