// Shared parameters: every store is limited to the range, inside the group's lock.
#include "Mirren/DataModel/MTCaptureParam.h"

#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ParamValueText.h"

namespace Mirren::DataModel
{
template class TCaptureObject<
    Objects::IConstParamInfo, Objects::CParamInfo, System::CMTEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

CMTCaptureParam::CMTCaptureParam(Core::ILock* lock)
    : TCaptureObject(lock), infoListener(this, &CMTCaptureParam::OnInfoChanged)
{
    GetInfo().GetChangedEvent().AddListener(infoListener);
}

CMTCaptureParam::~CMTCaptureParam()
{
    GetInfo().GetChangedEvent().RemoveListener(infoListener);
}

const char* CMTCaptureParam::GetValueAsText() const
{
    // The number and the description's converter and unit as one writer left them.
    const Detail::CCaptureLockGuard guard(GetLock());
    return ValueToTextWithUnit(GetInfo(), GetValue());
}

void CMTCaptureParam::SetValueFromText(const char* text)
{
    // Read with the converter and limits that the value is then stored under.
    const Detail::CCaptureLockGuard guard(GetLock());
    SetParamValueFromText(GetInfo(), text, *this);
}

void CMTCaptureParam::StoreValue(double value)
{
    GetHolder().SetValue(LimitToRange(value, GetInfo()));
}

void CMTCaptureParam::OnInfoChanged()
{
    // ApplyValue bypasses StoreValue: a narrowed range leaves the value where it was until the
    // next set, and re-storing the same number fires nothing.
    ApplyValue(ReadValue());
}

} // namespace Mirren::DataModel::Objects
