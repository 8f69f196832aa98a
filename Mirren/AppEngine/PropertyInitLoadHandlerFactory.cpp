// The load handlers of a skin's custom properties over the model's post-create callbacks.
// Not RT: runs where the properties store their values, on the model's thread.
#include "Mirren/AppEngine/PropertyInitLoadHandlerFactory.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/DataModel/PostCreateCallBack.h"

#include <memory>

namespace Mirren::AppEngine
{
namespace
{

// One property's handler: owns its callback.
class CPropertyInitLoadHandler final : public DataModel::Objects::ICustomPropertyLoadHandler
{
public:
    explicit CPropertyInitLoadHandler(DataModel::Objects::IPostCreateCallBack* callback)
        : callback(callback)
    {
    }

    void SetPropertyInfo(const DataModel::Objects::IConstCustomPropertyInfo& info) override
    {
        callback->Connect(&info);
    }
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override
    {
        callback->Execute(value);
    }

private:
    const std::unique_ptr<DataModel::Objects::IPostCreateCallBack> callback;
};

} // namespace

DataModel::Objects::ICustomPropertyLoadHandler*
CPropertyInitLoadHandlerFactory::CreateLoadHandler(const DataModel::Objects::IDynamicPropertyValue&)
{
    DataModel::Objects::IPostCreateCallBackFactory* const factory = model.GetPropertyInitFactory();
    if (factory == nullptr)
        return nullptr;
    DataModel::Objects::IPostCreateCallBack* const callback = factory->Create();
    return callback != nullptr ? new CPropertyInitLoadHandler(callback) : nullptr;
}

} // namespace Mirren::AppEngine
