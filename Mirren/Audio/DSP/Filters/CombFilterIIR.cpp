// The feedback comb's parameters, law and curve.
#include "Mirren/Audio/DSP/Filters/CombFilterIIR.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/CombElement.h"
#include "Mirren/Audio/DSP/Filters/CombParamInfos.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// Feeds the scaled tap of the delay line back into it, so one input sample returns as a series of
// echoes. ApplyAmount varies the feedback alone, and FilterSample leaves the recursion to
// StepComb. UpdateOutputObjects carries the shown values into the response linked to the curves.
CCombFilterIIR::CCombFilterIIR(const Config& config) : CBaseCombFilter(config)
{
    SetInputParamsInfo(GetCombFeedbackParamsInfo());
    LinkCurves(response);
}

CCombFilterIIR::CCombFilterIIR(const CCombFilterIIR& other)
    : CBaseCombFilter(other), feedback(other.feedback), response(other.response)
{
    LinkCurves(response);
}

const IConstFilterProductInfo* CCombFilterIIR::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Comb Filter IIR", "1.0", kEffectCopyright,
                                         "", kEffectCategory);
    return &info;
}

void CCombFilterIIR::UpdateOutputObjects()
{
    const ShownResponse& shown = TakeShownResponse();
    if (response.dry == shown.dry && response.wet == shown.wet &&
        response.feedback == shown.feedback && response.delay == shown.delay)
        return;
    response.dry = shown.dry;
    response.wet = shown.wet;
    response.feedback = shown.feedback;
    response.delay = shown.delay;
    response.invSampleRate = GetSamplePeriod();
    MarkCurvesChanged();
}

void CCombFilterIIR::Setup(const CFilterInitConfig& config, bool changed)
{
    CBaseCombFilter::Setup(config, changed);
    // Both gains stay at 1 because ApplyAmount does not touch them, so the output is x plus the
    // fed-back tap.
    dry = 1.0;
    wet = 1.0;
    response.invSampleRate = GetSamplePeriod();
}

void CCombFilterIIR::ApplyAmount(double amount) noexcept
{
    feedback = amount;
}

double CCombFilterIIR::FilterSample(Core::TCircularBuffer<double>& line, double x) noexcept
{
    // The values follow SCombSettings' field order; two swapped doubles would still compile. With
    // feedback 0.5, delayWhole 4 and delayFraction 0, a single 1 returns as 0.5 after five samples
    // and 0.25 after ten.
    return StepComb({dry, wet, feedback, delayFraction, delayWhole}, line, x);
}

} // namespace Mirren::Audio::DSP::Filters
