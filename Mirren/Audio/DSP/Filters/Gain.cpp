// The decibel gain: parameter, frame arithmetic, ramps and response curves.
#include "Mirren/Audio/DSP/Filters/Gain.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Filters/ConstantGainBlock.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/ResponseCurveInfos.h"
#include "Mirren/Audio/DSP/Filters/UnityGainCopy.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Math/FunctionsLibrary.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace GainLocal
{

// 0 dB held into the record's range: the minimum when it is above 0, then the maximum when
// that is below.
[[nodiscard]] double GetDefaultGainDb(const CGain::Create& create) noexcept
{
    // The maximum is applied last, so it wins if the two limits cross. A range of 6 to 12 dB gives
    // 6, a range of -60 to -10 gives -10, and a range that contains 0 gives 0.
    double gainDb = 0.0;
    if (create.minimumDb > gainDb)
        gainDb = create.minimumDb;
    if (gainDb > create.maximumDb)
        gainDb = create.maximumDb;
    return gainDb;
}

// The working form of a gain in dB: a linear float factor, never subnormal.
[[nodiscard]] float ToFactor(double gainDb) noexcept
{
    // The flush comes after the narrowing to float, because a factor that is still normal as a
    // double can be subnormal as a float.
    return Algorithm::FlushDenormal(static_cast<float>(Math::FunctionsLibrary::FromdB(gainDb)));
}

// Built once: the curve descriptions do not depend on the record.
[[nodiscard]] const CCurveInfos& GetCurvesInfo()
{
    static const CCurveInfos infos = []
    {
        CCurveInfos result;
        // The order, gain then phase, must match the pointers set in LinkCurves and the dirty flag
        // index used in UpdateOutputObjects.
        result.Add(MakeGainResponseInfo());
        result.Add(MakePhaseResponseInfo());
        return result;
    }();
    return infos;
}

} // namespace GainLocal
} // namespace

CGain::CGain() : CGain(Create()) {}

CGain::CGain(const Create& create) : processInfo(CreateWithConfigurations(create.channelsCount))
{
    area.ConstructFilterChannelArrays<float>({create.channelsCount, create.channelsCount, 0});
    const double defaultDb = GainLocal::GetDefaultGainDb(create);
    // This is the filter's one parameter, which is why OnInputsChanged and LoadRamps accept only
    // sets of exactly one value.
    inputParams.Add(DataModel::Objects::CParamInfo(
        DataModel::Objects::kParamTypeReal, create.minimumDb, create.maximumDb, defaultDb, "Gain",
        "dB", "",
        new DataModel::Objects::CParamValueToText(create.textFormat.c_str(), false, "{value}")));
    SetOutputCurvesInfo(GainLocal::GetCurvesInfo());
    // The working gain, the published gain and the curve all start from the same default. The
    // first UpdateOutputObjects therefore finds no difference and raises no flag unless the gain
    // has changed since.
    gain[0] = GainLocal::ToFactor(defaultDb);
    PublishGain();
    gainCurve = Math::CConstantFunction(gain[0]);
    LinkCurves();
}

// The atomic cannot be copied, so its value is loaded and stored anew. The curve pointers and
// dirty flags are left out of this list because they need the handling in the body.
CGain::CGain(const CGain& other)
    : CGainStageFilter(other), area(other.area), gain(other.gain),
      shownGain(other.shownGain.load()), gainCurve(other.gainCurve), processInfo(other.processInfo)
{
    // A change the source has flagged but nobody has collected yet stays pending in the copy as
    // well.
    for (int index = 0; index < kCurvesCount; ++index)
    {
        if (other.curvesDirty.GetAt(index).IsDirty())
            curvesDirty.GetAt(index).SetDirty();
    }
    // The pointers have to address this object's own curves; taking the source's would leave them
    // dangling once the source is destroyed.
    LinkCurves();
}

