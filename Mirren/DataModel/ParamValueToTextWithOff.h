// Parameter text that replaces the values on one side of a limit with a word such as "Off".
#pragma once

#include "Mirren/DataModel/ParamValueToText.h"

namespace Mirren::DataModel::Objects
{

// The off text for the values that IsOff picks, the converter's text otherwise. The off text,
// typed exactly (case-sensitive), reads as the limit. The derived class says which side of the
// limit is off and makes the clones.
class CParamValueToTextWithOff : public CParamValueToText
{
public:
    void ValueToText(double value, char** text) const override;
    [[nodiscard]] bool TextToValue(const char* text, double* value) const override;
    // Whether value shows the off text: a word, which takes no unit after it.
    [[nodiscard]] bool ShowsOffText(double value) const { return IsOff(value); }

    ~CParamValueToTextWithOff() override = default;

protected:
    // Null texts read as "".
    CParamValueToTextWithOff(double limit, const char* printfFormat, const char* offText,
                             bool hasValueSuffix, const char* valueTemplate);
    // The base settings as the base copy takes them, the off text and the limit.
    CParamValueToTextWithOff(const CParamValueToTextWithOff& other) = default;

    [[nodiscard]] double GetLimit() const noexcept { return limit; }

    // Whether value shows the off text rather than a number.
    [[nodiscard]] virtual bool IsOff(double value) const = 0;

private:
    Core::CCharString offText;
    double limit;
};

} // namespace Mirren::DataModel::Objects
