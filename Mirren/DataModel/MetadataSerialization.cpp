// ".meta" records: the saved entries of an object's metadata as a nested object next to the
// object's value, written and read with the same rules as the objects themselves.
#include "Mirren/DataModel/MetadataSerialization.h"

#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/DataStreamAttribute.h"
#include "Mirren/Serialization/EmptyDataObject.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <memory>
#include <string>

namespace Mirren::DataModel
{
namespace
{

using Runtime::INamedObjectsFactory;
using Serialization::IValueDeSerialize;
using Serialization::IValueSerializable;
using NamesIterator = Containers::IConstValueIterator<const char*>;

// The entry key of metadata made as T, owned by the caller; null when the metadata has none.
template<class T>
[[nodiscard]] std::unique_ptr<T> CreateEntry(const INamedObjectsFactory& metadata, const char* key)
{
    // T picks both the interface id and the cast, so the two cannot drift apart. Two calls for one
    // key with different T are two separate requests to the metadata, each with its own owner.
    return std::unique_ptr<T>(static_cast<T*>(
        metadata.CreateObject(key, Runtime::TTypeIds<T>::GetInterfaceId(), nullptr)));
}

// The object "gain" gets the record "gain.meta"; inside it, the entry "locked" would get
// "locked.meta" for metadata of its own.
[[nodiscard]] std::string RecordName(const char* name)
{
    // A null name becomes an empty string first, because building a std::string from a null
    // pointer is undefined; the record is then called ".meta".
    return std::string(name == nullptr ? "" : name) + kMetadataRecordSuffix;
}

[[nodiscard]] bool CanSaveEntry(const IDataModelPersistencyPolicy* policy,
                                const Containers::IConstNamedAttributes* attributes,
                                const INamedObjectsFactory& metadata, const char* key)
{
    // This asks by key, before the entry's value object is made. The later question,
    // policy->CanSave, goes by the entry's description and decides about its value.
    return policy == nullptr || policy->CanSaveEntry(attributes, &metadata, key);
}

[[nodiscard]] bool CanLoadEntry(const IDataModelPersistencyPolicy* policy,
                                const Containers::IConstNamedAttributes* attributes,
                                const INamedObjectsFactory& metadata, const char* key)
{
    return policy == nullptr || policy->CanLoadEntry(attributes, &metadata, key);
}

// One entry K of the metadata, itself with its metadata first, as WriteDynamicObject writes an
// object. True without writing when the entry is not saved or cannot be written.
bool WriteNamedObject(Serialization::IWriteDataStream& stream, const char* key,
                      const INamedObjectsFactory& metadata,
                      const IDataModelPersistencyPolicy* policy)
{
    if (!CanSaveEntry(policy, stream.GetAttributes(), metadata, key))
        return true;
    // The value and its description are requested separately under the same key, as an entry may
    // answer one interface and not the other.
    const std::unique_ptr<IValueSerializable> value =
        CreateEntry<IValueSerializable>(metadata, key);
    // An entry that cannot be made as a serializable value is passed over, and the answer stays
    // true because nothing has failed.
    if (value == nullptr)
        return true;
    const std::unique_ptr<IConstObjectInfo> description =
        CreateEntry<IConstObjectInfo>(metadata, key);
    // This call recurses: the entry's own metadata goes into a nested record first, down to
    // entries whose description is null or has no metadata. False means that the policy keeps the
    // value out, not that writing failed.
    if (!WriteMetaData(stream, key, description.get(), policy))
        return true;
    return WriteObjectValue(stream, key, *value);
}

// The counterpart of WriteNamedObject, with the same order of steps: key check, value, nested
// record, then the value's entry. True also covers an entry that is skipped.
bool ReadNamedObject(Serialization::IReadDataStream& stream, const char* key,
                     const INamedObjectsFactory& metadata,
                     const IDataModelPersistencyPolicy* policy)
{
    if (!CanLoadEntry(policy, stream.GetAttributes(), metadata, key))
        return true;
    // Making the entry as IValueDeSerialize leaves out those that cannot be read back.
    const std::unique_ptr<IValueDeSerialize> value = CreateEntry<IValueDeSerialize>(metadata, key);
    if (value == nullptr)
        return true;
    const std::unique_ptr<IConstObjectInfo> description =
        CreateEntry<IConstObjectInfo>(metadata, key);
    // The nested record is read before the value, and false leaves the value of this entry
    // untouched.
    if (!ReadMetaData(stream, key, description.get(), policy))
        return true;
    return ReadObjectValue(stream, key, *value);
}

// The content of a ".meta" record: the first saved entry, found before the record was opened so
// that no empty record is written, then every further name of the walk. The walk and the entry
// are consumed by the first write; the record's result is that of its first entry.
class CMetaDataValueSerializer final : public Serialization::ISerialize
{
public:
    // names must stand on the entry that firstValue was made from, because the key is taken from
    // it later. The metadata, the iterator and the policy are borrowed and must outlive this
    // object.
    CMetaDataValueSerializer(const INamedObjectsFactory& metadata, NamesIterator& names,
                             std::unique_ptr<IValueSerializable> firstValue,
                             const IDataModelPersistencyPolicy* policy)
        : metadata(metadata), names(names), firstValue(std::move(firstValue)), policy(policy)
    {
    }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool result = true;
        // firstValue is null once a write has taken place, so a repeated call does not take the
        // current name for the first entry.
        if (firstValue != nullptr && !names.IsDone())
        {
            const char* const key = names.GetCurrent();
            const std::unique_ptr<IConstObjectInfo> description =
                CreateEntry<IConstObjectInfo>(metadata, key);
            // When the policy refuses the value, result stays true: a skipped value is no failure.
            if (WriteMetaData(stream, key, description.get(), policy))
                result = WriteObjectValue(stream, key, *firstValue);
            // Steps past the first entry, which the loop below would otherwise write a second
            // time.
            names.Next();
        }
        firstValue.reset();
        // With the names a, b, c, d and a refused by the policy, the record opens at b: b is
        // written from firstValue above, c and d here. Their results are dropped, so one failing
        // entry does not stop those after it.
        for (; !names.IsDone(); names.Next())
            static_cast<void>(WriteNamedObject(stream, names.GetCurrent(), metadata, policy));
        return result;
    }

private:
    const INamedObjectsFactory& metadata;
    // The same iterator that WriteMetadataRecord walks, not a copy: writing moves it on to the
    // end.
    NamesIterator& names;
    // Released by the first write, so that a second one starts at the remaining names.
    mutable std::unique_ptr<IValueSerializable> firstValue;
    const IDataModelPersistencyPolicy* const policy;
};

// Reading mirrors writing; the reader also tells whether the stream ever ran it, so that a
// missing record can be read as an empty one.
class CMetaDataValueDeserializer final : public Serialization::IDeSerialize
{
public:
    CMetaDataValueDeserializer(const INamedObjectsFactory& metadata, NamesIterator& names,
                               std::unique_ptr<IValueDeSerialize> firstValue,
                               const IDataModelPersistencyPolicy* policy)
        : metadata(metadata), names(names), firstValue(std::move(firstValue)), policy(policy)
    {
    }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        // Set before any entry is read, so that a record that is present but holds no entries
        // still counts as found.
        hasRun = true;
        bool result = true;
        if (firstValue != nullptr && !names.IsDone())
        {
            const char* const key = names.GetCurrent();
            const std::unique_ptr<IConstObjectInfo> description =
                CreateEntry<IConstObjectInfo>(metadata, key);
            // The result comes from the first entry's value and stays true when the policy does
            // not let it load.
            if (ReadMetaData(stream, key, description.get(), policy))
                result = ReadObjectValue(stream, key, *firstValue);
            names.Next();
        }
        firstValue.reset();
        // Picks up where the first entry left the walk. Each name is checked against the policy
        // again, since ReadMetadataRecord stopped checking at the first entry it could use.
        for (; !names.IsDone(); names.Next())
            static_cast<void>(ReadNamedObject(stream, names.GetCurrent(), metadata, policy));
        return result;
    }

