// The running model of a skin: the named objects of a skin's MODEL section on the thread they
// belong to, the ids the skin refers to, the state of its persistent objects, its enabled state
// and its script engine. The data model includes this header (imports, metadata callbacks,
// value-wrapper adoption), so it declares what it names and includes only foundation headers.
#pragma once

#include "Mirren/Core/Enable.h"
#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Core
{
class IDestroy;
class IDisconnect;
class IEventProvider;
template<typename Arg>
class TIArgCommand;
} // namespace Mirren::Core

namespace Mirren::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Mirren::Math

namespace Mirren::Runtime
{
class IClonableNamedObjectsFactory;
class IDynamicObject;
} // namespace Mirren::Runtime

namespace Mirren::System
{
class IThreadInvoker;
class ITimerProvider;
} // namespace Mirren::System

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TIConstCaptureObject;
template<typename T, typename Info>
class TICaptureObject;
template<typename R>
class TIConstCaptureObjectProxy;
template<typename R, typename W>
class TICaptureObjectProxy;
template<typename R>
class TIConstCaptureObjectTimerProxy;
template<typename R, typename W>
class TICaptureObjectTimerProxy;
class IDisconnectAndPause;
class IConstCollection;
class ICollection;
class IConstObjectsGroup;
class IObjectsGroup;

namespace Objects
{
class CCaptureParam;
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
class IConstAction;
class IConstActionProxy;
class IPostCreateCallBackFactory;
} // namespace Objects
} // namespace Mirren::DataModel

namespace Mirren::AppEngine
{

class CModelState;
class IAppObjectsDictionary;
class IConstAppObjectsDictionary;
class IAppScriptEngine;
class IAppScriptEngineFactory;

// A set of object ids and id patterns ('*' any run of characters, '?' one), through which a
// model decides which objects it takes in, which it exposes to scripts, or which it leaves out.
// Indexes do not matter: an entry written "voices[].gain" or "voices[*].gain" covers
// "voices[3].gain".
class ISkinModelExposure
{
public:
    // Adds id, or a pattern when it holds '*' or '?'; "[*]" is stored as "[]". A set made to add
    // prefixes also adds every dotted prefix of the text and every prefix that ends before a
    // '[': "a.b[2].c" adds "a", "a.b[2]", "a.b[2].c" and "a.b". Adding an entry twice keeps one.
    virtual void Add(const char* id) = 0;
    // Whether id belongs to the set. An id with bracketed indexes ("voices[3].gain") is first
    // tried with the text between each pair of brackets removed ("voices[].gain"), then as it is;
    // a '[' without a later ']' leaves the rest of the id as it is. Patterns match the whole id,
    // case-sensitively.
    [[nodiscard]] virtual bool IsExposed(const char* id) const = 0;
    // Hands every entry to callback: the ids first (in no particular order), then the patterns
    // in byte order. When prefix is neither null nor empty, an entry that begins with the prefix
    // and a '.' is handed over with that part replaced: by replacement and a '.' when
    // replacement is neither null nor empty ("m.a.b" under "m" with "r" gives "r.a.b"), by
    // nothing otherwise ("a.b"). The texts are valid during the call only.
    virtual void Enumerate(Core::TIArgCommand<const char*>& callback, const char* prefix,
                           const char* replacement) const = 0;
    virtual ~ISkinModelExposure() {}
};

// The model of one skin, a worker or a collection item. Every operation, every registration and
// the destruction of what the model owns belong to the model's thread, the thread of
// GetThreadInvoker; the model has no lock. Objects of other threads enter only as thread or timer
// proxies, which the model brings up to date on its own thread.
//
// Registrations take the id, the object, a filter and whether the model takes the object over.
// The filter (in practice GetRequiredIds; null admits every id) decides whether the object is
// entered at all: an id it refuses enters nothing and the result is true. A taken id is
// reported to the objects dictionary's log and the result is false. An object handed over is
// owned by the model whatever the result, and destroyed by the model's release. The disconnect
// forms also keep the object's Core::IDisconnect (when it has one) to disconnect it when the
// model is cleared; the thread-proxy and timer-proxy forms keep the proxy to bring it up to
// date; a timer proxy's entry also answers Core::IRefreshTime, so its period is set through the
// id.
//
// The state (ISerializable) is the "state" entry of the stream: the values of the persistent
// objects. An incremental read keeps the values the stream lacks; a complete read that fails
// resets the persistent objects and answers false.
//
// SetEnabled(true) brings the proxies up to date, resumes the links, then notifies the
// enabled-changed event; SetEnabled(false) notifies, then pauses the links.
class ISkinModel : public virtual Serialization::ISerializable, public virtual Core::IEnable
{
public:
    static constexpr const char* kInterfaceId = "{B016A005-F4AF-4481-90F5-E26269045BAE}";
    // The name under which its run-time type record prints.
    static constexpr const char* kTypeName = "ISkinModel";

