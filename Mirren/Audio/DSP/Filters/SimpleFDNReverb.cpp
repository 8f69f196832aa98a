// The reverb: parameters, the line lengths and gains, the two one-pole filters, and the network
// that every frame runs through.
#include "Mirren/Audio/DSP/Filters/SimpleFDNReverb.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Filters/DelayParamInfos.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/LogPositionMapper.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/ParamValueToTextWithOffCeiling.h"
#include "Mirren/DataModel/ParamValueToTextWithOffThreshold.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

namespace SimpleFDNReverbLocal
{

// The order must match the Add calls in GetParamsInfo, because these numbers are the positions
// used to read the value vectors. kParamsCount is also the size that ReadValues and
// OnInputsChanged demand of a vector.
enum Param : int32_t
{
    kDensity,
    kPreDelay,
    kLength,
    kReflectivity,
    kLowCut,
    kHighCut,
    kDry,
    kWet,
    kSpillover,
    kParamsCount,
};

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kMaxDensity = 3.0;
constexpr double kMaxPreDelayMs = 200.0;
// At and above this "Length" the lines keep their energy; its text reads "oo".
constexpr double kLosslessSeconds = 60.01;
// Above this "Length" the tail is endless.
constexpr double kEndlessTailSeconds = 60.0;
// Just above the parameter's minimum of 10 Hz, so the lowest setting switches the filter off. The
// high-cut limit below sits just under its maximum of 22000 Hz for the same reason.
constexpr double kLowCutOffHz = 10.01;
constexpr double kHighCutOffHz = 21999.99;
// The one-pole high cut turns unstable past half the sample rate: the frequency is held below.
constexpr double kHighestCutRatio = 0.499;
constexpr double kShortestLineSeconds = 0.015;
constexpr double kLongestLineSeconds = 0.2;
// The longest line is a tenth of "Length", with a floor that grows with the line count and a cap
// of 200 ms. A "Length" of 1 s gives 100 ms, and the cap is reached at 2 s.
constexpr double kLongestLineShare = 0.1;
constexpr double kLineSecondsPerLine = 0.00025;
constexpr double kInputGain = 0.25;
// Each line's length swings by up to this share either way. Setup sizes the line rings from it, so
// a greater depth needs no other change there.
constexpr double kModulationDepth = 0.1;
constexpr int32_t kModulationPoints = 256;
// Line lengths spread geometrically along these exponents, the last in use reaching the
// longest line.
constexpr std::array<double, CSimpleFDNReverb::kMaxLines> kLineExponents = {
    0,  1,  2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,  41,  43,
    47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113};
// Early reflections: delay in seconds and gain per half channel count.
struct TapSetting
{
    double delaySeconds;
    double gain;
};
constexpr std::array<TapSetting, CSimpleFDNReverb::kTapsCount> kTapSettings = {{
    {0.134745, 0.126075},
    {0.073476, 0.0675},
    {0.03354, 0.2883},
    {0.014196000000000002, 0.34680000000000005},
}};
// Must stay above the longest delay in kTapSettings, 0.134745 s, or that tap would read past what
// its ring holds.
constexpr double kTapRingSeconds = 0.1365;

[[nodiscard]] CParamValueToText* PrefixedText(CParamValueToText* text)
{
    text->SetSignificantDigits(3);
    text->SetDropTrailingZeros(true);
    text->SetAddSpaceAfterValue(true);
    return text;
}

// The list is built once, on the first call, and every instance shares it.
[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = []
    {
        using DataModel::Objects::CParamValueToTextWithOffCeiling;
        using DataModel::Objects::CParamValueToTextWithOffThreshold;
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeInteger, 0.0, kMaxDensity, 2.0, "Density", "", "",
                              new CEnumToText("Very Low;Low;High;Very High", 0, false)));
        result.Add(CParamInfo(kParamTypeReal, 0.0, kMaxPreDelayMs, 0.0, "Pre-Delay", "ms", "",
                              new CParamValueToText("%.0f", false, "{value}")));
        auto* lengthText = new CParamValueToTextWithOffCeiling(kLosslessSeconds, "%.2f", "oo",
                                                               false, "{value}");
        lengthText->SetSignificantDigits(2);
        lengthText->SetDropTrailingZeros(true);
        // The range ends at 61 s, past kLosslessSeconds, so that the top of the control can reach
        // the setting without decay.
        result.Add(CParamInfo(kParamTypeReal, 0.5, 61.0, 1.0, "Length", "s", "", lengthText,
                              new CLogPositionMapper(kParamTypeReal, 0.5, 61.0)));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "Reflectivity", "%", "",
                              new CParamValueToText("%.0f", false, "{value}")));
        result.Add(CParamInfo(kParamTypeReal, 10.0, 1000.0, 10.0, "Lo-Cut", "Hz", "",
                              PrefixedText(new CParamValueToTextWithOffThreshold(
                                  kLowCutOffHz, "%.2f", "--", true, "{value}")),
                              new CLogPositionMapper(kParamTypeReal, 10.0, 1000.0)));
        result.Add(CParamInfo(kParamTypeReal, 500.0, 22000.0, 22000.0, "Hi-Cut", "Hz", "",
                              PrefixedText(new CParamValueToTextWithOffCeiling(
                                  kHighCutOffHz, "%.2f", "--", true, "{value}")),
                              new CLogPositionMapper(kParamTypeReal, 500.0, 22000.0)));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 100.0, "Dry", "%", "",
                              new CParamValueToText("%.0f", false, "{value}")));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 100.0, "Wet", "%", "",
                              new CParamValueToText("%.0f", false, "{value}")));
        result.Add(MakeSpilloverInfo());
        return result;
    }();
    return infos;
}

