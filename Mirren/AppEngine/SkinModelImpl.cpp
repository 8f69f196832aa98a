// The skin model's life: enabling and disabling, persistent and exposed objects with their change
// listeners, the "state" entry, the script engine, clearing and releasing.
#include "Mirren/AppEngine/SkinModelImpl.h"

#include "Mirren/AppEngine/AppScriptEngine.h"
#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Destroy.h"
#include "Mirren/Core/PointerHash.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/CoreUtilities/CallbackHelper.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/DisconnectAndPause.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ProxyValueUpdate.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <algorithm>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

constexpr char kStateEntry[] = "state";

// One persistent metadata item followed for the model: its value-changed event (made for the
// model's thread), the model's commands registered on it, and the items of its own metadata.
// The helpers are declared after the provider, so they leave it before it goes.
struct CMetadataListener
{
    std::unique_ptr<Core::IValueChangedEventProvider> provider;
    std::unique_ptr<CoreUtilities::CCallbackHelper> first;
    std::unique_ptr<CoreUtilities::CCallbackHelper> second;
    std::vector<std::unique_ptr<CMetadataListener>> children;
};

using CMetadataChain = std::vector<std::unique_ptr<CMetadataListener>>;

// Whether the metadata item is stored with the state; the object asked for only answers that.
[[nodiscard]] bool IsPersistentItem(const Runtime::INamedObjectsFactory& metadata,
                                    const char* name)
{
    const std::unique_ptr<Serialization::IValueSerializable> serializable(
        static_cast<Serialization::IValueSerializable*>(
            metadata.CreateObject(name, Serialization::IValueSerializable::kInterfaceId, nullptr)));
    return serializable != nullptr;
}

// The listeners of every persistent item of description's metadata, at any depth.
CMetadataChain BuildMetadataChain(const DataModel::IConstObjectInfo& description,
                                  System::IThreadInvoker* invoker, Core::ICommand& first,
                                  Core::ICommand* second)
{
    CMetadataChain chain;
    const Runtime::IClonableNamedObjectsFactory* const metadata = description.GetMetadata();
    if (metadata == nullptr)
        return chain;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        metadata->CreateNamesIterator());
    if (names == nullptr)
        return chain;
    for (names->First(); !names->IsDone(); names->Next())
    {
        const char* const name = names->GetCurrent();
        if (!IsPersistentItem(*metadata, name))
            continue;
        auto listener = std::make_unique<CMetadataListener>();
        listener->provider.reset(static_cast<Core::IValueChangedEventProvider*>(
            metadata->CreateObject(name, Core::IValueChangedEventProvider::kInterfaceId,
                                   static_cast<void*>(invoker))));
        if (listener->provider != nullptr)
        {
            Core::IEventProvider* const event = &listener->provider->GetValueChangedEvent();
            listener->first = std::make_unique<CoreUtilities::CCallbackHelper>(event, &first);
            if (second != nullptr)
                listener->second = std::make_unique<CoreUtilities::CCallbackHelper>(event, second);
        }
        const std::unique_ptr<const DataModel::IConstObjectInfo> itemDescription(
            static_cast<DataModel::IConstObjectInfo*>(
                metadata->CreateObject(name, DataModel::IConstObjectInfo::kInterfaceId, nullptr)));
        if (itemDescription != nullptr)
            listener->children = BuildMetadataChain(*itemDescription, invoker, first, second);
        if (listener->provider != nullptr || !listener->children.empty())
            chain.push_back(std::move(listener));
    }
    return chain;
}

// The event that tells of a persistent object's changes: its value's, or a collection's items.
[[nodiscard]] Core::IEventProvider* ChangeEventOf(Runtime::IDynamicObject* object)
{
    if (auto* const value = Runtime::QueryInterface<Core::IValueChangedEventProvider>(object))
        return &value->GetValueChangedEvent();
    if (auto* const collection = Runtime::QueryInterface<DataModel::ICollection>(object))
        return &collection->GetItemsChangedEvent();
    return nullptr;
}

// An object kept out of presets and undo steps is state of the view (the page a skin shows, say):
// it is saved and restored with the model's state, and kept while the skin is built again, but
// changing it edits nothing, so its changes are not announced as the model's.
[[nodiscard]] bool IsViewState(const DataModel::IConstObjectInfo* description)
{
    if (description == nullptr)
        return false;
    const DataModel::IDataModelPersistencyPolicy& policy =
        DataModel::CDataModelPersistencyPolicy::GetInstance();
    if (!policy.CanSave(nullptr, description))
        return false;
    Containers::CNamedAttributes attributes;
    for (const char* context : {"Preset", "Undo"})
    {
        attributes.SetValue(DataModel::kApplicativeContextAttribute, context);
        if (policy.CanSave(&attributes, description))
            return false;
    }
    return true;
}

} // namespace

