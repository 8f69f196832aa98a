// The Butterworth effects' parameters, ramps, processing and response curves.
#include "Mirren/Audio/DSP/Filters/ButterworthFilter.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"
#include "Mirren/Audio/DSP/Filters/BiquadParamInfos.h"
#include "Mirren/Audio/DSP/Filters/ResponseCurveInfos.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeInteger;

namespace ButterworthFilterLocal
{

// Turns a cutoff and an order into a filter cascade, runs audio frames through it and mirrors the
// latest design into two gain curves. Setup has to see a sample rate first, since OnInputsChanged
// drops values until one is known. During a block the frame loop calls back to load ramps, advance
// them and redesign. The audio side then publishes a copy of the cascade through a triple buffer,
// and UpdateOutputObjects reads that copy from another thread without touching the processor.
constexpr int kFrequencyParam = 0;
constexpr int kSlopeParam = 1;
constexpr int kParamsCount = 2;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLowestHz = 20.0;
constexpr double kDecibelsPerOrder = 6.0;

// Built once: the curve descriptions are the same for every Butterworth filter.
[[nodiscard]] const CCurveInfos& GetCurvesInfo()
{
    static const CCurveInfos infos = []
    {
        CCurveInfos result;
        // Gain first, decibels second: the same order in which LinkCurves fills curvesValues.
        result.Add(MakeGainResponseInfo());
        result.Add(MakeGainDbResponseInfo());
        return result;
    }();
    return infos;
}

// "0;6;12;...": the slope of each order in dB per octave.
[[nodiscard]] std::string MakeSlopeList(int32_t maxOrder)
{
    std::string list;
    for (int32_t index = 0; index <= maxOrder; ++index)
    {
        if (index > 0)
            list += ';';
        // The position in the list is the order, so maxOrder 3 gives "0;6;12;18". The cast to int
        // keeps decimals out of the text.
        list += std::to_string(static_cast<int>(kDecibelsPerOrder) * index);
    }
    return list;
}

[[nodiscard]] CParamInfo MakeSlopeInfo(int32_t maxOrder)
{
    // A steep filter may move its order faster than the default rate limit, but never slower
    // than a shallow one.
    DataModel::Objects::CMTSharedMetadata metadata;
    // With maxOrder 20 this gives 21 x 10 / 3 = 70, above the floor of about 66.7; up to maxOrder
    // 19 the floor decides.
    metadata.SetMaxSlope(std::max((maxOrder + 1) * 10.0 / 3.0, 200.0 / 3.0));
    return CParamInfo(
        kParamTypeInteger, 0.0, maxOrder, 0.0, "Slope", "dB/oct", "",
        new DataModel::Objects::CEnumToText(MakeSlopeList(maxOrder).c_str(), 0, false), nullptr,
        &metadata);
}

// The same 0 .. maxOrder range as the slope, shown as a plain number without a dB unit.
[[nodiscard]] CParamInfo MakeAmountInfo(int32_t maxOrder)
{
    return CParamInfo(kParamTypeInteger, 0.0, maxOrder, 0.0, "Amount", "", "",
                      new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"));
}

[[nodiscard]] CParamInfos MakeParamsInfo(int32_t maxOrder, bool isAllPass, double defaultHz)
{
    CParamInfos infos;
    // The order of these calls must match kFrequencyParam and kSlopeParam, by which values and
    // ramps are read.
    infos.Add(MakeFrequencyInfo("Frequency", kLowestHz, defaultHz));
    infos.Add(isAllPass ? MakeAmountInfo(maxOrder) : MakeSlopeInfo(maxOrder));
    return infos;
}

} // namespace ButterworthFilterLocal
} // namespace

// The processor takes the clamped create.maxOrder, not the member: maxOrder is declared after
// processor and is not yet initialized at that point.
CButterworthFilter::CButterworthFilter(const Create& create, Design design)
    : design(design), processInfo(CreateWithConfigurations(create.channelsCount)),
      processor(std::max(create.channelsCount, 0), std::max(create.maxOrder, 0)),
      maxOrder(std::max(create.maxOrder, 0))
{
    area.ConstructFilterChannelArrays<double>({create.channelsCount, create.channelsCount, 0});
    const double defaultHz =
        design == Design::LowPass ? kHighestFrequencyHz : ButterworthFilterLocal::kLowestHz;
    SetInputParamsInfo(
        ButterworthFilterLocal::MakeParamsInfo(maxOrder, design == Design::AllPass, defaultHz));
    SetOutputCurvesInfo(ButterworthFilterLocal::GetCurvesInfo());
    LinkCurves();
    // Both curves start dirty, so a reader picks them up even before any design has run.
    for (int index = 0; index < kCurvesCount; ++index)
        curvesDirty.GetAt(index).SetDirty();
    ShownCascade empty;
    // Sized here so that PublishCascade only assigns into existing slots on the audio thread;
    // maxOrder 20 gives 11 slots.
    empty.sections.resize(static_cast<size_t>(maxOrder / 2 + 1));
    shownCascade.Reset(empty);
}