// "Density" as a line count: aggregates pass values unclamped, and more than 32 lines would
// run past the reserved ones.
[[nodiscard]] int32_t LinesForDensity(double density) noexcept
{
    // The comparison is written so that NaN fails it and counts as 0, which gives 4 lines instead
    // of an undefined conversion to an integer.
    const double limited = density > 0.0 ? std::min(density, kMaxDensity) : 0.0;
    // The fraction is cut off, so 2.9 gives 4 << 2 = 16 lines, as 2 does. The result is a power of
    // two from 4 to 32, which Hadamard depends on.
    return int32_t{4} << static_cast<int32_t>(limited);
}

// The pole of the one-pole designs at ω radians per sample: tan(π/4 − ω/2).
[[nodiscard]] double OnePolePole(double radians) noexcept
{
    // Falls from 1 at 0 through 0 at π/2 towards −1 at π. For 1000 Hz at 48000 Hz, ω is 0.1309 and
    // the pole about 0.877.
    return (1.0 - std::sin(radians)) / std::cos(radians);
}

// The unnormalised Hadamard transform of a power-of-two count of values, in place.
void Hadamard(double* values, int32_t count) noexcept
{
    // Each pass combines pairs that lie half apart, then doubles the distance: {1, 2, 3, 4}
    // becomes {3, −1, 7, −1} and then {10, −2, −4, 0}. The energy grows by a factor of count,
    // which the normaliser in UpdateLines takes back. A count that is not a power of two would run
    // past the end.
    for (int32_t half = 1; half < count; half *= 2)
    {
        for (int32_t start = 0; start < count; start += 2 * half)
        {
            for (int32_t index = start; index < start + half; ++index)
            {
                const double a = values[index];
                const double b = values[index + half];
                values[index] = a + b;
                values[index + half] = a - b;
            }
        }
    }
}

} // namespace SimpleFDNReverbLocal
} // namespace

CSimpleFDNReverb::CSimpleFDNReverb(int32_t channelsCount)
    : processInfo(CreateWithConfigurations(channelsCount)),
      modulation(SimpleFDNReverbLocal::kModulationPoints)
{
    // No sample rate is known yet. Setup builds the work area again for the configured channels
    // and gives the rings their sizes.
    area.ConstructFilterChannelArrays<double>({channelsCount, channelsCount, 0});
    SetInputParamsInfo(SimpleFDNReverbLocal::GetParamsInfo());
    // The table runs from −1 to 1 so that ReadLines can scale it straight to a swing of plus or
    // minus kModulationDepth.
    modulation.FillSine(-1.0f, 1.0f);
}

