// The enumeration text of a parameter rebuilt from a list of names whenever the list changes.
#include "Mirren/DataModel/ParamTextEnumValueBuilderString.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <cmath>
#include <limits>

namespace Mirren::DataModel::Objects
{

namespace
{

// Derives a description's converter and maximum from a list of names. Storing a text runs Rebuild,
// which fills enumToText, installs it and sets the maximum; these writes can raise the
// description's changed event, which comes back through OnTargetChanged. The stored offset stops
// that return path and tells a moved minimum from other changes. Once target is null, Rebuild does
// nothing.
constexpr char kEnumNameSeparator = ';';

// The minimum rounded half away from zero, as the value of the first name. A minimum beyond the
// 32-bit range is held at its end and a NaN gives 0, so that no conversion overflows.
[[nodiscard]] int32_t RoundedMinimum(const IConstParamInfo& info)
{
    const double min = info.GetMin();
    if (std::isnan(min))
        return 0;
    // Truncation after adding or subtracting a half rounds ties outward: 2.5 becomes 3 and -2.5
    // becomes -3.
    const double rounded = std::trunc(min >= 0.0 ? min + 0.5 : min - 0.5);
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    if (rounded <= kLowest)
        return std::numeric_limits<int32_t>::min();
    if (rounded >= kHighest)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

[[nodiscard]] bool IsEmptyText(const char* text)
{
    return text == nullptr || *text == '\0';
}

// Counted in 64 bits so that Rebuild can add an offset near the 32-bit limit without overflow.
[[nodiscard]] int64_t CountSeparators(const char* text)
{
    int64_t count = 0;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c)
    {
        if (*c == kEnumNameSeparator)
            ++count;
    }
    return count;
}

} // namespace

CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo* target,
                                                                   IParamValueToText* fallback)
    : CCaptureString(nullptr), enumToText(nullptr, 0, false), fallback(fallback), target(target),
      targetListener(this, &CParamTextEnumValueBuilderString::OnTargetChanged)
{
    if (target == nullptr)
        return;
    // The member of the same name already owns the converter, so the description must not take
    // ownership as well.
    if (fallback != nullptr)
        target->SetValueToText(fallback, false);
    target->GetChangedEvent().AddListener(targetListener);
}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString()
{
    // Runs before the members are destroyed, because Disconnect may still clone enumToText or the
    // fallback.
    Disconnect();
}

void CParamTextEnumValueBuilderString::SetCaseSensitive(bool isCaseSensitive)
{
    enumToText.SetCaseSensitive(isCaseSensitive);
}

void CParamTextEnumValueBuilderString::SetOutOfBoundsText(const char* text)
{
    enumToText.SetOutOfBoundsText(text);
    Rebuild();
}

void CParamTextEnumValueBuilderString::Disconnect()
{
    if (target == nullptr)
        return;
    IParamInfo* const released = target;
    // Target is cleared and the listener removed before the converter is replaced: that
    // replacement can notify, and OnTargetChanged uses target without a null check.
    target = nullptr;
    released->GetChangedEvent().RemoveListener(targetListener);
    // The description would otherwise keep pointing at converters that die with the builder.
    const IParamValueToText* const installed = released->GetValueToText();
    // A converter that someone else installed is left alone. The null test matters when there is
    // no fallback: a description without converter would otherwise match the null fallback and
    // Clone would be called on null.
    if (installed == &enumToText || (installed != nullptr && installed == fallback.get()))
        released->SetValueToText(installed->Clone(), true);
}

void CParamTextEnumValueBuilderString::StoreValue(const char* text)
{
    // The text is stored first because Rebuild reads it back through GetValue.
    CCaptureString::StoreValue(text);
    Rebuild();
}

void CParamTextEnumValueBuilderString::Rebuild()
{
    if (target == nullptr)
        return;
    const char* const text = GetValue();
    offset = RoundedMinimum(*target);
    enumToText.SetItems(text, offset);
    if (IsEmptyText(text) && fallback != nullptr)
    {
        target->SetValueToText(fallback.get(), false);
        return;
    }
    target->SetValueToText(&enumToText, false);
    // This is the value of the last name: "Off;Low;High" has two separators, so a minimum of 5
    // gives a maximum of 7.
    target->SetMax(static_cast<double>(CountSeparators(text) + offset));
}

void CParamTextEnumValueBuilderString::OnTargetChanged()
{
    const int32_t newOffset = RoundedMinimum(*target);
    // Only the rounded minimum counts: a move from 0.2 to 0.4 stays at 0 and leaves the names as
    // they are.
    if (newOffset == offset)
        return;
    offset = newOffset;
    enumToText.SetItems(GetValue(), offset);
}

} // namespace Mirren::DataModel::Objects
