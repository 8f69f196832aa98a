// The in-memory record: entries by name, reads and writes through the values, deep copies, and
// the "ids"/"data" form in which a record saves itself into any other stream.
#include "Mirren/Serialization/MemDataObject.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/StringKeyMap.h"
#include "Mirren/Serialization/StdContainerSerializer.h"

#include <algorithm>
#include <vector>

namespace Mirren::Serialization
{
namespace
{

// The objects of the serialized form and the prefix of the names in "ids".
constexpr const char* kIdsEntry = "ids";
constexpr const char* kDataEntry = "data";
// Serialize and DeSerialize share these names, so changing one makes records saved earlier
// unreadable.
constexpr const char* kIdPrefix = "id";

// WriteEntry stores nothing under a name that fails this test, so an empty name counts the same as
// null.
[[nodiscard]] bool IsUsableName(const char* name) noexcept
{
    return name != nullptr && name[0] != 0;
}

// DeSerialize sorts and searches with this one comparison; a binary search under a different order
// than the sort would miss names that are present.
[[nodiscard]] bool IsNameLess(const Core::CCharString& a, const Core::CCharString& b) noexcept
{
    return a.IsLess(b);
}

} // namespace

struct CMemDataObject::CEntryMap : public Core::TStringKeyMap<std::unique_ptr<CDataBuffer>>
{
};

// Writes, under each entry name, the value's own serialized form.
class CMemDataObject::CMemDataSerializer : public virtual ISerialize
{
public:
    explicit CMemDataSerializer(const CMemDataObject& record) noexcept : record(record) {}

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        bool isComplete = true;
        // The write stands left of the &&, so it runs for every entry even after an earlier one
        // failed; the failure only turns the result false.
        for (const auto& entry : *record.entries)
            isComplete = stream.WriteObject(entry.first.c_str(), *entry.second) && isComplete;
        return isComplete;
    }

private:
    const CMemDataObject& record;
};

// Reads the value of each listed name from the object of that name; a name without entry
// gets a new value, stored whether or not its read succeeded.
class CMemDataObject::CMemDataDeSerializer : public virtual IDeSerialize
{
public:
    CMemDataDeSerializer(CMemDataObject& record,
                         const std::vector<Core::CCharString>& names) noexcept
        : record(record), names(names)
    {
    }

    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        bool isComplete = true;
        for (const Core::CCharString& name : names)
        {
            // An empty name marks a position that neither the stream nor a current entry filled,
            // and entries never have empty names.
            if (name.IsEmpty())
                continue;
            // An existing value is read in place and not replaced, so whatever the stream does not
            // supply can stay as it was. A name listed twice also ends up here the second time and
            // reads again into the value stored the first time.
            if (CDataBuffer* value = record.Find(name.c_str()))
            {
                isComplete = stream.ReadObject(name.c_str(), *value) && isComplete;
                continue;
            }
            // Values made here get null attributes, unlike those WriteEntry makes, which get the
            // record's.
            auto value = std::make_unique<CDataBuffer>(nullptr);
            isComplete = stream.ReadObject(name.c_str(), *value) && isComplete;
            record.entries->emplace(name, std::move(value));
        }
        return isComplete;
    }

private:
    CMemDataObject& record;
    const std::vector<Core::CCharString>& names;
};

CMemDataObject::CMemDataObject(const Containers::IConstNamedAttributes* attributes)
    : entries(std::make_unique<CEntryMap>()), attributes(attributes)
{
}

// The delegated constructor runs first, so the map and the attributes are in place before the
// writer below calls this record's own Write methods, which hand those attributes to the new
// values.
CMemDataObject::CMemDataObject(const CMemDataObject& other) : CMemDataObject(other.attributes)
{
    // What cannot be copied (values without content) is left out by design.
    static_cast<void>(CMemDataObjectWriter(other).Serialize(*this));
}

// Defined here because destroying the map needs the complete CEntryMap, which the header only
// declares.
CMemDataObject::~CMemDataObject() = default;

size_t CMemDataObject::GetEntryCount() const noexcept
{
    return entries->size();
}

void CMemDataObject::VisitEntries(CEntryVisit visit, void* context) const
{
    for (const auto& entry : *entries)
        visit(context, entry.first.c_str(), *entry.second);
}

