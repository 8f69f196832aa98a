// The pitch shifter's parameters, set-up, per-frame arithmetic and block.
#include "Mirren/Audio/DSP/Filters/SimplePitchShifter.h"

#include "Mirren/Audio/DSP/Algorithm/DiatonicShift.h"
#include "Mirren/Audio/DSP/Algorithm/ProcessOversampled.h"
#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Math/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

namespace SimplePitchShifterLocal
{

// The values are positions in a set of inputs and have to follow the order of the entries added in
// GetParamsInfo. kParamsCount stays last, so that it equals their number and ReadValues accepts a
// full set.
enum Param
{
    kShiftParam,
    kLookaheadParam,
    kSpreadParam,
    kMixParam,
    kCompensateParam,
    kAntialiasParam,
    kModeParam,
    kGainParam,
    kParamsCount,
};

// The engine runs at most at twice the rate, through one stage of this design.
constexpr int kConfiguredStages = 1;
constexpr int kStageOrder = 3;
constexpr uint8_t kDeepCoefficients = 0;
// The longest "Lookahead", in seconds: it sizes the dry lines and, at twice the rate and with
// three taps, the histories.
constexpr double kMaxLookaheadSeconds = 0.08;

[[nodiscard]] CParamValueToText* Text(const char* format)
{
    return new CParamValueToText(format, false, "{value}");
}

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = []
    {
        // Loading a preset leaves the output gain where the user put it.
        DataModel::Objects::CMTSharedMetadata locked;
        locked.SetLocked();
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeReal, -12.0, 12.0, 0.0, "Shift", "st", "", Text("%+.2f")));
        result.Add(
            CParamInfo(kParamTypeReal, 5.0, 80.0, 25.0, "Lookahead", "ms", "", Text("%.0f")));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "Spread", "%", "", Text("%.0f")));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 100.0, "Mix", "%", "", Text("%.0f")));
        result.Add(CParamInfo(kParamTypeBoolean, 0.0, 1.0, 0.0, "Compensate", "", "",
                              new CEnumToText("Off;On", 0, false)));
        result.Add(CParamInfo(kParamTypeBoolean, 0.0, 1.0, 1.0, "Antialias", "", "",
                              new CEnumToText("Off;On", 0, false)));
        result.Add(CParamInfo(kParamTypeInteger, 0.0, 2.0, 0.0, "Mode", "", "",
                              new CEnumToText("Fast;Regular;Smooth", 0, false)));
        result.Add(CParamInfo(kParamTypeReal, -20.0, 20.0, 0.0, "Gain", "dB", "", Text("%+.1f"),
                              nullptr, &locked));
        return result;
    }();
    return infos;
}

[[nodiscard]] int32_t SamplesFor(double seconds, double sampleRate) noexcept
{
    // Adding a half before the cast rounds to the nearest sample, which holds for the non-negative
    // lengths used here: 0.08 s at 44100 Hz gives 3528.
    return static_cast<int32_t>(seconds * sampleRate + 0.5);
}

} // namespace SimplePitchShifterLocal
} // namespace

// The count is limited to 0 before the conversion, since a negative one would become a huge
// unsigned size.
CSimplePitchShifter::CSimplePitchShifter(int32_t channelsCount)
    : processInfo(CreateWithConfigurations(channelsCount)), oversampler(1, 2),
      voices(static_cast<size_t>(std::max(channelsCount, 0)))
{
    area.ConstructFilterChannelArrays<double>({channelsCount, channelsCount, 0});
    SetInputParamsInfo(SimplePitchShifterLocal::GetParamsInfo());
}

const IConstFilterProductInfo* CSimplePitchShifter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Pitch Shifter", "1.1", kEffectCopyright,
                                         "", kEffectCategory);
    return &info;
}

void CSimplePitchShifter::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    const auto count = static_cast<size_t>(std::max(outputChannels, 0));
    dryLines.resize(count);
    oversampler.Configure(static_cast<int>(count), SimplePitchShifterLocal::kConfiguredStages);
    // Room is made for the one stage in any case, but it is switched on only if the current factor
    // is 2, so a choice made by an earlier set of inputs survives a new set-up.
    oversampler.SetStages(oversampling == 2 ? 1 : 0, SimplePitchShifterLocal::kStageOrder,
                          SimplePitchShifterLocal::kDeepCoefficients);
    voices.resize(count);
    maxLookaheadSamples = SimplePitchShifterLocal::SamplesFor(
        SimplePitchShifterLocal::kMaxLookaheadSeconds, sampleRate);
    for (size_t index = 0; index < count; ++index)
    {
        // Has to hold the longest window Update can set. At 44100 Hz, 0.16 s is 7056 samples, and
        // three times that plus one is 21169.
        voices[index].channel.SetCapacity(
            SimplePitchShifterLocal::SamplesFor(2.0 * SimplePitchShifterLocal::kMaxLookaheadSeconds,
                                                sampleRate) *
                3 +
            1);
        // The extra place is needed because dryOffset goes up to maxLookaheadSamples + 1 and
        // ProcessFrame reads at that offset.
        dryLines[index].SetCount(maxLookaheadSamples + 1);
    }
}

