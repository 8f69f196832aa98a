// The skin model that hosts make: the running model of a loaded skin, of a worker or of a
// collection item, holding its objects, its id sets, its links and connections and its script
// engine.
#pragma once

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelExposure.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"

#include <memory>
#include <string>
#include <vector>

namespace Mirren::Core
{
class IMessageLog;
class IValueChangedEventProvider;
class IConstCapture;
class ICapture;
class IRefreshTime;
} // namespace Mirren::Core

namespace Mirren::DataModel
{
class IProxyValueUpdate;
class CCaptureDynamicObjectBuilder;
} // namespace Mirren::DataModel

namespace Mirren::AppEngine
{

// Made empty and disabled by its host on the model's thread, which every operation belongs to
// (see ISkinModel). The host fills it (model factory, UI builder), enables it, and at the end
// clears it (disabled, links paused, connections disconnected, nothing notifies any more) and
// releases its objects, after which it can be filled again.
class CSkinModel : public virtual ISkinModel
{
public:
    // timerProvider and invoker are those of the model's thread; propertyInitFactory (may be
    // null) makes the post-create callbacks of property values; log (may be null) hears about
    // ids registered twice. All borrowed.
    CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* invoker,
               DataModel::Objects::IPostCreateCallBackFactory* propertyInitFactory,
               Core::IMessageLog* log);
    CSkinModel(const CSkinModel&) = delete;
    CSkinModel& operator=(const CSkinModel&) = delete;
    // Clears and releases.
    ~CSkinModel() override;

