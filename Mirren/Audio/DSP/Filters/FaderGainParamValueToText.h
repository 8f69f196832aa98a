// The text of a fader's linear gain: decibels with one decimal and a sign, and "-oo" for
// silence.
#pragma once

#include "Mirren/DataModel/ParamValueToText.h"

namespace Mirren::Audio::DSP::Filters
{

// Values at or below 0, and gains below -120 dB, read "-oo"; any other value its gain in dB
// ("+0.0", "-6.0"). Reading takes exactly "-oo" as 0 and any other text as a number of dB.
// Owned by the fader's parameter description, on that description's thread.
class CFaderGainParamValueToText : public DataModel::Objects::CParamValueToText
{
public:
    CFaderGainParamValueToText();
    CFaderGainParamValueToText(const CFaderGainParamValueToText& other) = default;
    CFaderGainParamValueToText& operator=(const CFaderGainParamValueToText&) = delete;
    ~CFaderGainParamValueToText() override = default;

    void ValueToText(double value, char** text) const override;
    // Exactly "-oo" (case-sensitive, nothing around it) gives 0; a number n of dB gives
    // FromdB(n); false, with *value untouched, when the text is neither.
    [[nodiscard]] bool TextToValue(const char* text, double* value) const override;
    [[nodiscard]] IParamValueToText* Clone() const override
    {
        return new CFaderGainParamValueToText(*this);
    }
};

} // namespace Mirren::Audio::DSP::Filters