    using ConstParam = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;
    using Param = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
    using ConstString =
        DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
    using String = DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
    using ConstCurve = DataModel::TIConstCaptureObject<const Math::IFunction&,
                                                       DataModel::Objects::IConstCurveInfo>;
    using Curve =
        DataModel::TICaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
    using ConstSurface = DataModel::TIConstCaptureObject<const Math::IBinaryFunction&,
                                                         DataModel::Objects::IConstSurfaceInfo>;
    using Surface = DataModel::TICaptureObject<const Math::IBinaryFunction&,
                                               DataModel::Objects::IConstSurfaceInfo>;
    using ConstProperty =
        DataModel::TIConstCaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                        DataModel::Objects::IConstCustomPropertyInfo>;
    using Property = DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                                DataModel::Objects::IConstCustomPropertyInfo>;

    // The thread proxies of each kind, read-only and writable.
    using ConstParamProxy = DataModel::TIConstCaptureObjectProxy<ConstParam>;
    using ParamProxy = DataModel::TICaptureObjectProxy<ConstParam, Param>;
    using ConstCurveProxy = DataModel::TIConstCaptureObjectProxy<ConstCurve>;
    using CurveProxy = DataModel::TICaptureObjectProxy<ConstCurve, Curve>;
    using ConstStringProxy = DataModel::TIConstCaptureObjectProxy<ConstString>;
    using StringProxy = DataModel::TICaptureObjectProxy<ConstString, String>;
    using ConstSurfaceProxy = DataModel::TIConstCaptureObjectProxy<ConstSurface>;
    using SurfaceProxy = DataModel::TICaptureObjectProxy<ConstSurface, Surface>;
    using ConstPropertyProxy = DataModel::TIConstCaptureObjectProxy<ConstProperty>;
    using PropertyProxy = DataModel::TICaptureObjectProxy<ConstProperty, Property>;
    // The timer proxies of each kind, read-only and writable.
    using ConstParamTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<ConstParam>;
    using ParamTimerProxy = DataModel::TICaptureObjectTimerProxy<ConstParam, Param>;
    using ConstCurveTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<ConstCurve>;
    using CurveTimerProxy = DataModel::TICaptureObjectTimerProxy<ConstCurve, Curve>;
    using ConstStringTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<ConstString>;
    using StringTimerProxy = DataModel::TICaptureObjectTimerProxy<ConstString, String>;
    using ConstSurfaceTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<ConstSurface>;
    using SurfaceTimerProxy = DataModel::TICaptureObjectTimerProxy<ConstSurface, Surface>;
    using ConstPropertyTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<ConstProperty>;
    using PropertyTimerProxy = DataModel::TICaptureObjectTimerProxy<ConstProperty, Property>;
    using Filter = ISkinModelExposure;