    // ReadMetadataRecord asks this after ReadObject, whose own result it drops, to tell a missing
    // record from one whose entries failed to read.
    [[nodiscard]] bool HasRun() const noexcept { return hasRun; }

private:
    const INamedObjectsFactory& metadata;
    NamesIterator& names;
    std::unique_ptr<IValueDeSerialize> firstValue;
    const IDataModelPersistencyPolicy* const policy;
    bool hasRun = false;
};

// Whether the entry's own description lets it be saved; an entry without one may be.
[[nodiscard]] bool CanSaveEntryValue(const IDataModelPersistencyPolicy* policy,
                                     const Containers::IConstNamedAttributes* attributes,
                                     const INamedObjectsFactory& metadata, const char* key)
{
    // Without a policy the answer is known, so no description is made for it.
    if (policy == nullptr)
        return true;
    const std::unique_ptr<IConstObjectInfo> description =
        CreateEntry<IConstObjectInfo>(metadata, key);
    return policy->CanSave(attributes, description.get());
}

// Looks for the first entry that will really be saved and opens the record there; the serializer
// then takes over the rest of the walk. If no entry qualifies, the loop ends and the stream is not
// touched.
void WriteMetadataRecord(Serialization::IWriteDataStream& stream, const std::string& recordName,
                         const INamedObjectsFactory& metadata,
                         const IDataModelPersistencyPolicy* policy)
{
    const std::unique_ptr<NamesIterator> names(metadata.CreateNamesIterator());
    if (names == nullptr)
        return;
    const Containers::IConstNamedAttributes* const attributes = stream.GetAttributes();
    for (names->First(); !names->IsDone(); names->Next())
    {
        const char* const key = names->GetCurrent();
        if (!CanSaveEntry(policy, attributes, metadata, key))
            continue;
        std::unique_ptr<IValueSerializable> value = CreateEntry<IValueSerializable>(metadata, key);
        // The value check has to come before the record is opened: if the one entry left were
        // refused inside it, an empty record would remain.
        if (value == nullptr || !CanSaveEntryValue(policy, attributes, metadata, key))
            continue;
        const CMetaDataValueSerializer content(metadata, *names, std::move(value), policy);
        // The record's own failures are not the object's: its value is written regardless.
        static_cast<void>(stream.WriteObject(recordName.c_str(), content));
        // Leaving here is required, not a shortcut: content has advanced names, and going round
        // the loop would call Next on the used-up iterator.
        return;
    }
}

