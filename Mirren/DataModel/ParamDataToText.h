// The text of a parameter through a template: "{name} {value} {unit}" and the like, for string
// links and parameter text widgets that show more than the bare value.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/ParamValueToText.h"

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TIConstCaptureObject;
}

namespace Mirren::DataModel::Objects
{

class IConstParamInfo;

// Fills a template with the placeholders of a parameter and its description; a placeholder is
// the whole "{...}" token, matched case-sensitively:
//   "{value}", "{min}", "{max}", "{default}": the number formatted by GetNumberFormat (its printf
//       format, significant digits, unit prefixes, trailing zeros and space; its template unused);
//   "{unit}", "{name}", "{comment}": the description's texts;
//   "{display_name}": the text of the metadata entry "display_name", else the name;
//   "{text_value}": the text of the description's own converter;
//   "{as_string}": that text followed by " " and the unit when the unit is not empty.
// "{{" writes one "{". Any other "{...}" token, and a "{" that no "}" follows, are copied as they
// stand, as is every other character.
//
// Runs on the thread of the parameter it formats; no lock.
class CParamDataToText
{
public:
    // printfFormat and unitPrefixes configure the number format (see CParamValueToText); a null
    // template reads as "".
    CParamDataToText(const char* printfFormat, bool unitPrefixes, const char* textTemplate);
    CParamDataToText(const CParamDataToText&) = delete;
    CParamDataToText& operator=(const CParamDataToText&) = delete;

    // *text receives a new array (new char[]), never null, that the caller releases with
    // delete[]. Nothing happens for a null text.
    virtual void Format(const TIConstCaptureObject<double, IConstParamInfo>& parameter,
                        char** text) const;

    // Stores a copy (null reads as "") and notifies the changed event, only when the template
    // differs from the current one.
    void SetTemplate(const char* textTemplate);
    // Never null.
    [[nodiscard]] const char* GetTemplate() const noexcept { return textTemplate.c_str(); }

    // The number format, for its setters; each change of it notifies the changed event.
    [[nodiscard]] CParamValueToText& GetNumberFormat() noexcept { return numberFormat; }
    [[nodiscard]] const CParamValueToText& GetNumberFormat() const noexcept { return numberFormat; }

    // Fires after a change of the template or of the number format.
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() noexcept { return changed; }

    virtual ~CParamDataToText();

private:
    void OnNumberFormatChanged();
    void AppendPlaceholder(const Core::CCharString& token,
                           const TIConstCaptureObject<double, IConstParamInfo>& parameter,
                           Core::CCharString& result) const;
    void AppendNumber(double value, Core::CCharString& result) const;

    CParamValueToText numberFormat;
    Core::TCommand<CParamDataToText> numberFormatListener;
    Core::CCharString textTemplate;
    Core::CEventProvider changed;
};

} // namespace Mirren::DataModel::Objects
