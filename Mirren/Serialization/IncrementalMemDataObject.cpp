// Undo snapshots: writes that share unchanged values with the snapshot before, reads through the
// shared values, and the difference between neighbouring snapshots that an undo step reads.
#include "Mirren/Serialization/IncrementalMemDataObject.h"

#include "Mirren/Serialization/IncrementalDataBuffer.h"
#include "Mirren/Serialization/IncrementalEntryMap.h"
#include "Mirren/Serialization/Serialize.h"

#include <map>
#include <utility>

namespace Mirren::Serialization
{
namespace
{

// Null and empty names are treated alike. The write methods below still carry out a write under
// such a name but keep no entry for it.
[[nodiscard]] bool IsUsableEntryName(const char* name) noexcept
{
    return name != nullptr && name[0] != 0;
}

} // namespace

// The flag starts raised only when there is a reference to compare with. From then on a write that
// differs lowers it, and no write raises it again. The reference is a plain pointer that is not
// owned, so whoever frees it must first call SetReference here.
CIncrementalMemDataObject::CIncrementalMemDataObject(
    CIncrementalMemDataObject* reference, bool isIncremental,
    const Containers::IConstNamedAttributes* attributes)
    : reference(reference), entries(std::make_unique<CEntryMap>()),
      isUnchanged(reference != nullptr), isIncremental(isIncremental), attributes(attributes)
{
}

CIncrementalMemDataObject::CIncrementalMemDataObject(
    const Containers::IConstNamedAttributes* attributes)
    : CIncrementalMemDataObject(nullptr, false, attributes)
{
}

CIncrementalMemDataObject::~CIncrementalMemDataObject() = default;

size_t CIncrementalMemDataObject::GetEntryCount() const noexcept
{
    return entries->size();
}

// Looks in this snapshot's own map only. The result points at the map's shared pointer, so
// comparing two results after dereferencing them compares identity, not content.
const CIncrementalMemDataObject::CEntry* CIncrementalMemDataObject::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = Core::FindText(*entries, name);
    return found == entries->end() ? nullptr : &found->second;
}

const CIncrementalMemDataObject::CEntry*
CIncrementalMemDataObject::FindInReference(const char* name) const
{
    return reference == nullptr ? nullptr : reference->Find(name);
}

const CIncrementalDataBuffer* CIncrementalMemDataObject::FindValue(const char* name) const
{
    const CEntry* entry = Find(name);
    return entry == nullptr ? nullptr : entry->get();
}

// Counts the owners of the value, not its readers: a value held by three snapshots and nothing
// else gives 3, a missing name gives 0.
long CIncrementalMemDataObject::GetEntryUseCount(const char* name) const
{
    const CEntry* entry = Find(name);
    return entry == nullptr ? 0 : entry->use_count();
}

bool CIncrementalMemDataObject::SharesEntry(const char* name,
                                            const CIncrementalMemDataObject& other) const
{
    // True only when both names lead to one and the same value object. Two values written
    // separately with equal bytes are not shared.
    const CEntry* mine = Find(name);
    const CEntry* theirs = other.Find(name);
    return mine != nullptr && theirs != nullptr && *mine == *theirs;
}

bool CIncrementalMemDataObject::HasEntry(const char* name) const
{
    return Find(name) != nullptr;
}

// The reference stays, but the flag goes down, so writing the same entries again does not make the
// snapshot count as unchanged.
void CIncrementalMemDataObject::Clear() noexcept
{
    entries->clear();
    isUnchanged = false;
}

// A name that is not there is a success too. The flag need not be touched, since IsUnchanged
// notices a missing name by the entry count.
bool CIncrementalMemDataObject::RemoveEntry(const char* name)
{
    if (name == nullptr)
        return true;
    const auto found = Core::FindText(*entries, name);
    if (found != entries->end())
        entries->erase(found);
    return true;
}

// The flag alone does not show names that were left out. With a reference holding A, B and C, an
// object that writes only equal A and B leaves the flag raised, but 2 entries against 3 still make
// it a change.
bool CIncrementalMemDataObject::IsUnchanged() const noexcept
{
    // Every entry written equal is a name of the reference, so equal counts mean equal names.
    return isUnchanged && reference != nullptr && entries->size() == reference->entries->size();
}

// Gives the flag the value the constructor would give it, without comparing entries. The history
// calls this after TakeEntriesFrom, because the flag taken over there spoke of the source's
// reference, not of this one's.
void CIncrementalMemDataObject::ResetUnchangedFlag() noexcept
{
    isUnchanged = reference != nullptr;
}

// The flag goes down even for a new reference that is not null, because the entries were never
// compared with it. The entries stay readable without the old reference, since each shared value
// is co-owned here.
void CIncrementalMemDataObject::SetReference(CIncrementalMemDataObject* newReference) noexcept
{
    reference = newReference;
    isUnchanged = false;
}

