// Value wrappers handed to a skin model through holders that it destroys without knowing them.
#include "Mirren/AppEngine/ValueWrapperAdoption.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"

namespace Mirren::AppEngine
{

using DataModel::TICaptureObject;
using DataModel::TIConstCaptureObject;
namespace Objects = DataModel::Objects;

namespace
{

// Wraps an object in a TDestroyAdapter of its exact type and gives that holder to the skin model,
// so the model can destroy the object without knowing what it is. The four public functions differ
// only in the wrapper type they accept, number or text, read-only or writable, and all pass
// through here. T is deduced from the argument, so each wrapper type gets its own adapter, and the
// model's answer is returned unchanged.
template<typename T>
bool Adopt(AppEngine::ISkinModel& model, T* object)
{
    return model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<T>(object));
}

} // namespace

bool AdoptConstCaptureValueWrapper(AppEngine::ISkinModel& model,
                                   TIConstCaptureObject<double, Objects::IConstParamInfo>* wrapper)
{
    return Adopt(model, wrapper);
}

bool AdoptCaptureValueWrapper(AppEngine::ISkinModel& model,
                              TICaptureObject<double, Objects::IConstParamInfo>* wrapper)
{
    return Adopt(model, wrapper);
}

bool AdoptConstCaptureValueWrapper(
    AppEngine::ISkinModel& model,
    TIConstCaptureObject<const char*, Objects::IConstStringInfo>* wrapper)
{
    return Adopt(model, wrapper);
}

bool AdoptCaptureValueWrapper(AppEngine::ISkinModel& model,
                              TICaptureObject<const char*, Objects::IConstStringInfo>* wrapper)
{
    return Adopt(model, wrapper);
}

} // namespace Mirren::AppEngine
