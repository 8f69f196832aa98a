// The frequency shifter's parameters, set-up, per-frame arithmetic and block.
#include "Mirren/Audio/DSP/Filters/SimpleFrequencyShifter.h"

#include "Mirren/Audio/DSP/Algorithm/ProcessOversampled.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/FunctionPositionMapper.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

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

namespace SimpleFrequencyShifterLocal
{

// The values index parameter sets, so their order has to match the Add calls in GetParamsInfo;
// kParamsCount, last, then equals 5, the set size ReadValues accepts.
enum Param
{
    kModeParam,
    kShiftParam,
    kSpreadParam,
    kMixParam,
    kGainParam,
    kParamsCount,
};

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kMaxShiftHz = 2000.0;
// From this rate on the shifter runs at the input rate; below it, at twice the rate through one
// stage of this design.
constexpr double kOversamplingLimitHz = 88000.0;
constexpr int kStageOrder = 3;
constexpr uint8_t kSteepCoefficients = 1;
// The crossfades shrink a difference tenfold in 10 ms: 100 decades per second.
constexpr double kCrossfadeDecadesPerSecond = 100.0;

[[nodiscard]] CParamValueToText* Text(const char* format)
{
    return new CParamValueToText(format, false, "{value}");
}

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = []
    {
        using Math::FunctionsLibrary::NormSymSquare;
        using Math::FunctionsLibrary::NormSymSquareRoot;
        // Loading a preset leaves the output gain where the user put it.
        DataModel::Objects::CMTSharedMetadata locked;
        locked.SetLocked();
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeInteger, 0.0, 1.0, 0.0, "Mode", "", "",
                              new CEnumToText("Shift;Ring", 0, false)));
        // The middle of the control is 0 Hz and the shift grows with the square of the distance,
        // so that small shifts get most of its travel.
        result.Add(CParamInfo(kParamTypeReal, -kMaxShiftHz, kMaxShiftHz, 0.0, "Shift", "Hz", "",
                              Text("%.2f"),
                              new DataModel::Objects::CFunctionPositionMapper(
                                  kParamTypeReal, -kMaxShiftHz, kMaxShiftHz,
                                  Math::TFunction<&NormSymSquare>::GetInstance()->Clone(),
                                  Math::TFunction<&NormSymSquareRoot>::GetInstance()->Clone())));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 0.0, "Spread", "%", "", Text("%.0f")));
        result.Add(CParamInfo(kParamTypeReal, 0.0, 100.0, 100.0, "Mix", "%", "", Text("%.0f")));
        result.Add(CParamInfo(kParamTypeReal, -20.0, 20.0, 0.0, "Gain", "dB", "", Text("%+.1f"),
                              nullptr, &locked));
        return result;
    }();
    return infos;
}

[[nodiscard]] inline double Approach(double amount, double target, double smoothing) noexcept
{
    // Covers the fraction smoothing of the remaining distance: from 0 towards 1 with 0.25 the
    // amounts are 0.25, 0.4375 and so on. Towards 0 the amount would shrink into denormal numbers,
    // which are slow on many processors, hence the flush.
    return Algorithm::FlushDenormal(amount + (target - amount) * smoothing);
}

} // namespace SimpleFrequencyShifterLocal
} // namespace

// A negative count is raised to 0 before the cast, since size_t would otherwise turn it into a
// huge number of channels.
CSimpleFrequencyShifter::CSimpleFrequencyShifter(int32_t channelsCount)
    : processInfo(CreateWithConfigurations(channelsCount)),
      channels(static_cast<size_t>(std::max(channelsCount, 0))),
      oversampler(std::max(channelsCount, 0), 4)
{
    area.ConstructFilterChannelArrays<double>({channelsCount, channelsCount, 0});
    SetInputParamsInfo(SimpleFrequencyShifterLocal::GetParamsInfo());
}

const IConstFilterProductInfo* CSimpleFrequencyShifter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Freq Shifter", "1.1", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CSimpleFrequencyShifter::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    const auto count = static_cast<size_t>(std::max(outputChannels, 0));
    while (channels.size() > count)
        channels.pop_back();
    while (channels.size() < count)
        channels.emplace_back();
    // Decades times ln 10 gives the natural exponent. At 48000 Hz the result is about 0.0048 per
    // sample, and after 480 samples, 10 ms, exp(-2.3026) = 0.1 of the difference is left.
    smoothing = 1.0 - std::exp(-SimpleFrequencyShifterLocal::kCrossfadeDecadesPerSecond /
                               sampleRate * std::numbers::ln10);
    oversampler.Configure(static_cast<int>(count), 1);
    const bool oversampled = sampleRate < SimpleFrequencyShifterLocal::kOversamplingLimitHz;
    oversampler.SetStages(oversampled ? 1 : 0, SimpleFrequencyShifterLocal::kStageOrder,
                          SimpleFrequencyShifterLocal::kSteepCoefficients);
    // Halves the shift's advance per step when the shifter runs twice per input sample, so the
    // shift in hertz stays the same.
    rateScale = oversampled ? 0.5 : 1.0;
}