const IConstFilterProductInfo* CSimpleFDNReverb::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Reverb", "1.2", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

double CSimpleFDNReverb::GetLineLength(int32_t line) const noexcept
{
    // The bound is the count in use and not kMaxLines, since UpdateLines leaves the entries beyond
    // it with whatever they held before.
    return line >= 0 && line < linesCount ? lines[static_cast<size_t>(line)].lengthSamples : 0.0;
}

double CSimpleFDNReverb::GetLineGain(int32_t line) const noexcept
{
    return line >= 0 && line < linesCount ? lines[static_cast<size_t>(line)].gain : 0.0;
}

int32_t CSimpleFDNReverb::GetTapDelay(int32_t tap) const noexcept
{
    return tap >= 0 && tap < kTapsCount ? taps[static_cast<size_t>(tap)].delaySamples : 0;
}

double CSimpleFDNReverb::GetTapGain(int32_t tap) const noexcept
{
    return tap >= 0 && tap < kTapsCount ? taps[static_cast<size_t>(tap)].gain : 0.0;
}

int32_t CSimpleFDNReverb::GetLineCapacity() const noexcept
{
    return lines.empty() ? 0 : lines.front().ring.GetCount();
}

void CSimpleFDNReverb::ReadValues(const Containers::IConstValueVector<double>& values,
                                  int32_t record) noexcept
{
    // A set of another size is ignored and the record keeps its former content.
    if (values.GetCount() != SimpleFDNReverbLocal::kParamsCount)
        return;
    const double radiansPerHz = SimpleFDNReverbLocal::kTwoPi / sampleRate;
    // Record 0 holds the current settings and record n + 1 the per-sample change of record n.
    // Every conversion below is a plain multiplication, so it suits a value and an increment
    // alike; an added offset or a clamp would spoil the increments.
    Values& target = records[static_cast<size_t>(record)];
    target.density = values.GetAt(SimpleFDNReverbLocal::kDensity);
    // Milliseconds to samples: 20 ms at 48000 Hz is 960.
    target.preDelaySamples = values.GetAt(SimpleFDNReverbLocal::kPreDelay) * sampleRate * 0.001;
    target.lengthSamples = values.GetAt(SimpleFDNReverbLocal::kLength) * sampleRate;
    target.reflectivity = values.GetAt(SimpleFDNReverbLocal::kReflectivity) * 0.01;
    target.lowCutRadians = values.GetAt(SimpleFDNReverbLocal::kLowCut) * radiansPerHz;
    target.highCutRadians = values.GetAt(SimpleFDNReverbLocal::kHighCut) * radiansPerHz;
    target.dry = values.GetAt(SimpleFDNReverbLocal::kDry) * 0.01;
    target.wet = values.GetAt(SimpleFDNReverbLocal::kWet) * 0.01;
}

void CSimpleFDNReverb::StepValues(int32_t order) noexcept
{
    // The order must be below kMaxRampOrders, because the record after it is read as the step.
    Values& value = records[static_cast<size_t>(order)];
    const Values& step = records[static_cast<size_t>(order) + 1];
    value.density += step.density;
    value.preDelaySamples += step.preDelaySamples;
    value.lengthSamples += step.lengthSamples;
    value.reflectivity += step.reflectivity;
    value.lowCutRadians += step.lowCutRadians;
    value.highCutRadians += step.highCutRadians;
    value.dry += step.dry;
    value.wet += step.wet;
}

void CSimpleFDNReverb::LoadRamps(const IConstVariations& variations) noexcept
{
    LoadRampRecords(records, variations,
                    [this](const auto& values, int32_t order) { ReadValues(values, order); });
}

void CSimpleFDNReverb::AdvanceRamps(int32_t orders) noexcept
{
    // The highest order goes first, so each lower one adds a step that has already moved on. With
    // value 0, step 1 and second step 2, the first call makes the step 3 and the value 3, the next
    // 5 and 8. Counting upwards would give a value of 1 after the first call.
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        StepValues(order);
}