void CSimplePitchShifter::ResetVoices() noexcept
{
    // Clears the sample histories only; mode, window length and increment stay in force.
    for (Algorithm::CPitchShiftChannelVoice& voice : voices)
        voice.channel.Reset();
}

void CSimplePitchShifter::ResetState() noexcept
{
    ResetVoices();
    oversampler.ResetStates();
    for (Core::TCircularBuffer<double>& line : dryLines)
        line.Clear();
}

void CSimplePitchShifter::OnInputsChanged(
    const Containers::IConstValueVector<double>& values) noexcept
{
    if (sampleRate == 0.0 || values.GetCount() != SimplePitchShifterLocal::kParamsCount)
        return;
    const int factor = values.GetAt(SimplePitchShifterLocal::kAntialiasParam) > 0.5 ? 2 : 1;
    // On a change of factor the histories hold samples taken at the old rate, so they are emptied
    // together with the oversampler's states. The dry lines run at the stream's own rate and keep
    // their content.
    if (factor != oversampling)
    {
        oversampler.SetStages(factor == 2 ? 1 : 0, SimplePitchShifterLocal::kStageOrder,
                              SimplePitchShifterLocal::kDeepCoefficients);
        oversampling = factor;
        ResetVoices();
        oversampler.ResetStates();
    }
    const int mode = static_cast<int>(values.GetAt(SimplePitchShifterLocal::kModeParam) + 0.5);
    bool tapsChanged = false;
    // SetMode stands on the left of the "or" on purpose: the other way round, the first voice to
    // report a change would stop the remaining voices from getting the new mode.
    for (Algorithm::CPitchShiftChannelVoice& voice : voices)
        tapsChanged = voice.voice.SetMode(mode) || tapsChanged;
    // A changed number of taps changes the window length, so the old histories are not carried
    // over.
    if (tapsChanged)
        ResetVoices();
    ReadValues(values, 0);
    // Has to follow both the factor and the mode, as the window length is computed from
    // oversampling and extraTaps.
    Update();
    // The window is counted in samples at the engine's rate, so it is divided back to stream
    // samples. With a lookahead of 1102 samples, factor 2 and one extra tap, length is 4408 and
    // the tail 2204.
    if (!voices.empty())
        tail = static_cast<int32_t>(voices.front().voice.length / oversampling);
}

void CSimplePitchShifter::ReadValues(const Containers::IConstValueVector<double>& values,
                                     int32_t record) noexcept
{
    if (values.GetCount() != SimplePitchShifterLocal::kParamsCount)
        return;
    Values& target = records[static_cast<size_t>(record)];
    target.shift = values.GetAt(SimplePitchShifterLocal::kShiftParam);
    // Milliseconds to samples, kept fractional so that small ramp increments are not lost; Update
    // cuts the result to whole samples.
    target.lookaheadSamples =
        values.GetAt(SimplePitchShifterLocal::kLookaheadParam) * 0.001 * sampleRate;
    target.spread = values.GetAt(SimplePitchShifterLocal::kSpreadParam) * 0.01;
    target.mix = values.GetAt(SimplePitchShifterLocal::kMixParam) * 0.01;
    // Kept as a number so that it can ramp like the others; Update compares it with 0.5.
    target.compensate = values.GetAt(SimplePitchShifterLocal::kCompensateParam);
    // An increment in dB per sample becomes a factor per sample.
    target.gain = Math::FunctionsLibrary::FromdB(values.GetAt(SimplePitchShifterLocal::kGainParam));
}

void CSimplePitchShifter::StepValues(int32_t order) noexcept
{
    Values& value = records[static_cast<size_t>(order)];
    // Reads the next record, so order has to stay below the last one.
    const Values& step = records[static_cast<size_t>(order) + 1];
    value.shift += step.shift;
    value.lookaheadSamples += step.lookaheadSamples;
    value.spread += step.spread;
    value.mix += step.mix;
    value.compensate += step.compensate;
    // Multiplied where the others are added, because the gain is held as a factor and equal steps
    // in dB are equal ratios.
    value.gain *= step.gain;
}