    // Never null: "" when the model has no id.
    [[nodiscard]] virtual const char* GetId() const = 0;
    // Copies id; null reads as "".
    virtual void SetId(const char* id) = 0;
    // The timer provider and invoker of the model's thread, given to the model when it was made.
    [[nodiscard]] virtual System::ITimerProvider* GetTimerProvider() const = 0;
    [[nodiscard]] virtual System::IThreadInvoker* GetThreadInvoker() const = 0;
    // What makes the post-create callbacks of custom property values (may be null).
    [[nodiscard]] virtual DataModel::Objects::IPostCreateCallBackFactory*
    GetPropertyInitFactory() const = 0;
    // Returns the previous one.
    virtual DataModel::Objects::IPostCreateCallBackFactory*
    SetPropertyInitFactory(DataModel::Objects::IPostCreateCallBackFactory* factory) = 0;
    // Borrowed; returns the previous one.
    virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) = 0;
    // The settings an engine is made with, both on until set.
    virtual void SetScriptEngineSettings(bool isJitEnabled, bool isGarbageCollected) = 0;
    // The model's script engine, made by the factory on the first call and kept; null without
    // factory or when the factory fails (a later call asks again).
    [[nodiscard]] virtual IAppScriptEngine* GetScriptEngine() = 0;
    // The engine when it was made; never makes one.
    [[nodiscard]] virtual IAppScriptEngine* PeekScriptEngine() const = 0;
    // Fills state from the persistent objects; attributes (may be null) are the context the
    // state keeps. The result of CModelState::Capture.
    virtual bool CaptureState(CModelState& state, const Containers::IConstNamedAttributes* attributes,
                              bool isIncremental) = 0;
    // Applies state to the persistent objects, with the model disabled for the time of it when
    // it was enabled (so the enabled-changed event fires twice). The result of CModelState::Apply.
    virtual bool ApplyState(CModelState& state) = 0;

