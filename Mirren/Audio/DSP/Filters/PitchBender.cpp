// The pitch bender's parameters, set-up, per-frame arithmetic and block.
#include "Mirren/Audio/DSP/Filters/PitchBender.h"

#include "Mirren/Audio/DSP/Algorithm/DiatonicShift.h"
#include "Mirren/Audio/DSP/Algorithm/ProcessOversampled.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

namespace PitchBenderLocal
{

// Shifts pitch by an amount interpolated between a low and a high shift, running one shared voice
// inside an oversampler and mixing the result with the dry signal. Setup sizes the histories from
// the sample rate, and OnInputsChanged turns parameter values into record 0. The frame loop works
// through LoadRamps, ProcessFrame and AdvanceRamps, which share the records: record 0 is what
// ProcessFrame reads, the later ones are its increments. The enumerators index the value sets, so
// their order must match the order in which GetParamsInfo adds the parameters.
enum Param
{
    kPositionParam,
    kLowShiftParam,
    kHighShiftParam,
    kMixParam,
    kLookaheadParam,
    kModeParam,
    kParamsCount,
};

// The engine always runs at four times the rate, through two stages of this design.
constexpr int kStages = 2;
// Has to stay 2 to the power of kStages: lengths are scaled by this factor while the oversampler
// is told the number of stages.
constexpr int kOversampling = 4;
constexpr int kStageOrder = 3;
constexpr uint8_t kSteepCoefficients = 1;
// The longest "Lookahead", in seconds, at four times the rate.
constexpr double kMaxLookaheadSeconds = 0.08;
// Below this many semitones the shift counts as resting at 0.
constexpr double kIdleShift = 1e-5;
// The fade of the shifted signal: 20 decades per second.
constexpr double kFadeDecadesPerSecond = 20.0;
// A jump of "Position" is spread so that it moves at most this many units per second.
constexpr double kPositionMaxSlope = 1250.0;

[[nodiscard]] CParamValueToText* Text(const char* format)
{
    return new CParamValueToText(format, false, "{value}");
}

// The lambda runs once, on the first call, and every instance then refers to the same list.
[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = []
    {
        DataModel::Objects::CMTSharedMetadata slope;
        // At 1250 units per second a jump across the whole range of 0 to 100 takes 80 ms.
        slope.SetMaxSlope(kPositionMaxSlope);
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "Position", "%", "", Text("%.0f"),
                              nullptr, &slope));
        result.Add(
            CParamInfo(kParamTypeReal, -24.0, 24.0, 0.0, "Lo Shift", "st", "", Text("%+.1f")));
        result.Add(
            CParamInfo(kParamTypeReal, -24.0, 24.0, 0.0, "Hi Shift", "st", "", Text("%+.1f")));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 50.0, "Mix", "%", "", Text("%.0f")));
        result.Add(
            CParamInfo(kParamTypeReal, 5.0, 80.0, 30.0, "Lookahead", "ms", "", Text("%.0f")));
        result.Add(CParamInfo(kParamTypeInteger, 0.0, 2.0, 1.0, "Mode", "", "",
                              new CEnumToText("Fast;Regular;Smooth", 0, false)));
        return result;
    }();
    return infos;
}

} // namespace PitchBenderLocal
} // namespace

CPitchBender::CPitchBender(int32_t channelsCount)
    : processInfo(CreateWithConfigurations(channelsCount)),
      oversampler(1, PitchBenderLocal::kStages)
{
    area.ConstructFilterChannelArrays<double>({channelsCount, channelsCount, 0});
    SetInputParamsInfo(PitchBenderLocal::GetParamsInfo());
}

const IConstFilterProductInfo* CPitchBender::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Pitch Bender", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CPitchBender::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    // A channel is processed only if it has both an input and an output: 3 inputs and 2 outputs
    // give 2. The lower bound of 0 catches negative counts.
    const int count = std::max(std::min(inputChannels, outputChannels), 0);
    voice.SetChannelCount(count);
    oversampler.Configure(count, PitchBenderLocal::kStages);
    oversampler.SetStages(PitchBenderLocal::kStages, PitchBenderLocal::kStageOrder,
                          PitchBenderLocal::kSteepCoefficients);
    // Rounded to the nearest oversampled sample: at 48 kHz, 4 * 0.08 * 48000 = 15360.
    const auto maxSpacing = static_cast<int32_t>(
        PitchBenderLocal::kOversampling * PitchBenderLocal::kMaxLookaheadSeconds * sampleRate +
        0.5);
    // Three spacings and one sample, 46081 at 48 kHz. The longest window Update can set is
    // extraTaps + 1 spacings, so this holds it for up to two extra taps.
    for (Algorithm::CPitchShiftChannel& channel : voice.channels)
        channel.SetCapacity(maxSpacing * 3 + 1);
    maxLookaheadSamples = PitchBenderLocal::kMaxLookaheadSeconds * sampleRate;
    // The factor for one sample: at 48 kHz it is about 0.99904, which multiplies up to 0.1 over
    // 2400 samples.
    bypassSmoothing =
        std::exp(-PitchBenderLocal::kFadeDecadesPerSecond / sampleRate * std::numbers::ln10);
    bypassAmount = 0.0;
}

