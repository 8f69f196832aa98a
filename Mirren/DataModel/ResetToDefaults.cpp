// Defaults put back face by face, and through groups member by member.
#include "Mirren/DataModel/ResetToDefaults.h"

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include <memory>

namespace Mirren::DataModel
{
namespace
{

using Objects::IConstCurveInfo;
using Objects::IConstCustomPropertyInfo;
using Objects::IConstParamInfo;
using Objects::IConstStringInfo;
using Objects::IConstSurfaceInfo;
using Objects::IDynamicPropertyValue;

// Groups nested deeper than this are left alone: a group that contains itself, directly or
// through others, must not recurse without end.
constexpr int kMaxGroupDepth = 64;

// Sets one kind of value on the object. The default comes from the description the face itself
// returns, so the value and its default always belong together. The result tells whether the
// object answers TFace, not whether the value differed: writing a default that is already in place
// still counts as a reset.
template<class TFace>
[[nodiscard]] bool ResetFace(Runtime::IDynamicObject& object)
{
    TFace* const face = Runtime::QueryInterface<TFace>(&object);
    if (face == nullptr)
        return false;
    face->SetValue(face->GetInfo().GetDefault());
    return true;
}

// Resets the object's own value faces first and then, if it is a group, calls itself for each
// member. depth is the number of groups passed on the way down: 0 for the object ResetToDefaults
// was given, 1 for its members.
bool ResetObject(Runtime::IDynamicObject* object, int depth)
{
    if (object == nullptr)
        return false;
    // Each face on its own: an object may answer several.
    const bool isParamReset = ResetFace<TICaptureObject<double, IConstParamInfo>>(*object);
    const bool isStringReset = ResetFace<TICaptureObject<const char*, IConstStringInfo>>(*object);
    const bool isCurveReset =
        ResetFace<TICaptureObject<const Math::IFunction&, IConstCurveInfo>>(*object);
    const bool isSurfaceReset =
        ResetFace<TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>>(*object);
    const bool isCustomPropertyReset =
        ResetFace<TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>>(*object);
    IObjectsGroup* const group = Runtime::QueryInterface<IObjectsGroup>(object);
    // The results are combined only here, after all five resets have run. Joining the calls
    // themselves with || would stop at the first face that answers and leave the others unreset.
    if (group == nullptr)
        return isParamReset || isStringReset || isCurveReset || isSurfaceReset ||
               isCustomPropertyReset;
    // Groups at depth 0 to 63 have their members visited. A group at depth 64 has had its own
    // value faces reset above, but its members stay as they are, and it still reports true.
    if (depth >= kMaxGroupDepth)
        return true;
    const std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> members(
        group->GetObjectsDictionary().CreateIterator());
    // A group without an iterator is treated like an empty one.
    if (members == nullptr)
        return true;
    // Member results are dropped because a group reports true whatever its members answer. A null
    // member is harmless: the call returns false at once and the loop goes on.
    for (members->First(); !members->IsDone(); members->Next())
        static_cast<void>(ResetObject(members->GetCurrent(), depth + 1));
    return true;
}

template<class TFace>
[[nodiscard]] bool Answers(const Runtime::IDynamicObject& object)
{
    return Runtime::QueryInterface<TFace>(&object) != nullptr;
}

} // namespace

bool ResetToDefaults(Runtime::IDynamicObject* object)
{
    return ResetObject(object, 0);
}

// The first match wins, so an object that answers both the parameter and the group face gets the
// parameter's id. Reordering the tests would change the answer for such objects.
const char* GetConstInterfaceId(const Runtime::IDynamicObject* object)
{
    if (object == nullptr)
        return nullptr;
    using ConstParam = TIConstCaptureObject<double, IConstParamInfo>;
    using ConstString = TIConstCaptureObject<const char*, IConstStringInfo>;
    using ConstCurve = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
    using ConstSurface = TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
    using ConstCustomProperty =
        TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;
    if (Answers<ConstParam>(*object))
        return Runtime::TTypeIds<ConstParam>::GetInterfaceId();
    if (Answers<ConstString>(*object))
        return Runtime::TTypeIds<ConstString>::GetInterfaceId();
    if (Answers<ConstCurve>(*object))
        return Runtime::TTypeIds<ConstCurve>::GetInterfaceId();
    if (Answers<ConstSurface>(*object))
        return Runtime::TTypeIds<ConstSurface>::GetInterfaceId();
    if (Answers<ConstCustomProperty>(*object))
        return Runtime::TTypeIds<ConstCustomProperty>::GetInterfaceId();
    if (Answers<IConstObjectsGroup>(*object))
        return Runtime::TTypeIds<IConstObjectsGroup>::GetInterfaceId();
    return nullptr;
}

} // namespace Mirren::DataModel
