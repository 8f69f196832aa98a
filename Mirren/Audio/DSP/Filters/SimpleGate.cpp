// The gate's parameter table and product description.
#include "Mirren/Audio/DSP/Filters/SimpleGate.h"

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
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

namespace SimpleGateLocal
{

[[nodiscard]] const CParamInfos& GetInputInfos()
{
    // Built once, on the first call, and kept to the end of the program, so the reference handed
    // to CSimpleDynamics does not depend on the life of any one gate.
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(CParamInfo(kParamTypeReal, -80.0, 0.0, -60.0, "Threshold", "dB", "",
                              new CParamValueToText("%.1f", false, "{value}")));
        result.Add(CParamInfo(kParamTypeReal, 1.0, 30.0, 1.0, "Ratio", "", "",
                              new DataModel::Objects::CRatioToText("%.1f", false)));
        // Appended after the gate's own pair, so Threshold stays at index 0 and Ratio at 1, with
        // the time parameters behind them.
        CSimpleDynamics::AddTimeParams(result);
        return result;
    }();
    return infos;
}

} // namespace SimpleGateLocal
} // namespace

// The gate adds no processing of its own: the base class does the work, and Law::kGate with the
// parameter table is what makes it a gate.
CSimpleGate::CSimpleGate(const Create& create)
    : CSimpleDynamics(create.channelsCount, Law::kGate, SimpleGateLocal::GetInputInfos())
{
}

const IConstFilterProductInfo* CSimpleGate::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Gate", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

} // namespace Mirren::Audio::DSP::Filters
