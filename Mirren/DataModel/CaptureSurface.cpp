// Surface values: a new value starts as its description's default unless it is given one.
#include "Mirren/DataModel/CaptureSurface.h"

#include "Mirren/DataModel/ParamValueText.h"

namespace Mirren::DataModel
{
template class TCaptureObject<
    Objects::IConstSurfaceInfo, Objects::CSurfaceInfo, Core::CEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

CCaptureSurface::CCaptureSurface() : TCaptureObject(nullptr) {}

CCaptureSurface::CCaptureSurface(const Math::IBinaryFunction* surface, bool takeOwnership)
    : TCaptureObject(nullptr)
{
    if (surface != nullptr)
        GetHolder().Install(surface, takeOwnership);
}

CCaptureSurface::~CCaptureSurface() = default;

const char* CCaptureSurface::GetValueAsText() const
{
    return GetTextCopy(GetInfo());
}

void CCaptureSurface::SetValueFromText(const char*) {}

} // namespace Mirren::DataModel::Objects