    // The log of the objects dictionary; returns the previous one (a loader restores it).
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log);

    // Disables the model, stops every change notification, disconnects the connections, then the
    // links (each in the order added) and forgets them and the proxies. Objects, dictionaries and
    // owned objects stay. Harmless twice.
    virtual void Clear();
    // Clears, empties the dictionaries (deleting the entries they own), destroys the owned
    // objects (the last taken first), empties the id sets and destroys the script engine.
    virtual void ReleaseObjects();

    // ISerializable: the "state" entry.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // IEnable.
    [[nodiscard]] bool IsEnabled() const override { return isEnabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override
    {
        return enabledChangedEvent;
    }
    void SetEnabled(bool enable) override;

    [[nodiscard]] const char* GetId() const override { return id.c_str(); }
    void SetId(const char* newId) override { id = Core::CCharString(newId); }
    [[nodiscard]] System::ITimerProvider* GetTimerProvider() const override
    {
        return timerProvider;
    }
    [[nodiscard]] System::IThreadInvoker* GetThreadInvoker() const override { return invoker; }
    [[nodiscard]] DataModel::Objects::IPostCreateCallBackFactory*
    GetPropertyInitFactory() const override
    {
        return propertyInitFactory;
    }
    DataModel::Objects::IPostCreateCallBackFactory*
    SetPropertyInitFactory(DataModel::Objects::IPostCreateCallBackFactory* factory) override;
    IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) override;
    void SetScriptEngineSettings(bool isJitEnabled, bool isGarbageCollected) override;
    [[nodiscard]] IAppScriptEngine* GetScriptEngine() override;
    [[nodiscard]] IAppScriptEngine* PeekScriptEngine() const override;
    bool CaptureState(CModelState& state, const Containers::IConstNamedAttributes* attributes,
                      bool isIncremental) override;
    bool ApplyState(CModelState& state) override;

    bool AddCaptureParam(const char* id, DataModel::Objects::CCaptureParam* param,
                         const Filter* filter, bool takeOwnership) override;
    bool AddParam(const char* id, Param* object, const Filter* filter, bool own) override;
    bool AddParamDisconnect(const char* id, Param* object, const Filter* filter,
                            bool own) override;
    bool AddParamThreadProxy(const char* id, ParamProxy* object, const Filter* filter,
                             bool own) override;
    bool AddParamTimerProxy(const char* id, ParamTimerProxy* object, const Filter* filter,
                            bool own) override;
    bool AddConstParam(const char* id, ConstParam* object, const Filter* filter,
                       bool own) override;
    bool AddConstParamDisconnect(const char* id, ConstParam* object, const Filter* filter,
                                 bool own) override;
    bool AddConstParamThreadProxy(const char* id, ConstParamProxy* object, const Filter* filter,
                                  bool own) override;
    bool AddConstParamTimerProxy(const char* id, ConstParamTimerProxy* object,
                                 const Filter* filter, bool own) override;
    bool AddCurve(const char* id, Curve* object, const Filter* filter, bool own) override;
    bool AddCurveThreadProxy(const char* id, CurveProxy* object, const Filter* filter,
                             bool own) override;
    bool AddCurveTimerProxy(const char* id, CurveTimerProxy* object, const Filter* filter,
                            bool own) override;
    bool AddConstCurve(const char* id, ConstCurve* object, const Filter* filter,
                       bool own) override;
    bool AddConstCurveDisconnect(const char* id, ConstCurve* object, const Filter* filter,
                                 bool own) override;
    bool AddConstCurveThreadProxy(const char* id, ConstCurveProxy* object, const Filter* filter,
                                  bool own) override;
    bool AddConstCurveTimerProxy(const char* id, ConstCurveTimerProxy* object,
                                 const Filter* filter, bool own) override;
    bool AddString(const char* id, String* object, const Filter* filter, bool own) override;
    bool AddStringDisconnect(const char* id, String* object, const Filter* filter,
                             bool own) override;
    bool AddStringThreadProxy(const char* id, StringProxy* object, const Filter* filter,
                              bool own) override;
    bool AddStringTimerProxy(const char* id, StringTimerProxy* object, const Filter* filter,
                             bool own) override;
    bool AddConstString(const char* id, ConstString* object, const Filter* filter,
                        bool own) override;
    bool AddConstStringDisconnect(const char* id, ConstString* object, const Filter* filter,
                                  bool own) override;
    bool AddConstStringThreadProxy(const char* id, ConstStringProxy* object,
                                   const Filter* filter, bool own) override;
    bool AddConstStringTimerProxy(const char* id, ConstStringTimerProxy* object,
                                  const Filter* filter, bool own) override;
    bool AddSurface(const char* id, Surface* object, const Filter* filter, bool own) override;
    bool AddSurfaceThreadProxy(const char* id, SurfaceProxy* object, const Filter* filter,
                               bool own) override;
    bool AddSurfaceTimerProxy(const char* id, SurfaceTimerProxy* object, const Filter* filter,
                              bool own) override;
    bool AddConstSurface(const char* id, ConstSurface* object, const Filter* filter,
                         bool own) override;
    bool AddConstSurfaceDisconnect(const char* id, ConstSurface* object, const Filter* filter,
                                   bool own) override;
    bool AddConstSurfaceThreadProxy(const char* id, ConstSurfaceProxy* object,
                                    const Filter* filter, bool own) override;
    bool AddConstSurfaceTimerProxy(const char* id, ConstSurfaceTimerProxy* object,
                                   const Filter* filter, bool own) override;
    bool AddProperty(const char* id, Property* object, const Filter* filter, bool own) override;
    bool AddPropertyThreadProxy(const char* id, PropertyProxy* object, const Filter* filter,
                                bool own) override;
    bool AddPropertyTimerProxy(const char* id, PropertyTimerProxy* object, const Filter* filter,
                               bool own) override;
    bool AddConstProperty(const char* id, ConstProperty* object, const Filter* filter,
                          bool own) override;
    bool AddConstPropertyThreadProxy(const char* id, ConstPropertyProxy* object,
                                     const Filter* filter, bool own) override;
    bool AddConstPropertyTimerProxy(const char* id, ConstPropertyTimerProxy* object,
                                    const Filter* filter, bool own) override;
    bool AddConstAction(const char* id, DataModel::Objects::IConstAction* object,
                        const Filter* filter, bool own) override;
    bool AddConstActionThreadProxy(const char* id, DataModel::Objects::IConstActionProxy* object,
                                   const Filter* filter, bool own) override;
    bool AddConstActionDisconnect(const char* id, DataModel::Objects::IConstAction* object,
                                  const Filter* filter, bool own) override;
    bool AddConstCollectionDisconnect(const char* id, DataModel::IConstCollection* object,
                                      const Filter* filter, bool own) override;
    bool AddCollectionDisconnect(const char* id, DataModel::ICollection* object,
                                 const Filter* filter, bool own) override;
    bool AddEvent(const char* id, Core::IEventProvider* event, const Filter* filter,
                  bool own) override;
    bool AddObjectsGroupDisconnect(const char* id, DataModel::IObjectsGroup* object,
                                   const Filter* filter, bool own) override;
    bool AddConstObjectsGroupDisconnect(const char* id, DataModel::IConstObjectsGroup* object,
                                        const Filter* filter, bool own) override;
    bool AddMetadataObjects(const char* id, const Runtime::IClonableNamedObjectsFactory* metadata,
                            const Filter* filter) override;

    void AddDisconnectAndPause(DataModel::IDisconnectAndPause* link, bool own) override;
    void AddDisconnect(Core::IDisconnect* connection, bool own) override;
    void RemoveDisconnect(Core::IDisconnect* connection) override;
    bool AddOwnedObject(Core::IDestroy* object) override;
    [[nodiscard]] ISkinModelExposure& GetRequiredIds() override { return requiredIds; }
    [[nodiscard]] ISkinModelExposure& GetExposedIds() override { return exposedIds; }
    void EnableProxyUpdates(bool isEnabled) override;
    bool AddPersistentObject(const char* id, Runtime::IDynamicObject* object,
                             bool isTracked) override;
    bool AddExposedObject(const char* id, Runtime::IDynamicObject* object) override;
    [[nodiscard]] const IConstAppObjectsDictionary& GetExposedObjects() const override
    {
        return exposedObjects;
    }
    [[nodiscard]] const IConstAppObjectsDictionary& GetExposedObjects() override
    {
        return exposedObjects;
    }
    [[nodiscard]] const IConstAppObjectsDictionary& GetPersistentObjects() const override
    {
        return persistentObjects;
    }
    [[nodiscard]] const IConstAppObjectsDictionary& GetPersistentObjects() override
    {
        return persistentObjects;
    }
    [[nodiscard]] const IAppObjectsDictionary& GetObjects() const override { return objects; }
    [[nodiscard]] IAppObjectsDictionary& GetObjects() override { return objects; }
    void RemoveObject(const char* id) override;
    [[nodiscard]] Core::IEventProvider& GetPersistentChangeEvent() override
    {
        return persistentChangeEvent;
    }
    [[nodiscard]] Core::IEventProvider& GetTrackedChangeEvent() override
    {
        return trackedChangeEvent;
    }