// Finds the first entry that may load and can be read, then lets the deserializer handle it and
// the names after it. Without such an entry the record is not looked up at all.
void ReadMetadataRecord(Serialization::IReadDataStream& stream, const std::string& recordName,
                        const INamedObjectsFactory& metadata,
                        const IDataModelPersistencyPolicy* policy)
{
    const std::unique_ptr<NamesIterator> names(metadata.CreateNamesIterator());
    if (names == nullptr)
        return;
    const Containers::IConstNamedAttributes* const attributes = stream.GetAttributes();
    for (names->First(); !names->IsDone(); names->Next())
    {
        const char* const key = names->GetCurrent();
        if (!CanLoadEntry(policy, attributes, metadata, key))
            continue;
        std::unique_ptr<IValueDeSerialize> value = CreateEntry<IValueDeSerialize>(metadata, key);
        // Moves on to the next name, so the walk handed over below starts at an entry that can be
        // read.
        if (value == nullptr)
            continue;
        // Shares names with this loop, so it begins at the current key and takes over the walk
        // when the stream runs it.
        CMetaDataValueDeserializer content(metadata, *names, std::move(value), policy);
        static_cast<void>(stream.ReadObject(recordName.c_str(), content));
        // A complete stream without the record: every entry reads itself as absent and returns
        // to its default. An incremental one keeps the entries as they are.
        if (!content.HasRun() && !stream.IsIncremental())
        {
            // Since content has not run, firstValue is unspent and names still stands on the first
            // entry, so the same object can be used now. The stream's attributes are passed on so
            // that the policy is asked with the same context as for a real record.
            Serialization::CEmptyDataObject empty(attributes, false);
            static_cast<void>(content.DeSerialize(empty));
        }
        // One pass handles all remaining names, so the loop must not continue with the moved
        // iterator.
        return;
    }
}

} // namespace

