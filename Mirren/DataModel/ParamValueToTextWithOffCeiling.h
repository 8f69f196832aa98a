// Parameter text that shows a word such as "100+" at and above a limit: a range's open top.
#pragma once

#include "Mirren/DataModel/ParamValueToTextWithOff.h"

namespace Mirren::DataModel::Objects
{

// The off text for values at or above the limit, the converter's text otherwise (NaN included).
// The off text, typed exactly (case-sensitive), reads as the limit.
class CParamValueToTextWithOffCeiling : public CParamValueToTextWithOff
{
public:
    // Null texts read as "".
    CParamValueToTextWithOffCeiling(double limit, const char* printfFormat, const char* offText,
                                    bool hasValueSuffix, const char* valueTemplate);
    // The base settings as the base copy takes them, the off text and the limit.
    CParamValueToTextWithOffCeiling(const CParamValueToTextWithOffCeiling& other) = default;
    ~CParamValueToTextWithOffCeiling() override = default;

    [[nodiscard]] IParamValueToText* Clone() const override;

protected:
    [[nodiscard]] bool IsOff(double value) const override;
};

} // namespace Mirren::DataModel::Objects
