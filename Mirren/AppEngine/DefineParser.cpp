// Declaring, applying, removing and storing element definitions.
#include "Mirren/AppEngine/DefineParser.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Core/StringKeyMap.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/SerializableNamedAttributes.h"
#include "Mirren/Serialization/SerializableNamedPointer.h"

#include <string>

namespace Mirren::AppEngine
{

namespace
{

constexpr const char* kBaseType = "base_type";

using CItem = Serialization::TSerializableNamedPointer<Serialization::CSerializableNamedAttributes>;

} // namespace

struct CDefineParser::CMap
{
    Core::TStringKeyMap<std::unique_ptr<Containers::CNamedAttributes>> definitions;

    // Null stands for a null name as well as an undeclared one, so callers need just one test. The
    // map keeps ownership: the result is valid until that declaration is replaced, undefined or
    // cleared.
    [[nodiscard]] const Containers::CNamedAttributes* Find(const char* name) const
    {
        if (name == nullptr)
            return nullptr;
        const auto found = Core::FindText(definitions, name);
        return found == definitions.end() ? nullptr : found->second.get();
    }
};

CDefineParser::CDefineParser(Core::IMessageLog* log) : log(log), map(std::make_unique<CMap>()) {}

CDefineParser::~CDefineParser() = default;

void CDefineParser::Log(int type, const char* name, const char* text) const
{
    if (log == nullptr)
        return;
    // The element name opens the message, so the texts passed in begin with their own colon.
    Core::CCharString message(name);
    message.Append(text);
    log->Log(type, message.c_str(), Core::kMessageLevelEssential);
}

void CDefineParser::OnDefinitionElement(const char* name,
                                        const Containers::IConstNamedAttributes& attributes)
{
    // Define also removes an earlier declaration, but does not tell whether there was one.
    // Removing it here first yields that answer for the warning.
    const bool wasDeclared = Undefine(name);
    (void)Define(name, attributes);
    if (wasDeclared)
        Log(Core::kMessageTypeWarning, name,
            ": this element has already been defined. The new definition overrides the "
            "previous one.");
}

bool CDefineParser::Define(const char* name, const Containers::IConstNamedAttributes& attributes)
{
    if (name == nullptr)
        return false;
    // All checks come before the Undefine below, so a call to Define that is refused leaves the
    // stored declarations as they were.
    const char* base = attributes.GetValue(kBaseType);
    if (base == nullptr)
    {
        Log(Core::kMessageTypeError, name,
            ": invalid definition, the mandatory 'base_type' attribute is not defined");
        return false;
    }
    // Only direct self-reference is caught here. A loop over several names, such as A based on B
    // and B based on A, passes this test.
    if (Core::CCharString(base).Equals(name))
    {
        Log(Core::kMessageTypeError, name,
            ": base_type cannot be the same as the defined element name.");
        return false;
    }
    if (*base == 0)
        return false;
    (void)Undefine(name);
    // The earlier entry had to go first, because emplace leaves an existing key untouched. The
    // attributes are copied, so the caller's element need not outlive this call.
    map->definitions.emplace(Core::CCharString(name),
                             std::make_unique<Containers::CNamedAttributes>(attributes));
    return true;
}

const char* CDefineParser::ApplyDefinition(const char* name,
                                           Containers::INamedAttributes& attributes) const
{
    const Containers::CNamedAttributes* definition = map->Find(name);
    if (definition == nullptr)
        return nullptr;
    // Values written on the element win over the defaults. "base_type" is among the copied keys,
    // so the element gains that attribute too if it had none.
    Containers::ForEachAttribute(*definition, [&](const char* key, const char* value) {
        if (attributes.GetValue(key) == nullptr)
            attributes.SetValue(key, value);
    });
    // Read from the declaration, not from the element, which matters in a chain. If A is based on
    // B and B on C, applying A puts "base_type" B on the element; applying B then leaves that
    // value alone but still answers C.
    return definition->GetValue(kBaseType);
}

const char* CDefineParser::GetBaseType(const char* name) const
{
    const Containers::CNamedAttributes* definition = map->Find(name);
    return definition == nullptr ? nullptr : definition->GetValue(kBaseType);
}

bool CDefineParser::Undefine(const char* name)
{
    if (name == nullptr)
        return false;
    const auto found = Core::FindText(map->definitions, name);
    if (found == map->definitions.end())
        return false;
    // Destroys the attributes, and with them any text that ApplyDefinition or GetBaseType returned
    // for this name.
    map->definitions.erase(found);
    return true;
}

void CDefineParser::Clear()
{
    map->definitions.clear();
}

int CDefineParser::GetCount() const
{
    return static_cast<int>(map->definitions.size());
}

void CDefineParser::MergeDefinitionsFrom(const CDefineParser& other)
{
    if (&other == this)
        return;
    // Each missing declaration is copied in full, so the two parsers share no attributes and
    // either can be changed or destroyed alone.
    for (const auto& [name, definition] : other.map->definitions)
        if (map->Find(name.c_str()) == nullptr)
            map->definitions.emplace(name, std::make_unique<Containers::CNamedAttributes>(*definition));
}

bool CDefineParser::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The count goes first because DeSerialize needs it to know how many numbered items to ask
    // for.
    if (!stream.WriteInt32("itemsCount", static_cast<int32_t>(map->definitions.size())))
        return false;
    int index = 0;
    for (const auto& [name, definition] : map->definitions)
    {
        if (definition == nullptr)
            continue;
        // The wrapper and the item only point at the stored attributes and name for the duration
        // of this write.
        Serialization::CSerializableNamedAttributes value(definition.get());
        const CItem item(name.c_str(), &value);
        if (!stream.WriteObject(("item" + std::to_string(index)).c_str(), item))
            return false;
        ++index;
    }
    return true;
}

bool CDefineParser::DeSerialize(Serialization::IReadDataStream& stream)
{
    int32_t count = 0;
    if (!stream.ReadInt32("itemsCount", count))
        return false;
    // A count of zero or less reads nothing and succeeds. When an item fails, those added before
    // it remain in the map.
    for (int32_t i = 0; i < count; ++i)
    {
        auto definition = std::make_unique<Containers::CNamedAttributes>();
        // Reading the item fills definition through this pointer, so it can be moved into the map
        // afterwards without another copy.
        Serialization::CSerializableNamedAttributes value(definition.get());
        CItem item(nullptr, &value);
        if (!stream.ReadObject(("item" + std::to_string(i)).c_str(), item))
            return false;
        if (map->Find(item.GetName()) == nullptr)
            map->definitions.emplace(Core::CCharString(item.GetName()), std::move(definition));
    }
    return true;
}

} // namespace Mirren::AppEngine
