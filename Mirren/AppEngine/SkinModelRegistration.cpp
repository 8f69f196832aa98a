// The skin model's registrations: each kind of model object entered under its id through the
// required-ids filter, with the connections and proxies the model keeps for it.
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinModelSubObjects.h"

#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureObjectTimerProxyInterface.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/DataModel/ConstActionProxy.h"
#include "Mirren/DataModel/ObjectsGroup.h"
#include "Mirren/Runtime/DynamicObject.h"

#include <memory>

namespace Mirren::AppEngine
{
namespace
{

// Tests an id against the required-ids filter. A null filter admits any id, so callers that want
// no filtering pass null.
[[nodiscard]] bool IsAdmitted(const ISkinModelExposure* filter, const char* id)
{
    // The null test has to stay on the left: the short circuit keeps IsExposed from being called
    // through a null filter.
    return filter == nullptr || filter->IsExposed(id);
}

} // namespace

// The shared path of the registrations here other than AddEvent: entry, views, ownership,
// followers, sub-objects, in that order. Face is the type the entry, views and sub-objects are
// built from; Owned is the type handed to the destroy adapter, so the two pointers may differ in
// type while naming one object. With takeOwnership false nothing here takes over the object's
// lifetime, and the caller has to keep it alive while the model refers to it.
template<class Face, class Owned>
bool CSkinModel::Register(const char* id, Face* face, Owned* owner, const Filter* filter,
                          bool takeOwnership, const CFollowers& followers)
{
    // Kept apart from result, which the views overwrite: the followers depend on whether the entry
    // itself went in, not on how its views fared.
    bool isEntered = false;
    // Starts true so that a filtered id counts as success and goes on to the views and
    // sub-objects. With a filter that refuses "gain" but admits "gain.meta.unit", no "gain" entry
    // is made, yet the metadata name is still tested on its own.
    bool result = true;
    if (IsAdmitted(filter, id))
    {
        const DataModel::CCaptureDynamicObjectBuilder builder = MakeBuilder();
        // Null means that no entry has been built yet; the extensible branch fills it in, and
        // otherwise the plain one below does.
        Runtime::IDynamicObject* entry = nullptr;
        // Checked at compile time for each Face, because the builder need not offer an extensible
        // form for it. Where it does not, this block is dropped, the template still compiles, and
        // the plain entry is used even if a refresh time was given.
        if constexpr (requires { builder.CreateExtensibleCaptureDynamicObject(face, false, 1); })
        {
            // Only the timer proxies set a refresh time, so other registrations of the same Face
            // fall through to the plain entry.
            if (followers.refreshTime != nullptr)
            {
                // Held by its concrete type until the sub-object is added, since entry is only the
                // general interface pointer.
                Runtime::CDynamicObject* const extensible =
                    builder.CreateExtensibleCaptureDynamicObject(face, false, 1);
                // The wrapper gets false because the refresh time is the proxy itself: its
                // lifetime is settled once, through takeOwnership below, and a second owner here
                // would destroy it twice.
                extensible->AddSubObject(
                    new Core::TOwnership<Core::IRefreshTime>(followers.refreshTime, false),
                    Core::IRefreshTime::kInterfaceId);
                entry = extensible;
            }
        }
        // Reached for objects without a refresh time and for faces without an extensible form. The
        // face is passed with false here too, as ownership goes through the destroy adapter and
        // not through the entry.
        if (entry == nullptr)
            entry = builder.CreateCaptureDynamicObject(face, false, 0);
        // The dictionary reports a taken id and deletes the refused entry.
        result = objects.AddObject(id, entry, true);
        // For a taken id both flags end up false: views, followers and sub-objects are skipped,
        // the owner is still adopted if takeOwnership is set, and the call returns false.
        isEntered = result;
    }
    // A filtered id still brings the sub-objects that the filter admits; a taken one brings none.
    if (result)
        result = RegisterViews(id, face, filter);
    // Owned whatever happened: the caller handed it over.
    if (takeOwnership)
        AddOwnedObject(new CoreUtilities::TDestroyAdapter<Owned>(owner));
    // An entered object is followed even when a view of it was refused: its entry stays.
    if (isEntered)
    {
        // Null stands for no connection, which is the case for plain objects and for those whose
        // cast in RegisterDisconnect found none. A filtered or refused object does not get this
        // far, so its connection is not recorded.
        if (followers.connection != nullptr)
            connections.push_back(followers.connection);
        if (followers.proxy != nullptr)
            proxies.push_back(followers.proxy);
    }
    // This return has to follow the ownership and follower steps. Returning as soon as a view is
    // refused would leave a handed-over object without an owner and an entered one without its
    // followers.
    if (!result)
        return false;
    // Reached by entered and by filtered ids alike. A false from here undoes nothing: the entry,
    // its views and its followers stay in the model.
    return RegisterSubObjects(id, face, filter);
}

// Registers an object under its own type and looks up at run time whether it can be disconnected.
// An object that cannot is registered just as by the plain form, without an error.
template<class Object>
bool CSkinModel::RegisterDisconnect(const char* id, Object* object, const Filter* filter,
                                    bool own)
{
    CFollowers followers;
    // The object's own connection, when it has one: the model disconnects it when cleared.
    followers.connection = dynamic_cast<Core::IDisconnect*>(object);
    // The object is passed twice, as face and as owner, because here both have the same type.
    return Register(id, object, object, filter, own, followers);
}

// Registers a proxy with its own type as the face and has it added to the model's proxies once its
// entry is in. No refresh time is set, so the entry is a plain one.
template<class Proxy>
bool CSkinModel::RegisterProxy(const char* id, Proxy* proxy, const Filter* filter, bool own)
{
    CFollowers followers;
    followers.proxy = proxy;
    return Register(id, proxy, proxy, filter, own, followers);
}

// Face does not appear among the parameters and cannot be deduced, so callers name it, as in
// RegisterTimerProxy<Param>. One proxy object plays three parts: the face of the entry, the
// followed proxy and the source of the refresh time.
template<class Face, class Proxy>
bool CSkinModel::RegisterTimerProxy(const char* id, Proxy* proxy, const Filter* filter, bool own)
{
    CFollowers followers;
    followers.proxy = proxy;
    followers.refreshTime = proxy;
    // Converting to Face makes Register build the entry, views and sub-objects from the plain
    // interface instead of the timer proxy type. The proxy pointer itself still goes in as owner,
    // so destruction works on the type the caller passed.
    Face* const face = proxy;
    return Register(id, face, proxy, filter, own, followers);
}

bool CSkinModel::AddCaptureParam(const char* id, DataModel::Objects::CCaptureParam* param,
                                 const Filter* filter, bool takeOwnership)
{
    // Registered as itself: its derived values are the writable forms over its description.
    return Register(id, param, param, filter, takeOwnership, CFollowers());
}

// Also used by AddMetadataObjects for a metadata item that yields a Param. It passes own as true,
// so the new object has an owner even if its id turns out to be taken.
bool CSkinModel::AddParam(const char* id, Param* object, const Filter* filter, bool own)
{
    return Register(id, object, object, filter, own, CFollowers());
}

bool CSkinModel::AddParamDisconnect(const char* id, Param* object, const Filter* filter,
                                  bool own)
{
    return RegisterDisconnect(id, object, filter, own);
}

bool CSkinModel::AddParamThreadProxy(const char* id, ParamProxy* object, const Filter* filter,
                                   bool own)
{
    return RegisterProxy(id, object, filter, own);
}

bool CSkinModel::AddParamTimerProxy(const char* id, ParamTimerProxy* object,
                                  const Filter* filter, bool own)
{
    return RegisterTimerProxy<Param>(id, object, filter, own);
}

// For metadata items this is reached only when the same item gave no Param, since the writable
// kind is asked for first.
bool CSkinModel::AddConstParam(const char* id, ConstParam* object, const Filter* filter, bool own)
{
    return Register(id, object, object, filter, own, CFollowers());
}

bool CSkinModel::AddConstParamDisconnect(const char* id, ConstParam* object, const Filter* filter,
                                       bool own)
{
    return RegisterDisconnect(id, object, filter, own);
}

bool CSkinModel::AddConstParamThreadProxy(const char* id, ConstParamProxy* object, const Filter* filter,
                                        bool own)
{
    return RegisterProxy(id, object, filter, own);
}

bool CSkinModel::AddConstParamTimerProxy(const char* id, ConstParamTimerProxy* object,
                                       const Filter* filter, bool own)
{
    return RegisterTimerProxy<ConstParam>(id, object, filter, own);
}

bool CSkinModel::AddCurve(const char* id, Curve* object, const Filter* filter, bool own)
{
    return Register(id, object, object, filter, own, CFollowers());
}

bool CSkinModel::AddCurveThreadProxy(const char* id, CurveProxy* object, const Filter* filter,
                                   bool own)
{
    return RegisterProxy(id, object, filter, own);
}

bool CSkinModel::AddCurveTimerProxy(const char* id, CurveTimerProxy* object,
                                  const Filter* filter, bool own)
{
    return RegisterTimerProxy<Curve>(id, object, filter, own);
}

bool CSkinModel::AddConstCurve(const char* id, ConstCurve* object, const Filter* filter, bool own)
{
    return Register(id, object, object, filter, own, CFollowers());
}

bool CSkinModel::AddConstCurveDisconnect(const char* id, ConstCurve* object, const Filter* filter,
                                       bool own)
{
    return RegisterDisconnect(id, object, filter, own);
}

bool CSkinModel::AddConstCurveThreadProxy(const char* id, ConstCurveProxy* object, const Filter* filter,
                                        bool own)
{
    return RegisterProxy(id, object, filter, own);
}

bool CSkinModel::AddConstCurveTimerProxy(const char* id, ConstCurveTimerProxy* object,
                                       const Filter* filter, bool own)
{
    return RegisterTimerProxy<ConstCurve>(id, object, filter, own);
}

bool CSkinModel::AddString(const char* id, String* object, const Filter* filter, bool own)
{
    return Register(id, object, object, filter, own, CFollowers());
}

bool CSkinModel::AddStringDisconnect(const char* id, String* object, const Filter* filter,
                                   bool own)
{
    return RegisterDisconnect(id, object, filter, own);
}

bool CSkinModel::AddStringThreadProxy(const char* id, StringProxy* object, const Filter* filter,
                                    bool own)
{
    return RegisterProxy(id, object, filter, own);
}

bool CSkinModel::AddStringTimerProxy(const char* id, StringTimerProxy* object,
                                   const Filter* filter, bool own)
{
    return RegisterTimerProxy<String>(id, object, filter, own);
}

bool CSkinModel::AddConstString(const char* id, ConstString* object, const Filter* filter, bool own)
{
    return Register(id, object, object, filter, own, CFollowers());
}

bool CSkinModel::AddConstStringDisconnect(const char* id, ConstString* object, const Filter* filter,
                                        bool own)
{
    return RegisterDisconnect(id, object, filter, own);
}

bool CSkinModel::AddConstStringThreadProxy(const char* id, ConstStringProxy* object, const Filter* filter,
                                         bool own)
{
    return RegisterProxy(id, object, filter, own);
}

bool CSkinModel::AddConstStringTimerProxy(const char* id, ConstStringTimerProxy* object,
                                        const Filter* filter, bool own)
{
    return RegisterTimerProxy<ConstString>(id, object, filter, own);
}

bool CSkinModel::AddSurface(const char* id, Surface* object, const Filter* filter, bool own)
{
    return Register(id, object, object, filter, own, CFollowers());
}

bool CSkinModel::AddSurfaceThreadProxy(const char* id, SurfaceProxy* object, const Filter* filter,
                                     bool own)
{
    return RegisterProxy(id, object, filter, own);
}

bool CSkinModel::AddSurfaceTimerProxy(const char* id, SurfaceTimerProxy* object,
                                    const Filter* filter, bool own)
{
    return RegisterTimerProxy<Surface>(id, object, filter, own);
}

bool CSkinModel::AddConstSurface(const char* id, ConstSurface* object, const Filter* filter, bool own)
{
    return Register(id, object, object, filter, own, CFollowers());
}

bool CSkinModel::AddConstSurfaceDisconnect(const char* id, ConstSurface* object, const Filter* filter,
                                         bool own)
{
    return RegisterDisconnect(id, object, filter, own);
}

bool CSkinModel::AddConstSurfaceThreadProxy(const char* id, ConstSurfaceProxy* object, const Filter* filter,
                                          bool own)
{
    return RegisterProxy(id, object, filter, own);
}

bool CSkinModel::AddConstSurfaceTimerProxy(const char* id, ConstSurfaceTimerProxy* object,
                                         const Filter* filter, bool own)
{
    return RegisterTimerProxy<ConstSurface>(id, object, filter, own);
}

bool CSkinModel::AddProperty(const char* id, Property* object, const Filter* filter, bool own)
{
    return Register(id, object, object, filter, own, CFollowers());
}

bool CSkinModel::AddPropertyThreadProxy(const char* id, PropertyProxy* object, const Filter* filter,
                                      bool own)
{
    return RegisterProxy(id, object, filter, own);
}

bool CSkinModel::AddPropertyTimerProxy(const char* id, PropertyTimerProxy* object,
                                     const Filter* filter, bool own)
{
    return RegisterTimerProxy<Property>(id, object, filter, own);
}

bool CSkinModel::AddConstProperty(const char* id, ConstProperty* object, const Filter* filter, bool own)
{
    return Register(id, object, object, filter, own, CFollowers());
}

bool CSkinModel::AddConstPropertyThreadProxy(const char* id, ConstPropertyProxy* object, const Filter* filter,
                                           bool own)
{
    return RegisterProxy(id, object, filter, own);
}

bool CSkinModel::AddConstPropertyTimerProxy(const char* id, ConstPropertyTimerProxy* object,
                                          const Filter* filter, bool own)
{
    return RegisterTimerProxy<ConstProperty>(id, object, filter, own);
}

bool CSkinModel::AddConstAction(const char* id, DataModel::Objects::IConstAction* object,
                                const Filter* filter, bool own)
{
    return Register(id, object, object, filter, own, CFollowers());
}

// Does by hand what RegisterProxy does, but with IConstAction as the face. RegisterProxy would
// deduce the proxy interface as the face, and the entry, views and sub-objects would then be built
// from that type.
bool CSkinModel::AddConstActionThreadProxy(const char* id,
                                           DataModel::Objects::IConstActionProxy* object,
                                           const Filter* filter, bool own)
{
    CFollowers followers;
    followers.proxy = object;
    DataModel::Objects::IConstAction* const face = object;
    // The proxy goes in as owner while the face is its action interface, so a destroy adapter made
    // for it is typed on the proxy.
    return Register(id, face, object, filter, own, followers);
}

bool CSkinModel::AddConstActionDisconnect(const char* id, DataModel::Objects::IConstAction* object,
                                          const Filter* filter, bool own)
{
    return RegisterDisconnect(id, object, filter, own);
}

bool CSkinModel::AddConstCollectionDisconnect(const char* id, DataModel::IConstCollection* object,
                                              const Filter* filter, bool own)
{
    return RegisterDisconnect(id, object, filter, own);
}

bool CSkinModel::AddCollectionDisconnect(const char* id, DataModel::ICollection* object,
                                         const Filter* filter, bool own)
{
    return RegisterDisconnect(id, object, filter, own);
}

bool CSkinModel::AddObjectsGroupDisconnect(const char* id, DataModel::IObjectsGroup* object,
                                           const Filter* filter, bool own)
{
    return RegisterDisconnect(id, object, filter, own);
}

bool CSkinModel::AddConstObjectsGroupDisconnect(const char* id,
                                                DataModel::IConstObjectsGroup* object,
                                                const Filter* filter, bool own)
{
    return RegisterDisconnect(id, object, filter, own);
}

// Stands apart from Register: it makes no views, sub-objects or followers, and own goes into the
// entry's wrapper rather than to the model's owned objects. AddValueChangedEvent applies the
// filter itself before calling this, and passes own as false because the event belongs to its
// provider.
bool CSkinModel::AddEvent(const char* id, Core::IEventProvider* event, const Filter*, bool own)
{
    // Events are entered whatever the filter says: nothing derives sub-objects from them.
    auto entry = std::make_unique<Runtime::CDynamicObject>();
    // The event is reached through its interface id as a sub-object of an otherwise empty entry,
    // without the capture builder that Register uses.
    entry->AddSubObject(new Core::TOwnership<Core::IEventProvider>(event, own),
                        Core::IEventProvider::kInterfaceId);
    // Until this point the unique_ptr guards the entry. The release hands it to the dictionary,
    // which deletes it if the id is taken, so it must not be touched after the call.
    return objects.AddObject(id, entry.release(), true);
}

} // namespace Mirren::AppEngine