void CSimplePitchShifter::AdvanceRamps(int32_t orders) noexcept
{
    // Runs from the highest order down, so each record adds an increment that has already moved.
    // With a second-order step of 1 and the rest 0, the value goes 1, 3, 6; upwards it would lag
    // and go 0, 1, 3.
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        StepValues(order);
}

void CSimplePitchShifter::LoadRamps(const IConstVariations& variations) noexcept
{
    // The last argument is a record that changes nothing: 0 for the added fields and 1 for the
    // gain, where a 0 would mute the output at the first step.
    LoadRampRecords(
        records, variations,
        [this](const auto& values, int32_t order) { ReadValues(values, order); },
        Values{0.0, 0.0, 0.0, 0.0, 0.0, 1.0});
}

void CSimplePitchShifter::Update() noexcept
{
    const Values& values = records[0];
    // Aggregates pass values unclamped: the dry lines and histories hold the longest lookahead.
    const double lookahead = values.lookaheadSamples;
    // The comparison also turns NaN into 0, and the limit is applied before the cast, so an
    // oversized value cannot overflow the integer.
    const int32_t lookaheadSamples =
        lookahead > 0.0 ? static_cast<int32_t>(std::min<double>(lookahead, maxLookaheadSamples))
                        : 0;
    const bool compensate = values.compensate > 0.5;
    SetLatency(compensate ? lookaheadSamples : 0);
    // The reported latency and the dry delay have to agree. ProcessFrame blends the taps at
    // dryOffset and dryOffset - 1, and a fraction of 1 selects the latter, which is exactly the
    // lookahead, or 0 without compensation. The added 1 keeps that second offset from going
    // negative.
    dryOffset = (compensate ? lookaheadSamples : 0) + 1;
    dryFraction = 1.0;
    const auto count = static_cast<int32_t>(voices.size());
    // Spreads the shift factor evenly from 1 on the first voice to 1 - 2 * spread on the last. For
    // two channels and a shift of 3, full spread gives +3 and -3, and half spread gives +3 and 0.
    // A single voice takes no step, which also avoids dividing by 0.
    const double step = count > 1 ? values.spread * -2.0 / (count - 1) : 0.0;
    double factor = 1.0;
    for (Algorithm::CPitchShiftChannelVoice& voice : voices)
    {
        // Scaled by the factor because the voice counts samples at the engine's rate; a lookahead
        // of 1102 samples becomes 2204 at twice the rate.
        const int32_t spacing = oversampling * lookaheadSamples;
        voice.voice.length = static_cast<double>(spacing) * (voice.voice.extraTaps + 1);
        voice.voice.increment = Algorithm::SemitonesToIncrement(factor * values.shift);
        factor += step;
    }
}

void CSimplePitchShifter::ProcessFrame(double* channels) noexcept
{
    const Values& values = records[0];
    const int level = oversampler.GetActiveStages();
    const auto count = static_cast<int>(voices.size());
    for (int index = 0; index < count; ++index)
    {
        const double x = channels[index];
        Core::TCircularBuffer<double>& line = dryLines[static_cast<size_t>(index)];
        // Pushed before the reads, so that the current sample is already in the line when no delay
        // is wanted.
        line.Push(x);
        const double a = line.GetDelayed(dryOffset);
        const double b = line.GetDelayed(dryOffset - 1);
        const double dry = a + (b - a) * dryFraction;
        Algorithm::CPitchShiftChannelVoice& voice = voices[static_cast<size_t>(index)];
        auto leaf = [&voice](int, double& sample) noexcept
        { voice.voice.Process(voice.channel, sample); };
        // The voice runs inside the oversampler, at the rate its length was computed for, while
        // the dry path stays outside at the stream's rate.
        const double wet = Algorithm::ProcessOversampled(oversampler, x, index, level, leaf);
        // A mix of 0 gives the delayed dry signal and 1 the shifted one; the gain applies to both.
        channels[index] = (dry + (wet - dry) * values.mix) * values.gain;
    }
}

void CSimplePitchShifter::ProcessBlock(const CProcessContext& context) noexcept
{
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
    // Done once after the block, with the window length left by the last Update.
    for (Algorithm::CPitchShiftChannelVoice& voice : voices)
        voice.channel.WrapPhase(voice.voice.length);
}

} // namespace Mirren::Audio::DSP::Filters