void CSimpleFDNReverb::UpdateTail(const Containers::IConstValueVector<double>& values) noexcept
{
    // −1 stands for an endless tail and stays in place when "Length" is above kEndlessTailSeconds.
    int32_t newTail = -1;
    const double lengthSeconds = values.GetAt(SimpleFDNReverbLocal::kLength);
    if (!(lengthSeconds > SimpleFDNReverbLocal::kEndlessTailSeconds))
    {
        // Three decay times of 60 dB each, plus the pre-delay. A "Length" of 1 s with 20 ms of
        // pre-delay at 48000 Hz gives 144000 + 960 = 144960 samples.
        const double samples =
            std::round(3.0 * lengthSeconds * sampleRate +
                       values.GetAt(SimpleFDNReverbLocal::kPreDelay) * sampleRate * 0.001);
        // Converting a double outside the integer's range is undefined, so large results are held
        // at the maximum. Negative ones and NaN become 0.
        newTail = samples >= std::numeric_limits<int32_t>::max()
                      ? std::numeric_limits<int32_t>::max()
                      : (samples > 0.0 ? static_cast<int32_t>(samples) : 0);
    }
    // A shorter tail starts counting again: the silence already counted was measured against
    // the longer one.
    if (newTail >= 0 && newTail < tail)
    {
        ResetSilenceState();
        signalSeen = false;
    }
    tail = newTail;
}

void CSimpleFDNReverb::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // The conversions and the modulation speed need a sample rate, so nothing is taken over before
    // one is known.
    if (sampleRate == 0.0 || values.GetCount() != SimpleFDNReverbLocal::kParamsCount)
        return;
    ReadValues(values, 0);
    // Switch and tail: taken from the values as they stand, never ramped.
    isSpillover = values.GetAt(SimpleFDNReverbLocal::kSpillover) > 0.5;
    UpdateTail(values);
    const double density = records[0].density;
    const int32_t count = SimpleFDNReverbLocal::LinesForDensity(density);
    // The line count changes only here: a ramp moves the density in record 0, but Update does not
    // read it. Emptying the network keeps lines that come into use from playing what they held
    // when they were last in use.
    if (count != linesCount)
    {
        linesCount = count;
        ResetState();
    }
    const double limitedDensity =
        density > 0.0 ? std::min(density, SimpleFDNReverbLocal::kMaxDensity) : 0.0;
    modulation.offset = 0.0;
    // In table points per frame. The table is passed through 0.01 times a second at density 0 and
    // 0.02 times at density 3, so one pass takes 100 s down to 50 s. The density is not cut to a
    // whole number here, so a fraction changes the speed without changing the line count.
    modulation.increment =
        SimpleFDNReverbLocal::kModulationPoints * (limitedDensity / 300.0 + 0.01) / sampleRate;
    Update();
}

void CSimpleFDNReverb::UpdateLines(const Values& values) noexcept
{
    const double shortest = SimpleFDNReverbLocal::kShortestLineSeconds * sampleRate;
    // The cap is applied last and so wins over the floor. With 16 lines the floor is 15 + 16 ×
    // 0.25 = 19 ms.
    const double longest =
        std::min(std::max(values.lengthSamples * SimpleFDNReverbLocal::kLongestLineShare,
                          sampleRate * (SimpleFDNReverbLocal::kShortestLineSeconds +
                                        SimpleFDNReverbLocal::kLineSecondsPerLine * linesCount)),
                 SimpleFDNReverbLocal::kLongestLineSeconds * sampleRate);
    // Undoes the growth in Hadamard, so that mixing alone neither adds nor removes energy on a
    // trip round the network.
    const double normaliser = 1.0 / std::sqrt(static_cast<double>(linesCount));
    const bool isLossless =
        values.lengthSamples >= sampleRate * SimpleFDNReverbLocal::kLosslessSeconds;
    // The count must not be 0 here, or the index would wrap round. OnInputsChanged sets it before
    // it calls Update, and ProcessBlock returns early while it is 0.
    const double lastExponent =
        SimpleFDNReverbLocal::kLineExponents[static_cast<size_t>(linesCount - 1)];
    for (int32_t index = 0; index < linesCount; ++index)
    {
        Line& line = lines[static_cast<size_t>(index)];
        const double share =
            SimpleFDNReverbLocal::kLineExponents[static_cast<size_t>(index)] / lastExponent;
        // A geometric blend from shortest to longest. Four lines at a "Length" of 1 s have shares
        // of 0, 1/3, 2/3 and 1, and so last 15, 28.2, 53.1 and 100 ms.
        line.lengthSamples = std::pow(shortest, 1.0 - share) * std::pow(longest, share);
        // The length whose decay the line must make up for in one pass. At reflectivity 0 it is
        // the longest line's for all, so shorter lines, which come round more often, die away
        // faster. At 1 it is the line's own, and all decay at the same rate.
        const double lost = longest + values.reflectivity * (line.lengthSamples - longest);
        // The exponent of −3 is 60 dB over "Length". With 1 s and a longest line of 100 ms, one
        // pass keeps 10^−0.3, about 0.501, and ten passes lose 60 dB. For four lines the
        // normaliser of 0.5 makes the stored gain about 0.251.
        line.gain = isLossless
                        ? normaliser
                        : normaliser * std::pow(10.0, -3.0 * lost / values.lengthSamples);
    }
}

