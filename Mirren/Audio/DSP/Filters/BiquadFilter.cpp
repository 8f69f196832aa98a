// The shared part of the biquad filters: memories, frame arithmetic and response curves.
#include "Mirren/Audio/DSP/Filters/BiquadFilter.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/ResponseCurveInfos.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace BiquadFilterLocal
{

// Built once: the curve descriptions are the same for every biquad filter.
[[nodiscard]] const CCurveInfos& GetCurvesInfo()
{
    static const CCurveInfos infos = []
    {
        CCurveInfos result;
        // The order fixes the curve indices, 0 gain, 1 decibels and 2 phase, which LinkCurves and
        // the flags in UpdateOutputObjects rely on.
        result.Add(MakeGainResponseInfo());
        result.Add(MakeGainDbResponseInfo());
        result.Add(MakePhaseResponseInfo());
        return result;
    }();
    return infos;
}

} // namespace BiquadFilterLocal
} // namespace

CBiquadFilter::CBiquadFilter(const Create& create)
    : processor(create.channelsCount), processInfo(CreateWithConfigurations(create.channelsCount))
{
    // Sized for the largest channel count at first; Setup sizes it again for the actual inputs and
    // outputs.
    area.ConstructFilterChannelArrays<double>({create.channelsCount, create.channelsCount, 0});
    SetOutputCurvesInfo(BiquadFilterLocal::GetCurvesInfo());
    LinkCurves();
}

CBiquadFilter::CBiquadFilter(const CBiquadFilter& other)
    : CBaseCoreDSPFilter(other), area(other.area), processor(other.processor),
      processInfo(other.processInfo), samplePeriod(other.samplePeriod), gainCurve(other.gainCurve),
      phaseCurve(other.phaseCurve), shownResponse(other.shownResponse.GetFront())
{
    // The copied curves are objects of their own, so the pointers are set anew; those of the
    // source would dangle once it is destroyed.
    LinkCurves();
}

void CBiquadFilter::LinkCurves()
{
    // The decibel curve reads gainCurve through this pointer, so updating gainCurve updates both.
    gainDbCurve.SetFunctionAt(0, &gainCurve);
    gainDbCurve.SetFunctionAt(1, Math::TFunction<&Math::FunctionsLibrary::TodB>::GetInstance());
    curvesValues.GetPointers()[0] = &gainCurve;
    curvesValues.GetPointers()[1] = &gainDbCurve;
    curvesValues.GetPointers()[2] = &phaseCurve;
    for (int index = 0; index < kCurvesCount; ++index)
        curvesDirty.GetAt(index).ClearDirty();
}

void CBiquadFilter::UpdateOutputObjects()
{
    if (!shownResponse.Fetch())
        return;
    // The curves need the period to turn a frequency in Hz into an angle, so it is set together
    // with the section.
    gainCurve.SetInverseSampleRate(samplePeriod);
    phaseCurve.SetInverseSampleRate(samplePeriod);
    const Functions::BiquadCoefficients& shown = shownResponse.GetFront();
    if (gainCurve.SetCoefficients(shown))
    {
        // The decibel curve is composed from the gain curve, so the two flags rise together.
        curvesDirty.GetAt(0).SetDirty();
        curvesDirty.GetAt(1).SetDirty();
    }
    if (phaseCurve.SetCoefficients(shown))
        curvesDirty.GetAt(2).SetDirty();
}

bool CBiquadFilter::IsCompleteSet(
    const Containers::IConstValueVector<double>& values) const noexcept
{
    return values.GetCount() == inputParams.GetCount();
}

const Containers::IConstValueVector<double>*
CBiquadFilter::GetRampSteps(const IConstVariations& variations, int32_t order) const noexcept
{
    // Orders count from 1 while the variations are indexed from 0, so order 0 would read index -1.
    if (order < 1 || order > variations.GetCount())
        return nullptr;
    const Containers::IConstValueVector<double>& steps = variations.GetAt(order - 1);
    return IsCompleteSet(steps) ? &steps : nullptr;
}

void CBiquadFilter::OnSilence(int32_t samplesCount) noexcept
{
    if (samplesCount > 0)
        ResetState();
}

void CBiquadFilter::Setup(const CFilterInitConfig&, bool)
{
    // 0 stands for an unknown rate and avoids the division by zero; HasSampleRate keeps
    // UpdateCoefficients from designing with it.
    samplePeriod = sampleRate != 0.0 ? 1.0 / sampleRate : 0.0;
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    // A channel is filtered only if it has both an input and an output: 1 in and 2 out leaves one.
    processor.SetChannelsCount(std::min(inputChannels, outputChannels));
}

void CBiquadFilter::ResetState() noexcept
{
    // Only the memories are cleared; the coefficients and the published response stay valid, so no
    // new design is needed.
    processor.ClearStates();
}

void CBiquadFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    // The loop calls back into this object for the ramps and for each frame. Its coefficient
    // updates go through UpdateCoefficients, so a ramp without a sample rate leaves the section
    // alone.
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
}

} // namespace Mirren::Audio::DSP::Filters
