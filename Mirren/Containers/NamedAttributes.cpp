// The attribute set, its walks, the typed reading of values and the expansion of variables.
#include "Mirren/Containers/NamedAttributes.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/NumberText.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Core/StringHash.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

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
// A variable's name shorter than this is looked up from a buffer on the stack.
constexpr std::size_t kShortNameBytes = 64;
// An expansion reserves the text's length (up to the cap) and this much for what the values add.
constexpr std::size_t kMaxReservedBytes = 4096;
constexpr int kReservedValueBytes = 32;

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

void IConstNamedAttributes::VisitAttributes(CVisit visit, void* context) const
{
    const std::unique_ptr<IConstValueIterator<const char*>> names(CreateNamesIterator());
    const std::unique_ptr<IConstValueIterator<const char*>> values(CreateValuesIterator());
    if (names == nullptr || values == nullptr)
        return;
    names->First();
    values->First();
    while (!names->IsDone() && !values->IsDone())
    {
        visit(context, names->GetCurrent(), values->GetCurrent());
        names->Next();
        values->Next();
    }
}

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
    Core::CCharString expanded;
    bool isReplaced = false;
    (void)ExpandDelimitedVariablesInto(text.c_str(), delimiter, std::numeric_limits<int64_t>::max(),
                                       expanded, isReplaced);
    if (!isReplaced)
        return false;
    text = std::move(expanded);
    return true;
}