private:
    struct CMetadataListeners;
    // What a registration keeps beside the entry, once the entry is in.
    struct CFollowers
    {
        Core::IDisconnect* connection = nullptr;
        DataModel::IProxyValueUpdate* proxy = nullptr;
        // Answered by the entry too (timer proxies).
        Core::IRefreshTime* refreshTime = nullptr;
    };

    // The registration steps shared by every kind: enters face under id when filter admits it,
    // hands owner to the owned objects when takeOwnership is set, and keeps followers once the
    // entry is in.
    template<class Face, class Owned>
    bool Register(const char* id, Face* face, Owned* owner, const Filter* filter,
                  bool takeOwnership, const CFollowers& followers);
    template<class Object>
    bool RegisterDisconnect(const char* id, Object* object, const Filter* filter, bool own);
    template<class Proxy>
    bool RegisterProxy(const char* id, Proxy* proxy, const Filter* filter, bool own);
    template<class Face, class Proxy>
    bool RegisterTimerProxy(const char* id, Proxy* proxy, const Filter* filter, bool own);

    // The sub-objects entered with an object under id, each name offered to filter first: its
    // description views (before its ownership is taken), then the rest of its kind's catalogue.
    template<class Face>
    bool RegisterViews(const char* id, Face* face, const Filter* filter);
    template<class Face>
    bool RegisterSubObjects(const char* id, Face* face, const Filter* filter);
    // id + suffix: an entry showing info (not owned) as its only interface.
    bool AddInfoView(const char* id, const char* suffix,
                     const DataModel::Objects::IConstParamInfo& info, const Filter* filter);
    // id + ".value_changed": the object's own change event, not a copy.
    bool AddValueChangedEvent(const char* id, Core::IValueChangedEventProvider& provider,
                              const Filter* filter);
    // The derived values of a parameter read from its description (".default", ".min", ".max",
    // ".unit", ".name"), then its ".capturing"; of an editable parameter the writable forms,
    // which change its description.
    bool RegisterParamSubObjects(const char* id, ConstParam& param, const Filter* filter);
    bool RegisterEditableParamSubObjects(const char* id, DataModel::Objects::CCaptureParam& param,
                                         const Filter* filter);
    // A parameter's ".text_value": a string that a link keeps at the parameter's text, with
    // the entries of a string.
    bool RegisterTextValue(const char* id, ConstParam& param, const Filter* filter);
    // A string's ".length" and ".default", then its ".capturing".
    bool RegisterStringSubObjects(const char* id, ConstString& string, const Filter* filter);
    // An action's ".running" and ".name".
    bool RegisterActionSubObjects(const char* id, DataModel::Objects::IConstAction& action,
                                  const Filter* filter);
    // id + ".capturing": whether capture is within a gesture.
    bool RegisterCapturingState(const char* id, Core::IConstCapture& capture,
                                const Filter* filter);
    // ".BeginCapture" and ".EndCapture" over capture.
    bool RegisterCaptureActions(const char* id, Core::ICapture& capture, const Filter* filter);
    // id + ".ResetValue": puts the writable value (or every value of the group) back to its
    // description's default.
    template<class Resettable>
    bool RegisterResetAction(const char* id, Resettable* resettable, const Filter* filter);
    // An action running command (owned by it) entered under name, described by actionName and
    // comment, owned by the model once in and deleted at once when the name is taken.
    bool AddDerivedAction(const std::string& name, std::unique_ptr<Core::ICommand> command,
                          const char* actionName, const char* comment);
    // Enters the value that make builds under name when filter admits it: owned by the model and
    // followed by its own ".value_changed" once in, deleted at once (with companion) when the
    // name is taken. companion (may be null) is what the value reads through, owned with it.
    template<class Make>
    bool AddDerivedValue(const std::string& name, const Filter* filter, Make make,
                         std::unique_ptr<Core::IDestroy> companion);

    [[nodiscard]] DataModel::CCaptureDynamicObjectBuilder MakeBuilder() const;
    // Detaches the change listeners of a persistent object.
    void DetachPersistent(Runtime::IDynamicObject* object);
    void NotifyPersistentChange();
    void NotifyTrackedChange();
    bool CaptureInto(CModelState& state, const Containers::IConstNamedAttributes* attributes,
                     bool isIncremental) const;

    std::vector<DataModel::IDisconnectAndPause*> links;
    std::vector<Core::IDisconnect*> connections;
    std::vector<DataModel::IProxyValueUpdate*> proxies;
    std::vector<std::unique_ptr<Core::IDestroy>> ownedObjects;
    const std::unique_ptr<CMetadataListeners> metadataListeners;
    System::ITimerProvider* const timerProvider;
    System::IThreadInvoker* const invoker;
    CAppObjectsDictionary persistentObjects;
    CAppObjectsDictionary exposedObjects;
    CAppObjectsDictionary objects;
    Core::CCharString id;
    Core::CEventProvider trackedChangeEvent;
    Core::CEventProvider persistentChangeEvent;
    Core::CEventProvider enabledChangedEvent;
    Core::TCommand<CSkinModel> persistentChangeCommand;
    Core::TCommand<CSkinModel> trackedChangeCommand;
    bool isEnabled = false;
    CSkinModelExposure requiredIds;
    CSkinModelExposure exposedIds;
    IAppScriptEngineFactory* scriptEngineFactory = nullptr;
    std::unique_ptr<IAppScriptEngine> scriptEngine;
    bool isJitEnabled = true;
    bool isGarbageCollected = true;
    DataModel::Objects::IPostCreateCallBackFactory* propertyInitFactory;
};

} // namespace Mirren::AppEngine
