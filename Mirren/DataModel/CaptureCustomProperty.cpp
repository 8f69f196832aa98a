// Custom properties: a stored value is cloned once, and the load handler sees that very clone.
#include "Mirren/DataModel/CaptureCustomProperty.h"

#include "Mirren/DataModel/ParamValueText.h"

namespace Mirren::DataModel
{
template class TCaptureObject<
    Objects::IConstCustomPropertyInfo, Objects::CCustomPropertyInfo, Core::CEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

CCaptureCustomProperty::CCaptureCustomProperty(
    ICustomPropertyLoadHandlerFactory* loadHandlerFactory)
    : TCaptureObject(nullptr), loadHandlerFactory(loadHandlerFactory)
{
}

CCaptureCustomProperty::~CCaptureCustomProperty() = default;

const char* CCaptureCustomProperty::GetValueAsText() const
{
    return GetTextCopy(GetInfo());
}

void CCaptureCustomProperty::SetValueFromText(const char*) {}

void CCaptureCustomProperty::StoreValue(const IDynamicPropertyValue& value)
{
    if (loadHandlerFactory != nullptr && loadHandler == nullptr)
    {
        loadHandler.reset(loadHandlerFactory->CreateLoadHandler(value));
        if (loadHandler != nullptr)
            loadHandler->SetPropertyInfo(GetInfo());
    }
    if (loadHandler == nullptr)
    {
        GetHolder().SetValue(value);
        return;
    }
    // The handler and the holder share one clone, so that what the handler works on (a value
    // still loading, say) is the property's value itself.
    IDynamicPropertyValue* const clone = value.Clone();
    loadHandler->Execute(clone);
    GetHolder().Install(clone, true);
}

} // namespace Mirren::DataModel::Objects
