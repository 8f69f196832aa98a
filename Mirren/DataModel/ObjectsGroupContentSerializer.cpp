// A group's members written into, and read from, the nested object that holds the group.
#include "Mirren/DataModel/ObjectsGroupContentSerializer.h"

#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ObjectsSerialization.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

namespace Mirren::DataModel
{
namespace
{

// The members of a group seen through its read-only face. That face does not hand out its
// members, so they are reached through the writable face of the same object, only to be read;
// a group without one has no members to write.
[[nodiscard]] const Runtime::IConstDynamicObjectsDictionary*
GetMembers(const IConstObjectsGroup& group)
{
    const auto* const writable = dynamic_cast<const IObjectsGroup*>(&group);
    if (writable == nullptr)
        return nullptr;
    return &const_cast<IObjectsGroup*>(writable)->GetObjectsDictionary();
}

} // namespace

bool CObjectsGroupContentSerializer::Serialize(Serialization::IWriteDataStream& stream) const
{
    if (group == nullptr)
        return true;
    return WriteObjects(stream, GetMembers(*group), policy);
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
