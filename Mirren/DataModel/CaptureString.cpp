// String values: a copy on every real change, announced after the copy is in place.
#include "Mirren/DataModel/CaptureString.h"

#include "Mirren/Core/StringFunctions.h"

namespace Mirren::DataModel
{
// Keeps text values as copies in the holder, where StoreText replaces the text silently and
// StoreValue adds the comparison before it and the notification after it.
template class TCaptureObject<
    Objects::IConstStringInfo, Objects::CStringInfo, Core::CEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

CCaptureString::CCaptureString(const char* initialText) : TCaptureObject(nullptr)
{
    // Goes to the holder directly, as a virtual call made in a constructor would not reach an
    // override.
    GetHolder().StoreText(initialText != nullptr ? initialText : "");
}

CCaptureString::~CCaptureString() = default;

const char* CCaptureString::GetValueAsText() const
{
    const char* text = GetValue();
    return Core::StringDuplicate(text != nullptr ? text : "");
}

void CCaptureString::SetValueFromText(const char* text)
{
    SetValue(text);
}

void CCaptureString::StoreText(const char* text)
{
    GetHolder().StoreText(text);
}

void CCaptureString::StoreValue(const char* text)
{
    if (GetHolder().IsEqual(text))
        return;
    // Uses the virtual StoreText, so a derived class that overrides it takes part in notified
    // changes too.
    StoreText(text);
    GetHolder().NotifyValueChanged();
}

} // namespace Mirren::DataModel::Objects
