// The shared part of the comb filters: parameters, delay glide, delay lines and curves.
#include "Mirren/Audio/DSP/Filters/BaseCombFilter.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Filters/ResponseCurveInfos.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeReal;

namespace BaseCombFilterLocal
{

// Turns a frequency into a delay of sampleRate / frequency samples and moves the delay in use
// towards it by a fixed share per frame, while the derived law computes each channel's output from
// its line. Setup sizes the lines and derives the glide, so it has to come before any frames;
// ResetState makes the delay jump to its target. Parameter sets and ramps both end in ApplyValues,
// which sets the target and hands the second parameter to the derived class. The response is
// published after a reset, an accepted parameter set and a block, not per frame.
constexpr int kFrequencyParam = 0;
constexpr int kAmountParam = 1;
constexpr int kParamsCount = 2;
// The lowest Freq: the longest delay, fs / 20 samples, always fits a line.
constexpr double kLowestFrequencyHz = 20.0;
constexpr double kHighestFrequencyHz = 22000.0;

[[nodiscard]] CParamInfo MakeFrequencyAxis()
{
    return CParamInfo(kParamTypeReal, kLowestFrequencyHz, kHighestFrequencyHz, kLowestFrequencyHz,
                      "Frequency", "Hz");
}

// Built once: the two curves are the same for both combs. The gain axis spans what a comb of
// unit gains reaches, 0 to 2.
[[nodiscard]] const CCurveInfos& GetCurvesInfo()
{
    static const CCurveInfos infos = []
    {
        CCurveInfos result;
        // 0 dB is a gain of 1, the level of an unchanged signal.
        const CParamInfo gain(kParamTypeReal, 0.0, 2.0, Math::FunctionsLibrary::FromdB(0.0), "Gain",
                              "");
        result.Add(CCurveInfo("Frequency Response (Gain)", "", MakeFrequencyAxis(), gain, nullptr));
        result.Add(MakeGainDbResponseInfo());
        return result;
    }();
    return infos;
}

} // namespace BaseCombFilterLocal
} // namespace

CBaseCombFilter::CBaseCombFilter(const Config& config)
    : processInfo(CreateWithConfigurations(static_cast<int>(config.channelsCount))),
      lines(config.channelsCount)
{
    const int32_t channels = static_cast<int32_t>(config.channelsCount);
    area.ConstructFilterChannelArrays<double>({channels, channels, 0});
    SetOutputCurvesInfo(BaseCombFilterLocal::GetCurvesInfo());
}

// The curve composition, flags and curve pointers are left out of the list: they would lead to the
// response object of the source. The derived copy has to call LinkCurves with its own.
CBaseCombFilter::CBaseCombFilter(const CBaseCombFilter& other)
    : CBaseCoreDSPFilter(other), delayWhole(other.delayWhole), delayFraction(other.delayFraction),
      dry(other.dry), wet(other.wet), processInfo(other.processInfo), area(other.area),
      lines(other.lines), frequency(other.frequency), amount(other.amount),
      samplePeriod(other.samplePeriod), glide(other.glide), currentDelay(other.currentDelay),
      targetDelay(other.targetDelay), shownResponse(other.shownResponse)
{
}

int32_t CBaseCombFilter::GetLineLength() const noexcept
{
    // Setup gives all lines the same length, so the first one stands for the rest.
    return lines.empty() ? 0 : lines.front().GetCount();
}

void CBaseCombFilter::LinkCurves(Math::IFunction& response)
{
    // The decibel curve is the response followed by TodB, so it follows the response without
    // coefficients of its own.
    gainDbCurve.SetFunctionAt(0, &response);
    gainDbCurve.SetFunctionAt(1, Math::TFunction<&Math::FunctionsLibrary::TodB>::GetInstance());
    curvesValues.GetPointers()[0] = &response;
    curvesValues.GetPointers()[1] = &gainDbCurve;
    for (int index = 0; index < kCurvesCount; ++index)
        curvesDirty.GetAt(index).ClearDirty();
}

void CBaseCombFilter::MarkCurvesChanged() noexcept
{
    for (int index = 0; index < kCurvesCount; ++index)
        curvesDirty.GetAt(index).SetDirty();
}

void CBaseCombFilter::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    // Only a channel with both an input and an output gets a line. The outer max keeps a negative
    // count from becoming a huge size_t.
    const size_t linesCount =
        static_cast<size_t>(std::max(std::min(inputChannels, outputChannels), 0));
    lines.resize(linesCount);
    lines.shrink_to_fit();
    // The longest delay, rounded, plus one: at 48 kHz 48000 / 20 + 0.5 truncates to 2400 and the
    // line gets 2401 slots, enough for a sample and the 2400 before it.
    const int32_t lineLength =
        static_cast<int32_t>(sampleRate / BaseCombFilterLocal::kLowestFrequencyHz + 0.5) + 1;
    for (Core::TCircularBuffer<double>& line : lines)
        line.SetCount(lineLength);
    samplePeriod = sampleRate != 0.0 ? 1.0 / sampleRate : 0.0;
    // The distance to the target shrinks tenfold every fs / 20 samples.
    glide = sampleRate != 0.0
                ? 1.0 - std::pow(10.0, -BaseCombFilterLocal::kLowestFrequencyHz / sampleRate)
                : 0.0;
}

