// A dictionary's objects written and read by name; reading restores the objects that others
// depend on first.
#include "Mirren/DataModel/ObjectsSerialization.h"

#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/MetadataSerialization.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include <memory>

namespace Mirren::DataModel
{
namespace
{

using NamesIterator = Containers::IConstValueIterator<const char*>;
using ObjectsIterator = Containers::IIterator<Runtime::IDynamicObject>;

// Reads, in dictionary order, the objects whose persistence priority is hasPriority; the logical
// AND of the reads.
bool ReadPass(Serialization::IReadDataStream& stream, ObjectsIterator& objects,
              NamesIterator& names, const IDataModelPersistencyPolicy* policy, bool hasPriority)
{
    bool result = true;
    // Both iterators restart here, which lets the caller use the same pair for two passes. They
    // advance in lockstep because a name belongs to the object at the same position; the walk
    // stops at the shorter one.
    for (objects.First(), names.First(); !objects.IsDone() && !names.IsDone();
         objects.Next(), names.Next())
    {
        Runtime::IDynamicObject* const object = objects.GetCurrent();
        // With A off, B on and C off, the pass for true reads only B and the pass for false reads
        // A, then C, so the stream is applied in the order B, A, C.
        if (HasPersistencePriority(object) != hasPriority)
            continue;
        // A failure is recorded without leaving the loop, so the objects after it are still read.
        if (!ReadDynamicObject(stream, names.GetCurrent(), object, policy))
            result = false;
    }
    return result;
}

} // namespace

bool WriteObjects(Serialization::IWriteDataStream& stream,
                  const Runtime::IConstDynamicObjectsDictionary* dictionary,
                  const IDataModelPersistencyPolicy* policy)
{
    if (dictionary == nullptr)
        return true;
    const std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> objects(
        dictionary->CreateConstIterator());
    const std::unique_ptr<NamesIterator> names(dictionary->CreateNamesIterator());
    // Without both iterators no object can be paired with its name, so nothing is written and the
    // result is success.
    if (objects == nullptr || names == nullptr)
        return true;
    bool result = true;
    for (objects->First(), names->First(); !objects->IsDone() && !names->IsDone();
         objects->Next(), names->Next())
    {
        if (!WriteDynamicObject(stream, names->GetCurrent(), objects->GetCurrent(), policy))
            result = false;
    }
    return result;
}

bool ReadObjects(Serialization::IReadDataStream& stream,
                 const Runtime::IConstDynamicObjectsDictionary* dictionary,
                 const IDataModelPersistencyPolicy* policy)
{
    if (dictionary == nullptr)
        return true;
    // The dictionary is const, yet this iterator gives out modifiable objects: reading changes the
    // members' values through it.
    const std::unique_ptr<ObjectsIterator> objects(dictionary->CreateIterator());
    const std::unique_ptr<NamesIterator> names(dictionary->CreateNamesIterator());
    if (objects == nullptr || names == nullptr)
        return true;
    // Each pass is stored in its own variable before the two are combined. Joining the calls
    // directly with && would skip the second pass after a failure in the first, leaving the
    // objects without priority unread.
    const bool priorityResult = ReadPass(stream, *objects, *names, policy, true);
    const bool otherResult = ReadPass(stream, *objects, *names, policy, false);
    return priorityResult && otherResult;
}

} // namespace Mirren::DataModel