void CSimpleFDNReverb::UpdateFilters(const Values& values) noexcept
{
    const double radiansPerHz = SimpleFDNReverbLocal::kTwoPi / sampleRate;
    // The switch looks at the requested frequency, before the limit below. At 32000 Hz a setting
    // of 21000 Hz therefore counts as on and runs at 0.499 of the sample rate, about 15968 Hz.
    highCut.isEnabled = values.highCutRadians < SimpleFDNReverbLocal::kHighCutOffHz * radiansPerHz;
    const double highCutRadians =
        std::min(values.highCutRadians,
                 SimpleFDNReverbLocal::kHighestCutRatio * SimpleFDNReverbLocal::kTwoPi);
    highCut.pole = SimpleFDNReverbLocal::OnePolePole(highCutRadians);
    lowCut.isEnabled = values.lowCutRadians > SimpleFDNReverbLocal::kLowCutOffHz * radiansPerHz;
    lowCut.pole = SimpleFDNReverbLocal::OnePolePole(values.lowCutRadians);
}

void CSimpleFDNReverb::Update() noexcept
{
    // Everything derived here comes from record 0, so the same code serves a fresh set of inputs
    // and a step of a ramp.
    const Values& values = records[0];
    // The pre-delay ring holds 200 ms: a longer (or negative) value would read outside it.
    const double preDelay =
        std::isnan(values.preDelaySamples)
            ? 0.0
            : std::clamp(values.preDelaySamples, 0.0,
                         SimpleFDNReverbLocal::kMaxPreDelayMs * 0.001 * sampleRate);
    // A pre-delay of 960.25 samples splits into 960, read from the ring, and 0.25, interpolated in
    // DelayAccumulators.
    preDelayWhole = static_cast<int32_t>(preDelay);
    preDelayFraction = preDelay - preDelayWhole;
    UpdateLines(values);
    UpdateFilters(values);
    dryGain = values.dry;
    wetGain = values.wet;
}