    // Registrations (see the class comment).
    virtual bool AddCaptureParam(const char* id, DataModel::Objects::CCaptureParam* param,
                                 const Filter* filter, bool takeOwnership) = 0;
    virtual bool AddParam(const char* id, Param* object, const Filter* filter,
                         bool takeOwnership) = 0;
    virtual bool AddParamDisconnect(const char* id, Param* object, const Filter* filter,
                                   bool takeOwnership) = 0;
    virtual bool AddParamThreadProxy(const char* id, ParamProxy* object, const Filter* filter,
                                    bool takeOwnership) = 0;
    virtual bool AddParamTimerProxy(const char* id, ParamTimerProxy* object, const Filter* filter,
                                   bool takeOwnership) = 0;
    virtual bool AddConstParam(const char* id, ConstParam* object, const Filter* filter,
                              bool takeOwnership) = 0;
    virtual bool AddConstParamDisconnect(const char* id, ConstParam* object, const Filter* filter,
                                        bool takeOwnership) = 0;
    virtual bool AddConstParamThreadProxy(const char* id, ConstParamProxy* object, const Filter* filter,
                                         bool takeOwnership) = 0;
    virtual bool AddConstParamTimerProxy(const char* id, ConstParamTimerProxy* object, const Filter* filter,
                                        bool takeOwnership) = 0;
    virtual bool AddCurve(const char* id, Curve* object, const Filter* filter,
                         bool takeOwnership) = 0;
    virtual bool AddCurveThreadProxy(const char* id, CurveProxy* object, const Filter* filter,
                                    bool takeOwnership) = 0;
    virtual bool AddCurveTimerProxy(const char* id, CurveTimerProxy* object, const Filter* filter,
                                   bool takeOwnership) = 0;
    virtual bool AddConstCurve(const char* id, ConstCurve* object, const Filter* filter,
                              bool takeOwnership) = 0;
    virtual bool AddConstCurveDisconnect(const char* id, ConstCurve* object, const Filter* filter,
                                        bool takeOwnership) = 0;
    virtual bool AddConstCurveThreadProxy(const char* id, ConstCurveProxy* object, const Filter* filter,
                                         bool takeOwnership) = 0;
    virtual bool AddConstCurveTimerProxy(const char* id, ConstCurveTimerProxy* object, const Filter* filter,
                                        bool takeOwnership) = 0;
    virtual bool AddString(const char* id, String* object, const Filter* filter,
                          bool takeOwnership) = 0;
    virtual bool AddStringDisconnect(const char* id, String* object, const Filter* filter,
                                    bool takeOwnership) = 0;
    virtual bool AddStringThreadProxy(const char* id, StringProxy* object, const Filter* filter,
                                     bool takeOwnership) = 0;
    virtual bool AddStringTimerProxy(const char* id, StringTimerProxy* object, const Filter* filter,
                                    bool takeOwnership) = 0;
    virtual bool AddConstString(const char* id, ConstString* object, const Filter* filter,
                               bool takeOwnership) = 0;
    virtual bool AddConstStringDisconnect(const char* id, ConstString* object, const Filter* filter,
                                         bool takeOwnership) = 0;
    virtual bool AddConstStringThreadProxy(const char* id, ConstStringProxy* object, const Filter* filter,
                                          bool takeOwnership) = 0;
    virtual bool AddConstStringTimerProxy(const char* id, ConstStringTimerProxy* object, const Filter* filter,
                                         bool takeOwnership) = 0;
    virtual bool AddSurface(const char* id, Surface* object, const Filter* filter,
                           bool takeOwnership) = 0;
    virtual bool AddSurfaceThreadProxy(const char* id, SurfaceProxy* object, const Filter* filter,
                                      bool takeOwnership) = 0;
    virtual bool AddSurfaceTimerProxy(const char* id, SurfaceTimerProxy* object, const Filter* filter,
                                     bool takeOwnership) = 0;
    virtual bool AddConstSurface(const char* id, ConstSurface* object, const Filter* filter,
                                bool takeOwnership) = 0;
    virtual bool AddConstSurfaceDisconnect(const char* id, ConstSurface* object, const Filter* filter,
                                          bool takeOwnership) = 0;
    virtual bool AddConstSurfaceThreadProxy(const char* id, ConstSurfaceProxy* object, const Filter* filter,
                                           bool takeOwnership) = 0;
    virtual bool AddConstSurfaceTimerProxy(const char* id, ConstSurfaceTimerProxy* object, const Filter* filter,
                                          bool takeOwnership) = 0;
    virtual bool AddProperty(const char* id, Property* object, const Filter* filter,
                            bool takeOwnership) = 0;
    virtual bool AddPropertyThreadProxy(const char* id, PropertyProxy* object, const Filter* filter,
                                       bool takeOwnership) = 0;
    virtual bool AddPropertyTimerProxy(const char* id, PropertyTimerProxy* object, const Filter* filter,
                                      bool takeOwnership) = 0;
    virtual bool AddConstProperty(const char* id, ConstProperty* object, const Filter* filter,
                                 bool takeOwnership) = 0;
    virtual bool AddConstPropertyThreadProxy(const char* id, ConstPropertyProxy* object, const Filter* filter,
                                            bool takeOwnership) = 0;
    virtual bool AddConstPropertyTimerProxy(const char* id, ConstPropertyTimerProxy* object, const Filter* filter,
                                           bool takeOwnership) = 0;
    virtual bool AddConstAction(const char* id, DataModel::Objects::IConstAction* object, const Filter* filter,
                               bool takeOwnership) = 0;
    virtual bool AddConstActionThreadProxy(const char* id, DataModel::Objects::IConstActionProxy* object, const Filter* filter,
                                          bool takeOwnership) = 0;
    virtual bool AddConstActionDisconnect(const char* id, DataModel::Objects::IConstAction* object, const Filter* filter,
                                         bool takeOwnership) = 0;
    virtual bool AddConstCollectionDisconnect(const char* id, DataModel::IConstCollection* object, const Filter* filter,
                                             bool takeOwnership) = 0;
    virtual bool AddCollectionDisconnect(const char* id, DataModel::ICollection* object, const Filter* filter,
                                        bool takeOwnership) = 0;
    // Enters the event under id whatever the filter says (the filter is not consulted); the
    // dictionary's result.
    virtual bool AddEvent(const char* id, Core::IEventProvider* event, const Filter* filter,
                          bool takeOwnership) = 0;
    virtual bool AddObjectsGroupDisconnect(const char* id, DataModel::IObjectsGroup* object, const Filter* filter,
                                          bool takeOwnership) = 0;
    virtual bool AddConstObjectsGroupDisconnect(const char* id, DataModel::IConstObjectsGroup* object, const Filter* filter,
                                               bool takeOwnership) = 0;
    // Enters the sub-objects named by id, ".meta." and the names of metadata's entries that the
    // filter admits. True when each of them was entered or refused by the filter.
    virtual bool AddMetadataObjects(const char* id, const Runtime::IClonableNamedObjectsFactory* metadata,
                                    const Filter* filter) = 0;

