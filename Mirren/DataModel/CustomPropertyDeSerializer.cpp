// The stream reader of custom properties with its watch of values still loading.
#include "Mirren/DataModel/CustomPropertyDeSerializer.h"

namespace Mirren::DataModel
{

CCustomPropertyDeSerializer::CCustomPropertyDeSerializer(CustomPropertyCapture* capture,
                                                         Objects::IPostCreateCallBack* postCreate,
                                                         System::IThreadInvoker* invoker)
    : ModelTypedValueDeSerializer<CustomPropertyCapture>(capture, postCreate),
      delayLoadHandler(capture, invoker)
{
}

CCustomPropertyDeSerializer::~CCustomPropertyDeSerializer() = default;

void CCustomPropertyDeSerializer::OnValueCreated(Objects::IDynamicPropertyValue* value)
{
    delayLoadHandler.Execute(value);
}

} // namespace Mirren::DataModel
