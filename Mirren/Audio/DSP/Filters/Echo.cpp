// The echo: parameters, the feedback comb of every channel and the block with its tempo reading.
#include "Mirren/Audio/DSP/Filters/Echo.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/CombElement.h"
#include "Mirren/Audio/DSP/Filters/DelayParamInfos.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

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

// The echo's own parameters, then the synced delay's last ones.
enum Param : int32_t
{
    kDelay,
    kSyncNote,
    kFeedback,
    kParamsCount = kFeedback + 1 + kSyncedDelayEndParamsCount,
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
    AddSyncedDelayEndInfos(result);
    return result;
}

} // namespace EchoLocal
} // namespace

CEcho::CEcho(const Create& create) : TSyncedDelayEffect(create.channelsCount, create.maxDelayMs)
{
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
    // The longest delay, or a synced one beyond it, which its echoes follow. In double and
    // saturated: the longest delays at the highest rates pass the int32 range.
    const double delaySamples = std::max(GetMaxDelaySamples(), delayTime.targetDelay);
    const double samples =
        std::trunc(0.5 - delaySamples * EchoLocal::kTailNepers / std::log(magnitude));
    if (!(samples > 0.0))
        return 0;
    if (samples >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(samples);
}

bool CEcho::ReadValues(const Containers::IConstValueVector<double>& values, int32_t record) noexcept
{
    if (values.GetCount() != EchoLocal::kParamsCount)
        return false;
    Values& target = records[static_cast<size_t>(record)];
    target.Read(values, EchoLocal::kDelay, sampleRate);
    target.feedback = values.GetAt(EchoLocal::kFeedback) * 0.01;
    return true;
}

void CEcho::UpdateDelay() noexcept
{
    const Values& values = records[0];
    feedback = values.feedback;
    wet = values.mix * values.gain;
    dry = values.gain - wet;
    // "Delay" stops at the longest delay; a note length at a slow tempo may go on to what the
    // lines hold (rounded up to a power of two, they hold more), the comb reading one sample
    // beyond the delay.
    const double heldSamples = std::max(GetLineLength() - 2, 0);
    delayTime.SetTarget(values.sync, values.syncNote, values.delaySamples, GetMaxDelaySamples(),
                        heldSamples);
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