int64_t IConstNamedAttributes::ExpandDelimitedVariablesInto(const char* text, char delimiter,
                                                            int64_t maxBytes,
                                                            Core::CCharString& expanded,
                                                            bool& isReplaced) const
{
    isReplaced = false;
    expanded.Clear(false);
    if (text == nullptr)
        return 0;
    // The terminator is not part of the text: a zero delimiter delimits nothing.
    const char* opening = delimiter != 0 ? std::strchr(text, delimiter) : nullptr;
    if (opening == nullptr)
        return static_cast<int64_t>(std::strlen(text));
    // Past maxBytes the result is only counted.
    int64_t length = 0;
    const auto put = [&](const char* bytes, std::size_t count)
    {
        length += static_cast<int64_t>(count);
        if (length <= maxBytes)
            expanded.Append(bytes, static_cast<int>(count), false);
    };
    // Most names fit the short buffer; a longer one is copied out.
    std::array<char, kShortNameBytes> shortName;
    Core::CCharString longName;
    const auto lookUp = [&](const char* from, std::size_t nameLength) -> const char*
    {
        if (nameLength == 0)
            return nullptr;
        if (nameLength < shortName.size())
        {
            std::memcpy(shortName.data(), from, nameLength);
            shortName[nameLength] = 0;
            return GetValue(shortName.data());
        }
        longName.AssignBytes(from, static_cast<int>(nameLength), false);
        return GetValue(longName.c_str());
    };
    expanded.Reserve(static_cast<int>(std::min(std::strlen(text), kMaxReservedBytes)) +
                         kReservedValueBytes,
                     false);
    const char* copiedUpTo = text;
    const char* closing = std::strchr(opening + 1, delimiter);
    while (closing != nullptr)
    {
        const char* value = lookUp(opening + 1, static_cast<std::size_t>(closing - opening - 1));
        if (value != nullptr)
        {
            // Right after a replaced name the opening delimiter is the one already consumed.
            if (opening > copiedUpTo)
                put(copiedUpTo, static_cast<std::size_t>(opening - copiedUpTo));
            put(value, std::strlen(value));
            copiedUpTo = closing + 1;
            isReplaced = true;
        }
        // The delimiter that closes one name opens the next candidate.
        opening = closing;
        closing = std::strchr(opening + 1, delimiter);
    }
    put(copiedUpTo, std::strlen(copiedUpTo));
    return length;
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

// The attributes in the order they were first set, each in one block of its own (its name, then
// its value when that fits), with a hash index once there are more than a few: most sets are an
// element's handful of attributes, copied and looked up far more often than they grow.
struct CNamedAttributes::CValueMap
{
    // Up to this many attributes a lookup compares the names one by one; beyond, the index.
    static constexpr std::size_t kMostScanned = 8;
    static constexpr std::size_t kFirstRoom = 8;

    struct CEntry
    {
        // The name and its terminator, then room for a value of up to valueRoom bytes with its
        // terminator. Never moves while the attribute exists, so a name handed out stays valid.
        std::unique_ptr<char[]> block;
        // A value too long for the block's room, in a block of its own.
        std::unique_ptr<char[]> longValue;
        // Null (no value), the block's room or longValue.
        char* value = nullptr;
        std::size_t hash = 0;
        std::size_t valueRoom = 0;

        [[nodiscard]] const char* GetName() const noexcept { return block.get(); }
    };

    std::vector<CEntry> entries;
    // Open addressing over a power-of-two number of slots, each 0 (empty) or an entry's index + 1;
    // empty while the entries are few enough to scan.
    std::vector<uint32_t> slots;

    // One walk over the attributes in their order handing out either the names or the values: both
    // walks of a set go the same way, which keeps names and values in step.
    class CEntryIterator : public virtual IConstValueIterator<const char*>
    {
    public:
        using CEntries = std::vector<CEntry>;
        CEntryIterator(const CEntries& entries, bool isNames) : entries(entries), isNames(isNames)
        {
        }

        [[nodiscard]] bool IsDone() const override { return current >= entries.size(); }
        void MoveToEnd() override { current = entries.size(); }
        void First() override { current = 0; }
        void Next() override
        {
            if (!IsDone())
                ++current;
        }
        [[nodiscard]] const char* GetCurrent() const override
        {
            return isNames ? entries[current].GetName() : entries[current].value;
        }

    private:
        const CEntries& entries;
        std::size_t current = 0;
        bool isNames;
    };

    [[nodiscard]] static std::size_t Hash(const char* name) noexcept
    {
        return Core::CStringHash()(name);
    }

    // The entry's index, or -1.
    [[nodiscard]] std::ptrdiff_t Find(const char* name) const noexcept
    {
        if (slots.empty())
        {
            for (std::size_t index = 0; index < entries.size(); ++index)
            {
                const char* entryName = entries[index].GetName();
                if (entryName[0] == name[0] && std::strcmp(entryName, name) == 0)
                    return static_cast<std::ptrdiff_t>(index);
            }
            return -1;
        }
        const std::size_t hash = Hash(name);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask)
        {
            const uint32_t held = slots[slot];
            if (held == 0)
                return -1;
            const CEntry& entry = entries[held - 1];
            if (entry.hash == hash && std::strcmp(entry.GetName(), name) == 0)
                return static_cast<std::ptrdiff_t>(held - 1);
        }
    }

    // After entries were removed or copied in: the index as the entries now stand.
    void Reindex()
    {
        slots.clear();
        if (entries.size() <= kMostScanned)
            return;
        // At most half the slots held, so that a probe ends soon.
        std::size_t count = 16;
        while (count < entries.size() * 2)
            count *= 2;
        slots.assign(count, 0);
        for (std::size_t index = 0; index < entries.size(); ++index)
            Place(index);
    }

    void Place(std::size_t index) noexcept
    {
        const std::size_t mask = slots.size() - 1;
        std::size_t slot = entries[index].hash & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = static_cast<uint32_t>(index + 1);
    }

    // A new attribute after the others, its hash already known; the caller made sure the name is
    // new.
    // isIndexed false leaves the index to a Reindex after the last.
    void Add(const char* name, std::size_t nameLength, std::size_t hash, const char* value,
             bool isIndexed = true)
    {
        const std::size_t valueLength = value == nullptr ? 0 : std::strlen(value);
        CEntry entry;
        entry.hash = hash;
        entry.valueRoom = value == nullptr ? 0 : valueLength + 1;
        entry.block.reset(new char[nameLength + 1 + entry.valueRoom]);
        std::memcpy(entry.block.get(), name, nameLength + 1);
        if (value != nullptr)
        {
            entry.value = entry.block.get() + nameLength + 1;
            std::memcpy(entry.value, value, valueLength + 1);
        }
        // Room for an element's usual handful of attributes at once.
        if (entries.capacity() == 0)
            entries.reserve(kFirstRoom);
        entries.push_back(std::move(entry));
        if (!isIndexed)
            return;
        if (slots.empty() ? entries.size() > kMostScanned : entries.size() * 2 > slots.size())
            Reindex();
        else if (!slots.empty())
            Place(entries.size() - 1);
    }

    // A present attribute's new value, which may be any text of this set, its own included.
    static void Replace(CEntry& entry, const char* value)
    {
        if (value == nullptr)
        {
            entry.value = nullptr;
            entry.longValue.reset();
            return;
        }
        const std::size_t length = std::strlen(value);
        if (length < entry.valueRoom)
        {
            // Within the block's room: the old value may be the source, so it is moved over.
            char* room = entry.block.get() + std::strlen(entry.block.get()) + 1;
            std::memmove(room, value, length + 1);
            entry.value = room;
            entry.longValue.reset();
            return;
        }
        std::unique_ptr<char[]> copy(new char[length + 1]);
        std::memcpy(copy.get(), value, length + 1);
        entry.longValue = std::move(copy);
        entry.value = entry.longValue.get();
    }

    // Every entry of other after this set's own, whose names other does not hold.
    void AppendCopies(const CValueMap& other)
    {
        entries.reserve(entries.size() + other.entries.size());
        for (const CEntry& source : other.entries)
            Add(source.GetName(), std::strlen(source.GetName()), source.hash, source.value, false);
        Reindex();
    }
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
    const std::ptrdiff_t found = values->Find(name);
    return found < 0 ? nullptr : values->entries[static_cast<std::size_t>(found)].value;
}