void CGain::LinkCurves()
{
    curvesValues.GetPointers()[0] = &gainCurve;
    curvesValues.GetPointers()[1] = &phaseCurve;
}

const IConstFilterProductInfo* CGain::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Gain", "2.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CGain::UpdateOutputObjects()
{
    const double factor = shownGain.load(std::memory_order_relaxed);
    // The curve is constant, so evaluating it at any point gives its value. Both sides come from
    // the same float widened to double, so the exact comparison holds while the gain stands still.
    if (gainCurve.Evaluate(0.0) != factor)
    {
        gainCurve = Math::CConstantFunction(factor);
        curvesDirty.GetAt(0).SetDirty();
    }
    // The phase is 0 at all times, so its flag is not raised here.
    phaseCurve = Math::CConstantFunction(0.0);
}

void CGain::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // Before a sample rate is set, or with a set of another size, the present gain stays in force.
    if (sampleRate == 0.0 || values.GetCount() != 1)
        return;
    // Only the gain itself is replaced; the ramp factors in the higher entries are written by
    // LoadRamps.
    gain[0] = GainLocal::ToFactor(values.GetAt(0));
    PublishGain();
}

void CGain::Setup(const CFilterInitConfig&, bool)
{
    // The constructor sized the work area from its record; here it is rebuilt for the channel
    // counts in use, while the working gain is kept.
    area.ConstructFilterChannelArrays<float>({inputChannels, outputChannels, 0});
}

void CGain::ProcessBlock(const CProcessContext& context) noexcept
{
    // Both conditions are needed: a gain of exactly 1 may still move within the block when there
    // are input changes, and then the samples must go through the frame loop.
    if (context.inputChanges == nullptr && gain[0] == 1.0f)
    {
        CopyAtUnityGain(area, context);
        return;
    }
    // The filter also serves as the frame loop's processor, through LoadRamps, ProcessFrame and
    // AdvanceRamps. The lambda ignores its channel index because all channels share one gain.
    ProcessAtSteadyFactors(*this, area, context, *this, true, [this](int32_t) { return gain[0]; });
    // A ramp may have moved the gain during the block, so its final value is published here. The
    // copy path above leaves the gain alone and needs no publishing.
    PublishGain();
}

bool CGain::GetSteadyAction(CGainStageAction& action, std::span<double> factors) const noexcept
{
    // The unity test and the factor must stay the same as in ProcessBlock, or a chain that applies
    // this action would produce different samples from the filter itself.
    return DescribeSteadyFactors(
        area, gain[0] == 1.0f, true, [this](int32_t) { return gain[0]; }, action, factors);
}

void CGain::LoadRamps(const IConstVariations& variations) noexcept
{
    // Steps of dB become per-sample factors; an order the block lacks, or one that is not a
    // single value, holds the gain still.
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // A factor of 1 is neutral in the products of AdvanceRamps, so an order left at this value
        // changes nothing.
        gain[order] = 1.0f;
        if (order > variations.GetCount())
            continue;
        // Orders count from 1 because entry 0 of gain is the gain itself, whereas the variations
        // count from 0.
        const Containers::IConstValueVector<double>& steps = variations.GetAt(order - 1);
        // Adding decibels is multiplying factors: a step of 0.01 dB per sample becomes a factor of
        // about 1.00115, and repeated multiplication gives a ramp that is even in dB.
        if (steps.GetCount() == 1)
            gain[order] = static_cast<float>(Math::FunctionsLibrary::FromdB(steps.GetAt(0)));
    }
}

void CGain::ProcessFrame(float* channels) noexcept
{
    // The frame is scaled in place, which works because inputs and outputs are equal in number.
    const int32_t outputs = area.GetOutputsCount();
    for (int32_t index = 0; index < outputs; ++index)
        channels[index] = Algorithm::FlushDenormal(channels[index] * gain[0]);
}

} // namespace Mirren::Audio::DSP::Filters