    // Keeps link to pause and resume with the model and to disconnect when the model is cleared;
    // a link added while the model is disabled is paused at once.
    virtual void AddDisconnectAndPause(DataModel::IDisconnectAndPause* link, bool takeOwnership) = 0;
    // Keeps connection to disconnect when the model is cleared.
    virtual void AddDisconnect(Core::IDisconnect* connection, bool takeOwnership) = 0;
    // Forgets every registration of connection; never destroys it.
    virtual void RemoveDisconnect(Core::IDisconnect* connection) = 0;
    // Takes object in every case and destroys it with the model, after the model's entries are
    // gone; objects taken later are destroyed first, so a helper that listens to an object
    // taken before it is gone before that object. False only for a null object.
    virtual bool AddOwnedObject(Core::IDestroy* object) = 0;

    // The ids the skin refers to (the filter of registrations) and the ids exposed to scripts.
    [[nodiscard]] virtual ISkinModelExposure& GetRequiredIds() = 0;
    [[nodiscard]] virtual ISkinModelExposure& GetExposedIds() = 0;
    // Switches the following of their sources on or off in every proxy, in registration order.
    virtual void EnableProxyUpdates(bool isEnabled) = 0;

    // Makes the object under id (object, or the model's own entry when object is null) part of
    // the model's state, and has its changes, and those of its stored metadata at any depth,
    // notify GetPersistentChangeEvent; with isTracked GetTrackedChangeEvent as well. An object
    // whose persistence context keeps it out of both "Preset" and "Undo" streams is state of the
    // view: part of the model's state, but its changes notify neither event. False when object
    // is null and id is not an entry, or id is persistent already.
    virtual bool AddPersistentObject(const char* id, Runtime::IDynamicObject* object,
                                     bool isTracked) = 0;
    // Exposes the object under id (object, or the model's own entry when object is null) to
    // scripts. False only when object is null and id is not an entry.
    virtual bool AddExposedObject(const char* id, Runtime::IDynamicObject* object) = 0;
    [[nodiscard]] virtual const IConstAppObjectsDictionary& GetExposedObjects() const = 0;
    [[nodiscard]] virtual const IConstAppObjectsDictionary& GetExposedObjects() = 0;
    [[nodiscard]] virtual const IConstAppObjectsDictionary& GetPersistentObjects() const = 0;
    [[nodiscard]] virtual const IConstAppObjectsDictionary& GetPersistentObjects() = 0;
    // The model's objects, for lookups, walks, and adding and removing entries directly.
    [[nodiscard]] virtual const IAppObjectsDictionary& GetObjects() const = 0;
    [[nodiscard]] virtual IAppObjectsDictionary& GetObjects() = 0;
    // Takes id out of the objects, the persistent and the exposed objects, deleting its entry
    // when the dictionary owns it; the sub-objects entered for it stay. Nothing when absent.
    virtual void RemoveObject(const char* id) = 0;
    // Notified on every change of a persistent object; the second only for those added tracked.
    [[nodiscard]] virtual Core::IEventProvider& GetPersistentChangeEvent() = 0;
    [[nodiscard]] virtual Core::IEventProvider& GetTrackedChangeEvent() = 0;

    ~ISkinModel() override {}
};

} // namespace Mirren::AppEngine