struct CSkinModel::CMetadataListeners
{
    Core::TPointerKeyMap<Runtime::IDynamicObject, CMetadataChain> chains;
};

CSkinModel::CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* invoker,
                       DataModel::Objects::IPostCreateCallBackFactory* propertyInitFactory,
                       Core::IMessageLog* log)
    : metadataListeners(std::make_unique<CMetadataListeners>()),
      timerProvider(timerProvider),
      invoker(invoker),
      objects(log),
      persistentChangeCommand(this, &CSkinModel::NotifyPersistentChange),
      trackedChangeCommand(this, &CSkinModel::NotifyTrackedChange),
      requiredIds(true),
      exposedIds(true),
      propertyInitFactory(propertyInitFactory)
{
}

CSkinModel::~CSkinModel()
{
    Clear();
    ReleaseObjects();
}

Core::IMessageLog* CSkinModel::SetMessageLog(Core::IMessageLog* log)
{
    return objects.SetMessageLog(log);
}

void CSkinModel::SetEnabled(bool enable)
{
    if (enable == isEnabled)
        return;
    if (enable)
    {
        for (DataModel::IProxyValueUpdate* const proxy : proxies)
            proxy->Update();
        for (DataModel::IDisconnectAndPause* const link : links)
            link->Pause(false);
        isEnabled = true;
        enabledChangedEvent.Notify();
        return;
    }
    isEnabled = false;
    enabledChangedEvent.Notify();
    for (DataModel::IDisconnectAndPause* const link : links)
        link->Pause(true);
}

DataModel::Objects::IPostCreateCallBackFactory*
CSkinModel::SetPropertyInitFactory(DataModel::Objects::IPostCreateCallBackFactory* factory)
{
    DataModel::Objects::IPostCreateCallBackFactory* const previous = propertyInitFactory;
    propertyInitFactory = factory;
    return previous;
}

IAppScriptEngineFactory* CSkinModel::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    IAppScriptEngineFactory* const previous = scriptEngineFactory;
    scriptEngineFactory = factory;
    return previous;
}

void CSkinModel::SetScriptEngineSettings(bool isJit, bool isCollected)
{
    isJitEnabled = isJit;
    isGarbageCollected = isCollected;
}

IAppScriptEngine* CSkinModel::GetScriptEngine()
{
    if (scriptEngine != nullptr || scriptEngineFactory == nullptr)
        return scriptEngine.get();
    scriptEngine.reset(scriptEngineFactory->CreateScriptEngine(isJitEnabled, isGarbageCollected));
    if (scriptEngine != nullptr)
        connections.push_back(scriptEngine.get());
    return scriptEngine.get();
}

IAppScriptEngine* CSkinModel::PeekScriptEngine() const
{
    return scriptEngine.get();
}

bool CSkinModel::CaptureState(CModelState& state,
                              const Containers::IConstNamedAttributes* attributes,
                              bool isIncremental)
{
    return CaptureInto(state, attributes, isIncremental);
}

bool CSkinModel::CaptureInto(CModelState& state,
                             const Containers::IConstNamedAttributes* attributes,
                             bool isIncremental) const
{
    return state.Capture(persistentObjects, attributes, isIncremental);
}

bool CSkinModel::ApplyState(CModelState& state)
{
    // Links and proxies hold still while the values change, and catch up once afterwards.
    const bool wasEnabled = isEnabled;
    if (wasEnabled)
        SetEnabled(false);
    const bool isApplied = state.Apply(persistentObjects);
    if (wasEnabled)
        SetEnabled(true);
    return isApplied;
}

bool CSkinModel::Serialize(Serialization::IWriteDataStream& stream) const
{
    CModelState state(propertyInitFactory);
    CaptureInto(state, stream.GetAttributes(), false);
    return stream.WriteObject(kStateEntry, state);
}

bool CSkinModel::DeSerialize(Serialization::IReadDataStream& stream)
{
    CModelState state(propertyInitFactory);
    // An incremental stream changes only what it holds: the rest keeps the current values.
    if (stream.IsIncremental())
        CaptureInto(state, stream.GetAttributes(), true);
    const bool isRead = stream.ReadObject(kStateEntry, state);
    // A complete stream that cannot be read resets the model rather than applying half a state.
    if (!isRead && !stream.IsIncremental())
        state.Clear();
    ApplyState(state);
    return isRead;
}