bool WriteMetaData(Serialization::IWriteDataStream& stream, const char* name,
                   const IConstObjectInfo* description, const IDataModelPersistencyPolicy* policy)
{
    // Such an object has no entries to store, and the policy is not asked about it at all: its
    // value is written.
    if (description == nullptr || description->GetMetadata() == nullptr)
        return true;
    WriteMetadataRecord(stream, RecordName(name), *description->GetMetadata(), policy);
    // Asked after the record, so an object whose value is refused can still have its metadata
    // saved.
    return policy == nullptr || policy->CanSave(stream.GetAttributes(), description);
}

bool ReadMetaData(Serialization::IReadDataStream& stream, const char* name,
                  const IConstObjectInfo* description, const IDataModelPersistencyPolicy* policy)
{
    if (description == nullptr || description->GetMetadata() == nullptr)
        return true;
    // The order matters: the policy is asked below with the metadata as this record left it, not
    // as it was before the load.
    ReadMetadataRecord(stream, RecordName(name), *description->GetMetadata(), policy);
    return policy == nullptr || policy->CanLoad(stream.GetAttributes(), description);
}

bool WriteObjectValue(Serialization::IWriteDataStream& stream, const char* name,
                      const Serialization::IValueSerialize& value)
{
    // The holder ties the stream to one entry name, so the value writes itself without knowing
    // where it is stored. It lives on the stack for this one call.
    Serialization::CWriteDataStreamAttribute holder(&stream, name);
    return value.Serialize(holder);
}

bool ReadObjectValue(Serialization::IReadDataStream& stream, const char* name,
                     Serialization::IValueDeSerialize& value)
{
    // The same binding for reading: the value sees one entry through the holder, not the whole
    // stream.
    Serialization::CReadDataStreamAttribute holder(&stream, name);
    return value.DeSerialize(holder);
}

bool WriteDynamicObject(Serialization::IWriteDataStream& stream, const char* name,
                        const Runtime::IDynamicObject* object,
                        const IDataModelPersistencyPolicy* policy)
{
    const auto* const value = Runtime::QueryInterface<Serialization::IValueSerialize>(object);
    // Checked before the metadata, so an object without a serializable value leaves no record
    // behind either.
    if (value == nullptr)
        return false;
    const IConstObjectInfo* const description = Runtime::QueryInterface<IConstObjectInfo>(object);
    // Keeping the value out by policy is reported as success, so a caller can treat false as a
    // real failure.
    if (!WriteMetaData(stream, name, description, policy))
        return true;
    return WriteObjectValue(stream, name, *value);
}

bool ReadDynamicObject(Serialization::IReadDataStream& stream, const char* name,
                       Runtime::IDynamicObject* object, const IDataModelPersistencyPolicy* policy)
{
    auto* const value = Runtime::QueryInterface<IValueDeSerialize>(object);
    // Returning here also leaves the object's metadata entries as they were, because the record
    // has not been read yet.
    if (value == nullptr)
        return false;
    // The value is requested through the mutable object because reading changes it; the
    // description is requested through a const view, as it is just consulted.
    const IConstObjectInfo* const description = Runtime::QueryInterface<IConstObjectInfo>(
        static_cast<const Runtime::IDynamicObject*>(object));
    // By now the metadata may have changed although the object's value stays as it is.
    if (!ReadMetaData(stream, name, description, policy))
        return true;
    return ReadObjectValue(stream, name, *value);
}

} // namespace Mirren::DataModel
