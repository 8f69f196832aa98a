// The resonant low-pass effect's table and product description.
#include "Mirren/Audio/DSP/Filters/ResonantLowPassFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace ResonantLowPassFilterLocal
{

constexpr double kDefaultCutoffHz = 2000.0;

// Built once, at the first call, and handed out by reference afterwards; the language makes that
// first construction happen once even when several threads arrive together.
[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = CResonantFilter::MakeParamsInfo(kDefaultCutoffHz);
    return infos;
}

} // namespace ResonantLowPassFilterLocal
} // namespace

// The false selects the low-pass branch in the base's Design.
CResonantLowPassFilter::CResonantLowPassFilter(const Create& create)
    : CResonantFilter(create, false, ResonantLowPassFilterLocal::GetParamsInfo())
{
}

const IConstFilterProductInfo* CResonantLowPassFilter::GetProductInfo() const
{
    // The description is shared by all instances and stays valid after the filter that returned it
    // is gone.
    static const CFilterProductInfo info(kEffectVendor, "LP Filter", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

} // namespace Mirren::Audio::DSP::Filters