void CSimpleFrequencyShifter::ResetState() noexcept
{
    for (CFrequencyShiftChannel& channel : channels)
    {
        channel.Reset();
        channel.preAmount = channel.preTarget;
        channel.postAmount = channel.postTarget;
    }
    oversampler.ResetStates();
    lockAmount = lockTarget;
}

void CSimpleFrequencyShifter::OnInputsChanged(
    const Containers::IConstValueVector<double>& values) noexcept
{
    // The size is checked here as well as in ReadValues, so a rejected set leaves the filter
    // targets and lockTarget alone too.
    if (sampleRate == 0.0 || values.GetCount() != SimpleFrequencyShifterLocal::kParamsCount)
        return;
    ReadValues(values, 0);
    // Has to run before the loop below, which compares the shiftStep values it writes.
    Update();
    const Values& current = records[0];
    // A downward shift folds low components through 0 Hz before the shifter, an upward one
    // leaves the image of the carrier's lower sideband low after it; ring modulation keeps both.
    const bool isShift = current.mode == 0.0;
    for (CFrequencyShiftChannel& channel : channels)
    {
        // A quarter turn per processing step is the point of no shift, so a shiftStep below it
        // means a downward shift for this channel and one above it an upward shift. Spread can
        // give channels opposite signs: 100 Hz with full spread over two channels is +100 and -100
        // Hz, so the first fades in its postFilter and the second its preFilter. At 0 Hz both
        // targets are 0.
        channel.carrierStep = SimpleFrequencyShifterLocal::kPi * 0.5;
        channel.preTarget = isShift && channel.shiftStep < channel.carrierStep ? 1.0 : 0.0;
        channel.postTarget = isShift && channel.shiftStep > channel.carrierStep ? 1.0 : 0.0;
    }
    // Without spread the channels have equal shifts, so their oscillators can be pulled into one
    // phase; with spread they have to drift apart.
    lockTarget = current.spread != 0.0 ? 1.0 : 0.0;
}

void CSimpleFrequencyShifter::ReadValues(const Containers::IConstValueVector<double>& values,
                                         int32_t record) noexcept
{
    if (values.GetCount() != SimpleFrequencyShifterLocal::kParamsCount)
        return;
    Values& target = records[static_cast<size_t>(record)];
    target.mode = values.GetAt(SimpleFrequencyShifterLocal::kModeParam);
    target.shift = values.GetAt(SimpleFrequencyShifterLocal::kShiftParam) / sampleRate;
    target.spread = values.GetAt(SimpleFrequencyShifterLocal::kSpreadParam) * 0.01;
    target.mix = values.GetAt(SimpleFrequencyShifterLocal::kMixParam) * 0.01;
    // An increment in dB per sample becomes a factor per sample.
    target.gain =
        Math::FunctionsLibrary::FromdB(values.GetAt(SimpleFrequencyShifterLocal::kGainParam));
}

void CSimpleFrequencyShifter::StepValues(int32_t order) noexcept
{
    Values& value = records[static_cast<size_t>(order)];
    const Values& step = records[static_cast<size_t>(order) + 1];
    value.mode += step.mode;
    value.shift += step.shift;
    value.spread += step.spread;
    value.mix += step.mix;
    // Multiplied, not added, because ReadValues turns a step in dB into a factor.
    value.gain *= step.gain;
}

void CSimpleFrequencyShifter::AdvanceRamps(int32_t orders) noexcept
{
    // From the highest order down, so record 1 takes in record 2 before record 0 takes in record
    // 1. With 0, 1 and 1 in the records, the value goes to 2 and then 5; the opposite order would
    // give 1 and then 3.
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        StepValues(order);
}

void CSimpleFrequencyShifter::LoadRamps(const IConstVariations& variations) noexcept
{
    // The last argument is a step that changes nothing: 0 for the added values and 1 for the gain.
    LoadRampRecords(
        records, variations,
        [this](const auto& values, int32_t order) { ReadValues(values, order); },
        Values{0.0, 0.0, 0.0, 0.0, 1.0});
}

