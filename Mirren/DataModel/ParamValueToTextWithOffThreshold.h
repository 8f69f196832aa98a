// Parameter text that shows a word such as "Off" at and below a limit: a level fader's bottom.
#pragma once

#include "Mirren/DataModel/ParamValueToTextWithOff.h"

namespace Mirren::DataModel::Objects
{

// The off text for values that are not above the limit (NaN included), the converter's text
// otherwise. The off text, typed exactly (case-sensitive), reads as the limit.
class CParamValueToTextWithOffThreshold : public CParamValueToTextWithOff
{
public:
    // Null texts read as "".
    CParamValueToTextWithOffThreshold(double limit, const char* printfFormat, const char* offText,
                                      bool hasValueSuffix, const char* valueTemplate);
    // The base settings as the base copy takes them, the off text and the limit.
    CParamValueToTextWithOffThreshold(const CParamValueToTextWithOffThreshold& other) = default;
    ~CParamValueToTextWithOffThreshold() override = default;

    [[nodiscard]] IParamValueToText* Clone() const override;

protected:
    [[nodiscard]] bool IsOff(double value) const override;
};

} // namespace Mirren::DataModel::Objects