bool CSkinModel::AddPersistentObject(const char* id, Runtime::IDynamicObject* object,
                                     bool isTracked)
{
    if (object == nullptr)
        object = objects.GetObject(id);
    if (object == nullptr)
        return false;
    if (!persistentObjects.AddObject(id, object, false))
        return false;
    const auto* const description = Runtime::QueryInterface<DataModel::IConstObjectInfo>(object);
    if (IsViewState(description))
        return true;
    Core::ICommand* const second = isTracked ? &trackedChangeCommand : nullptr;
    if (Core::IEventProvider* const event = ChangeEventOf(object))
    {
        event->AddListener(persistentChangeCommand);
        if (second != nullptr)
            event->AddListener(*second);
    }
    auto& chains = metadataListeners->chains;
    if (description != nullptr && chains.find(object) == chains.end())
    {
        CMetadataChain chain =
            BuildMetadataChain(*description, invoker, persistentChangeCommand, second);
        if (!chain.empty())
            chains.emplace(object, std::move(chain));
    }
    return true;
}

bool CSkinModel::AddExposedObject(const char* id, Runtime::IDynamicObject* object)
{
    if (object == nullptr)
        object = objects.GetObject(id);
    if (object == nullptr)
        return false;
    // An id exposed already stays exposed: no failure.
    static_cast<void>(exposedObjects.AddObject(id, object, false));
    return true;
}

void CSkinModel::DetachPersistent(Runtime::IDynamicObject* object)
{
    if (object == nullptr)
        return;
    if (Core::IEventProvider* const event = ChangeEventOf(object))
    {
        event->RemoveListener(persistentChangeCommand);
        event->RemoveListener(trackedChangeCommand);
    }
    metadataListeners->chains.erase(object);
}

void CSkinModel::RemoveObject(const char* objectId)
{
    // The listeners hang on the object that was made persistent, which need not be the entry.
    DetachPersistent(persistentObjects.GetObject(objectId));
    exposedObjects.RemoveObject(objectId);
    persistentObjects.RemoveObject(objectId);
    objects.RemoveObject(objectId);
}

void CSkinModel::NotifyPersistentChange()
{
    persistentChangeEvent.Notify();
}

void CSkinModel::NotifyTrackedChange()
{
    trackedChangeEvent.Notify();
}

void CSkinModel::AddDisconnectAndPause(DataModel::IDisconnectAndPause* link, bool own)
{
    if (link == nullptr)
        return;
    if (!isEnabled)
        link->Pause(true);
    links.push_back(link);
    if (own)
        AddOwnedObject(new CoreUtilities::TDestroyAdapter<DataModel::IDisconnectAndPause>(link));
}

void CSkinModel::AddDisconnect(Core::IDisconnect* connection, bool own)
{
    if (connection == nullptr)
        return;
    connections.push_back(connection);
    if (own)
        AddOwnedObject(new CoreUtilities::TDestroyAdapter<Core::IDisconnect>(connection));
}

void CSkinModel::RemoveDisconnect(Core::IDisconnect* connection)
{
    std::erase(connections, connection);
}

bool CSkinModel::AddOwnedObject(Core::IDestroy* object)
{
    if (object == nullptr)
        return false;
    ownedObjects.emplace_back(object);
    return true;
}

void CSkinModel::EnableProxyUpdates(bool isUpdating)
{
    for (DataModel::IProxyValueUpdate* const proxy : proxies)
        proxy->SetUpdateEnabled(isUpdating);
}

void CSkinModel::Clear()
{
    SetEnabled(false);
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        persistentObjects.CreateNamesIterator());
    for (names->First(); !names->IsDone(); names->Next())
        DetachPersistent(persistentObjects.GetObject(names->GetCurrent()));
    metadataListeners->chains.clear();
    // Copies: a connection may forget itself or others while it disconnects.
    const std::vector<Core::IDisconnect*> connected = connections;
    for (Core::IDisconnect* const connection : connected)
        connection->Disconnect();
    const std::vector<DataModel::IDisconnectAndPause*> linked = links;
    for (DataModel::IDisconnectAndPause* const link : linked)
        link->Disconnect();
    links.clear();
    connections.clear();
    proxies.clear();
}

void CSkinModel::ReleaseObjects()
{
    Clear();
    exposedObjects.Clear();
    persistentObjects.Clear();
    objects.Clear();
    // The last taken goes first: a helper taken after the object it listens to (an event
    // multiplexer over an object's events) unregisters from it while it still exists.
    while (!ownedObjects.empty())
    {
        std::unique_ptr<Core::IDestroy> last = std::move(ownedObjects.back());
        ownedObjects.pop_back();
        last.reset();
    }
    requiredIds.Clear();
    exposedIds.Clear();
    scriptEngine.reset();
}

DataModel::CCaptureDynamicObjectBuilder CSkinModel::MakeBuilder() const
{
    return DataModel::CCaptureDynamicObjectBuilder(
        &DataModel::CDataModelPersistencyPolicy::GetInstance(), propertyInitFactory, invoker);
}

} // namespace Mirren::AppEngine
