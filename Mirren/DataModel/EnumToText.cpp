// Parameter text of enumerations: names by index, and names or numbers read back.
#include "Mirren/DataModel/EnumToText.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Core/StringTokenizer.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

namespace Mirren::DataModel::Objects
{

namespace
{

constexpr const char* kDefaultOutOfBoundsText = "Out Of Bounds";
constexpr char kNameSeparator = ';';
constexpr int kDecimalBase = 10;
constexpr double kRoundingHalf = 0.5;

// The value rounded half away from zero; false when it is NaN or beyond the int32 range.
[[nodiscard]] bool RoundToInt32(double value, int64_t& rounded) noexcept
{
    // Shifting by a half and then truncating rounds both signs away from zero: 2.5 becomes 3 and
    // -2.5 becomes -3.
    const double shifted = std::trunc(value < 0.0 ? value - kRoundingHalf : value + kRoundingHalf);
    // NaN fails both comparisons. The test must precede the cast, which is undefined for numbers
    // that int64 cannot hold.
    const bool isInRange = shifted >= std::numeric_limits<int32_t>::min() &&
                           shifted <= std::numeric_limits<int32_t>::max();
    if (!isInRange)
        return false;
    rounded = static_cast<int64_t>(shifted);
    return true;
}

} // namespace

CEnumToText::CEnumToText(const char* list, int32_t offset, bool isReadingRealNumbers)
    : isReadingRealNumbers(isReadingRealNumbers), outOfBoundsText(kDefaultOutOfBoundsText)
{
    SetItems(list, offset);
}

void CEnumToText::ValueToText(double value, char** text) const
{
    if (text == nullptr)
        return;
    int64_t rounded = 0;
    if (RoundToInt32(value, rounded))
    {
        // Computed in 64 bits, so no pair of int32 value and offset overflows. For "Off;On" with
        // offset 1, value 2 gives index 1, "On", while value 0 gives -1 and the out-of-bounds
        // text.
        const int64_t index = rounded - offset;
        if (index >= 0 && index < names->GetCount())
        {
            *text = (*names)[static_cast<int>(index)].Duplicate();
            return;
        }
    }
    *text = outOfBoundsText.Duplicate();
}

bool CEnumToText::TextToValue(const char* text, double* value) const
{
    if (text == nullptr || value == nullptr)
        return false;
    // Names win over numbers: with the list "1;2" and offset 0, the text "1" reads as 0, its
    // index.
    const int index = FindName(text);
    if (index < 0)
        return ReadNumber(text, value);
    *value = static_cast<double>(index) + offset;
    return true;
}

IParamValueToText* CEnumToText::Clone() const
{
    // The copy shares the name list; a later SetItems on either converter replaces only that
    // converter's pointer.
    return new CEnumToText(*this);
}

void CEnumToText::SetItems(const char* list, int32_t newOffset)
{
    const Core::CCharString source(list);
    Core::CStringTokenizer tokenizer(source, kNameSeparator);
    // Filled aside and published only when complete, because clones may still hold the current
    // list.
    auto newNames = std::make_shared<CNames>();
    for (tokenizer.First(); !tokenizer.IsDone(); tokenizer.Next())
    {
        newNames->SetCount(newNames->GetCount() + 1, false);
        (*newNames)[newNames->GetCount() - 1] = tokenizer.GetToken();
    }
    // The copies that share the old list keep it.
    names = std::move(newNames);
    offset = newOffset;
}

int CEnumToText::FindName(const char* text) const
{
    Core::CCharString wanted(text);
    if (!isCaseSensitive)
        Core::StringToUpper(wanted.GetData());
    Core::CCharString name;
    for (int index = 0; index < names->GetCount(); ++index)
    {
        // Upper-casing works in place, so it is done on a copy; the shared list must keep its
        // spelling for ValueToText.
        name = (*names)[index];
        if (!isCaseSensitive)
            Core::StringToUpper(name.GetData());
        // Among duplicates the lowest index wins: "a" finds index 0 in "A;a" unless case matters.
        if (name.Equals(wanted))
            return index;
    }
    return -1;
}

// The number is the value itself: no offset is added and no range is checked, so "7" gives 7 even
// for "Off;On". On failure value is left untouched.
bool CEnumToText::ReadNumber(const char* text, double* value) const
{
    if (isReadingRealNumbers)
    {
        double number = 0.0;
        if (Core::StringToDouble(text, &number) == 0)
            return false;
        *value = number;
        return true;
    }
    int32_t number = 0;
    if (Core::StringToInt(text, &number, kDecimalBase) == 0)
        return false;
    *value = number;
    return true;
}

} // namespace Mirren::DataModel::Objects