IConstValueIterator<const char*>* CNamedAttributes::CreateNamesIterator() const
{
    return new CValueMap::CEntryIterator(values->entries, true);
}

IConstValueIterator<const char*>* CNamedAttributes::CreateValuesIterator() const
{
    return new CValueMap::CEntryIterator(values->entries, false);
}

void CNamedAttributes::VisitAttributes(CVisit visit, void* context) const
{
    // By index: a value set while visiting leaves the entries where they are.
    const std::vector<CValueMap::CEntry>& entries = values->entries;
    for (std::size_t index = 0; index < entries.size(); ++index)
        visit(context, entries[index].GetName(), entries[index].value);
}

void CNamedAttributes::SetValue(const char* name, const char* value)
{
    if (Core::IsNullOrEmpty(name))
        return;
    const std::ptrdiff_t found = values->Find(name);
    if (found >= 0)
    {
        CValueMap::Replace(values->entries[static_cast<std::size_t>(found)], value);
        return;
    }
    // Value may be a text of this set, which a growing list of entries does not move: each
    // attribute's texts are blocks of their own.
    values->Add(name, std::strlen(name), CValueMap::Hash(name), value);
}

void CNamedAttributes::RemoveValue(const char* name)
{
    if (name == nullptr)
        return;
    const std::ptrdiff_t found = values->Find(name);
    if (found < 0)
        return;
    values->entries.erase(values->entries.begin() + found);
    values->Reindex();
}

void CNamedAttributes::Clear()
{
    values->entries.clear();
    values->slots.clear();
}

int32_t CNamedAttributes::GetCount() const
{
    return static_cast<int32_t>(values->entries.size());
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
    // Another set of this kind: its entries as they are, without looking each name up.
    if (const auto* const same = dynamic_cast<const CNamedAttributes*>(&source);
        same != nullptr && values->entries.empty())
    {
        values->AppendCopies(*same->values);
        return;
    }
    ForEachAttribute(source,
                     [this](const char* name, const char* value) { SetValue(name, value); });
}

} // namespace Mirren::Containers