void CIncrementalMemDataObject::TakeEntriesFrom(CIncrementalMemDataObject& source) noexcept
{
    // Clearing before the swap leaves source with an empty map instead of the old entries. Old
    // values live on where another snapshot still holds them. The reference of this snapshot is
    // not exchanged.
    entries->clear();
    entries.swap(source.entries);
    isUnchanged = source.isUnchanged;
    source.isUnchanged = false;
}

bool CIncrementalMemDataObject::TakeValuesAt(const CIncrementalMemDataObject& base,
                                             const CIncrementalMemDataObject& source,
                                             const std::vector<CEntryPath>& paths)
{
    // Empty paths are left out because the recursion reads the name at index depth of each path
    // without checking. The pointers refer to the caller's paths, which outlive the call.
    std::vector<const CEntryPath*> level;
    for (const CEntryPath& path : paths)
        if (!path.empty())
            level.push_back(&path);
    return TakeValuesAt(base, source, level, 0);
}

// Each path must have more than depth names. For the paths A/B, A/C and D, depth 0 takes D
// directly and enters A once with two paths; depth 1 then takes B and C. The result tells whether
// anything differs from base.
bool CIncrementalMemDataObject::TakeValuesAt(const CIncrementalMemDataObject& base,
                                             const CIncrementalMemDataObject& source,
                                             const std::vector<const CEntryPath*>& paths,
                                             size_t depth)
{
    *entries = *base.entries;
    // The copied map shares its values with base, so whatever no path names remains the very value
    // base holds.
    bool isChanged = false;
    // The paths that go deeper, by the name of the nested object they go through.
    std::map<std::string, std::vector<const CEntryPath*>> deeper;
    for (const CEntryPath* path : paths)
    {
        const std::string& name = (*path)[depth];
        if (depth + 1 < path->size())
        {
            // Paths through the same object are gathered so that it is rebuilt once. Rebuilt path
            // by path, A/C would start again from base's A and lose the B already taken.
            deeper[name].push_back(path);
            continue;
        }
        const CEntry* taken = source.Find(name.c_str());
        const CEntry* kept = base.Find(name.c_str());
        // A name that source lacks keeps base's entry; nothing is removed. Identity is enough to
        // detect an unchanged value, because a source written against base shares every value it
        // wrote equal. A name new to base is added.
        if (taken == nullptr || (kept != nullptr && *kept == *taken))
            continue;
        (*entries)[Core::CCharString(name.c_str())] = *taken;
        isChanged = true;
    }
    for (const auto& [name, inner] : deeper)
    {
        const CEntry* taken = source.Find(name.c_str());
        const CEntry* kept = base.Find(name.c_str());
        // One shared value on both sides means that nothing inside the object changed, so there is
        // nothing to descend into.
        if (taken == nullptr || kept == nullptr || *kept == *taken)
            continue;
        const CIncrementalMemDataObject* keptNested = (*kept)->nested.get();
        const CIncrementalMemDataObject* takenNested = (*taken)->nested.get();
        // A path can only go on through an object on both sides; otherwise the entry stays as base
        // recorded it.
        if (keptNested == nullptr || takenNested == nullptr)
            continue;
        // A new nested snapshot is built instead of changing keptNested, because neighbouring
        // snapshots may share that value and would change with it.
        auto nested = std::make_unique<CIncrementalMemDataObject>(
            keptNested->reference, keptNested->isIncremental, keptNested->attributes);
        // When nothing inside differs, the value shared with base stays in place and the new
        // nested snapshot is dropped.
        if (!nested->TakeValuesAt(*keptNested, *takenNested, inner, depth + 1))
            continue;
        auto value = std::make_shared<CIncrementalDataBuffer>(0, (*kept)->GetAttributes());
        value->AdoptObject(std::move(nested));
        (*entries)[Core::CCharString(name.c_str())] = std::move(value);
        isChanged = true;
    }
    return isChanged;
}

// Reads never turn to the reference: a value written equal was entered in this map as well, so the
// snapshot is complete by itself. In this and the following reads, a missing or null name returns
// false before the output is touched.
bool CIncrementalMemDataObject::ReadObject(const char* name, IDeSerialize& object)
{
    const CEntry* entry = Find(name);
    return entry != nullptr && (*entry)->ReadObject(object);
}

bool CIncrementalMemDataObject::ReadBytes(const char* name, void*& data, uint64_t& size)
{
    const CEntry* entry = Find(name);
    return entry != nullptr && (*entry)->ReadBytes(data, size);
}

bool CIncrementalMemDataObject::ReadBytes(const char* name, void*& data, int32_t& size)
{
    const CEntry* entry = Find(name);
    return entry != nullptr && (*entry)->ReadBytes(data, size);
}

