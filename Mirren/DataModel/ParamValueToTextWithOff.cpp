// Swaps the values on the off side of a limit for a word, and reads that word back as the limit.
#include "Mirren/DataModel/ParamValueToTextWithOff.h"

namespace Mirren::DataModel::Objects
{

CParamValueToTextWithOff::CParamValueToTextWithOff(double limit, const char* printfFormat,
                                                   const char* offText, bool hasValueSuffix,
                                                   const char* valueTemplate)
    : CParamValueToText(printfFormat, hasValueSuffix, valueTemplate), offText(offText), limit(limit)
{
}

void CParamValueToTextWithOff::ValueToText(double value, char** text) const
{
    if (text == nullptr)
        return;
    if (IsOff(value))
    {
        *text = offText.Duplicate();
        return;
    }
    CParamValueToText::ValueToText(value, text);
}

bool CParamValueToTextWithOff::TextToValue(const char* text, double* value) const
{
    if (text == nullptr || value == nullptr)
        return false;
    if (offText.Equals(text))
    {
        *value = limit;
        return true;
    }
    return CParamValueToText::TextToValue(text, value);
}

} // namespace Mirren::DataModel::Objects