void CSimpleFrequencyShifter::Update() noexcept
{
    const Values& values = records[0];
    const auto count = static_cast<int32_t>(channels.size());
    // The factors fall evenly from 1 to 1 - 2 * spread: four channels at spread 0.5 get 1, 2/3,
    // 1/3 and 0. A single channel gets no step, which also avoids dividing by 0.
    const double step = count > 1 ? values.spread * -2.0 / (count - 1) : 0.0;
    double factor = 1.0;
    for (CFrequencyShiftChannel& channel : channels)
    {
        channel.ringAmount = values.mode;
        // The filters below take this shift without rateScale because they run at the input rate,
        // outside the oversampled step. At 480 Hz their cutoffs are 634 Hz and 514 Hz.
        const double shift = factor * values.shift;
        channel.shiftStep = shift * rateScale * SimpleFrequencyShifterLocal::kTwoPi +
                            SimpleFrequencyShifterLocal::kPi * 0.5;
        // Cutoffs of 1.3 |shift| + 10 Hz before the shifter and 1.05 |shift| + 10 Hz after it.
        CFrequencyShiftChannel::SetHighPass(
            channel.preFilter, std::fabs(shift) * 2.6 * SimpleFrequencyShifterLocal::kPi +
                                   20.0 * SimpleFrequencyShifterLocal::kPi / sampleRate);
        CFrequencyShiftChannel::SetHighPass(
            channel.postFilter, 20.0 * SimpleFrequencyShifterLocal::kPi / sampleRate +
                                    std::fabs(shift) * 2.1 * SimpleFrequencyShifterLocal::kPi);
        factor += step;
    }
}

void CSimpleFrequencyShifter::ProcessFrame(double* frame) noexcept
{
    const Values& values = records[0];
    const int level = oversampler.GetActiveStages();
    lockAmount = SimpleFrequencyShifterLocal::Approach(lockAmount, lockTarget, smoothing);
    const auto count = static_cast<int>(channels.size());
    for (int index = 0; index < count; ++index)
    {
        CFrequencyShiftChannel& channel = channels[static_cast<size_t>(index)];
        channel.preAmount =
            SimpleFrequencyShifterLocal::Approach(channel.preAmount, channel.preTarget, smoothing);
        channel.postAmount = SimpleFrequencyShifterLocal::Approach(channel.postAmount,
                                                                   channel.postTarget, smoothing);
        const double x = frame[index];
        double filtered = x;
        // The filter runs even while preAmount is 0, so its memory follows the signal and a fade
        // does not start from stale state. The same holds for postFilter below.
        channel.preFilter.ProcessFrame(&filtered);
        double sample = x + (filtered - x) * channel.preAmount;
        auto leaf = [&channel](int, double& value) noexcept { value = channel.WeaverStep(value); };
        sample = Algorithm::ProcessOversampled(oversampler, sample, index, level, leaf);
        double high = sample;
        channel.postFilter.ProcessFrame(&high);
        const double y = sample + (high - sample) * channel.postAmount;
        frame[index] = (x + (y - x) * values.mix) * values.gain;
        // Channel 0 is handled first, so its phase has already moved for this frame when the
        // others are compared with it; for itself the difference is 0. With lockAmount at 1 a
        // channel keeps its phase, at 0 it takes the reference, and in between the distance
        // shrinks on every frame: at 0.9 it is down to about 0.35 of itself after ten.
        const double reference = channels.front().shiftPhase;
        channel.shiftPhase = reference + (channel.shiftPhase - reference) * lockAmount;
    }
}

void CSimpleFrequencyShifter::ProcessBlock(const CProcessContext& context) noexcept
{
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
    const bool isSettled = std::fabs(lockAmount - lockTarget) < 0.001;
    for (CFrequencyShiftChannel& channel : channels)
    {
        channel.carrierPhase = std::fmod(channel.carrierPhase, SimpleFrequencyShifterLocal::kTwoPi);
        // Channels wrap at different moments. Phases of 6.2 and 6.4 lie 0.2 apart, but wrapping
        // leaves 6.2 and 0.117, and ProcessFrame would scale that false distance into a phase jump
        // while lockAmount is between 0 and 1. So this wrap waits until the fade is over, whereas
        // carrierPhase is not compared between channels and can wrap after every block.
        if (isSettled)
            channel.shiftPhase = std::fmod(channel.shiftPhase, SimpleFrequencyShifterLocal::kTwoPi);
    }
}

} // namespace Mirren::Audio::DSP::Filters