void CPitchBender::ResetState() noexcept
{
    voice.Reset();
    oversampler.ResetStates();
}

void CPitchBender::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // Without a sample rate every lookahead would convert to 0 samples.
    if (sampleRate == 0.0 || values.GetCount() != PitchBenderLocal::kParamsCount)
        return;
    // Adding 0.5 before the cast rounds to nearest, so 1.9999 selects mode 2 and not 1. This comes
    // before Update, which uses the voice's extraTaps for the window length.
    if (voice.voice.SetMode(static_cast<int>(values.GetAt(PitchBenderLocal::kModeParam) + 0.5)))
        voice.Reset();
    ReadValues(values, 0);
    Update();
}

// Every conversion is a plain factor without an offset, so the same code serves absolute values
// and ramp increments: at 48 kHz a "Lookahead" step of 1 ms becomes 48 samples. A new parameter
// with an offset would break this for records above 0.
void CPitchBender::ReadValues(const Containers::IConstValueVector<double>& values,
                              int32_t record) noexcept
{
    if (values.GetCount() != PitchBenderLocal::kParamsCount)
        return;
    Values& target = records[static_cast<size_t>(record)];
    target.position = values.GetAt(PitchBenderLocal::kPositionParam) * 0.01;
    target.lowShift = values.GetAt(PitchBenderLocal::kLowShiftParam);
    target.highShift = values.GetAt(PitchBenderLocal::kHighShiftParam);
    target.mix = values.GetAt(PitchBenderLocal::kMixParam) * 0.01;
    target.lookaheadSamples = values.GetAt(PitchBenderLocal::kLookaheadParam) * 0.001 * sampleRate;
    target.mode = values.GetAt(PitchBenderLocal::kModeParam);
}

// Adds record order + 1 to record order, so order must be below the index of the last record.
void CPitchBender::StepValues(int32_t order) noexcept
{
    Values& value = records[static_cast<size_t>(order)];
    const Values& step = records[static_cast<size_t>(order) + 1];
    value.position += step.position;
    value.lowShift += step.lowShift;
    value.highShift += step.highShift;
    value.mix += step.mix;
    value.lookaheadSamples += step.lookaheadSamples;
}

void CPitchBender::AdvanceRamps(int32_t orders) noexcept
{
    // Runs from the highest order down, so the value receives an increment that has already been
    // stepped. With value 0, increment 1 and second increment 2, the first call gives increment 3
    // and value 3, the next one 5 and 8.
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        StepValues(order);
}

void CPitchBender::LoadRamps(const IConstVariations& variations) noexcept
{
    LoadRampRecords(records, variations,
                    [this](const auto& values, int32_t order) { ReadValues(values, order); });
}

void CPitchBender::Update() noexcept
{
    // Aggregates pass values unclamped: the histories hold the longest lookahead.
    const double lookahead = std::clamp(records[0].lookaheadSamples, 0.0, maxLookaheadSamples);
    // A lookahead of 30 ms at 48 kHz is 1440 input samples or 5760 oversampled ones; with one
    // extra tap the window is 11520.
    voice.voice.length = lookahead * PitchBenderLocal::kOversampling * (voice.voice.extraTaps + 1);
}

void CPitchBender::ProcessFrame(double* frame) noexcept
{
    const Values& values = records[0];
    // With shifts of -12 and +12, a position of 0.25 gives -12 + 24 * 0.25 = -6 semitones.
    const double shift = values.lowShift + (values.highShift - values.lowShift) * values.position;
    voice.voice.increment = Algorithm::SemitonesToIncrement(shift);
    const double idle = std::fabs(shift) < PitchBenderLocal::kIdleShift ? 1.0 : 0.0;
    // A one-pole step towards 1 at rest and towards 0 otherwise. The flush matters on the way to
    // 0, where the decay would linger among denormal numbers.
    bypassAmount = Algorithm::FlushDenormal(idle + (bypassAmount - idle) * bypassSmoothing);
    const double wet = (1.0 - bypassAmount) * values.mix;
    auto leaf = [this](int channel, double& sample) noexcept
    { voice.voice.Process(voice.channels[static_cast<size_t>(channel)], sample); };
    const auto count = static_cast<int>(voice.channels.size());
    for (int index = 0; index < count; ++index)
    {
        const double dry = frame[index];
        // Runs even when wet is 0, so the histories and oversampling memories are up to date when
        // the shift leaves 0.
        const double shifted =
            Algorithm::ProcessOversampled(oversampler, dry, index, PitchBenderLocal::kStages, leaf);
        frame[index] = dry + (shifted - dry) * wet;
    }
}

void CPitchBender::ProcessBlock(const CProcessContext& context) noexcept
{
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
    // Done once, after the block's last frame, and not for each sample.
    voice.WrapPhases();
}

} // namespace Mirren::Audio::DSP::Filters
