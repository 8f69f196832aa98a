// Every object of a dictionary in a stream under its own name, with its metadata: the content of
// an objects group, of a plug-in's model state and of a preset.
#pragma once

namespace Mirren::Runtime
{
class IConstDynamicObjectsDictionary;
}

namespace Mirren::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Mirren::Serialization

namespace Mirren::DataModel
{

class IDataModelPersistencyPolicy;

// Writes each object as WriteDynamicObject does, in dictionary order. An object without
// IValueSerialize makes the result false but the others are still written. True for an empty
// dictionary or one that cannot be walked. A null policy saves everything.
[[nodiscard]] bool WriteObjects(Serialization::IWriteDataStream& stream,
                                const Runtime::IConstDynamicObjectsDictionary* dictionary,
                                const IDataModelPersistencyPolicy* policy);
// Reads each object as ReadDynamicObject does: first the objects whose "persistence_priority"
// is on, then all others, each pass in dictionary order (a value that others depend on, such as
// a sample rate, is restored before them). The logical AND of every read; a null policy loads
// everything.
[[nodiscard]] bool ReadObjects(Serialization::IReadDataStream& stream,
                               const Runtime::IConstDynamicObjectsDictionary* dictionary,
                               const IDataModelPersistencyPolicy* policy);

} // namespace Mirren::DataModel
