// The model connectors of the two passes, the action link command and the typed lookups through
// a connector.
#include "Mirren/AppEngine/AppModelConnectors.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/DataModel/Collection.h"

namespace Mirren::AppEngine
{

// Resolves ids for code that binds to a model, with the connector deciding what a lookup means. In
// the linking pass GetObject searches the factory's dictionary, while in the pre-parse pass it
// records the id and finds nothing. CCustomActionConnect joins these to an action by running its
// Bind over a linking connector.
void* FindConnectedInterface(IAppModelConnect& connector, const char* id, const char* interfaceId,
                             Core::IMessageLog* log, const char* typeWord)
{
    // A null id ends here without a log message.
    if (id == nullptr)
        return nullptr;
    return Runtime::GetNamedObjectInterface(connector.GetObject(id), id, interfaceId, log,
                                            typeWord);
}

DataModel::ICollection* FindCollectionObject(IAppModelConnect& connector, const char* id,
                                             Core::IMessageLog* log, const char* typeWord)
{
    return FindConnectedObject<DataModel::ICollection>(connector, id, log, typeWord);
}

System::IThreadInvoker* CBaseAppModelConnect::GetThreadInvoker()
{
    // The model is asked for on each call rather than stored, so the answer follows the factory's
    // current model and is null without one.
    ISkinModel* const model = factory.GetModel();
    return model != nullptr ? model->GetThreadInvoker() : nullptr;
}

System::ITimerProvider* CBaseAppModelConnect::GetTimerProvider()
{
    ISkinModel* const model = factory.GetModel();
    return model != nullptr ? model->GetTimerProvider() : nullptr;
}

Runtime::IDynamicObject* CLinkAppModel::GetObject(const char* id)
{
    IAppObjectsDictionary* const objects = GetFactory().GetObjects();
    return objects != nullptr && id != nullptr ? objects->GetObject(id) : nullptr;
}

Runtime::IDynamicObject* CPreProAppModel::GetObject(const char* id)
{
    // Without a set of required ids the request is simply dropped.
    ISkinModelExposure* const required = GetFactory().GetRequiredIds();
    if (required != nullptr && id != nullptr)
        required->Add(id);
    // Null even for an id that will exist later, so a Bind run over this connector must cope with
    // finding nothing.
    return nullptr;
}

bool CCustomActionConnect::Execute()
{
    // Lives on the stack, so the action must not keep the pointer after Bind returns.
    CLinkAppModel connector(factory);
    // The action's earlier log is put back after Bind whether it succeeded or not.
    Core::IMessageLog* const previous = action.SwapStoredPointer(factory.GetMessageLog());
    const bool result = action.Bind(&connector);
    (void)action.SwapStoredPointer(previous);
    return result;
}

} // namespace Mirren::AppEngine
