// Shared custom properties: stored plainly, a clone on every real change.
#include "Mirren/DataModel/MTCaptureCustomProperty.h"

#include "Mirren/DataModel/ParamValueText.h"

namespace Mirren::DataModel
{
template class TCaptureObject<
    Objects::IConstCustomPropertyInfo, Objects::CCustomPropertyInfo, System::CMTEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

CMTCaptureCustomProperty::CMTCaptureCustomProperty(Core::ILock* lock) : TCaptureObject(lock) {}

CMTCaptureCustomProperty::~CMTCaptureCustomProperty() = default;

const char* CMTCaptureCustomProperty::GetValueAsText() const
{
    const Detail::CCaptureLockGuard guard(GetLock());
    return GetTextCopy(GetInfo());
}

void CMTCaptureCustomProperty::SetValueFromText(const char*) {}

} // namespace Mirren::DataModel::Objects
