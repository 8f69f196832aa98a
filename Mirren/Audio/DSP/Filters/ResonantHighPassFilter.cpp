// The resonant high-pass effect's table and product description.
#include "Mirren/Audio/DSP/Filters/ResonantHighPassFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace ResonantHighPassFilterLocal
{

constexpr double kDefaultCutoffHz = 500.0;

// The table is built at the first call and then shared by each instance; being local to the
// function, it does not depend on the order in which static objects of other sources are set up.
[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = CResonantFilter::MakeParamsInfo(kDefaultCutoffHz);
    return infos;
}

} // namespace ResonantHighPassFilterLocal
} // namespace

// The true selects the high-pass branch in the base's Design.
CResonantHighPassFilter::CResonantHighPassFilter(const Create& create)
    : CResonantFilter(create, true, ResonantHighPassFilterLocal::GetParamsInfo())
{
}

const IConstFilterProductInfo* CResonantHighPassFilter::GetProductInfo() const
{
    // One description serves all instances and lives until the program ends, so callers must not
    // delete it.
    static const CFilterProductInfo info(kEffectVendor, "HP Filter", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

} // namespace Mirren::Audio::DSP::Filters
