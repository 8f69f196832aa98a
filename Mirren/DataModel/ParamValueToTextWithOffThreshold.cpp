// Shows a word such as "Off" at and below a limit: a level fader's bottom.
#include "Mirren/DataModel/ParamValueToTextWithOffThreshold.h"

namespace Mirren::DataModel::Objects
{

CParamValueToTextWithOffThreshold::CParamValueToTextWithOffThreshold(double limit,
                                                                     const char* printfFormat,
                                                                     const char* offText,
                                                                     bool hasValueSuffix,
                                                                     const char* valueTemplate)
    : CParamValueToText(printfFormat, hasValueSuffix, valueTemplate), offText(offText), limit(limit)
{
}

void CParamValueToTextWithOffThreshold::ValueToText(double value, char** text) const
{
    if (text == nullptr)
        return;
    // Written as a negated test so that NaN, which is never above the limit, shows the off text.
    if (!(value > limit))
    {
        *text = offText.Duplicate();
        return;
    }
    CParamValueToText::ValueToText(value, text);
}

bool CParamValueToTextWithOffThreshold::TextToValue(const char* text, double* value) const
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

IParamValueToText* CParamValueToTextWithOffThreshold::Clone() const
{
    return new CParamValueToTextWithOffThreshold(*this);
}

} // namespace Mirren::DataModel::Objects
