// One named model object in a stream, its metadata first: the object N's value is the entry N,
// and the saved entries of its metadata are a nested object under "N.meta", each stored the same
// way (a value entry, and its own ".meta" record when it has metadata).
#pragma once

namespace Mirren::Runtime
{
class IDynamicObject;
}

namespace Mirren::Serialization
{
class IReadDataStream;
class IWriteDataStream;
class IValueSerialize;
class IValueDeSerialize;
} // namespace Mirren::Serialization

namespace Mirren::DataModel
{

class IConstObjectInfo;
class IDataModelPersistencyPolicy;

// In every operation a null policy saves and loads everything; a null description means an
// object without metadata. They run on the caller's thread and reach metadata entries only
// through objects the metadata makes.

// Writes the ".meta" record of the object called name, when at least one metadata entry is
// saved (read-only entries never are). The result says whether the object's value is written:
// the policy's CanSave, or true without policy or without metadata. The record is written
// whatever that answer is.
[[nodiscard]] bool WriteMetaData(Serialization::IWriteDataStream& stream, const char* name,
                                 const IConstObjectInfo* description,
                                 const IDataModelPersistencyPolicy* policy);
// Reads the record back into the writable metadata entries that the policy lets load. A record
// that is missing from a complete stream returns those entries to their defaults; in an
// incremental stream they keep their values. The result says whether the object's value is
// read: the policy's CanLoad, or true without policy or without metadata.
[[nodiscard]] bool ReadMetaData(Serialization::IReadDataStream& stream, const char* name,
                                const IConstObjectInfo* description,
                                const IDataModelPersistencyPolicy* policy);

// The value's own result of writing itself into, or reading itself from, the entry name.
[[nodiscard]] bool WriteObjectValue(Serialization::IWriteDataStream& stream, const char* name,
                                    const Serialization::IValueSerialize& value);
[[nodiscard]] bool ReadObjectValue(Serialization::IReadDataStream& stream, const char* name,
                                   Serialization::IValueDeSerialize& value);

// One model object: its metadata record, then its value when the policy allows it. False when
// the object answers no IValueSerialize (IValueDeSerialize to read); true when the policy keeps
// the value out; otherwise the value's result.
[[nodiscard]] bool WriteDynamicObject(Serialization::IWriteDataStream& stream, const char* name,
                                      const Runtime::IDynamicObject* object,
                                      const IDataModelPersistencyPolicy* policy);
[[nodiscard]] bool ReadDynamicObject(Serialization::IReadDataStream& stream, const char* name,
                                     Runtime::IDynamicObject* object,
                                     const IDataModelPersistencyPolicy* policy);

} // namespace Mirren::DataModel
