// The group reset and the reset of one dictionary entry by the writable interface it answers.
#include "Mirren/AppEngine/ResetCommand.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Containers/Iterator.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include <memory>

namespace Mirren::AppEngine
{
namespace
{

// Resets entry as T when it answers T.
template<class T>
[[nodiscard]] bool ResetAs(Runtime::IDynamicObject* entry)
{
    // The query decides whether T applies; a false result tells ResetObject to try the next
    // interface.
    T* const object = Runtime::QueryInterface<T>(entry);
    if (object == nullptr)
        return false;
    // For a group this picks the specialised command, which walks the members and so makes the
    // reset recursive.
    TResetCommand<T>(object).Execute();
    return true;
}

} // namespace

// Each member goes back through ResetObject, which returns here for a nested group.
void TResetCommand<DataModel::IObjectsGroup>::Execute()
{
    const std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> members(
        group->GetObjectsDictionary().CreateIterator());
    // A dictionary that gives no iterator is treated like an empty group.
    if (members == nullptr)
        return;
    for (members->First(); !members->IsDone(); members->Next())
        ResetObject(members->GetCurrent());
}

void ResetObject(Runtime::IDynamicObject* entry)
{
    if (entry == nullptr)
        return;
    // The || chain stops at the first interface the entry answers, so an entry is reset at most
    // once: one that answers both Param and String is reset as a Param only. The cast drops the
    // final result, since an entry that answers none of them is no error.
    static_cast<void>(ResetAs<DataModel::IObjectsGroup>(entry) ||
                      ResetAs<ISkinModel::Param>(entry) || ResetAs<ISkinModel::String>(entry) ||
                      ResetAs<ISkinModel::Property>(entry) || ResetAs<ISkinModel::Curve>(entry) ||
                      ResetAs<ISkinModel::Surface>(entry));
}

} // namespace Mirren::AppEngine
