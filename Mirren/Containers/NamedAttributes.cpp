// The attribute set, its walks, the typed reading of values and the expansion of variables.
#include "Mirren/Containers/NamedAttributes.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/NumberText.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Core/StringKeyMap.h"

#include <cstring>
#include <utility>

namespace Mirren::Containers
{
namespace
{

constexpr const char* kTrueText = "true";
constexpr const char* kFalseText = "false";
constexpr const char* kOneText = "1";
constexpr const char* kZeroText = "0";

constexpr int kDecimalBase = 10;
constexpr char kColorMark = '#';
constexpr int kHexadecimalBase = 16;
constexpr int kRedShift = 16;
constexpr int kGreenShift = 8;
constexpr int kBlueShift = 0;
constexpr unsigned long kByteMask = 0xFF;

using CTextMap = Core::TStringKeyMap<std::unique_ptr<char[]>>;
using CEntry = CTextMap::value_type;

// One walk over the map handing out either the names or the values: both walks of a set go
// through the same map in its own order, which keeps names and values in step.
class CEntryIterator : public virtual IConstValueIterator<const char*>
{
public:
    using CProjection = const char* (*)(const CEntry&);

    CEntryIterator(const CTextMap& map, CProjection projection)
        : map(map), current(map.begin()), projection(projection)
    {
    }

    [[nodiscard]] bool IsDone() const override { return current == map.end(); }
    void MoveToEnd() override { current = map.end(); }
    void First() override { current = map.begin(); }

    void Next() override
    {
        if (!IsDone())
            ++current;
    }

