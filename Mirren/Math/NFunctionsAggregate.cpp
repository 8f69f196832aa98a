// Ownership, storage and reading of the aggregates' entry lists.
#include "Mirren/Math/NFunctionsAggregate.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"
#include "Mirren/Serialization/StdContainerSerializer.h"
#include "Mirren/Serialization/TypeSerializer.h"

#include <algorithm>
#include <cstdint>

namespace Mirren::Math
{
namespace
{

// The object holding the entry list, and the prefix of its entries ("itemCount", "item0", ...).
// Part of every stored aggregate, so they never change.
constexpr char kFunctionsEntry[] = "functions";
constexpr char kItemPrefix[] = "item";

// Writes the count and one typed-value record per entry.
template<class T>
class TEntriesWriter : public virtual Serialization::ISerialize
{
public:
    // functions is borrowed and must outlive the writer.
    explicit TEntriesWriter(const std::vector<const T*>& functions) noexcept
        : functions(functions)
    {
    }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        Core::CCharString name;
        Serialization::FormatContainerCountName(kItemPrefix, name);
        // Every write is attempted even after a failure, so that as much as possible is kept.
        bool isComplete = stream.WriteInt32(name.c_str(), static_cast<int32_t>(functions.size()));
        for (size_t index = 0; index < functions.size(); ++index)
        {
            Serialization::FormatContainerItemName(kItemPrefix, index, name);
            isComplete = stream.WriteObject(name.c_str(),
                                            Serialization::CTypeSerializer(functions[index])) &&
                         isComplete;
        }
        return isComplete;
    }

private:
    const std::vector<const T*>& functions;
};

// Reads the count and the records into slots, one per entry, each holding the entry to read in
// place or null. The slots take the stored count; new slots start empty.
template<class T>
class TEntriesReader : public virtual Serialization::IDeSerialize
{
public:
    // slots is borrowed and must outlive the reader.
    explicit TEntriesReader(std::vector<T*>& slots) noexcept : slots(slots) {}

    // False when a complete stream lacks the count or a record; an incremental stream without
    // the count keeps the number of slots (a missing entry means "unchanged"). A negative count,
    // or one above the largest list a stream may announce, fails with the slots unchanged.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const bool isIncremental = stream.IsIncremental();
        Core::CCharString name;
        Serialization::FormatContainerCountName(kItemPrefix, name);
        int32_t count = 0;
        if (stream.ReadInt32(name.c_str(), count))
        {
            if (count < 0 || count > Serialization::kMaxContainerItems)
                return false;
            slots.resize(static_cast<size_t>(count), nullptr);
        }
        else if (!isIncremental)
        {
            return false;
        }
        bool isComplete = true;
        for (size_t index = 0; index < slots.size(); ++index)
        {
            Serialization::FormatContainerItemName(kItemPrefix, index, name);
            Serialization::TRuntimeDeSerializer<T> reader(&slots[index]);
            isComplete = stream.ReadObject(name.c_str(), reader) && isComplete;
        }
        return isComplete || isIncremental;
    }

private:
    std::vector<T*>& slots;
};

} // namespace

template<class T>
TNFunctionsAggregate<T>::TNFunctionsAggregate(int count, bool owned)
    : functions(static_cast<size_t>(std::max(count, 0)), nullptr), owned(owned)
{
}

template<class T>
TNFunctionsAggregate<T>::TNFunctionsAggregate(const TNFunctionsAggregate& other)
    : T(other), Containers::IConstCount(other), functions(other.functions.size(), nullptr),
      owned(true)
{
    for (size_t index = 0; index < functions.size(); ++index)
    {
        if (other.functions[index] != nullptr)
            functions[index] = other.functions[index]->Clone();
    }
}

template<class T>
TNFunctionsAggregate<T>::~TNFunctionsAggregate()
{
    RemoveFrom(0);
}

template<class T>
int TNFunctionsAggregate<T>::GetCount() const
{
    return static_cast<int>(functions.size());
}

template<class T>
void TNFunctionsAggregate<T>::SetCount(int count)
{
    const auto newCount = static_cast<size_t>(std::max(count, 0));
    if (newCount < functions.size())
        RemoveFrom(newCount);
    else
        functions.resize(newCount, nullptr);
}

template<class T>
const T* TNFunctionsAggregate<T>::GetFunctionAt(int index) const noexcept
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return functions[static_cast<size_t>(index)];
}

template<class T>
void TNFunctionsAggregate<T>::SetFunctionAt(int index, const T* function)
{
    if (index < 0 || index >= GetCount())
        return;
    const T*& entry = functions[static_cast<size_t>(index)];
    if (owned && entry != function)
        delete entry;
    entry = function;
}

template<class T>
void TNFunctionsAggregate<T>::TakeOwnership()
{
    if (owned)
        return;
    for (const T*& entry : functions)
    {
        if (entry != nullptr)
            entry = entry->Clone();
    }
    owned = true;
}

template<class T>
void TNFunctionsAggregate<T>::RemoveFrom(size_t index)
{
    if (index >= functions.size())
        return;
    if (owned)
    {
        for (size_t removed = index; removed < functions.size(); ++removed)
            delete functions[removed];
    }
    functions.resize(index);
}

template<class T>
bool TNFunctionsAggregate<T>::Serialize(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteObject(kFunctionsEntry, TEntriesWriter<T>(functions));
}

template<class T>
bool TNFunctionsAggregate<T>::DeSerialize(Serialization::IReadDataStream& stream)
{
    const bool isIncremental = stream.IsIncremental();
    // An incremental record carries only changes, read into the entries in place: never into
    // objects that somebody else owns (shared library instances above all).
    if (isIncremental)
        TakeOwnership();

    // Entries that the aggregate owns are read in place; borrowed ones are only replaced.
    std::vector<T*> slots(functions.size(), nullptr);
    if (owned)
    {
        for (size_t index = 0; index < functions.size(); ++index)
            slots[index] = const_cast<T*>(functions[index]);
    }

    TEntriesReader<T> reader(slots);
    if (!stream.ReadObject(kFunctionsEntry, reader))
    {
        // What the reader created is dropped; what it read in place stays with its entry.
        for (size_t index = 0; index < slots.size(); ++index)
        {
            const bool isEntry = index < functions.size() && slots[index] == functions[index];
            if (!isEntry)
                delete slots[index];
        }
        if (!isIncremental)
            RemoveFrom(0);
        return isIncremental;
    }

    const bool wasOwned = owned;
    RemoveFrom(slots.size());
    functions.resize(slots.size(), nullptr);
    for (size_t index = 0; index < slots.size(); ++index)
    {
        const T*& entry = functions[index];
        if (slots[index] == nullptr)
        {
            // A record that says null keeps the entry, which the aggregate is about to own: a
            // borrowed one is replaced by its clone, so that the owner of the original keeps it.
            if (!wasOwned && entry != nullptr)
                entry = entry->Clone();
            continue;
        }
        if (wasOwned && entry != slots[index])
            delete entry;
        entry = slots[index];
    }
    owned = true;
    return true;
}

template class TNFunctionsAggregate<IFunction>;

} // namespace Mirren::Math
