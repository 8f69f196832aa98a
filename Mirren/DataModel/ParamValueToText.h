// Parameter values as the text that the user and the host see, and typed text read back: the
// converter interface and the converter that fills a template with a printf-formatted number.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/EventProvider.h"

#include <cstdint>

namespace Mirren::DataModel::Objects
{

// A parameter description owns one converter; each runs on the thread of the description that
// owns it and keeps no lock. Numbers are written and read in the "C" locale whatever locale the
// process or the thread uses.
class IParamValueToText
{
public:
    // *text receives a new array (new char[]), never null, that the caller releases with
    // delete[]. Nothing happens for a null text.
    virtual void ValueToText(double value, char** text) const = 0;
    // True when a value was read from text; *value is written only then. A null text or value
    // reads nothing.
    [[nodiscard]] virtual bool TextToValue(const char* text, double* value) const = 0;
    // A new converter of the same class and settings; the caller owns it.
    [[nodiscard]] virtual IParamValueToText* Clone() const = 0;
    virtual ~IParamValueToText() {}
};

// Fills a template such as "{value} dB" with the number written by a printf format such as
// "%.2f", optionally rounded to significant digits, scaled with a unit prefix ("1.50 k"), cut of
// its trailing zeros and followed by a space. "{{" writes a single "{"; any other placeholder
// than "{value}" is written as it stands. Reading takes the leading number of the text and, with
// unit prefixes on, the prefix letter that follows it ("1.5 kHz" reads as 1500); the template's
// own text is not expected before the number.
//
// The printf format is used as given when it holds at most one conversion of a double (f, F, e,
// E, g, G, a, A, with flags, width, precision and the l modifier) beside "%%"; any other format
// would read arguments that are not there, so the number is then written with "%.1f". The number
// is cut at 511 characters.
//
// Every setter fires the change event when the setting changes; the event carries no argument.
class CParamValueToText : public IParamValueToText
{
public:
    // The value format starts empty: only SetValueFormat and SetPrintfFormat derive it.
    // Null texts read as "".
    CParamValueToText(const char* printfFormat, bool hasValueSuffix, const char* valueTemplate);
    // Takes the template, the printf format, the unit prefix flag, the significant digits and
    // both flags; starts with an empty value format and a change event of its own, without
    // listeners.
    CParamValueToText(const CParamValueToText& other);
    CParamValueToText& operator=(const CParamValueToText&) = delete;
    ~CParamValueToText() override = default;

    void ValueToText(double value, char** text) const override;
    [[nodiscard]] bool TextToValue(const char* text, double* value) const override;
    [[nodiscard]] IParamValueToText* Clone() const override;

    // The number alone, as it replaces "{value}" (without the template around it); text is
    // replaced.
    void FormatValue(double value, Core::CCharString& text) const;

    // Never null.
    [[nodiscard]] const char* GetPrintfFormat() const noexcept { return printfFormat.c_str(); }
    // The part of the printf format between "%" and the conversion letter (".2" of "%.2f");
    // never null.
    [[nodiscard]] const char* GetValueFormat() const noexcept { return valueFormat.c_str(); }
    [[nodiscard]] Core::IEventProvider& GetChangedEvent() noexcept { return changedEvent; }

    // ".2" makes the printf format "%.2f"; a null, empty or invalid value format is taken as ""
    // and makes it "%.1f". Nothing happens when the value format stays the same.
    void SetValueFormat(const char* newValueFormat);
    // Stores the format as given (null reads as ""); the value format becomes the text between
    // its first and last characters when it has at least 3 ("%5.1f" gives "5.1"), else "", and
    // "" when that text is no valid value format. Nothing happens when the format stays the same.
    void SetPrintfFormat(const char* newPrintfFormat);
    // True for null, "" and texts made only of ".#+- " and digits.
    [[nodiscard]] static bool IsValidValueFormat(const char* text) noexcept;
    void SetValueSuffix(bool newHasValueSuffix);
    // 0 or less turns the rounding off.
    void SetSignificantDigits(int32_t numDigits);
    void SetDropTrailingZeros(bool isDropping);
    void SetAddSpaceAfterValue(bool isAdding);

private:
    void ExpandTemplate(double value, Core::CCharString& text) const;
    void DropTrailingZeros(Core::CCharString& number) const;

    Core::CCharString valueTemplate;
    Core::CCharString printfFormat;
    Core::CCharString valueFormat;
    bool hasValueSuffix;
    Core::CEventProvider changedEvent;
    int32_t significantDigits = -1;
    bool isDroppingTrailingZeros = false;
    bool isAddingSpaceAfterValue = false;
};

// value rounded to numDigits significant digits counted from the digit at 10^trunc(log10(value)
// + 1) - 1, halves up for the magnitude: 123.456 gives 123 with 3 digits, but 0.012345 gives
// 0.012, since below 0.1 the count starts at the first decimal. Negative values give the negated
// result for their magnitude; 0, NaN and infinities come back unchanged. numDigits 0 or less
// rounds to a whole number. A product too large for a 64-bit integer is left unrounded.
[[nodiscard]] double RoundToSignificantDigits(double value, int32_t numDigits) noexcept;

} // namespace Mirren::DataModel::Objects
