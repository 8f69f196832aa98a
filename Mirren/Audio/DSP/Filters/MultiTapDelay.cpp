// The multi-tap delay: parameters, tap levels and spread, the taps of every channel and the
// block with its tempo reading.
#include "Mirren/Audio/DSP/Filters/MultiTapDelay.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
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
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

namespace MultiTapDelayLocal
{

// The taps' own parameters, then the synced delay's last ones.
enum Param : int32_t
{
    // The values are positions in the parameter vector, so their order must match the order in
    // which MakeParamsInfo adds the descriptions.
    kRepeats,
    kDelay,
    kSyncNote,
    kDecay,
    kSpread,
    kParamsCount = kSpread + 1 + kSyncedDelayEndParamsCount,
};

// The level the decay reaches at ±100 %: −60 dB.
constexpr double kFloorLevel = 0.001;

[[nodiscard]] CParamInfos MakeParamsInfo(int32_t maxTaps, double maxDelayMs)
{
    CParamInfos result;
    result.Add(CParamInfo(kParamTypeInteger, 1.0, maxTaps, 1.0, "Repeats", "", "",
                          new CParamValueToText("%.0f", false, "{value}")));
    result.Add(MakeDelayTimeInfo(maxDelayMs));
    result.Add(MakeDelaySyncNoteInfo());
    result.Add(CParamInfo(kParamTypeReal, -100.0, 100.0, 0.0, "Decay", "%", "",
                          new CParamValueToText("%+.0f", false, "{value}")));
    result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "Spread", "%", "",
                          new CParamValueToText("%.0f", false, "{value}")));
    AddSyncedDelayEndInfos(result);
    return result;
}

// "Repeats" as a tap count: aggregates pass values unclamped, and a count beyond the taps would
// write past them.
[[nodiscard]] int32_t LimitTaps(double repeats, int32_t maxTaps) noexcept
{
    // The negated test sends NaN to one tap along with values below 1.
    if (!(repeats >= 1.0))
        return 1;
    // The upper limit is checked before the cast, because converting a double beyond the int32
    // range is undefined. Fractions from a ramp are cut off: 3.7 gives 3 taps.
    return repeats >= maxTaps ? maxTaps : static_cast<int32_t>(repeats);
}

} // namespace MultiTapDelayLocal
} // namespace

// The limited tap count is worked out anew for the base and each vector because maxTaps is
// declared after them and is not yet initialised there. The gains and last reads are sized later,
// in Setup, which knows the number of lines.
CMultiTapDelay::CMultiTapDelay(const Create& create)
    : TSyncedDelayEffect(create.channelsCount, create.maxDelayMs, std::max(create.maxTaps, 1)),
      tapWholes(static_cast<size_t>(std::max(create.maxTaps, 1))),
      tapFractions(static_cast<size_t>(std::max(create.maxTaps, 1))),
      maxTaps(std::max(create.maxTaps, 1))
{
    SetInputParamsInfo(MultiTapDelayLocal::MakeParamsInfo(maxTaps, maxDelayMs));
}

const IConstFilterProductInfo* CMultiTapDelay::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "MultiTap Delay", "1.3", kEffectCopyright,
                                         "", kEffectCategory);
    return &info;
}

