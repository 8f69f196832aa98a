// Shared surfaces: a new value starts as a copy of its description's default.
#include "Mirren/DataModel/MTCaptureSurface.h"

#include "Mirren/DataModel/ParamValueText.h"

namespace Mirren::DataModel
{
template class TCaptureObject<
    Objects::IConstSurfaceInfo, Objects::CSurfaceInfo, System::CMTEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

CMTCaptureSurface::CMTCaptureSurface(Core::ILock* lock) : TCaptureObject(lock) {}

CMTCaptureSurface::~CMTCaptureSurface() = default;

const char* CMTCaptureSurface::GetValueAsText() const
{
    const Detail::CCaptureLockGuard guard(GetLock());
    return GetTextCopy(GetInfo());
}

void CMTCaptureSurface::SetValueFromText(const char*) {}

} // namespace Mirren::DataModel::Objects