void CSimpleFDNReverb::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    // One pre-delay per output channel. The size of this vector is also the channel count that the
    // frame methods work with.
    preDelays.resize(static_cast<size_t>(std::max(outputChannels, 0)));
    preDelays.shrink_to_fit();
    lines.resize(kMaxLines);
    // The longest modulated read is 1.1 times the longest line, and its interpolation reads one
    // sample further.
    const auto lineRequest =
        static_cast<int32_t>(SimpleFDNReverbLocal::kLongestLineSeconds * sampleRate *
                                 (1.0 + SimpleFDNReverbLocal::kModulationDepth) +
                             2.0);
    // One sample more than the longest pre-delay that Update lets through: 9601 at 48000 Hz.
    const auto preDelayRequest =
        static_cast<int32_t>(SimpleFDNReverbLocal::kMaxPreDelayMs * 0.001 * sampleRate + 1.0);
    // At 48000 Hz the request is 9600 × 1.1 + 2 = 10562 samples. It is the same for each line,
    // whatever its present length, because "Length" and "Density" can change later without another
    // Setup.
    for (Line& line : lines)
        line.ring.SetCount(lineRequest);
    for (ChannelPreDelay& channel : preDelays)
        channel.ring.SetCount(preDelayRequest);
    // The four taps are shared out among the channels, so their gain rises with the channel count:
    // 0.5 for mono, 1 for stereo, 2 for four channels.
    const double tapScale = outputChannels * 0.5;
    for (size_t index = 0; index < taps.size(); ++index)
    {
        taps[index].ring.SetCount(
            static_cast<int32_t>(SimpleFDNReverbLocal::kTapRingSeconds * sampleRate + 1.0));
        // Adding 0.5 before the cut rounds to the nearest sample: 0.134745 s at 48000 Hz is
        // 6467.76 and becomes 6468.
        taps[index].delaySamples = static_cast<int32_t>(
            SimpleFDNReverbLocal::kTapSettings[index].delaySeconds * sampleRate + 0.5);
        taps[index].gain = SimpleFDNReverbLocal::kTapSettings[index].gain * tapScale;
    }
}

void CSimpleFDNReverb::ResetState() noexcept
{
    // Only the signal is cleared. Delays, gains and poles stay, so the network can run on without
    // another Update.
    for (Tap& tap : taps)
        tap.ring.Clear();
    for (ChannelPreDelay& channel : preDelays)
    {
        channel.ring.Clear();
        channel.previous = 0.0;
        channel.accumulator = 0.0;
    }
    // Covers all the lines and not just those in use, so that a later rise in the line count
    // starts from silence.
    for (Line& line : lines)
    {
        line.ring.Clear();
        line.highCut = OnePoleMemory{};
        line.lowCut = OnePoleMemory{};
    }
    lineOutputs.fill(0.0);
    modulation.phase = 0.0;
}

void CSimpleFDNReverb::ProcessBlock(const CProcessContext& context) noexcept
{
    // Rings exist only once a sample rate is known.
    if (sampleRate == 0.0 || linesCount == 0)
        return;
    // The loop calls back into this object for the ramps, the coefficients and the frames, which
    // is why it is a friend.
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
    // Reads mask their index, so reducing the phase changes no value; it keeps the phase far
    // from the integer range over hours of processing.
    modulation.WrapPhase();
}

void CSimpleFDNReverb::FeedEarlyReflections(const double* channels) noexcept
{
    const auto count = static_cast<int32_t>(preDelays.size());
    // Assigns instead of adding, which drops the delayed value that the previous frame left in the
    // accumulator. It must therefore come before the taps add theirs.
    for (int32_t channel = 0; channel < count; ++channel)
        preDelays[static_cast<size_t>(channel)].accumulator =
            SimpleFDNReverbLocal::kInputGain * channels[channel];
    // Without channels the remainder below would divide by zero.
    if (count == 0)
        return;
    for (int32_t index = 0; index < kTapsCount; ++index)
    {
        Tap& tap = taps[static_cast<size_t>(index)];
        // Taps go round the channels in turn: in stereo, 0 and 2 feed the left-hand index 0, 1 and
        // 3 feed index 1. In mono all four feed the one channel.
        const int32_t channel = index % count;
        tap.ring.Push(channels[channel]);
        preDelays[static_cast<size_t>(channel)].accumulator +=
            tap.ring.GetDelayed(tap.delaySamples) * tap.gain;
    }
}

void CSimpleFDNReverb::ReadLines(double modulationValue) noexcept
{
    // Lies between −0.1 and 0.1. At 0.05 an even line of 1000 samples is read at 1050 and an odd
    // one at 950.
    const double depth = modulationValue * SimpleFDNReverbLocal::kModulationDepth;
    for (int32_t index = 0; index < linesCount; ++index)
    {
        const Line& line = lines[static_cast<size_t>(index)];
        // Odd lines shorten while even lines lengthen, so the network's mean delay stays put.
        const double factor = (index & 1) != 0 ? 1.0 - depth : 1.0 + depth;
        const double delay = factor * line.lengthSamples;
        const auto whole = static_cast<int32_t>(delay);
        const double newer = line.ring.GetDelayed(whole);
        const double older = line.ring.GetDelayed(whole + 1);
        // Linear interpolation between neighbouring samples: a delay of 1000.25 takes 0.75 of the
        // sample at 1000 and 0.25 of the one at 1001.
        lineOutputs[static_cast<size_t>(index)] = newer + (older - newer) * (delay - whole);
    }
}

