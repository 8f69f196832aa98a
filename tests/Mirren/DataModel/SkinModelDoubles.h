// A skin model of one thread and a set of exposed ids, standing in for the application engine's,
// for the code that imports objects into models and attaches helpers to them.
#pragma once

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Destroy.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/ValueChangedEventProvider.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureObjectProxy.h"
#include "Mirren/DataModel/CaptureObjectTimerProxyInterface.h"
#include "Mirren/DataModel/ConstActionProxy.h"
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Mirren::DataModel::Testing
{

// Exposes exactly the ids it was given and remembers every id it was asked about.
class CExposureDouble final : public AppEngine::ISkinModelExposure
{
public:
    // The texts are copied into std::string, so the caller's pointers need not outlive the
    // constructor, but none may be null. Inside the initializer the name ids means the parameter,
    // and duplicates collapse in the set.
    CExposureDouble(std::initializer_list<const char*> ids) : ids(ids.begin(), ids.end()) {}
    explicit CExposureDouble(const std::vector<const char*>& ids) : ids(ids.begin(), ids.end()) {}

    [[nodiscard]] bool IsExposed(const char* id) const override
    {
        // Recorded before the lookup, so refused ids show up in asked as well. With the ids
        // {"gain"}, asking for "pan" returns false and still leaves "pan" in asked.
        asked.insert(id);
        return ids.count(id) != 0;
    }

    void Add(const char* id) override { ids.insert(id); }
    // Both filter arguments are ignored, so every id is reported, in the sorted order of the set
    // and not in the order of adding. The pointer handed to the callback belongs to the set's
    // string; a callback that keeps the text beyond this object's life must copy it.
    void Enumerate(Core::TIArgCommand<const char*>& callback, const char*,
                   const char*) const override
    {
        for (const std::string& id : ids)
            callback.Execute(id.c_str());
    }

    // Mutable because IsExposed is const in the interface yet has to record its question. Public
    // so that tests can read it directly.
    mutable std::set<std::string> asked;

private:
    std::set<std::string> ids;
};

// The application engine's dictionary as far as the data model reaches it: the plain dictionary
// with a log slot.
class CAppObjectsDictionaryDouble final : public Runtime::CDynamicObjectsDictionary,
                                          public virtual AppEngine::IAppObjectsDictionary
{
public:
    [[nodiscard]] Core::IMessageLog* GetMessageLog() const override { return log; }
    // Returns the log that was set before, so a caller can restore it later. With log A in place,
    // passing B swaps the two: log becomes B and newLog, now A, is returned. The slot does not own
    // its log and nothing here deletes it.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* newLog) override
    {
        std::swap(log, newLog);
        return newLog;
    }

private:
    Core::IMessageLog* log = nullptr;
};

// Registers a proxy (thread or timer) or a plain parameter by entering a dynamic object of its
// value faces (or its action face) under the name, and remembers which registration took each
// name, in order. Destroys its entries first, then what it owns, the last taken first.
class CSkinModelDouble final : public AppEngine::ISkinModel
{
public:
    // The invoker and timer provider are kept as plain pointers and never deleted here, so they
    // must outlive the model. The builder gets the same invoker that GetThreadInvoker returns.
    // Without a timer provider, GetTimerProvider returns null.
    CSkinModelDouble(const char* name, System::IThreadInvoker* invoker,
                     System::ITimerProvider* timerProvider = nullptr)
        : name(name), invoker(invoker), timerProvider(timerProvider),
          builder(nullptr, nullptr, invoker)
    {
    }

    ~CSkinModelDouble() override
    {
        // The entries were built over the faces of registered proxies, so they go before the
        // proxies do. Left to the implicit member destruction, owned would be destroyed before
        // objects, because it is declared after it.
        objects.Clear();
        // Popping from the back fixes the order: an object taken later may use one taken earlier.
        // The vector's own destructor does not promise any order for its elements.
        while (!owned.empty())
            owned.pop_back();
    }

    [[nodiscard]] const char* GetId() const override { return name.c_str(); }
    void SetId(const char* id) override { name = id; }
    [[nodiscard]] System::IThreadInvoker* GetThreadInvoker() const override { return invoker; }
    [[nodiscard]] System::ITimerProvider* GetTimerProvider() const override
    {
        return timerProvider;
    }
    [[nodiscard]] const AppEngine::IAppObjectsDictionary& GetObjects() const override
    {
        return objects;
    }
    // Objects entered directly through this reference reach the dictionary only; registrations,
    // order, params and values are filled by the Add methods alone.
    [[nodiscard]] AppEngine::IAppObjectsDictionary& GetObjects() override { return objects; }

    // This and the similar methods below differ in two things: the face passed to Register, which
    // decides the kind of entry, and the word stored in registrations. A test reads that word to
    // see which method took the name, since a timer proxy and a thread proxy of one kind enter the
    // same face.
    bool AddParamTimerProxy(const char* id, ParamTimerProxy* proxy,
                            const AppEngine::ISkinModelExposure* exposure,
                            bool takeOwnership) override
    {
        return Register<Param>(id, proxy, "param timer", exposure, takeOwnership);
    }
    bool AddConstParamTimerProxy(const char* id, ConstParamTimerProxy* proxy,
                                 const AppEngine::ISkinModelExposure* exposure,
                                 bool takeOwnership) override
    {
        return Register<ConstParam>(id, proxy, "const param timer", exposure, takeOwnership);
    }
    // For a plain object the face and the registered type are the same, so no proxy stands between
    // the entry and the parameter. The "plain" in the word tells it from the proxied
    // registrations.
    bool AddParam(const char* id, Param* object, const AppEngine::ISkinModelExposure* exposure,
                  bool takeOwnership) override
    {
        return Register<Param>(id, object, "plain param", exposure, takeOwnership);
    }
    bool AddConstParam(const char* id, ConstParam* object,
                       const AppEngine::ISkinModelExposure* exposure, bool takeOwnership) override
    {
        return Register<ConstParam>(id, object, "plain const param", exposure, takeOwnership);
    }
    bool AddProperty(const char* id, Property* object,
                     const AppEngine::ISkinModelExposure* exposure, bool takeOwnership) override
    {
        return Register<Property>(id, object, "plain property", exposure, takeOwnership);
    }
    // Thread proxies carry the bare word, such as "param", while their timer counterparts append
    // "timer". Tests compare these words literally, so changing one here breaks their
    // expectations.
    bool AddParamThreadProxy(const char* id, ParamProxy* proxy,
                             const AppEngine::ISkinModelExposure* exposure,
                             bool takeOwnership) override
    {
        return Register<Param>(id, proxy, "param", exposure, takeOwnership);
    }
    bool AddConstParamThreadProxy(const char* id, ConstParamProxy* proxy,
                                  const AppEngine::ISkinModelExposure* exposure,
                                  bool takeOwnership) override
    {
        return Register<ConstParam>(id, proxy, "const param", exposure, takeOwnership);
    }
    bool AddCurveThreadProxy(const char* id, CurveProxy* proxy,
                             const AppEngine::ISkinModelExposure* exposure,
                             bool takeOwnership) override
    {
        return Register<Curve>(id, proxy, "curve", exposure, takeOwnership);
    }
    bool AddConstCurveThreadProxy(const char* id, ConstCurveProxy* proxy,
                                  const AppEngine::ISkinModelExposure* exposure,
                                  bool takeOwnership) override
    {
        return Register<ConstCurve>(id, proxy, "const curve", exposure, takeOwnership);
    }
    bool AddStringThreadProxy(const char* id, StringProxy* proxy,
                              const AppEngine::ISkinModelExposure* exposure,
                              bool takeOwnership) override
    {
        return Register<String>(id, proxy, "string", exposure, takeOwnership);
    }
    bool AddConstStringThreadProxy(const char* id, ConstStringProxy* proxy,
                                   const AppEngine::ISkinModelExposure* exposure,
                                   bool takeOwnership) override
    {
        return Register<ConstString>(id, proxy, "const string", exposure, takeOwnership);
    }
    bool AddSurfaceThreadProxy(const char* id, SurfaceProxy* proxy,
                               const AppEngine::ISkinModelExposure* exposure,
                               bool takeOwnership) override
    {
        return Register<Surface>(id, proxy, "surface", exposure, takeOwnership);
    }
    bool AddConstSurfaceThreadProxy(const char* id, ConstSurfaceProxy* proxy,
                                    const AppEngine::ISkinModelExposure* exposure,
                                    bool takeOwnership) override
    {
        return Register<ConstSurface>(id, proxy, "const surface", exposure, takeOwnership);
    }
    bool AddPropertyThreadProxy(const char* id, PropertyProxy* proxy,
                                const AppEngine::ISkinModelExposure* exposure,
                                bool takeOwnership) override
    {
        return Register<Property>(id, proxy, "property", exposure, takeOwnership);
    }
    bool AddConstPropertyThreadProxy(const char* id, ConstPropertyProxy* proxy,
                                     const AppEngine::ISkinModelExposure* exposure,
                                     bool takeOwnership) override
    {
        return Register<ConstProperty>(id, proxy, "const property", exposure, takeOwnership);
    }
    // The timer proxy is entered through the same Curve face as the thread proxy of
    // AddCurveThreadProxy. The two therefore compete for one id in the dictionary.
    bool AddCurveTimerProxy(const char* id, CurveTimerProxy* proxy, const AppEngine::ISkinModelExposure* exposure,
                 bool takeOwnership) override
    {
        return Register<Curve>(id, proxy, "curve timer", exposure, takeOwnership);
    }
    bool AddConstCurveTimerProxy(const char* id, ConstCurveTimerProxy* proxy, const AppEngine::ISkinModelExposure* exposure,
                 bool takeOwnership) override
    {
        return Register<ConstCurve>(id, proxy, "const curve timer", exposure, takeOwnership);
    }
    bool AddStringTimerProxy(const char* id, StringTimerProxy* proxy, const AppEngine::ISkinModelExposure* exposure,
                 bool takeOwnership) override
    {
        return Register<String>(id, proxy, "string timer", exposure, takeOwnership);
    }
    bool AddConstStringTimerProxy(const char* id, ConstStringTimerProxy* proxy, const AppEngine::ISkinModelExposure* exposure,
                 bool takeOwnership) override
    {
        return Register<ConstString>(id, proxy, "const string timer", exposure, takeOwnership);
    }
    bool AddSurfaceTimerProxy(const char* id, SurfaceTimerProxy* proxy, const AppEngine::ISkinModelExposure* exposure,
                 bool takeOwnership) override
    {
        return Register<Surface>(id, proxy, "surface timer", exposure, takeOwnership);
    }
    bool AddConstSurfaceTimerProxy(const char* id, ConstSurfaceTimerProxy* proxy, const AppEngine::ISkinModelExposure* exposure,
                 bool takeOwnership) override
    {
        return Register<ConstSurface>(id, proxy, "const surface timer", exposure, takeOwnership);
    }
    bool AddPropertyTimerProxy(const char* id, PropertyTimerProxy* proxy, const AppEngine::ISkinModelExposure* exposure,
                 bool takeOwnership) override
    {
        return Register<Property>(id, proxy, "property timer", exposure, takeOwnership);
    }
    bool AddConstPropertyTimerProxy(const char* id, ConstPropertyTimerProxy* proxy, const AppEngine::ISkinModelExposure* exposure,
                 bool takeOwnership) override
    {
        return Register<ConstProperty>(id, proxy, "const property timer", exposure, takeOwnership);
    }
    // The entry is built over the action face, not a value face. Whether the proxy also appears in
    // params or values is decided at compile time by its base classes.
    bool AddConstActionThreadProxy(const char* id, Objects::IConstActionProxy* proxy,
                                   const AppEngine::ISkinModelExposure* exposure,
                                   bool takeOwnership) override
    {
        return Register<Objects::IConstAction>(id, proxy, "action", exposure, takeOwnership);
    }

    // The rest of the model is never reached by the code under test: an empty, disabled model
    // that enters nothing.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return false; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return false; }
    [[nodiscard]] bool IsEnabled() const override { return false; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return noEvent; }
    void SetEnabled(bool) override {}
    [[nodiscard]] Objects::IPostCreateCallBackFactory* GetPropertyInitFactory() const override
    {
        return nullptr;
    }
    Objects::IPostCreateCallBackFactory*
    SetPropertyInitFactory(Objects::IPostCreateCallBackFactory*) override
    {
        return nullptr;
    }
    AppEngine::IAppScriptEngineFactory*
    SetScriptEngineFactory(AppEngine::IAppScriptEngineFactory*) override
    {
        return nullptr;
    }
    void SetScriptEngineSettings(bool, bool) override {}
    [[nodiscard]] AppEngine::IAppScriptEngine* GetScriptEngine() override { return nullptr; }
    [[nodiscard]] AppEngine::IAppScriptEngine* PeekScriptEngine() const override
    {
        return nullptr;
    }
    bool CaptureState(AppEngine::CModelState&, const Containers::IConstNamedAttributes*,
                      bool) override
    {
        return false;
    }
    bool ApplyState(AppEngine::CModelState&) override { return false; }
    // Unlike Register, the stubs from here on ignore the ownership flag along with everything
    // else: the object is neither stored nor destroyed, and the false result tells the caller it
    // was not taken.
    bool AddCaptureParam(const char*, Objects::CCaptureParam*, const Filter*, bool) override { return false; }
    bool AddParamDisconnect(const char*, Param*, const Filter*, bool) override { return false; }
    bool AddConstParamDisconnect(const char*, ConstParam*, const Filter*, bool) override { return false; }
    bool AddCurve(const char*, Curve*, const Filter*, bool) override { return false; }
    bool AddConstCurve(const char*, ConstCurve*, const Filter*, bool) override { return false; }
    bool AddConstCurveDisconnect(const char*, ConstCurve*, const Filter*, bool) override { return false; }
    bool AddString(const char*, String*, const Filter*, bool) override { return false; }
    bool AddStringDisconnect(const char*, String*, const Filter*, bool) override { return false; }
    bool AddConstString(const char*, ConstString*, const Filter*, bool) override { return false; }
    bool AddConstStringDisconnect(const char*, ConstString*, const Filter*, bool) override { return false; }
    bool AddSurface(const char*, Surface*, const Filter*, bool) override { return false; }
    bool AddConstSurface(const char*, ConstSurface*, const Filter*, bool) override { return false; }
    bool AddConstSurfaceDisconnect(const char*, ConstSurface*, const Filter*, bool) override { return false; }
    bool AddConstProperty(const char*, ConstProperty*, const Filter*, bool) override { return false; }
    bool AddConstAction(const char*, Objects::IConstAction*, const Filter*, bool) override { return false; }
    bool AddConstActionDisconnect(const char*, Objects::IConstAction*, const Filter*, bool) override { return false; }
    bool AddConstCollectionDisconnect(const char*, IConstCollection*, const Filter*, bool) override { return false; }
    bool AddCollectionDisconnect(const char*, ICollection*, const Filter*, bool) override { return false; }
    bool AddEvent(const char*, Core::IEventProvider*, const Filter*, bool) override { return false; }
    bool AddObjectsGroupDisconnect(const char*, IObjectsGroup*, const Filter*, bool) override { return false; }
    bool AddConstObjectsGroupDisconnect(const char*, IConstObjectsGroup*, const Filter*, bool) override { return false; }
    // Records the metadata under the id, as "metadata", when exposure admits the id.
    bool AddMetadataObjects(const char* id, const Runtime::IClonableNamedObjectsFactory* entries,
                            const Filter* exposure) override
    {
        // A refused id counts as handled, as in Register: the result is true and nothing is
        // recorded. A null exposure admits every id.
        if (exposure != nullptr && !exposure->IsExposed(id))
            return true;
        // The dictionary is not involved, so a name already in use is not rejected. If "gain" was
        // entered as "param" before, registrations now says "metadata" for it and order holds
        // "gain" twice.
        registrations[id] = "metadata";
        order.emplace_back(id);
        // Only the pointer is kept, without ownership, so the factory has to live as long as a
        // test reads it from here.
        metadata[id] = entries;
        return true;
    }
    void AddDisconnectAndPause(IDisconnectAndPause*, bool) override {}
    void AddDisconnect(Core::IDisconnect*, bool) override {}
    void RemoveDisconnect(Core::IDisconnect*) override {}
    // Required and exposed ids are one shared set that starts empty: an id added through either
    // reference is seen through both. It has no influence on Register, which consults only the
    // exposure passed to it.
    [[nodiscard]] AppEngine::ISkinModelExposure& GetRequiredIds() override { return noIds; }
    [[nodiscard]] AppEngine::ISkinModelExposure& GetExposedIds() override { return noIds; }
    void EnableProxyUpdates(bool) override {}
    bool AddPersistentObject(const char*, Runtime::IDynamicObject*, bool) override
    {
        return false;
    }
    bool AddExposedObject(const char*, Runtime::IDynamicObject*) override { return false; }
    // All four getters for exposed and persistent objects return this one dictionary, which no
    // method here fills. Registered objects are found through GetObjects instead.
    [[nodiscard]] const AppEngine::IConstAppObjectsDictionary& GetExposedObjects() const override
    {
        return noObjects;
    }
    [[nodiscard]] const AppEngine::IConstAppObjectsDictionary& GetExposedObjects() override
    {
        return noObjects;
    }
    [[nodiscard]] const AppEngine::IConstAppObjectsDictionary&
    GetPersistentObjects() const override
    {
        return noObjects;
    }
    [[nodiscard]] const AppEngine::IConstAppObjectsDictionary& GetPersistentObjects() override
    {
        return noObjects;
    }
    // Both events, and the enabled event above, are the same object. A handler attached to one is
    // attached to all three, and nothing in this class raises it.
    [[nodiscard]] Core::IEventProvider& GetPersistentChangeEvent() override { return noEvent; }
    [[nodiscard]] Core::IEventProvider& GetTrackedChangeEvent() override { return noEvent; }

    // Only the dictionary entry goes. The name stays in registrations, order, params and values as
    // a record of what happened, and an owned proxy lives on until the model is destroyed.
    void RemoveObject(const char* id) override { objects.RemoveObject(id); }

    bool AddOwnedObject(Core::IDestroy* object) override
    {
        // Refusing null keeps GetOwnedCount a count of real objects. After a true result the model
        // owns the object and destroys it in its destructor, once the dictionary is cleared.
        if (object == nullptr)
            return false;
        owned.emplace_back(object);
        return true;
    }

    // Counts objects from AddOwnedObject together with proxies registered with takeOwnership,
    // including proxies whose id the exposure refused or the dictionary rejected.
    [[nodiscard]] std::size_t GetOwnedCount() const { return owned.size(); }

    // Name -> the registration that entered it ("param", "const param", ..., "action").
    std::map<std::string, std::string> registrations;
    // The names in the order they were entered.
    std::vector<std::string> order;
    // Name -> the parameter entered under it, read-only face.
    std::map<std::string, ConstParam*> params;
    // Name -> the value entered under it (any kind), to be cast to its face.
    std::map<std::string, Core::IValueChangedEventProvider*> values;
    // Name -> the metadata entered under it.
    std::map<std::string, const Runtime::IClonableNamedObjectsFactory*> metadata;

private:
    // Face is named by the caller and Proxy is deduced. Keeping the concrete proxy type matters
    // twice: the destroy adapter is made for it, and the compile-time checks at the end ask what
    // it converts to.
    template<class Face, class Proxy>
    bool Register(const char* id, Proxy* proxy, const char* kind,
                  const AppEngine::ISkinModelExposure* exposure, bool takeOwnership)
    {
        // Ownership is taken before anything can return, so a proxy that is filtered out or
        // rejected is still destroyed with the model. The caller must not delete it, whatever the
        // result.
        if (takeOwnership)
            owned.emplace_back(new CoreUtilities::TDestroyAdapter<Proxy>(proxy));
        // Filtering is not a failure, hence true. With an exposure of {"gain"} and the id "pan",
        // the proxy is owned if asked for, but no entry and no record is made. Callers who need to
        // know whether the name was entered must look in registrations.
        if (exposure != nullptr && !exposure->IsExposed(id))
            return true;
        // Converting first gives the builder an argument of the face's type, so the entry is made
        // for that face whatever else the proxy derives from.
        Face* const face = proxy;
        // When the dictionary rejects the entry, the method leaves before the records are written.
        // The records of this method therefore describe successful entries only, and a failed
        // second registration does not overwrite the word of the first.
        if (!objects.AddObject(id, builder.CreateCaptureDynamicObject(face, false, 0), true))
            return false;
        registrations[id] = kind;
        order.emplace_back(id);
        // The check must be made at compile time: for a proxy without this conversion, such as a
        // string proxy, the assignment would not compile. Such names are simply absent from
        // params, so look them up with find or at, since operator[] would insert a null.
        if constexpr (std::is_convertible_v<Proxy*, ConstParam*>)
            params[id] = proxy;
        // Independent of the check above: a proxy convertible to both types lands in both maps
        // under the same name, as two views of one object.
        if constexpr (std::is_convertible_v<Proxy*, Core::IValueChangedEventProvider*>)
            values[id] = proxy;
        return true;
    }

    std::string name;
    // Initialization follows the order of declaration here, not that of the constructor's list.
    System::IThreadInvoker* const invoker;
    System::ITimerProvider* const timerProvider;
    const CCaptureDynamicObjectBuilder builder;
    CAppObjectsDictionaryDouble objects;
    // Holds adapters made by Register and objects from AddOwnedObject in one sequence, so that the
    // reverse destruction order covers both kinds.
    std::vector<std::unique_ptr<Core::IDestroy>> owned;
    CAppObjectsDictionaryDouble noObjects;
    // The braces are needed: the class has no default constructor, and an empty list selects the
    // initializer_list one. The result exposes no id until one is added.
    CExposureDouble noIds{};
    // Exists so that the event getters, which return references, have a live object to refer to.
    Core::CEventProvider noEvent;
};

} // namespace Mirren::DataModel::Testing