// When the name is already present, try_emplace leaves the stored value alone and the new one is
// destroyed on return. WriteEntry does the opposite and replaces.
void CMemDataObject::AddReadEntry(const char* name, std::unique_ptr<CDataBuffer> value)
{
    entries->try_emplace(Core::CCharString(name), std::move(value));
}

// A const record still hands out a changeable value, because the map's constness does not reach
// through its pointers. The pointer is valid until the entry is removed or written again.
CDataBuffer* CMemDataObject::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = Core::FindText(*entries, name);
    return found == entries->end() ? nullptr : found->second.get();
}

const CDataBuffer* CMemDataObject::FindEntry(const char* name) const
{
    return Find(name);
}

// True also for a value that DeSerialize stored although its read failed.
bool CMemDataObject::HasEntry(const char* name) const
{
    return Find(name) != nullptr;
}

bool CMemDataObject::RemoveEntry(const char* name)
{
    if (name == nullptr)
        return true;
    const auto found = Core::FindText(*entries, name);
    if (found != entries->end())
        entries->erase(found);
    return true;
}

void CMemDataObject::Clear() noexcept
{
    entries->clear();
}

// As in the other reads, a missing entry ends the && before the value is asked, so the caller's
// object or output variables keep what they held.
bool CMemDataObject::ReadObject(const char* name, IDeSerialize& object)
{
    CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadObject(object);
}

bool CMemDataObject::ReadBytes(const char* name, void*& data, uint64_t& size)
{
    CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadBytes(data, size);
}

bool CMemDataObject::ReadBytes(const char* name, void*& data, int32_t& size)
{
    CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadBytes(data, size);
}

bool CMemDataObject::ReadString(const char* name, char*& text)
{
    CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadString(text);
}

bool CMemDataObject::ReadDouble(const char* name, double& result)
{
    CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadDouble(result);
}

bool CMemDataObject::ReadFloat(const char* name, float& result)
{
    CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadFloat(result);
}

bool CMemDataObject::ReadInt64(const char* name, int64_t& result)
{
    CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadInt64(result);
}

bool CMemDataObject::ReadInt32(const char* name, int32_t& result)
{
    CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadInt32(result);
}

bool CMemDataObject::ReadBool(const char* name, bool& result)
{
    CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadBool(result);
}

bool CMemDataObject::ReadBytesInto(const char* name, void* buffer, uint64_t& size)
{
    CDataBuffer* value = Find(name);
    return value != nullptr && value->ReadBytesInto(buffer, size);
}

// The value is built first, the name is checked next, and the map changes last. With an unusable
// name the store still runs, so an object's Serialize is called and its result returned although
// nothing is kept.
template<class Store>
bool CMemDataObject::WriteEntry(const char* name, Store&& store)
{
    auto value = std::make_unique<CDataBuffer>(attributes);
    const bool isStored = store(*value);
    if (!IsUsableName(name))
        return isStored;
    // A failed write leaves no entry of that name, except an object that serialized only
    // part of itself: what it wrote is kept, and its failure reported.
    if (value->GetType() == DataBufferType::None)
    {
        RemoveEntry(name);
        return isStored;
    }
    // Assigning over an existing entry destroys the old value here, so pointers obtained earlier
    // from Find or FindEntry for this name are dead afterwards.
    entries->insert_or_assign(Core::CCharString(name), std::move(value));
    return isStored;
}

// The lambdas here and below may capture by reference because WriteEntry runs them before it
// returns.
bool CMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    return WriteEntry(name, [&object](CDataBuffer& value) { return value.WriteObject(object); });
}

bool CMemDataObject::WriteBytes(const char* name, const void* data, uint64_t size)
{
    return WriteEntry(name,
                      [data, size](CDataBuffer& value) { return value.WriteBytes(data, size); });
}

bool CMemDataObject::WriteString(const char* name, const char* text)
{
    return WriteEntry(name, [text](CDataBuffer& value) { return value.WriteString(text); });
}

bool CMemDataObject::WriteDouble(const char* name, const double& number)
{
    return WriteEntry(name, [&number](CDataBuffer& value) { return value.WriteDouble(number); });
}

bool CMemDataObject::WriteFloat(const char* name, const float& number)
{
    return WriteEntry(name, [&number](CDataBuffer& value) { return value.WriteFloat(number); });
}