void CSimpleFDNReverb::DelayAccumulators() noexcept
{
    for (ChannelPreDelay& channel : preDelays)
    {
        channel.ring.Push(channel.accumulator);
        const double delayed = channel.ring.GetDelayed(preDelayWhole);
        // The value read in the last frame is one sample older than this one, so it serves as the
        // second point of the interpolation and saves a ring read. The accumulator now holds the
        // delayed input that WriteLines takes.
        channel.accumulator = delayed + preDelayFraction * (channel.previous - delayed);
        // Keeps the raw reading. Storing the interpolated value would turn the interpolation into
        // a recursive filter.
        channel.previous = delayed;
    }
}

void CSimpleFDNReverb::WriteLines() noexcept
{
    const auto channels = static_cast<int32_t>(preDelays.size());
    // Gives the high cut a gain of 1 at 0 Hz, where the two input terms add up to 1 − pole. The
    // low-cut gain below does the same at half the sample rate, while its input difference removes
    // a constant signal.
    const double highCutGain = (1.0 - highCut.pole) * 0.5;
    const double lowCutGain = (lowCut.pole + 1.0) * 0.5;
    for (int32_t index = 0; index < linesCount; ++index)
    {
        Line& line = lines[static_cast<size_t>(index)];
        double value = lineOutputs[static_cast<size_t>(index)];
        // Channels feed the lines in turn, matching the way ProcessFrame collects them: in stereo,
        // channel 0 feeds the even lines and channel 1 the odd ones.
        if (channels > 0)
            value += preDelays[static_cast<size_t>(index % channels)].accumulator;
        if (highCut.isEnabled)
        {
            // A fading tail would otherwise leave denormal numbers circulating in the recursion,
            // which many processors handle slowly.
            const double filtered = Algorithm::FlushDenormal(
                highCutGain * (line.highCut.input + value) + highCut.pole * line.highCut.output);
            // Stores the unfiltered input beside the output, so it has to come before value is
            // replaced.
            line.highCut = {value, filtered};
            value = filtered;
        }
        if (lowCut.isEnabled)
        {
            // The input here is the high cut's output when that filter is on: the two run in
            // series, each with its own memory per line.
            const double filtered = Algorithm::FlushDenormal(
                lowCutGain * (value - line.lowCut.input) + lowCut.pole * line.lowCut.output);
            line.lowCut = {value, filtered};
            value = filtered;
        }
        // The gain carries both the decay of one pass and the Hadamard normaliser, so this single
        // product closes the feedback loop.
        line.ring.Push(value * line.gain);
    }
}

void CSimpleFDNReverb::ProcessFrame(double* channels) noexcept
{
    // Must run first, since the loop below overwrites the channels with the output and the
    // reflections need the dry input.
    FeedEarlyReflections(channels);
    const double position = modulation.phase + modulation.offset;
    modulation.phase += modulation.increment;
    // The lines are read before WriteLines pushes this frame's values, so the feedback works on
    // samples from earlier frames.
    ReadLines(modulation.ValueAt(position));
    const auto count = static_cast<int32_t>(preDelays.size());
    for (int32_t channel = 0; channel < count; ++channel)
    {
        double sum = 0.0;
        for (int32_t index = channel; index < linesCount; index += count)
            sum += lineOutputs[static_cast<size_t>(index)];
        channels[channel] = wetGain * sum + dryGain * channels[channel];
    }
    DelayAccumulators();
    // Mixes in place, so the output sums above must already be taken. WriteLines then adds the
    // delayed input to the mixed values and feeds them back.
    SimpleFDNReverbLocal::Hadamard(lineOutputs.data(), linesCount);
    WriteLines();
}

} // namespace Mirren::Audio::DSP::Filters
