// The text forms of model values, through the converter and unit of their description.
#include "Mirren/DataModel/ParamValueText.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/ParamValue.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Core/ValueInterfaces.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/ParamValueToTextWithOff.h"

namespace Mirren::DataModel::Objects
{

namespace
{

// Converts between numbers and text through a description's converter. Showing falls back to a
// format chosen by type when there is no converter, whereas reading fails without one. The
// functions that return text give the caller a new array to release, and the reading functions
// report failure by their result.
constexpr const char* kUnitSeparator = " ";

} // namespace

char* ValueToTextWithoutUnit(const IConstParamInfo& info, double value)
{
    char* converted = nullptr;
    const IParamValueToText* valueToText = info.GetValueToText();
    if (valueToText != nullptr)
        valueToText->ValueToText(value, &converted);
    else
        Core::FormatValueByType(value, &converted, info.GetType());
    // A converter may write nothing; the caller still gets a text to release.
    return converted != nullptr ? converted : Core::StringDuplicate("");
}

char* ValueToTextWithUnit(const IConstParamInfo& info, double value)
{
    // The string owns the converter's array and frees it on return, so the caller gets a separate
    // duplicate. A converted "3.5" with the unit "dB" gives "3.5 dB".
    Core::CCharString text(ValueToTextWithoutUnit(info, value), true);
    const char* unit = info.GetUnit();
    // "Off", "Unmeasured" and their like are words, not amounts: no unit follows them.
    const auto* const withOff =
        dynamic_cast<const CParamValueToTextWithOff*>(info.GetValueToText());
    // The cast gives null for other converters and for a missing one, so the unit then depends
    // only on being non-empty.
    const bool isWord = withOff != nullptr && withOff->ShowsOffText(value);
    if (!Core::IsNullOrEmpty(unit) && !isWord)
    {
        text.Append(kUnitSeparator);
        text.Append(unit);
    }
    return text.Duplicate();
}

bool ReadParamValueFromText(const IConstParamInfo& info, const char* text, double* value)
{
    const IParamValueToText* valueToText = info.GetValueToText();
    if (valueToText == nullptr || value == nullptr)
        return false;
    double number = 0.0;
    // On failure the caller's value stays untouched, since it is written only after a successful
    // reading.
    if (!valueToText->TextToValue(text, &number))
        return false;
    *value = LimitToRange(number, info);
    return true;
}

bool SetParamValueFromText(const IConstParamInfo& info, const char* text,
                           Core::TIValue<double>& value)
{
    double number = 0.0;
    // The model value is set only after a successful reading, so unreadable text never reaches
    // SetValue.
    if (!ReadParamValueFromText(info, text, &number))
        return false;
    value.SetValue(number);
    return true;
}

char* GetTextCopy(const IConstObjectInfo& info)
{
    return Core::StringDuplicate(info.GetName());
}

} // namespace Mirren::DataModel::Objects
