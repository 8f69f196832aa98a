// The custom property link: one custom property value follows another.
#pragma once

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureObjectLink.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"

namespace Mirren::DataModel::Objects
{

using CustomPropertyLinkSource =
    TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;
using CustomPropertyLinkTarget =
    TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;

// The target receives the source's property value and stores it as its kind does (a clone, or
// through its value factory).
// Owned by whoever created it; it never owns its ends. Single thread, like every link.
class CCaptureCustomPropertyLink
    : public TCaptureObjectLink<CustomPropertyLinkSource, CustomPropertyLinkTarget>
{
public:
    // Either end may be null; the link starts disabled.
    using TCaptureObjectLink::TCaptureObjectLink;
};

} // namespace Mirren::DataModel::Objects
