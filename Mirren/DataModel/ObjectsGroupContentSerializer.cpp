// A group's members written into, and read from, the nested object that holds the group.
#include "Mirren/DataModel/ObjectsGroupContentSerializer.h"

#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ObjectsSerialization.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

namespace Mirren::DataModel
{

bool CObjectsGroupContentSerializer::Serialize(Serialization::IWriteDataStream& stream) const
{
    if (group == nullptr)
        return true;
    return WriteObjects(stream, &group->GetObjects(), policy);
}

bool CObjectsGroupContentDeSerializer::DeSerialize(Serialization::IReadDataStream& stream)
{
    wasInvoked = true;
    if (group == nullptr)
        return true;
    // Each member's reader has dealt with its own failure (a default in a complete stream).
    static_cast<void>(ReadObjects(stream, &group->GetObjectsDictionary(), policy));
    return true;
}

} // namespace Mirren::DataModel
