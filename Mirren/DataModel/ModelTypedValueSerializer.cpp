// The reference mark of typed model values, read from their description's metadata.
#include "Mirren/DataModel/ModelTypedValueSerializer.h"

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"

#include <memory>

namespace Mirren::DataModel
{

bool IsMarkedAsReference(const IConstObjectInfo& info)
{
    const Runtime::IClonableNamedObjectsFactory* const metadata = info.GetMetadata();
    // Without metadata there can be no mark, and the value counts as not a reference.
    if (metadata == nullptr)
        return false;
    using ConstParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;
    // The mark is made for this one read and released on return.
    const std::unique_ptr<ConstParam> mark(static_cast<ConstParam*>(metadata->CreateObject(
        kIsReferenceMetadataName, Runtime::TTypeIds<ConstParam>::GetInterfaceId(), nullptr)));
    // A missing mark, 0 or a negative number all give false; 1 gives true.
    return mark != nullptr && mark->GetValue() > 0.0;
}

} // namespace Mirren::DataModel
