// Text descriptions: the common part and a default text.
#include "Mirren/DataModel/StringInfo.h"

namespace Mirren::DataModel::Objects
{

CStringInfo::CStringInfo(const char* name, const char* comment, const char* defaultText,
                         const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata), defaultText(defaultText)
{
}

CStringInfo::CStringInfo(const CStringInfo& other)
    : CObjectInfo(other), defaultText(other.defaultText)
{
}

CStringInfo::CStringInfo(const IConstStringInfo* other)
    : CObjectInfo(*other), defaultText(other->GetDefault())
{
}

// The cast selects the CopyFrom overload that takes the default text along with the object part.
// Unlike the copy constructors, assignment therefore notifies.
CStringInfo& CStringInfo::operator=(const CStringInfo& other)
{
    CopyFrom(static_cast<const IConstStringInfo*>(&other));
    return *this;
}

CStringInfo::~CStringInfo() = default;

void CStringInfo::SetDefault(const char* newDefault)
{
    StoreText(defaultText, newDefault);
    NotifyChanged();
}

// Both parts are stored before the single notification, so a listener that reads the description
// sees the finished copy. Going through SetDefault would add a second notification.
void CStringInfo::CopyFrom(const IConstStringInfo* other)
{
    StoreObjectPart(*other);
    StoreText(defaultText, other->GetDefault());
    NotifyChanged();
}

} // namespace Mirren::DataModel::Objects
