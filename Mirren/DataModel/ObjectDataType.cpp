// The data type of a model object, from the faces it answers.
#include "Mirren/DataModel/ObjectDataType.h"

#include "Mirren/DataModel/CaptureTypeInfo.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/Runtime/DynamicObject.h"

namespace Mirren::DataModel
{

// Queries the object for one interface id after another from a fixed table and hands back the
// first id it answers, as the table's own pointer rather than a copy.
const char* GetObjectDataType(const Runtime::IDynamicObject* object)
{
    if (object == nullptr)
        return nullptr;
    using namespace Objects;
    // The order decides for an object that answers several of these ids: one answering both the
    // curve id and the group id is reported as a curve, because the curve entry comes earlier.
    static const char* const kDataTypes[] = {
        Runtime::TTypeIds<TIConstCaptureObject<double, IConstParamInfo>>::GetInterfaceId(),
        Runtime::TTypeIds<TIConstCaptureObject<const char*, IConstStringInfo>>::GetInterfaceId(),
        Runtime::TTypeIds<
            TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>>::GetInterfaceId(),
        Runtime::TTypeIds<TIConstCaptureObject<const Math::IBinaryFunction&,
                                               IConstSurfaceInfo>>::GetInterfaceId(),
        Runtime::TTypeIds<TIConstCaptureObject<const IDynamicPropertyValue&,
                                               IConstCustomPropertyInfo>>::GetInterfaceId(),
        IConstObjectsGroup::kInterfaceId};
    for (const char* const dataType : kDataTypes)
    {
        // The returned face is only tested for null, so no cast to its type is needed.
        if (object->GetInterface(dataType) != nullptr)
            return dataType;
    }
    return nullptr;
}

} // namespace Mirren::DataModel
