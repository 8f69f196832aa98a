// Parameter text that shows a word such as "100+" at and above a limit: a range's open top.
#pragma once

#include "Mirren/DataModel/ParamValueToText.h"

namespace Mirren::DataModel::Objects
{

// The off text for values at or above the limit, the converter's text otherwise (NaN included).
// The off text, typed exactly (case-sensitive), reads as the limit.
class CParamValueToTextWithOffCeiling : public CParamValueToText
{
public:
    // Null texts read as "".
    CParamValueToTextWithOffCeiling(double limit, const char* printfFormat, const char* offText,
                                    bool hasValueSuffix, const char* valueTemplate);
    // The base settings as the base copy takes them, the off text and the limit.
    CParamValueToTextWithOffCeiling(const CParamValueToTextWithOffCeiling& other) = default;
    ~CParamValueToTextWithOffCeiling() override = default;

    void ValueToText(double value, char** text) const override;
    [[nodiscard]] bool TextToValue(const char* text, double* value) const override;
    [[nodiscard]] IParamValueToText* Clone() const override;

private:
    Core::CCharString offText;
    double limit;
};

} // namespace Mirren::DataModel::Objects