bool CMemDataObject::WriteInt64(const char* name, const int64_t& number)
{
    return WriteEntry(name, [&number](CDataBuffer& value) { return value.WriteInt64(number); });
}

bool CMemDataObject::WriteInt32(const char* name, const int32_t& number)
{
    return WriteEntry(name, [&number](CDataBuffer& value) { return value.WriteInt32(number); });
}

bool CMemDataObject::WriteBool(const char* name, const bool& flag)
{
    return WriteEntry(name, [&flag](CDataBuffer& value) { return value.WriteBool(flag); });
}

bool CMemDataObject::Serialize(IWriteDataStream& stream) const
{
    std::vector<Core::CCharString> names;
    names.reserve(entries->size());
    for (const auto& entry : *entries)
        names.push_back(entry.first);
    // The map's order carries no meaning, but an incremental reader matches names by position, so
    // both sides need the same sorted order. Entries "b" and "a" are listed as "a", "b".
    std::sort(names.begin(), names.end(), IsNameLess);
    const TStdContainerSerializer<Core::CCharString> ids(names, kIdPrefix);
    const bool areIdsWritten = stream.WriteObject(kIdsEntry, ids);
    const CMemDataSerializer data(*this);
    // Written even when "ids" failed. Its entries follow the map's order, which does no harm
    // because they are read back by name.
    const bool isDataWritten = stream.WriteObject(kDataEntry, data);
    return areIdsWritten && isDataWritten;
}

bool CMemDataObject::DeSerialize(IReadDataStream& stream)
{
    // One empty name per current entry: after reading, an empty element is a position for
    // which the stream supplied no name.
    std::vector<Core::CCharString> readNames(entries->size());
    TStdContainerDeSerializer<Core::CCharString> idsReader(readNames, kIdPrefix);
    const bool areIdsRead = stream.ReadObject(kIdsEntry, idsReader);

    // A copy of the names, because the removal loop below erases entries while it walks this list.
    std::vector<Core::CCharString> currentNames;
    currentNames.reserve(entries->size());
    for (const auto& entry : *entries)
        currentNames.push_back(entry.first);
    std::sort(currentNames.begin(), currentNames.end(), IsNameLess);

    std::vector<Core::CCharString> keptNames = readNames;
    // With entries "a", "b", "c" and a stream that supplies only "x" at position 1, the list read
    // is "", "x", "" and becomes "a", "x", "c": "b" is removed and "x" is created from "data".
    // From a complete stream, empty positions stay empty and keep no entry.
    if (stream.IsIncremental())
    {
        // The lists may differ in length. Current entries beyond a shorter list are not carried
        // over and get removed unless it names them; extra empty positions of a longer list stay
        // empty and are skipped when reading "data".
        const size_t overlap = std::min(keptNames.size(), currentNames.size());
        for (size_t index = 0; index < overlap; ++index)
        {
            if (keptNames[index].IsEmpty())
                keptNames[index] = currentNames[index];
        }
    }

    // Membership is looked up in a sorted copy, so a list that is not in byte order (not one
    // this system wrote) still removes exactly the entries it does not name.
    std::vector<Core::CCharString> sortedKept = keptNames;
    std::sort(sortedKept.begin(), sortedKept.end(), IsNameLess);
    for (const Core::CCharString& name : currentNames)
    {
        if (!std::binary_search(sortedKept.begin(), sortedKept.end(), name, IsNameLess))
            RemoveEntry(name.c_str());
    }

    // Runs after the removals, so surviving values are updated in place and only names without an
    // entry get new values.
    CMemDataDeSerializer dataReader(*this, keptNames);
    static_cast<void>(stream.ReadObject(kDataEntry, dataReader));
    return areIdsRead;
}

bool CMemDataObjectWriter::Serialize(IWriteDataStream& stream) const
{
    bool isComplete = true;
    source.ForEachEntry(
        [&stream, &isComplete](const char* name, const CDataBuffer& value)
        {
            // A value without content is skipped without counting as a failure, so a record
            // holding only such values still gives true.
            if (value.HasContent())
                isComplete = value.WriteTo(stream, name) && isComplete;
        });
    return isComplete;
}

} // namespace Mirren::Serialization
