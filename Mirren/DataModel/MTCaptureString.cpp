// Shared strings: a copy on every real change, announced after the copy is in place.
#include "Mirren/DataModel/MTCaptureString.h"

#include "Mirren/Core/StringFunctions.h"

namespace Mirren::DataModel
{
template class TCaptureObject<
    Objects::IConstStringInfo, Objects::CStringInfo, System::CMTEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

CMTCaptureString::CMTCaptureString(Core::ILock* lock) : TCaptureObject(lock) {}

CMTCaptureString::~CMTCaptureString() = default;

const char* CMTCaptureString::GetValueAsText() const
{
    // A writer of another thread frees the held text when it stores a new one.
    const Detail::CCaptureLockGuard guard(GetLock());
    const char* text = GetValue();
    return Core::StringDuplicate(text != nullptr ? text : "");
}

void CMTCaptureString::SetValueFromText(const char* text)
{
    SetValue(text);
}

void CMTCaptureString::StoreText(const char* text)
{
    GetHolder().StoreText(text);
}

void CMTCaptureString::StoreValue(const char* text)
{
    if (GetHolder().IsEqual(text))
        return;
    StoreText(text);
    GetHolder().NotifyValueChanged();
}

} // namespace Mirren::DataModel::Objects
