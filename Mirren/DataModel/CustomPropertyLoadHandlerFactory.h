// Load handlers of custom properties, as the data model sees them: a custom property asks its
// factory for a handler when it first stores a value, then shows the handler every value it stores.
// The application engine supplies the factories (a skin's property element, for instance).
#pragma once

#include "Mirren/Core/Command.h"

namespace Mirren::DataModel::Objects
{

class IConstCustomPropertyInfo;
class IDynamicPropertyValue;

// Follows the values of one custom property. As a command it is executed with each value the
// property stores, which the property keeps owning: the handler must not delete it nor keep it
// beyond the property's next store. The property deletes the handler with itself.
class ICustomPropertyLoadHandler : public virtual Core::TIArgCommand<IDynamicPropertyValue*>
{
public:
    // Called once, before the first value, with the description of the property served; the
    // description lives as long as the property.
    virtual void SetPropertyInfo(const IConstCustomPropertyInfo& info) = 0;
    ~ICustomPropertyLoadHandler() override {}
};

class ICustomPropertyLoadHandlerFactory
{
public:
    // A new handler for the property that is about to store value, owned by the caller, or null
    // when this value needs none (the property then asks again at its next store).
    [[nodiscard]] virtual ICustomPropertyLoadHandler*
    CreateLoadHandler(const IDynamicPropertyValue& value) = 0;
    virtual ~ICustomPropertyLoadHandlerFactory() {}
};

} // namespace Mirren::DataModel::Objects
