// The text forms of model values: a parameter's number with its unit as the user reads it, typed
// text read back within the parameter's range, and the description name that stands for the
// values that have no text form.
#pragma once

namespace Mirren::Core
{
template<typename T>
class TIValue;
}

namespace Mirren::DataModel
{
class IConstObjectInfo;
}

namespace Mirren::DataModel::Objects
{

class IConstParamInfo;

// The description's converter text for value, without the unit: a new array (new char[]), never
// null, that the caller releases with delete[]. A description left without converter writes the
// number as its type's stored form does (Mirren::Core::FormatValueByType).
[[nodiscard]] char* ValueToTextWithoutUnit(const IConstParamInfo& info, double value);

// The description's converter text for value, followed by " " and the unit when the description
// has a unit and the text is a number, not a converter's off word ("Off", a dash): a new array
// (new char[]), never null, that the caller releases with delete[]. A
// description left without converter writes the number as its type's stored form does
// (Mirren::Core::FormatValueByType).
[[nodiscard]] char* ValueToTextWithUnit(const IConstParamInfo& info, double value);

// Reads text with the description's converter and limits the number to the description's range
// as a clamping parameter does (LimitToRange: raised to the minimum first, then lowered to the
// maximum; a number read as NaN becomes the maximum). False, with *value unchanged,
// when the text cannot be read, when text or value is null, or when the description has no
// converter.
[[nodiscard]] bool ReadParamValueFromText(const IConstParamInfo& info, const char* text,
                                          double* value);

// What a parameter value does with typed text: the number read as ReadParamValueFromText does is
// set on value; a text that cannot be read changes nothing and gives false.
bool SetParamValueFromText(const IConstParamInfo& info, const char* text,
                           Core::TIValue<double>& value);

// A new array (new char[]) holding the description's name, which the caller releases with
// delete[]: the text of curves, surfaces and custom properties.
[[nodiscard]] char* GetTextCopy(const IConstObjectInfo& info);

} // namespace Mirren::DataModel::Objects
