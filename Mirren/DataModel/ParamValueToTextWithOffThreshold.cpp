// Shows a word such as "Off" at and below a limit: a level fader's bottom.
#include "Mirren/DataModel/ParamValueToTextWithOffThreshold.h"

namespace Mirren::DataModel::Objects
{

CParamValueToTextWithOffThreshold::CParamValueToTextWithOffThreshold(double limit,
                                                                     const char* printfFormat,
                                                                     const char* offText,
                                                                     bool hasValueSuffix,
                                                                     const char* valueTemplate)
    : CParamValueToTextWithOff(limit, printfFormat, offText, hasValueSuffix, valueTemplate)
{
}

IParamValueToText* CParamValueToTextWithOffThreshold::Clone() const
{
    return new CParamValueToTextWithOffThreshold(*this);
}

bool CParamValueToTextWithOffThreshold::IsOff(double value) const
{
    // Written as a negated test so that NaN, which is never above the limit, shows the off text.
    return !(value > GetLimit());
}

} // namespace Mirren::DataModel::Objects