int32_t CMultiTapDelay::GetTailLength() const noexcept
{
    // During a glide the longer of the two spacings counts, so the tail does not come out short in
    // either direction.
    const double spacing = std::max(delayTime.currentDelay, delayTime.targetDelay);
    // Uses the configured maximum, not the taps in use: 8 taps spaced 24000 samples apart give
    // 384000.
    const double samples = std::trunc(2.0 * maxTaps * spacing);
    if (!(samples > 0.0))
        return 0;
    if (samples >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(samples);
}

double CMultiTapDelay::GetTapGain(int32_t channel, int32_t tap) const noexcept
{
    if (channel < 0 || channel >= GetProcessedCount() || tap < 0 || tap >= maxTaps)
        return 0.0;
    return gains[static_cast<size_t>(channel * maxTaps + tap)];
}

bool CMultiTapDelay::ReadValues(const Containers::IConstValueVector<double>& values,
                                int32_t record) noexcept
{
    // The fixed positions below hold only for a complete vector; with any other count the record
    // is left untouched.
    if (values.GetCount() != MultiTapDelayLocal::kParamsCount)
        return false;
    Values& target = records[static_cast<size_t>(record)];
    target.Read(values, MultiTapDelayLocal::kDelay, sampleRate);
    target.repeats = values.GetAt(MultiTapDelayLocal::kRepeats);
    // Percent becomes a fraction, -100 to 100 giving -1 to 1; being a plain scaling, it suits
    // per-sample increments as well as values.
    target.decay = values.GetAt(MultiTapDelayLocal::kDecay) * 0.01;
    target.spread = values.GetAt(MultiTapDelayLocal::kSpread) * 0.01;
    return true;
}

void CMultiTapDelay::ResyncTaps(int32_t first, int32_t last) noexcept
{
    const auto processed = static_cast<size_t>(GetProcessedCount());
    // Entries are stored tap by tap, so a range of taps is one contiguous run: with 2 channels,
    // taps 3 and 4 occupy entries 6 to 9.
    std::fill(lastReads.begin() + static_cast<std::ptrdiff_t>(first * processed),
              lastReads.begin() + static_cast<std::ptrdiff_t>(last * processed), 0.0);
}

void CMultiTapDelay::UpdateGains() noexcept
{
    const Values& values = records[0];
    const double closeness = 1.0 - std::fabs(values.decay);
    // The level the curve heads for: decay 0 gives 1, so all taps are equal, ±1 gives 0.001, and
    // ±0.5 gives about 0.25.
    const double floor = MultiTapDelayLocal::kFloorLevel +
                         (1.0 - MultiTapDelayLocal::kFloorLevel) * closeness * closeness;
    const int32_t processed = GetProcessedCount();
    for (int32_t tap = 0; tap < activeTaps; ++tap)
    {
        const double position = static_cast<double>(tap) / activeTaps;
        // A positive decay starts at 1 and falls: 4 taps at 0.5 get about 1, 0.71, 0.50 and 0.35.
        // A negative one starts at the floor and rises.
        const double level = std::pow(floor, values.decay >= 0.0 ? position : 1.0 - position);
        for (int32_t channel = 0; channel < processed; ++channel)
        {
            // Each tap keeps its full level on one channel, taken in turn, and loses the spread on
            // the others. In stereo at full spread, taps 0 and 2 sound only on channel 0, taps 1
            // and 3 only on channel 1.
            const double share = tap % processed == channel ? 1.0 : 1.0 - values.spread;
            gains[static_cast<size_t>(channel * maxTaps + tap)] = level * share;
        }
    }
}

void CMultiTapDelay::UpdateDelay() noexcept
{
    const Values& values = records[0];
    const int32_t taps = MultiTapDelayLocal::LimitTaps(values.repeats, maxTaps);
    // New taps start on the line as it is: they play what it already holds at once.
    if (taps > activeTaps)
        ResyncTaps(activeTaps, taps);
    // Must be set before UpdateGains, which fills gains for this many taps and divides by the
    // count.
    activeTaps = taps;
    UpdateGains();
    delayTime.SetTarget(values.sync, values.syncNote, values.delaySamples, GetMaxDelaySamples(),
                        GetMaxDelaySamples());
}

void CMultiTapDelay::OnSilence(int32_t samplesCount) noexcept
{
    TSyncedDelayEffect::OnSilence(samplesCount);
    // Only the taps in use need it; the others are cleared by UpdateDelay when they come into use.
    ResyncTaps(0, activeTaps);
}

void CMultiTapDelay::Setup(const CFilterInitConfig& config, bool changed)
{
    // The base runs first because the sizes below are taken from the lines as it leaves them.
    TSyncedDelayEffect::Setup(config, changed);
    const auto processed = lines.size();
    gains.assign(processed * static_cast<size_t>(maxTaps), 0.0);
    gains.shrink_to_fit();
    lastReads.assign(processed * static_cast<size_t>(maxTaps), 0.0);
    lastReads.shrink_to_fit();
}

void CMultiTapDelay::ResetState() noexcept
{
    TSyncedDelayEffect::ResetState();
    // Covers every tap up to the maximum, not just those in use.
    ResyncTaps(0, maxTaps);
}

void CMultiTapDelay::ProcessFrame(double* channels) noexcept
{
    // The glide advances once per frame, outside the channel loop, so all channels share the same
    // spacing.
    const double spacing = delayTime.GlideSnapping();
    for (int32_t tap = 0; tap < activeTaps; ++tap)
    {
        // Tap 0 sounds after one spacing, not at once. With a spacing of 100.25, tap 2 lies 300.75
        // samples back: whole 300, fraction 0.75.
        const double delay = (tap + 1) * spacing;
        const auto whole = static_cast<int32_t>(delay);
        tapWholes[static_cast<size_t>(tap)] = whole;
        tapFractions[static_cast<size_t>(tap)] = delay - whole;
    }
    const Values& values = records[0];
    const int32_t processed = GetProcessedCount();
    for (int32_t channel = 0; channel < processed; ++channel)
    {
        Core::TCircularBuffer<double>& line = lines[static_cast<size_t>(channel)];
        const double input = channels[channel];
        // Only the dry input enters the line, never the taps' sum, so the repeats do not feed
        // back.
        line.Push(input);
        const double* tapGains = gains.data() + static_cast<ptrdiff_t>(channel) * maxTaps;
        double sum = 0.0;
        for (int32_t tap = 0; tap < activeTaps; ++tap)
        {
            double& last = lastReads[static_cast<size_t>(tap * processed + channel)];
            const double read = line.GetDelayed(tapWholes[static_cast<size_t>(tap)]);
            // The read one step earlier stands for the sample one further back. A fraction of 0.75
            // therefore takes a quarter of the new read and three quarters of the last.
            const double value = read + (last - read) * tapFractions[static_cast<size_t>(tap)];
            // Stored after the interpolation, which still needs the older read, and before any
            // gain is applied.
            last = read;
            sum += value * tapGains[tap];
        }
        // The same as (1 - mix) · input + mix · sum, scaled by the gain: mix 0 leaves the dry
        // input, mix 1 only the taps.
        channels[channel] = values.gain * (input + values.mix * (sum - input));
    }
}

} // namespace Mirren::Audio::DSP::Filters