    [[nodiscard]] const char* GetCurrent() const override { return projection(*current); }

private:
    const CTextMap& map;
    CTextMap::const_iterator current;
    CProjection projection;
};

[[nodiscard]] const char* GetEntryName(const CEntry& entry)
{
    return entry.first.c_str();
}

[[nodiscard]] const char* GetEntryValue(const CEntry& entry)
{
    return entry.second.get();
}

// Where a number is expected, "true" and "false" stand for 1 and 0.
template<class Number>
[[nodiscard]] Number ReadTruthOrDefault(const char* value, Number defaultValue)
{
    if (Core::StringEquals(value, kTrueText))
        return 1;
    if (Core::StringEquals(value, kFalseText))
        return 0;
    return defaultValue;
}

[[nodiscard]] uint8_t GetColorByte(unsigned long rgb, int shift)
{
    return static_cast<uint8_t>((rgb >> shift) & kByteMask);
}

} // namespace

bool IConstNamedAttributes::IsValue(const char* name, const char* text) const
{
    return Core::StringEquals(GetValue(name), text);
}

bool IConstNamedAttributes::IsTrue(const char* name) const
{
    const char* value = GetValue(name);
    return Core::StringEquals(value, kTrueText) || Core::StringEquals(value, kOneText);
}

bool IConstNamedAttributes::IsFalse(const char* name) const
{
    const char* value = GetValue(name);
    return Core::StringEquals(value, kFalseText) || Core::StringEquals(value, kZeroText);
}

int32_t IConstNamedAttributes::GetIntValue(const char* name, int32_t defaultValue) const
{
    const char* value = GetValue(name);
    int32_t number = 0;
    if (Core::StringToInt(value, &number, kDecimalBase) > 0)
        return number;
    return ReadTruthOrDefault(value, defaultValue);
}

int32_t IConstNamedAttributes::GetStrictIntValue(const char* name, int32_t defaultValue) const
{
    const char* value = GetValue(name);
    const int length = Core::StringLength(value);
    int32_t number = 0;
    if (length > 0 && Core::StringToInt(value, &number, kDecimalBase) == length)
        return number;
    return ReadTruthOrDefault(value, defaultValue);
}

double IConstNamedAttributes::GetDoubleValue(const char* name, double defaultValue) const
{
    const char* value = GetValue(name);
    double number = 0.0;
    if (Core::StringToDouble(value, &number) > 0)
        return number;
    return ReadTruthOrDefault(value, defaultValue);
}

double IConstNamedAttributes::GetStrictDoubleValue(const char* name, double defaultValue) const
{
    const char* value = GetValue(name);
    double number = 0.0;
    // An empty value converts to 0.0 having consumed all of its zero bytes.
    if (value != nullptr && Core::StringToDouble(value, &number) == Core::StringLength(value))
        return number;
    return ReadTruthOrDefault(value, defaultValue);
}

float IConstNamedAttributes::GetFloatValue(const char* name, float defaultValue) const
{
    // IEEE narrowing: beyond the float range the result is an infinity of the same sign.
    return static_cast<float>(GetDoubleValue(name, static_cast<double>(defaultValue)));
}

Core::CColor IConstNamedAttributes::GetColorValue(const char* name,
                                                  const Core::CColor& defaultColor) const
{
    const char* value = GetValue(name);
    const int markIndex = Core::StringFindChar(value, kColorMark, 0);
    if (markIndex < 0)
        return defaultColor;
    const char* digits = value + markIndex + 1;
    const char* end = digits;
    const unsigned long rgb = Core::ParseUnsignedLongInCLocale(digits, &end, kHexadecimalBase);
    if (end == digits)
        return defaultColor;
    Core::CColor color = defaultColor;
    color.red = GetColorByte(rgb, kRedShift);
    color.green = GetColorByte(rgb, kGreenShift);
    color.blue = GetColorByte(rgb, kBlueShift);
    return color;
}

void IConstNamedAttributes::CopyWithPrefix(INamedAttributes& target, const char* prefix) const
{
    // Names cut short may be new to the target; when the target is this set they would be
    // inserted into the map being walked, so the walk goes over a copy.
    if (static_cast<const IConstNamedAttributes*>(&target) == this)
    {
        const CNamedAttributes copy(*this);
        copy.CopyWithPrefix(target, prefix);
        return;
    }
    const int prefixLength = Core::StringLength(prefix);
    ForEachAttribute(*this,
                     [&target, prefix, prefixLength](const char* name, const char* value)
                     {
                         if (prefixLength == 0)
                         {
                             target.SetValue(name, value);
                             return;
                         }
                         if (name != nullptr && std::strncmp(name, prefix, prefixLength) == 0)
                             target.SetValue(name + prefixLength, value);
                     });
}

bool IConstNamedAttributes::ExpandDelimitedVariables(Core::CCharString& text, char delimiter) const
{
    // The terminator is not part of the text: a zero delimiter delimits nothing.
    if (delimiter == 0)
        return false;
    int opening = text.FindChar(delimiter);
    if (opening < 0)
        return false;
    const char* bytes = text.c_str();
    Core::CCharString expanded;
    Core::CCharString name;
    int copiedUpTo = 0;
    bool isReplaced = false;
    int closing = text.FindChar(delimiter, opening + 1);
    while (closing >= 0)
    {
        const int nameLength = closing - opening - 1;
        name.AssignBytes(bytes + opening + 1, nameLength, false);
        const char* value = nameLength > 0 ? GetValue(name.c_str()) : nullptr;
        if (value != nullptr)
        {
            // Right after a replaced name the opening delimiter is the one already consumed.
            if (opening > copiedUpTo)
                expanded.Append(bytes + copiedUpTo, opening - copiedUpTo, false);
            expanded.Append(value, false);
            copiedUpTo = closing + 1;
            isReplaced = true;
        }
        // The delimiter that closes one name opens the next candidate.
        opening = closing;
        closing = text.FindChar(delimiter, opening + 1);
    }
    if (!isReplaced)
        return false;
    expanded.Append(bytes + copiedUpTo, false);
    text = std::move(expanded);
    return true;
}

bool IConstNamedAttributes::ExpandAttributeVariables(INamedAttributes& target, char delimiter) const
{
    bool isChanged = false;
    Core::CCharString text;
    // Setting a present name adds nothing, so the walk over the target stays valid.
    ForEachAttribute(
        target,
        [this, &target, delimiter, &text, &isChanged](const char* name, const char* value)
        {
            text.Assign(value, false);
            if (!ExpandDelimitedVariables(text, delimiter))
                return;
            target.SetValue(name, text.c_str());
            isChanged = true;
        });
    return isChanged;
}

struct CNamedAttributes::CValueMap : public CTextMap
{
};

CNamedAttributes::CNamedAttributes() : values(std::make_unique<CValueMap>()) {}

CNamedAttributes::CNamedAttributes(const IConstNamedAttributes& source) : CNamedAttributes()
{
    CopyAttributes(source);
}

CNamedAttributes::~CNamedAttributes() = default;

CNamedAttributes::CNamedAttributes(const CNamedAttributes& other)
    : CNamedAttributes(static_cast<const IConstNamedAttributes&>(other))
{
}

CNamedAttributes& CNamedAttributes::operator=(const CNamedAttributes& other)
{
    CopyFrom(other);
    return *this;
}

const char* CNamedAttributes::GetValue(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = Core::FindText(*values, name);
    return found == values->end() ? nullptr : found->second.get();
}

IConstValueIterator<const char*>* CNamedAttributes::CreateNamesIterator() const
{
    return new CEntryIterator(*values, GetEntryName);
}

IConstValueIterator<const char*>* CNamedAttributes::CreateValuesIterator() const
{
    return new CEntryIterator(*values, GetEntryValue);
}

void CNamedAttributes::SetValue(const char* name, const char* value)
{
    if (Core::IsNullOrEmpty(name))
        return;
    // Copied before anything is released: value may be the very text it replaces.
    std::unique_ptr<char[]> copy(Core::StringDuplicate(value));
    const auto found = Core::FindText(*values, name);
    if (found != values->end())
    {
        found->second = std::move(copy);
        return;
    }
    values->emplace(Core::CCharString(name), std::move(copy));
}

void CNamedAttributes::RemoveValue(const char* name)
{
    if (name == nullptr)
        return;
    const auto found = Core::FindText(*values, name);
    if (found != values->end())
        values->erase(found);
}

void CNamedAttributes::Clear()
{
    values->clear();
}

int32_t CNamedAttributes::GetCount() const
{
    return static_cast<int32_t>(values->size());
}

void CNamedAttributes::CopyFrom(const IConstNamedAttributes& source)
{
    if (&source == static_cast<const IConstNamedAttributes*>(this))
        return;
    Clear();
    CopyAttributes(source);
}

void CNamedAttributes::CopyAttributes(const IConstNamedAttributes& source)
{
    ForEachAttribute(source,
                     [this](const char* name, const char* value) { SetValue(name, value); });
}

} // namespace Mirren::Containers
