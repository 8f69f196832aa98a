// Custom-property descriptions: the common part and an owned default value, the empty value
// unless another is set.
#include "Mirren/DataModel/CustomPropertyInfo.h"

#include "Mirren/DataModel/EmptyDynamicPropertyValue.h"

namespace Mirren::DataModel::Objects
{

CCustomPropertyInfo::CCustomPropertyInfo(const char* name, const char* comment,
                                         const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata),
      defaultValue(std::make_unique<CEmptyDynamicPropertyValue>())
{
}

CCustomPropertyInfo::CCustomPropertyInfo(const CCustomPropertyInfo& other)
    : CCustomPropertyInfo(static_cast<const IConstCustomPropertyInfo&>(other))
{
}

CCustomPropertyInfo::CCustomPropertyInfo(const IConstCustomPropertyInfo& other)
    : CObjectInfo(other), defaultValue(other.GetDefault().Clone())
{
}

CCustomPropertyInfo& CCustomPropertyInfo::operator=(const CCustomPropertyInfo& other)
{
    CopyFrom(static_cast<const IConstCustomPropertyInfo&>(other));
    return *this;
}

CCustomPropertyInfo::~CCustomPropertyInfo() = default;

void CCustomPropertyInfo::SetDefault(const IDynamicPropertyValue& newDefault)
{
    // The clone is made before the stored default goes, since newDefault may be that default.
    defaultValue.reset(newDefault.Clone());
    NotifyChanged();
}

void CCustomPropertyInfo::CopyFrom(const IConstCustomPropertyInfo& other)
{
    StoreObjectPart(other);
    defaultValue.reset(other.GetDefault().Clone());
    NotifyChanged();
}

} // namespace Mirren::DataModel::Objects
