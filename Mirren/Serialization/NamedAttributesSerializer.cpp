// Attribute sets written as a sorted list of name and value pairs, and read back into a set.
#include "Mirren/Serialization/NamedAttributesSerializer.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/StdContainerSerializer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Mirren::Serialization
{
namespace
{

constexpr const char* kObjectName = "namedValues";
constexpr const char* kItemPrefix = "item";
constexpr const char* kNameEntry = "name";
constexpr const char* kAttributeValueEntry = "value";

// One attribute on its way into or out of a stream. A null value is an attribute without value.
struct CNamedValue
{
    Core::CCharString name;
    std::unique_ptr<char[]> value;
};

using CNamedValues = std::vector<CNamedValue>;

// The items of a set in ascending unsigned byte order of their names.
CNamedValues GetSortedItems(const Containers::IConstNamedAttributes& attributes)
{
    CNamedValues items;
    Containers::ForEachAttribute(
        attributes,
        [&items](const char* name, const char* value)
        {
            items.push_back(CNamedValue{Core::CCharString(name),
                                        std::unique_ptr<char[]>(Core::StringDuplicate(value))});
        });
    std::sort(items.begin(), items.end(),
              [](const CNamedValue& left, const CNamedValue& right)
              { return left.name.IsLess(right.name); });
    return items;
}

class CNamedValueWriter : public virtual ISerialize
{
public:
    explicit CNamedValueWriter(const CNamedValue& item) noexcept : item(item) {}

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        const bool isNameWritten = stream.WriteString(kNameEntry, item.name.c_str());
        const bool isValueWritten = stream.WriteString(kAttributeValueEntry, item.value.get());
        return isNameWritten && isValueWritten;
    }

private:
    const CNamedValue& item;
};

// A complete stream must carry both entries, and the item stays as it was when one is missing;
// an incremental one changes the entries it carries.
class CNamedValueReader : public virtual IDeSerialize
{
public:
    explicit CNamedValueReader(CNamedValue& item) noexcept : item(item) {}

    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        char* nameText = nullptr;
        const bool hasName = stream.ReadString(kNameEntry, nameText);
        Core::CCharString name(nameText, true);
        char* valueText = nullptr;
        const bool hasValue = stream.ReadString(kAttributeValueEntry, valueText);
        std::unique_ptr<char[]> value(valueText);
        if (!stream.IsIncremental() && !(hasName && hasValue))
            return false;
        if (hasName)
            item.name = std::move(name);
        if (hasValue)
            item.value = std::move(value);
        return true;
    }

private:
    CNamedValue& item;
};

} // namespace

// Each attribute is a nested object of the list.
template<>
struct TStdContainerItem<CNamedValue>
{
    [[nodiscard]] static bool Write(IWriteDataStream& stream, const char* name,
                                    const CNamedValue& item)
    {
        return stream.WriteObject(name, CNamedValueWriter(item));
    }
    [[nodiscard]] static bool Read(IReadDataStream& stream, const char* name, CNamedValue& item)
    {
        CNamedValueReader reader(item);
        return stream.ReadObject(name, reader);
    }
};

bool CNamedAttributesSerializer::Serialize(IWriteDataStream& stream) const
{
    if (attributes == nullptr)
        return false;
    const CNamedValues items = GetSortedItems(*attributes);
    return stream.WriteObject(kObjectName,
                              TStdContainerSerializer<CNamedValue>(items, kItemPrefix));
}

bool CNamedAttributesDeSerializer::DeSerialize(IReadDataStream& stream)
{
    if (attributes == nullptr)
        return false;
    const bool isIncremental = stream.IsIncremental();
    // An incremental stream updates the current items in place, by position in sorted order,
    // and keeps those it does not carry.
    CNamedValues items;
    if (isIncremental)
        items = GetSortedItems(*attributes);
    TStdContainerDeSerializer<CNamedValue> reader(items, kItemPrefix);
    const bool isRead = stream.ReadObject(kObjectName, reader);
    attributes->Clear();
    if (!isRead && !isIncremental)
        return false;
    for (const CNamedValue& item : items)
        attributes->SetValue(item.name.c_str(), item.value.get());
    return true;
}

} // namespace Mirren::Serialization
