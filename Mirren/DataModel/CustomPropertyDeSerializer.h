// Reading a custom property from a stream: the typed-value reader of the property, which also
// watches a value that goes on loading in the background, so that it still reaches the property.
#pragma once

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyDelayLoadHandler.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ModelTypedValueSerializer.h"

namespace Mirren::DataModel
{

using CustomPropertyCapture =
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;

// The capture (borrowed) must outlive the reader; the invoker (borrowed, may be null) is the
// capture's thread, on which a value that finishes loading is set.
class CCustomPropertyDeSerializer : public ModelTypedValueDeSerializer<CustomPropertyCapture>
{
public:
    // postCreate (owned, may be null): see ModelTypedValueDeSerializer.
    CCustomPropertyDeSerializer(CustomPropertyCapture* capture,
                                Objects::IPostCreateCallBack* postCreate,
                                System::IThreadInvoker* invoker);
    ~CCustomPropertyDeSerializer() override;

protected:
    // Hands the value to the delay-load handler.
    void OnValueCreated(Objects::IDynamicPropertyValue* value) override;

private:
    Objects::CCustomPropertyDelayLoadHandler<CustomPropertyCapture> delayLoadHandler;
};

} // namespace Mirren::DataModel
