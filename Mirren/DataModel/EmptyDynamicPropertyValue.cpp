// The empty custom-property value, registered under its class id so that stored data naming it
// re-creates it.
#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace Mirren::DataModel::Objects
{

// Answers the class id alone: the id of IDynamicPropertyValue gives null too. The pointer is that
// of the concrete class, and with virtual bases it must be cast back to this class, not to an
// interface.
const void* CEmptyDynamicPropertyValue::GetInterface(const char* id) const
{
    if (!Core::StringEquals(id, kClassId))
        return nullptr;
    return this;
}

void* CEmptyDynamicPropertyValue::GetInterface(const char* id)
{
    if (!Core::StringEquals(id, kClassId))
        return nullptr;
    return this;
}

const char* CEmptyDynamicPropertyValue::GetTypeId() const
{
    return kClassId;
}

bool CEmptyDynamicPropertyValue::Serialize(Serialization::IWriteDataStream& /*stream*/) const
{
    return true;
}

bool CEmptyDynamicPropertyValue::DeSerialize(Serialization::IReadDataStream& /*stream*/)
{
    return true;
}

IDynamicPropertyValue* CEmptyDynamicPropertyValue::Clone() const
{
    // With no state to copy, a freshly constructed value is already a full clone.
    return new CEmptyDynamicPropertyValue();
}

bool CEmptyDynamicPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    // Asks the other value by id, so no cast to the concrete class is needed.
    return other.GetInterface(kClassId) != nullptr;
}

} // namespace Mirren::DataModel::Objects

MIRREN_REGISTER_CLASS(Mirren::DataModel::Objects::CEmptyDynamicPropertyValue,
                      Mirren::DataModel::Objects::IDynamicPropertyValue);
