// The feed-forward comb's parameters, law and curve.
#include "Mirren/Audio/DSP/Filters/CombFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/CombParamInfos.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// Adds to each sample a weighted copy read from the delay line, with no feedback. ApplyAmount sets
// the gains that FilterSample uses. UpdateOutputObjects separately carries the shown values into
// the response linked to the curves.
CCombFilter::CCombFilter(const Config& config) : CBaseCombFilter(config)
{
    SetInputParamsInfo(GetCombMixParamsInfo());
    LinkCurves(response);
}

CCombFilter::CCombFilter(const CCombFilter& other)
    : CBaseCombFilter(other), response(other.response)
{
    // The base is constructed before response exists, so linking the copy's own response waits for
    // the body.
    LinkCurves(response);
}

const IConstFilterProductInfo* CCombFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Comb Filter", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CCombFilter::UpdateOutputObjects()
{
    const ShownResponse& shown = TakeShownResponse();
    if (response.dry == shown.dry && response.wet == shown.wet && response.delay == shown.delay)
        return;
    response.dry = shown.dry;
    response.wet = shown.wet;
    response.delay = shown.delay;
    response.invSampleRate = GetSamplePeriod();
    MarkCurvesChanged();
}

void CCombFilter::Setup(const CFilterInitConfig& config, bool changed)
{
    CBaseCombFilter::Setup(config, changed);
    response.invSampleRate = GetSamplePeriod();
}

void CCombFilter::ApplyAmount(double amount) noexcept
{
    wet = amount;
    dry = 1.0;
}

double CCombFilter::FilterSample(Core::TCircularBuffer<double>& line, double x) noexcept
{
    // Pushing first makes tap 0 the current x: with delayWhole 4 and delayFraction 0.25, the copy
    // is 0.75 of x four samples back plus 0.25 of x five back.
    line.Push(x);
    const double a = line.GetDelayed(delayWhole);
    const double b = line.GetDelayed(delayWhole + 1);
    return dry * x + wet * (a + (b - a) * delayFraction);
}

} // namespace Mirren::Audio::DSP::Filters
