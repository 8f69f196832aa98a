// Shared curves: a new value starts as the identity curve.
#include "Mirren/DataModel/MTCaptureCurve.h"

#include "Mirren/DataModel/ParamValueText.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

namespace Mirren::DataModel
{
template class TCaptureObject<
    Objects::IConstCurveInfo, Objects::CCurveInfo, System::CMTEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

CMTCaptureCurve::CMTCaptureCurve(Core::ILock* lock) : TCaptureObject(lock)
{
    // The shared identity curve belongs to the library: the value owns a clone of it, deleted
    // like any curve it is given later.
    const Math::IFunction* const identity =
        Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance();
    GetHolder().Install(identity->Clone(), true);
}

CMTCaptureCurve::~CMTCaptureCurve() = default;

const char* CMTCaptureCurve::GetValueAsText() const
{
    const Detail::CCaptureLockGuard guard(GetLock());
    return GetTextCopy(GetInfo());
}

void CMTCaptureCurve::SetValueFromText(const char*) {}

} // namespace Mirren::DataModel::Objects
