// The custom property of the data model: a property object (audio data, a hosted plug-in's
// state...) with its description, used on its owner's thread, optionally followed by a load
// handler of the application.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/CustomPropertyLoadHandlerFactory.h"
#include "Mirren/DataModel/GenericCaptureObject.h"

#include <memory>

namespace Mirren::DataModel
{
// Compiled once, in CaptureCustomProperty.cpp.
extern template class TCaptureObject<
    Objects::IConstCustomPropertyInfo, Objects::CCustomPropertyInfo, Core::CEventProvider>;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{

// A single-thread custom property. It starts with a copy of the empty property value. Values
// are compared with their IsEqual.
//
// With a load-handler factory, the first store asks the factory for a handler (and each later
// store asks again until one is made); the handler is told the description once, then every
// store hands it the clone that the property keeps as its value. Without a handler a store
// clones the value only when it differs from the held one.
class CCaptureCustomProperty
    : public TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, Core::CEventProvider>
{
public:
    // loadHandlerFactory is not owned and may be null; it must outlive the property.
    explicit CCaptureCustomProperty(
        ICustomPropertyLoadHandlerFactory* loadHandlerFactory = nullptr);
    CCaptureCustomProperty(const CCaptureCustomProperty&) = delete;
    CCaptureCustomProperty& operator=(const CCaptureCustomProperty&) = delete;

    // A copy of the description's name: a property has no text form here.
    [[nodiscard]] const char* GetValueAsText() const override;
    // Does nothing: a property cannot be typed.
    void SetValueFromText(const char* text) override;

    // Deletes the load handler; the factory is left alone.
    ~CCaptureCustomProperty() override;

protected:
    void StoreValue(const IDynamicPropertyValue& value) override;

private:
    ICustomPropertyLoadHandlerFactory* const loadHandlerFactory;
    std::unique_ptr<ICustomPropertyLoadHandler> loadHandler;
};

} // namespace Mirren::DataModel::Objects