void CBaseCombFilter::ResetState() noexcept
{
    for (Core::TCircularBuffer<double>& line : lines)
        line.Clear();
    currentDelay = targetDelay;
    // The whole part, the fraction and the tail are derived from currentDelay; without this call
    // they would describe the old delay until the next frame.
    SplitDelay(currentDelay);
    PublishResponse();
}

void CBaseCombFilter::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // A set of the wrong size, or one that arrives before the sample rate, changes nothing; the
    // division below needs a rate other than 0.
    if (sampleRate == 0.0 || values.GetCount() != BaseCombFilterLocal::kParamsCount)
        return;
    // 1000 Hz at 48 kHz gives 0.02083, which ApplyValues inverts to a delay of 48 samples; an
    // amount of -50 % becomes -0.5.
    frequency[0] = values.GetAt(BaseCombFilterLocal::kFrequencyParam) / sampleRate;
    amount[0] = values.GetAt(BaseCombFilterLocal::kAmountParam) * 0.01;
    // Has to precede the publication, which reads the target and the gains set here.
    ApplyValues();
    PublishResponse();
}

void CBaseCombFilter::PublishResponse() noexcept
{
    // Publishes the target delay, not the gliding one, so the curve shows where the sweep will
    // end.
    shownResponse.Publish({dry, wet, GetShownFeedback(), targetDelay});
}

void CBaseCombFilter::ApplyValues() noexcept
{
    // A zero frequency has no period: the delay stays where it was. A frequency below the lowest
    // (only from a value out of range) would ask for more than a line holds, or for a delay too
    // long for the sample index: it is held at the longest delay.
    if (frequency[0] != 0.0)
        targetDelay = std::clamp(1.0 / frequency[0], 0.0,
                                 sampleRate / BaseCombFilterLocal::kLowestFrequencyHz);
    // Runs for a zero frequency too: the gains follow their parameter even when the delay is held.
    ApplyAmount(amount[0]);
}

void CBaseCombFilter::LoadRamps(const IConstVariations& variations) noexcept
{
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // Cleared before the checks, so a missing or incomplete order holds still instead of
        // repeating the last block's increments.
        frequency[order] = 0.0;
        amount[order] = 0.0;
        if (order > variations.GetCount() || sampleRate == 0.0)
            continue;
        // Orders count from 1, the variations from 0.
        const Containers::IConstValueVector<double>& steps = variations.GetAt(order - 1);
        if (steps.GetCount() != BaseCombFilterLocal::kParamsCount)
            continue;
        // The ramp is even in frequency, not in delay, because ApplyValues inverts each step:
        // halfway from 0.01 to 0.02 the target is 1 / 0.015, about 66.7 samples, not the 75 midway
        // between 100 and 50.
        frequency[order] = steps.GetAt(BaseCombFilterLocal::kFrequencyParam) / sampleRate;
        amount[order] = steps.GetAt(BaseCombFilterLocal::kAmountParam) * 0.01;
    }
}

void CBaseCombFilter::AdvanceRamps(int32_t orders) noexcept
{
    AdvanceBySum(frequency, orders);
    AdvanceBySum(amount, orders);
}

void CBaseCombFilter::SplitDelay(double delay) noexcept
{
    // The delay is never negative, so the cast rounds down: 48.75 splits into 48 and 0.75.
    delayWhole = static_cast<int32_t>(delay);
    delayFraction = delay - delayWhole;
    tail = delayWhole;
}

void CBaseCombFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
    // Ramps may move the gains and the target in every frame; one publication after the loop hands
    // over the values at the end of the block.
    PublishResponse();
}

void CBaseCombFilter::ProcessFrame(double* channels) noexcept
{
    // One step per frame, taken before the channels, so that they all read at the same delay. At
    // 48 kHz glide is about 0.00096: 1000 samples from the target the first step is about 0.96
    // samples, and the steps shrink with the distance. The flush keeps a vanishing delay from
    // becoming a denormal number, which many processors handle slowly.
    currentDelay = Algorithm::FlushDenormal(currentDelay + (targetDelay - currentDelay) * glide);
    SplitDelay(currentDelay);
    const size_t count = lines.size();
    // Channels without a line are left untouched.
    for (size_t index = 0; index < count; ++index)
        channels[index] = FilterSample(lines[index], channels[index]);
}

} // namespace Mirren::Audio::DSP::Filters
