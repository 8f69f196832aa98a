// Lets a skin model's post-create callbacks finish the values that the custom properties of its
// skin store: the load-handler factory the model factory gives each property it creates.
#pragma once

#include "Mirren/DataModel/CustomPropertyLoadHandlerFactory.h"

namespace Mirren::AppEngine
{

class ISkinModel;

// Asks the model, at a property's first store, for a new callback of the post-create callback
// factory the model has then (ISkinModel::GetPropertyInitFactory); the property's handler
// connects it to the property's description and runs it on every value the property stores.
// No factory, or a factory that gives no callback, leaves the value alone (the property asks
// again at its next store). The model is borrowed and must outlive the properties served; the
// factory is used on the model's thread only.
class CPropertyInitLoadHandlerFactory final
    : public DataModel::Objects::ICustomPropertyLoadHandlerFactory
{
public:
    explicit CPropertyInitLoadHandlerFactory(const ISkinModel& model) : model(model) {}

    [[nodiscard]] DataModel::Objects::ICustomPropertyLoadHandler*
    CreateLoadHandler(const DataModel::Objects::IDynamicPropertyValue& value) override;

private:
    const ISkinModel& model;
};

} // namespace Mirren::AppEngine
