// An objects group stored as one object entry, read back also when the entry is missing.
#include "Mirren/DataModel/ObjectsGroupContentValueSerializer.h"

#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ObjectsGroupContentSerializer.h"
#include "Mirren/Serialization/EmptyDataObject.h"

namespace Mirren::DataModel
{

bool CObjectsGroupContentValueSerializer::Serialize(Serialization::IWriteDataHolder& holder) const
{
    const CObjectsGroupContentSerializer content(constGroup, policy);
    return holder.WriteObject(content);
}

CObjectsGroupContentValueDeSerializer::CObjectsGroupContentValueDeSerializer(
    IObjectsGroup* group, const IDataModelPersistencyPolicy* policy) noexcept
    : CObjectsGroupContentValueSerializer(group, policy), group(group)
{
}

bool CObjectsGroupContentValueDeSerializer::DeSerialize(Serialization::IReadDataHolder& holder)
{
    CObjectsGroupContentDeSerializer content(group, GetPolicy());
    const bool result = holder.ReadObject(content);
    // Without the entry every member reads itself as absent, with the stream's rules.
    if (!content.WasInvoked())
    {
        Serialization::CEmptyDataObject empty(holder.GetAttributes(), holder.IsIncremental());
        static_cast<void>(content.DeSerialize(empty));
    }
    return result;
}

} // namespace Mirren::DataModel
