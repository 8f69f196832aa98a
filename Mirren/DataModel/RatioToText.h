// Ratios as the text a compressor shows: "4.0:1" for a value of 0.25, "1:4.0" for 4, "oo:1" for
// an infinite ratio stored as 0.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/ParamValueToText.h"

namespace Mirren::DataModel::Objects
{

// Values below 1 show their inverse before ":1", 1 shows "1:1", values above 1 and negative
// values show "1:" and the value, 0 and NaN show "oo:1"; the number is written by the number
// format (as CParamValueToText's printf format is, in the "C" locale). Reading takes "oo..." as
// 0, "a:b" as b / a when a is not 0, and otherwise one plain number, which isInvertingPlainNumbers
// turns into its inverse when it is above 1 (a typed 4 then means 4:1).
class CRatioToText : public IParamValueToText
{
public:
    // A null format reads as "".
    CRatioToText(const char* numberFormat, bool isInvertingPlainNumbers);
    CRatioToText(const CRatioToText&) = default;
    CRatioToText& operator=(const CRatioToText&) = delete;
    ~CRatioToText() override = default;

    void ValueToText(double value, char** text) const override;
    [[nodiscard]] bool TextToValue(const char* text, double* value) const override;
    [[nodiscard]] IParamValueToText* Clone() const override;

private:
    [[nodiscard]] bool ReadPair(const char* text, double* value) const;
    [[nodiscard]] bool ReadPlainNumber(const char* text, double* value) const;

    Core::CCharString numberFormat;
    bool isInvertingPlainNumbers;
};

} // namespace Mirren::DataModel::Objects