bool CIncrementalMemDataObject::ReadString(const char* name, char*& text)
{
    const CEntry* entry = Find(name);
    return entry != nullptr && (*entry)->ReadString(text);
}

bool CIncrementalMemDataObject::ReadDouble(const char* name, double& value)
{
    const CEntry* entry = Find(name);
    return entry != nullptr && (*entry)->ReadDouble(value);
}

bool CIncrementalMemDataObject::ReadFloat(const char* name, float& value)
{
    const CEntry* entry = Find(name);
    return entry != nullptr && (*entry)->ReadFloat(value);
}

bool CIncrementalMemDataObject::ReadInt64(const char* name, int64_t& value)
{
    const CEntry* entry = Find(name);
    return entry != nullptr && (*entry)->ReadInt64(value);
}

bool CIncrementalMemDataObject::ReadInt32(const char* name, int32_t& value)
{
    const CEntry* entry = Find(name);
    return entry != nullptr && (*entry)->ReadInt32(value);
}

bool CIncrementalMemDataObject::ReadBool(const char* name, bool& value)
{
    const CEntry* entry = Find(name);
    return entry != nullptr && (*entry)->ReadBool(value);
}

bool CIncrementalMemDataObject::ReadBytesInto(const char* name, void* buffer, uint64_t& size)
{
    const CEntry* entry = Find(name);
    return entry != nullptr && (*entry)->ReadBytesInto(buffer, size);
}

// The equals callable is asked about the reference's value, and store runs only when that value
// cannot be shared. Both are called before this method returns, so they may capture the caller's
// arguments by reference.
template<class Equals, class Store>
bool CIncrementalMemDataObject::WriteValue(const char* name, Equals&& equals, Store&& store)
{
    if (!IsUsableEntryName(name))
    {
        // The store still runs on a value that is thrown away, so the caller gets the result of a
        // real write while the entries and the flag stay as they are.
        CIncrementalDataBuffer scratch(0, attributes);
        return store(scratch);
    }
    // The earlier entry goes first so that a second write of a name replaces it: 5 and then 7
    // leaves 7. If the store fails, the name has no entry at all.
    RemoveEntry(name);
    if (const CEntry* previous = FindInReference(name); previous != nullptr && equals(**previous))
    {
        // Copies the shared pointer, not the payload: both snapshots now own the one value.
        entries->emplace(Core::CCharString(name), *previous);
        return true;
    }
    // Lowered before the store, so that a failed write counts as a change too.
    isUnchanged = false;
    auto value = std::make_shared<CIncrementalDataBuffer>(0, attributes);
    if (!store(*value))
        return false;
    entries->emplace(Core::CCharString(name), std::move(value));
    return true;
}

bool CIncrementalMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
    // A copy of the shared pointer keeps the reference's value alive while the object writes
    // itself, and can be moved into the map afterwards.
    CEntry previous;
    if (IsUsableEntryName(name))
    {
        RemoveEntry(name);
        if (const CEntry* found = FindInReference(name))
            previous = *found;
    }
    // Unlike a plain value, an object cannot be compared beforehand. It has to write itself into a
    // new nested snapshot first, and only then is it known whether the old one can be shared.
    auto value = std::make_shared<CIncrementalDataBuffer>(0, attributes);
    bool isNestedUnchanged = false;
    const bool isWritten = value->WriteObject(object, previous.get(), isNestedUnchanged);
    if (!IsUsableEntryName(name))
        return isWritten;
    if (!isNestedUnchanged)
        isUnchanged = false;
    // A failed write stores nothing even if all that was written matched. The name is then missing
    // here but present in the reference, so the entry counts differ and IsUnchanged is false.
    if (!isWritten)
        return false;
    // Nothing inside the object changed: the whole nested snapshot of the reference is shared
    // and the one just written is released.
    if (isNestedUnchanged)
        value = std::move(previous);
    entries->emplace(Core::CCharString(name), std::move(value));
    return true;
}

// Each typed write hands WriteValue a matching pair: the equality test and the store for the same
// type. A pair that mixed types could share a value the reader cannot read back.
bool CIncrementalMemDataObject::WriteBytes(const char* name, const void* data, uint64_t size)
{
    return WriteValue(
        name,
        [data, size](const CIncrementalDataBuffer& old) { return old.EqualsBytes(data, size); },
        [data, size](CIncrementalDataBuffer& value) { return value.WriteBytes(data, size); });
}

bool CIncrementalMemDataObject::WriteString(const char* name, const char* text)
{
    return WriteValue(
        name, [text](const CIncrementalDataBuffer& old) { return old.EqualsString(text); },
        [text](CIncrementalDataBuffer& value) { return value.WriteString(text); });
}