CButterworthFilter::CButterworthFilter(const CButterworthFilter& other)
    : CBaseCoreDSPFilter(other), design(other.design), area(other.area),
      processInfo(other.processInfo), processor(other.processor),
      angularFactor(other.angularFactor), maxOrder(other.maxOrder), gainCurve(other.gainCurve),
      shownCascade(other.shownCascade.GetFront())
{
    // The links are rebuilt, not copied: they hold addresses of gainCurve and gainDbCurve, and
    // copied ones would point into the other filter.
    LinkCurves();
    for (int index = 0; index < kCurvesCount; ++index)
    {
        if (other.curvesDirty.GetAt(index).IsDirty())
            curvesDirty.GetAt(index).SetDirty();
        else
            curvesDirty.GetAt(index).ClearDirty();
    }
}

void CButterworthFilter::LinkCurves()
{
    // The decibel curve is composed from gainCurve itself, so updating the gain stages changes
    // both curves.
    gainDbCurve.SetFunctionAt(0, &gainCurve);
    gainDbCurve.SetFunctionAt(1, Math::TFunction<&Math::FunctionsLibrary::TodB>::GetInstance());
    curvesValues.GetPointers()[0] = &gainCurve;
    curvesValues.GetPointers()[1] = &gainDbCurve;
}

bool CButterworthFilter::HasSampleRate() const noexcept
{
    // NaN and 0 both count as unknown, which keeps the divisions by the sample rate away from
    // them.
    return !std::isnan(sampleRate) && sampleRate != 0.0;
}

void CButterworthFilter::OnInputsChanged(
    const Containers::IConstValueVector<double>& values) noexcept
{
    // An incomplete set is dropped whole, leaving the previous design in force.
    if (!HasSampleRate() || values.GetCount() != ButterworthFilterLocal::kParamsCount)
        return;
    // Hz to radians per sample: 1000 Hz at 48000 Hz gives about 0.131.
    w[0] = values.GetAt(ButterworthFilterLocal::kFrequencyParam) * angularFactor;
    order[0] = values.GetAt(ButterworthFilterLocal::kSlopeParam);
    Recompute();
    PublishCascade();
}

void CButterworthFilter::LoadRamps(const IConstVariations& variations) noexcept
{
    for (int32_t rampOrder = 1; rampOrder <= kMaxRampOrders; ++rampOrder)
    {
        // Cleared first, so a missing or incomplete variation means no movement and not a leftover
        // increment from an earlier ramp. Index 0, the current value, is left alone.
        w[rampOrder] = 0.0;
        order[rampOrder] = 0.0;
        if (rampOrder > variations.GetCount())
            continue;
        const Containers::IConstValueVector<double>& steps = variations.GetAt(rampOrder - 1);
        if (steps.GetCount() != ButterworthFilterLocal::kParamsCount)
            continue;
        w[rampOrder] = steps.GetAt(ButterworthFilterLocal::kFrequencyParam) * angularFactor;
        order[rampOrder] = steps.GetAt(ButterworthFilterLocal::kSlopeParam);
    }
}

void CButterworthFilter::AdvanceRamps(int32_t orders) noexcept
{
    // Both advance by the same number of ramp orders, so the next redesign takes cutoff and order
    // from the same sample.
    AdvanceBySum(w, orders);
    AdvanceBySum(order, orders);
}

void CButterworthFilter::Recompute() noexcept
{
    // A ramp may overshoot its ends by rounding; the cascade is prepared for maxOrder only.
    const double x = std::clamp(order[0], 0.0, static_cast<double>(maxOrder));
    processor.SetOrder(x);
    processor.ResizeChannelStates();
    // Only the local copy is limited; w[0] keeps its own course, so a ramp passing beyond the
    // limit is not bent by it.
    const double limited = LimitAngle(w[0]);
    switch (design)
    {
    case Design::LowPass:
        processor.DesignLowPass(limited);
        break;
    case Design::HighPass:
        processor.DesignHighPass(limited);
        break;
    case Design::AllPass:
        processor.DesignAllPass(limited);
        break;
    }
    // Only a flag is set here, because a ramp redesigns after every sample and copying the cascade
    // each time would be wasted work.
    isDesignPending = true;
}

