// Template text of a parameter: the scan of the template and the texts of its placeholders.
#include "Mirren/DataModel/ParamDataToText.h"

#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueText.h"

namespace Mirren::DataModel::Objects
{

namespace
{

// Expands the template in a single left-to-right pass. Format copies plain stretches of text and
// hands each "{...}" token to AppendPlaceholder, which looks it up in a fixed table and appends
// the matching text. Numbers go through this object's own number format, while "{text_value}" and
// "{as_string}" use the description's converter. A change of the template and a change of the
// number format both end in the same changed event.
constexpr const char* kValueTemplate = "{value}";
constexpr char kOpenBrace = '{';
constexpr char kCloseBrace = '}';

enum class EPlaceholder
{
    Value,
    Unit,
    Min,
    Max,
    Default,
    Comment,
    Name,
    DisplayName,
    // Value uses this object's number format, this one the description's converter, so the two can
    // differ for the same number: "1.00" beside a name such as "Low".
    TextValue,
    AsString,
    None,
};

struct SPlaceholderName
{
    const char* token;
    EPlaceholder placeholder;
};

// The tokens carry both braces because Format cuts them out that way. A new placeholder needs an
// enumerator, a row here and a case in AppendPlaceholder; without the row its token is copied as
// unknown text.
constexpr SPlaceholderName kPlaceholders[] = {
    {"{value}", EPlaceholder::Value},
    {"{unit}", EPlaceholder::Unit},
    {"{min}", EPlaceholder::Min},
    {"{max}", EPlaceholder::Max},
    {"{default}", EPlaceholder::Default},
    {"{comment}", EPlaceholder::Comment},
    {"{name}", EPlaceholder::Name},
    {"{display_name}", EPlaceholder::DisplayName},
    {"{text_value}", EPlaceholder::TextValue},
    {"{as_string}", EPlaceholder::AsString},
};

[[nodiscard]] EPlaceholder FindPlaceholder(const Core::CCharString& token)
{
    for (const auto& entry : kPlaceholders)
    {
        if (token.Equals(entry.token))
            return entry.placeholder;
    }
    return EPlaceholder::None;
}

// The description's converter text without the unit; the type's stored form when the
// description has no converter.
void AppendConverterText(const IConstParamInfo& info, double value, Core::CCharString& result)
{
    // The converter text is a new array that the temporary string takes over and releases.
    result.Append(Core::CCharString(ValueToTextWithoutUnit(info, value), true));
}

} // namespace

CParamDataToText::CParamDataToText(const char* printfFormat, bool unitPrefixes,
                                   const char* textTemplate)
    : numberFormat(printfFormat, unitPrefixes, kValueTemplate),
      numberFormatListener(this, &CParamDataToText::OnNumberFormatChanged),
      textTemplate(textTemplate)
{
    numberFormat.GetChangedEvent().AddListener(numberFormatListener);
}

CParamDataToText::~CParamDataToText()
{
    // The listener is declared after numberFormat and so is destroyed before it; it must be
    // unregistered while both still exist.
    numberFormat.GetChangedEvent().RemoveListener(numberFormatListener);
}

void CParamDataToText::SetTemplate(const char* newTemplate)
{
    // This also returns for the pointer that GetTemplate hands out, before the assignment could
    // overwrite the text it points to.
    if (textTemplate.Equals(newTemplate))
        return;
    textTemplate = newTemplate;
    changed.Notify();
}

void CParamDataToText::OnNumberFormatChanged()
{
    changed.Notify();
}

void CParamDataToText::Format(const TIConstCaptureObject<double, IConstParamInfo>& parameter,
                              char** text) const
{
    if (text == nullptr)
        return;
    const int length = textTemplate.GetLength();
    const char* const chars = textTemplate.c_str();
    Core::CCharString result;
    int start = 0;
    int brace = textTemplate.FindChar(kOpenBrace, 0);
    while (brace >= 0)
    {
        result.Append(chars + start, brace - start);
        // The length test keeps a "{" at the very end of the template out of this branch.
        // "{{value}" gives "{value}": one brace is written, the scan goes on behind both, and
        // "value}" follows as plain text.
        if (brace + 1 < length && chars[brace + 1] == kOpenBrace)
        {
            result.Append("{");
            start = brace + 2;
            brace = textTemplate.FindChar(kOpenBrace, start);
            continue;
        }
        // The first "}" closes the token, so "{a{value}" is a single unknown token and no number
        // is formatted for it.
        const int close = textTemplate.FindChar(kCloseBrace, brace);
        if (close < 0)
        {
            // Copied with the rest of the text once the scan ends.
            start = brace;
            break;
        }
        Core::CCharString token;
        textTemplate.GetSubString(brace, close, token);
        AppendPlaceholder(token, parameter, result);
        // The scan resumes behind the token: a "{" inside a token that is no placeholder
        // belongs to the token, which has already been copied.
        start = close + 1;
        brace = textTemplate.FindChar(kOpenBrace, start);
    }
    result.Append(chars + start, length - start);
    *text = result.Duplicate();
}

// The value, both bounds and the default share this path, so "{min} to {max}" shows the bounds in
// the same style as the value.
void CParamDataToText::AppendNumber(double value, Core::CCharString& result) const
{
    Core::CCharString number;
    numberFormat.FormatValue(value, number);
    result.Append(number);
}

void CParamDataToText::AppendPlaceholder(
    const Core::CCharString& token, const TIConstCaptureObject<double, IConstParamInfo>& parameter,
    Core::CCharString& result) const
{
    const IConstParamInfo& info = parameter.GetInfo();
    switch (FindPlaceholder(token))
    {
    case EPlaceholder::Value:
        AppendNumber(parameter.GetValue(), result);
        return;
    case EPlaceholder::Unit:
        result.Append(info.GetUnit());
        return;
    case EPlaceholder::Min:
        AppendNumber(info.GetMin(), result);
        return;
    case EPlaceholder::Max:
        AppendNumber(info.GetMax(), result);
        return;
    case EPlaceholder::Default:
        AppendNumber(info.GetDefault(), result);
        return;
    case EPlaceholder::Comment:
        result.Append(info.GetComment());
        return;
    case EPlaceholder::Name:
        result.Append(info.GetName());
        return;
    case EPlaceholder::DisplayName:
        result.Append(ReadDisplayName(info).c_str());
        return;
    case EPlaceholder::TextValue:
        AppendConverterText(info, parameter.GetValue(), result);
        return;
    case EPlaceholder::AsString:
        result.Append(Core::CCharString(ValueToTextWithUnit(info, parameter.GetValue()), true));
        return;
    case EPlaceholder::None:
        // The token still has its braces, so a misspelt "{Value}" stays visible in the result.
        result.Append(token);
        return;
    }
}

} // namespace Mirren::DataModel::Objects