bool CIncrementalMemDataObject::WriteDouble(const char* name, const double& number)
{
    return WriteValue(
        name, [&number](const CIncrementalDataBuffer& old) { return old.EqualsDouble(number); },
        [&number](CIncrementalDataBuffer& value) { return value.WriteDouble(number); });
}

bool CIncrementalMemDataObject::WriteFloat(const char* name, const float& number)
{
    return WriteValue(
        name, [&number](const CIncrementalDataBuffer& old) { return old.EqualsFloat(number); },
        [&number](CIncrementalDataBuffer& value) { return value.WriteFloat(number); });
}

bool CIncrementalMemDataObject::WriteInt64(const char* name, const int64_t& number)
{
    return WriteValue(
        name, [&number](const CIncrementalDataBuffer& old) { return old.EqualsInt64(number); },
        [&number](CIncrementalDataBuffer& value) { return value.WriteInt64(number); });
}

bool CIncrementalMemDataObject::WriteInt32(const char* name, const int32_t& number)
{
    return WriteValue(
        name, [&number](const CIncrementalDataBuffer& old) { return old.EqualsInt32(number); },
        [&number](CIncrementalDataBuffer& value) { return value.WriteInt32(number); });
}

bool CIncrementalMemDataObject::WriteBool(const char* name, const bool& flag)
{
    return WriteValue(
        name, [&flag](const CIncrementalDataBuffer& old) { return old.EqualsBool(flag); },
        [&flag](CIncrementalDataBuffer& value) { return value.WriteBool(flag); });
}

// Works in one direction only: a snapshot with A, B and C holds every name of one with A and B,
// but not the reverse. Values are not looked at.
bool CIncrementalMemDataObject::HoldsEveryNameOf(const CIncrementalMemDataObject& other) const
{
    for (const auto& entry : *other.entries)
    {
        if (Find(entry.first.c_str()) == nullptr)
            return false;
    }
    return true;
}

bool CIncrementalMemDataObject::ComputeDifference(const CIncrementalMemDataObject& other,
                                                  CIncrementalMemDataObject& result) const
{
    // The link counts in both directions: a redo goes from the reference to the snapshot written
    // against it, an undo goes back. For other pairs result is left untouched and the caller reads
    // the whole snapshot.
    const bool areNeighbours = other.reference == this || reference == &other;
    if (!areNeighbours)
        return false;
    // The result is reset before it is filled, so it must be neither of the two snapshots
    // compared. AddDifference raises the incremental mark again when it leaves something out.
    result.entries->clear();
    result.reference = nullptr;
    result.isUnchanged = false;
    result.isIncremental = false;
    AddDifference(*this, other, result);
    return true;
}

// Fills result with what a reader in state from needs to reach state to. From A=1, B=2 to A=1, B=3
// with A shared, result holds only B=3 and is marked incremental.
void CIncrementalMemDataObject::AddDifference(const CIncrementalMemDataObject& from,
                                              const CIncrementalMemDataObject& to,
                                              CIncrementalMemDataObject& result)
{
    // A reader of an incremental stream keeps what is missing, so a name that disappeared can
    // only be restored by handing over the complete state of this level.
    if (!to.HoldsEveryNameOf(from))
    {
        *result.entries = *to.entries;
        // The mark stays down for this level, so its reader takes the entries as complete.
        return;
    }
    for (const auto& [name, theirs] : *to.entries)
    {
        const CEntry* mine = from.Find(name.c_str());
        if (mine != nullptr && *mine == theirs)
        {
            // The mark goes up only when something is left out. If every entry differs, the level
            // is complete and stays unmarked.
            result.isIncremental = true;
            continue;
        }
        const CIncrementalMemDataObject* mineNested =
            mine == nullptr ? nullptr : (*mine)->nested.get();
        const CIncrementalMemDataObject* theirsNested = theirs->nested.get();
        // A new name, a plain value, or a change between plain value and object has no nested
        // levels to compare, so the target's value is handed over whole and shared.
        if (mineNested == nullptr || theirsNested == nullptr)
        {
            result.entries->emplace(name, theirs);
            continue;
        }
        auto nestedResult = std::make_unique<CIncrementalMemDataObject>(result.attributes);
        // Nested snapshots are paired by name and need no reference link, which WriteObject has
        // already cut.
        AddDifference(*mineNested, *theirsNested, *nestedResult);
        // A partial level makes the levels around it partial too, even when they leave out no
        // entry themselves.
        if (nestedResult->isIncremental)
            result.isIncremental = true;
        // The nested difference gets a value of its own, so the snapshots' shared values are not
        // altered. It is freed with the result.
        auto value = std::make_shared<CIncrementalDataBuffer>(0, result.attributes);
        value->AdoptObject(std::move(nestedResult));
        result.entries->emplace(name, std::move(value));
    }
}

} // namespace Mirren::Serialization