void CButterworthFilter::PublishCascade() noexcept
{
    if (!isDesignPending)
        return;
    isDesignPending = false;
    // The back slot may hold an older cascade, so every field is written before Publish. Sections
    // past sectionsCount can be stale and must not be read.
    ShownCascade& shown = shownCascade.GetBack();
    // Never more sections than were prepared; the slots hold maxOrder / 2 + 1.
    const int sectionsCount =
        std::min(processor.GetSectionsCount(), static_cast<int>(shown.sections.size()));
    for (int index = 0; index < sectionsCount; ++index)
        shown.sections[static_cast<size_t>(index)] = processor.GetSection(index);
    shown.sectionsCount = sectionsCount;
    shown.isOdd = processor.IsOdd();
    shown.firstOrder = processor.GetFirstOrder();
    shownCascade.Publish();
}

void CButterworthFilter::OnSilence(int32_t samplesCount) noexcept
{
    // An empty block covers no time, so the filter memories stay.
    if (samplesCount > 0)
        processor.ClearStates();
}

void CButterworthFilter::Setup(const CFilterInitConfig&, bool)
{
    // Without a sample rate the old factor remains, but OnInputsChanged makes the same check and
    // does not use it.
    if (HasSampleRate())
        angularFactor = ButterworthFilterLocal::kTwoPi / sampleRate;
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    processor.SetChannelCount(std::min(inputChannels, outputChannels));
    // Done here, outside the audio thread, so that later order changes up to maxOrder find the
    // cascade prepared.
    processor.PrepareMaxOrder(maxOrder);
}

void CButterworthFilter::ResetState() noexcept
{
    processor.ClearStates();
}

void CButterworthFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
    // Published once after all frames: of a ramp's many designs, the curves receive the last.
    PublishCascade();
}

void CButterworthFilter::UpdateOutputObjects()
{
    if (!shownCascade.Fetch())
        return;
    const ShownCascade& shown = shownCascade.GetFront();
    bool isChanged = false;
    const int sectionsCount = shown.sectionsCount;
    Functions::CFilterCascadeGainResponse::CStages& stages = gainCurve.GetStages();
    // The stage count is settled before the loop below, which indexes the stages up to
    // sectionsCount.
    if (stages.GetCount() != sectionsCount)
    {
        gainCurve.SetStageCount(sectionsCount);
        isChanged = true;
    }
    const double inverseRate = HasSampleRate() ? 1.0 / sampleRate : 0.0;
    for (int index = 0; index < sectionsCount; ++index)
    {
        Functions::CBiquadGain& stage = stages[index];
        const Algorithm::CascadeSectionCoefficients& c = shown.sections[static_cast<size_t>(index)];
        // Compared before SetSampleRate further down, so that a new rate is still seen as a
        // change.
        if (stage.GetInverseSampleRate() != inverseRate)
            isChanged = true;
        // The call stands in its own condition because it also stores the coefficients; joined to
        // isChanged with a short-circuit, it could be skipped.
        if (stage.SetCoefficients({c.c0, c.c1, c.c2, c.c3, c.c4}))
            isChanged = true;
    }
    if (gainCurve.IsOddStageUsed() != shown.isOdd)
    {
        gainCurve.SetOddStageUsed(shown.isOdd);
        isChanged = true;
    }
    if (gainCurve.GetOddStage().GetInverseSampleRate() != inverseRate)
        isChanged = true;
    if (shown.isOdd)
    {
        const Algorithm::FirstOrderCoefficients& f = shown.firstOrder;
        if (gainCurve.GetOddStage().SetCoefficients({f.f0, f.f1, f.g1}))
            isChanged = true;
    }
    gainCurve.SetSampleRate(sampleRate);
    if (!isChanged)
        return;
    // Both flags go up together, since the decibel curve follows the gain curve.
    for (int index = 0; index < kCurvesCount; ++index)
        curvesDirty.GetAt(index).SetDirty();
}

} // namespace Mirren::Audio::DSP::Filters
