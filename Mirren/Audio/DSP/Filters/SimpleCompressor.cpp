// The compressor's parameter table and product description.
#include "Mirren/Audio/DSP/Filters/SimpleCompressor.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/LinearPositionMapper.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/RatioToText.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeReal;

namespace SimpleCompressorLocal
{

// Describes the compressor to CSimpleDynamics, which does the processing. The table of four
// parameters is built on first use and then shared by later instances; the constructor passes it
// on together with the compressor law. The base class reads the values by position, so the rows
// must stay in the order threshold, ratio, attack, release.
[[nodiscard]] const CParamInfos& GetInputInfos()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeReal, -60.0, 0.0, 0.0, "Threshold", "dB", "",
                              new CParamValueToText("%.1f", false, "{value}")));
        // The travel runs from 1:1 at its start to oo:1 at its end.
        result.Add(
            CParamInfo(kParamTypeReal, 0.0, 1.0, 1.0, "Ratio", "", "",
                       new DataModel::Objects::CRatioToText("%.2f", true),
                       new DataModel::Objects::CLinearPositionMapper(kParamTypeReal, 1.0, 0.0)));
        // Attack and release take positions 2 and 3, where CSimpleDynamics looks for them, so this
        // call has to follow the two rows above.
        CSimpleDynamics::AddTimeParams(result);
        return result;
    }();
    return infos;
}

} // namespace SimpleCompressorLocal
} // namespace

CSimpleCompressor::CSimpleCompressor(const Create& create)
    : CSimpleDynamics(create.channelsCount, Law::kCompressor,
                      SimpleCompressorLocal::GetInputInfos())
{
}

const IConstFilterProductInfo* CSimpleCompressor::GetProductInfo() const
{
    // Static because callers get a bare pointer, so the object must outlive the call.
    static const CFilterProductInfo info(kEffectVendor, "Compressor", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

} // namespace Mirren::Audio::DSP::Filters
