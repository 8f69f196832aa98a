// The comb filters' parameter tables.
#include "Mirren/Audio/DSP/Filters/CombParamInfos.h"

#include "Mirren/Audio/DSP/Filters/BiquadParamInfos.h"
#include "Mirren/DataModel/ParamValueToText.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeReal;

namespace CombParamInfosLocal
{

// Only the second name differs, so in both tables index 0 is the frequency and index 1 the
// percentage.
[[nodiscard]] CParamInfos MakeTable(const char* amountName)
{
    CParamInfos result;
    result.Add(MakeFrequencyInfo("Freq", 20.0, 20.0));
    // The format shows the sign and no decimals: 50 reads "+50" and 0 reads "+0".
    result.Add(CParamInfo(kParamTypeReal, -100.0, 100.0, 0.0, amountName, "%", "",
                          new CParamValueToText("%+.0f", false, "{value}")));
    return result;
}

} // namespace CombParamInfosLocal
} // namespace

const CParamInfos& GetCombMixParamsInfo()
{
    // C++ initialises a local static once even when threads race here, and the returned reference
    // stays valid until the program exits.
    static const CParamInfos infos = CombParamInfosLocal::MakeTable("Mix");
    return infos;
}

const CParamInfos& GetCombFeedbackParamsInfo()
{
    static const CParamInfos infos = CombParamInfosLocal::MakeTable("Feedback");
    return infos;
}

} // namespace Mirren::Audio::DSP::Filters
