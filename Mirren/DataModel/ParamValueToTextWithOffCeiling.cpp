// Shows a word such as "100+" at and above a limit: a range's open top.
#include "Mirren/DataModel/ParamValueToTextWithOffCeiling.h"

namespace Mirren::DataModel::Objects
{

// Chooses the values that the base class replaces with the off text, those from the limit upward,
// and makes clones of its own class.
CParamValueToTextWithOffCeiling::CParamValueToTextWithOffCeiling(double limit,
                                                                 const char* printfFormat,
                                                                 const char* offText,
                                                                 bool hasValueSuffix,
                                                                 const char* valueTemplate)
    : CParamValueToTextWithOff(limit, printfFormat, offText, hasValueSuffix, valueTemplate)
{
}

IParamValueToText* CParamValueToTextWithOffCeiling::Clone() const
{
    return new CParamValueToTextWithOffCeiling(*this);
}

bool CParamValueToTextWithOffCeiling::IsOff(double value) const
{
    // The raw value is tested, not the rounded one: with limit 100, 99.99 is still formatted and
    // "%.1f" writes 100.0.
    return value >= GetLimit();
}

} // namespace Mirren::DataModel::Objects
