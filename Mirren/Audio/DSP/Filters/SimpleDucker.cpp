// The ducker's parameter table and product description.
#include "Mirren/Audio/DSP/Filters/SimpleDucker.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeReal;

namespace SimpleDuckerLocal
{

// Supplies the ducker's parameter table and product data, while level detection and gain come from
// CSimpleDynamics. The table is created on the first call and reused afterwards; its row order is
// the order in which the base class picks out the values.
[[nodiscard]] const CParamInfos& GetInputInfos()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeReal, -60.0, 0.0, -60.0, "Threshold", "dB", "",
                              new CParamValueToText("%.1f", false, "{value}")));
        // In percent, which ConvertInputs turns into a slope of 1 - ratio / 100: 150 % gives -0.5,
        // so an input 6 dB over the threshold settles 3 dB under it.
        result.Add(CParamInfo(kParamTypeReal, 0.0, 200.0, 0.0, "Ratio", "%", "",
                              new CParamValueToText("%.0f", false, "{value}")));
        CSimpleDynamics::AddTimeParams(result);
        return result;
    }();
    return infos;
}

} // namespace SimpleDuckerLocal
} // namespace

CSimpleDucker::CSimpleDucker(const Create& create)
    : CSimpleDynamics(create.channelsCount, Law::kDucker, SimpleDuckerLocal::GetInputInfos())
{
}

const IConstFilterProductInfo* CSimpleDucker::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Ducker", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

} // namespace Mirren::Audio::DSP::Filters
