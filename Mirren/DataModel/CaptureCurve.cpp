// Curve values: a new value starts as the identity curve unless it is given one.
#include "Mirren/DataModel/CaptureCurve.h"

#include "Mirren/DataModel/ParamValueText.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

namespace Mirren::DataModel
{
template class TCaptureObject<Objects::IConstCurveInfo, Objects::CCurveInfo, Core::CEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

CCaptureCurve::CCaptureCurve() : CCaptureCurve(nullptr, false) {}

CCaptureCurve::CCaptureCurve(const Math::IFunction* curve, bool takeOwnership)
    : TCaptureObject(nullptr)
{
    if (curve != nullptr)
    {
        GetHolder().Install(curve, takeOwnership);
        return;
    }
    // The shared identity curve belongs to the library: the value owns a clone of it, to be
    // deleted like any curve it is given later.
    const Math::IFunction* const identity =
        Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance();
    GetHolder().Install(identity->Clone(), true);
}

CCaptureCurve::~CCaptureCurve() = default;

const char* CCaptureCurve::GetValueAsText() const
{
    return GetTextCopy(GetInfo());
}

void CCaptureCurve::SetValueFromText(const char*) {}

} // namespace Mirren::DataModel::Objects
