// Shows a word such as "100+" at and above a limit: a range's open top.
#include "Mirren/DataModel/ParamValueToTextWithOffCeiling.h"

namespace Mirren::DataModel::Objects
{

CParamValueToTextWithOffCeiling::CParamValueToTextWithOffCeiling(double limit,
                                                                 const char* printfFormat,
                                                                 const char* offText,
                                                                 bool hasValueSuffix,
                                                                 const char* valueTemplate)
    : CParamValueToText(printfFormat, hasValueSuffix, valueTemplate), offText(offText), limit(limit)
{
}

void CParamValueToTextWithOffCeiling::ValueToText(double value, char** text) const
{
    if (text == nullptr)
        return;
    if (value >= limit)
    {
        *text = offText.Duplicate();
        return;
    }
    CParamValueToText::ValueToText(value, text);
}

bool CParamValueToTextWithOffCeiling::TextToValue(const char* text, double* value) const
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

IParamValueToText* CParamValueToTextWithOffCeiling::Clone() const
{
    return new CParamValueToTextWithOffCeiling(*this);
}

} // namespace Mirren::DataModel::Objects
