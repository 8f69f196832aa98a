// Model values, groups, collections and actions handed out as dynamic objects: each kind of object
// answers the same fixed set of interface ids, with the serializers, readers and file loaders
// that model state, presets and the object file actions reach by id.
#pragma once

#include "Mirren/DataModel/CaptureObject.h"

namespace Mirren::Runtime
{
class IDynamicObject;
class CDynamicObject;
} // namespace Mirren::Runtime

namespace Mirren::System
{
class IThreadInvoker;
}

namespace Mirren::DataModel
{

class IDataModelPersistencyPolicy;
class IObjectsGroup;
class IConstObjectsGroup;
class ICollection;
class IConstCollection;

namespace Objects
{
class IConstAction;
class IPostCreateCallBack;
class IPostCreateCallBackFactory;
} // namespace Objects

// Three settings fixed at construction, all borrowed and allowed to be null; the builder keeps no
// other state, so one builder serves any number of objects on any thread.
//
// Every operation takes the object, takeOwnership (whether the dynamic object deletes the object
// itself; the serializers and loaders it adds are always its own) and extraCount, the number of
// interfaces the caller means to add afterwards (a capacity hint). The result is a new dynamic
// object owned by the caller; it must not outlive the object when it does not own it.
//
// A read-only value answers its read-only capture face, IValueChangedEventProvider,
// IConstCapture, IConstObjectInfo (its description) and IValueSerialize. A writable value also
// answers its writable capture face, ICapture, IValueSerializable and IValueDeSerialize. A
// writable custom property also answers IFileLoader, a read-only one IFileSaver.
class CCaptureDynamicObjectBuilder
{
public:
    using Param = TICaptureObject<double, Objects::IConstParamInfo>;
    using String = TICaptureObject<const char*, Objects::IConstStringInfo>;
    using Curve = TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>;
    using Surface = TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
    using CustomProperty =
        TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;
    using ConstParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;
    using ConstString = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;
    using ConstCurve = TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>;
    using ConstSurface =
        TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
    using ConstCustomProperty = TIConstCaptureObject<const Objects::IDynamicPropertyValue&,
                                                     Objects::IConstCustomPropertyInfo>;

    // policy is handed to the content serializers of groups; callbackFactory is asked for a new
    // post-create callback for every custom-property loader and reader; invoker is the thread on
    // which custom-property values that finish loading later are set.
    CCaptureDynamicObjectBuilder(const IDataModelPersistencyPolicy* policy,
                                 Objects::IPostCreateCallBackFactory* callbackFactory,
                                 System::IThreadInvoker* invoker) noexcept
        : policy(policy), callbackFactory(callbackFactory), invoker(invoker)
    {
    }

    [[nodiscard]] Runtime::IDynamicObject*
    CreateCaptureDynamicObject(Param* capture, bool takeOwnership, int extraCount) const;
    [[nodiscard]] Runtime::IDynamicObject*
    CreateCaptureDynamicObject(String* capture, bool takeOwnership, int extraCount) const;
    [[nodiscard]] Runtime::IDynamicObject*
    CreateCaptureDynamicObject(Curve* capture, bool takeOwnership, int extraCount) const;
    [[nodiscard]] Runtime::IDynamicObject*
    CreateCaptureDynamicObject(Surface* capture, bool takeOwnership, int extraCount) const;
    [[nodiscard]] Runtime::IDynamicObject*
    CreateCaptureDynamicObject(CustomProperty* capture, bool takeOwnership, int extraCount) const;
    [[nodiscard]] Runtime::IDynamicObject*
    CreateCaptureDynamicObject(ConstParam* capture, bool takeOwnership, int extraCount) const;
    [[nodiscard]] Runtime::IDynamicObject*
    CreateCaptureDynamicObject(ConstString* capture, bool takeOwnership, int extraCount) const;
    [[nodiscard]] Runtime::IDynamicObject*
    CreateCaptureDynamicObject(ConstCurve* capture, bool takeOwnership, int extraCount) const;
    [[nodiscard]] Runtime::IDynamicObject*
    CreateCaptureDynamicObject(ConstSurface* capture, bool takeOwnership, int extraCount) const;
    // Also answers IFileSaver.
    [[nodiscard]] Runtime::IDynamicObject* CreateCaptureDynamicObject(ConstCustomProperty* capture,
                                                                      bool takeOwnership,
                                                                      int extraCount) const;
    // A writable group answers IObjectsGroup, ICapture, its read-only faces, and
    // IValueSerializable and IValueDeSerialize over its content (with the builder's policy).
    [[nodiscard]] Runtime::IDynamicObject*
    CreateCaptureDynamicObject(IObjectsGroup* group, bool takeOwnership, int extraCount) const;
    // IConstObjectsGroup, IValueChangedEventProvider, IConstCapture, IConstObjectInfo, and
    // IValueSerialize over its content (with the builder's policy).
    [[nodiscard]] Runtime::IDynamicObject*
    CreateCaptureDynamicObject(IConstObjectsGroup* group, bool takeOwnership, int extraCount) const;
    // Answers ICollection and IConstCollection.
    [[nodiscard]] Runtime::IDynamicObject*
    CreateCaptureDynamicObject(ICollection* collection, bool takeOwnership, int extraCount) const;
    [[nodiscard]] Runtime::IDynamicObject* CreateCaptureDynamicObject(IConstCollection* collection,
                                                                      bool takeOwnership,
                                                                      int extraCount) const;
    [[nodiscard]] Runtime::IDynamicObject* CreateCaptureDynamicObject(Objects::IConstAction* action,
                                                                      bool takeOwnership,
                                                                      int extraCount) const;

    // The same objects as CreateCaptureDynamicObject, as the class, so that the caller can add
    // further interfaces (a refresh time, for example).
    [[nodiscard]] Runtime::CDynamicObject*
    CreateExtensibleCaptureDynamicObject(Param* capture, bool takeOwnership, int extraCount) const;
    [[nodiscard]] Runtime::CDynamicObject*
    CreateExtensibleCaptureDynamicObject(String* capture, bool takeOwnership, int extraCount) const;
    [[nodiscard]] Runtime::CDynamicObject*
    CreateExtensibleCaptureDynamicObject(Curve* capture, bool takeOwnership, int extraCount) const;
    [[nodiscard]] Runtime::CDynamicObject*
    CreateExtensibleCaptureDynamicObject(Surface* capture, bool takeOwnership,
                                         int extraCount) const;
    [[nodiscard]] Runtime::CDynamicObject*
    CreateExtensibleCaptureDynamicObject(CustomProperty* capture, bool takeOwnership,
                                         int extraCount) const;
    [[nodiscard]] Runtime::CDynamicObject*
    CreateExtensibleCaptureDynamicObject(ConstParam* capture, bool takeOwnership,
                                         int extraCount) const;
    [[nodiscard]] Runtime::CDynamicObject*
    CreateExtensibleCaptureDynamicObject(ConstString* capture, bool takeOwnership,
                                         int extraCount) const;
    [[nodiscard]] Runtime::CDynamicObject*
    CreateExtensibleCaptureDynamicObject(ConstCurve* capture, bool takeOwnership,
                                         int extraCount) const;
    [[nodiscard]] Runtime::CDynamicObject*
    CreateExtensibleCaptureDynamicObject(ConstSurface* capture, bool takeOwnership,
                                         int extraCount) const;
    [[nodiscard]] Runtime::CDynamicObject*
    CreateExtensibleCaptureDynamicObject(ConstCustomProperty* capture, bool takeOwnership,
                                         int extraCount) const;

    [[nodiscard]] const IDataModelPersistencyPolicy* GetPersistencyPolicy() const noexcept
    {
        return policy;
    }
    [[nodiscard]] Objects::IPostCreateCallBackFactory* GetCallbackFactory() const noexcept
    {
        return callbackFactory;
    }
    [[nodiscard]] System::IThreadInvoker* GetThreadInvoker() const noexcept { return invoker; }

private:
    // A new callback from the factory, owned by the caller; null without factory.
    [[nodiscard]] Objects::IPostCreateCallBack* CreateCallback() const;

    const IDataModelPersistencyPolicy* const policy;
    Objects::IPostCreateCallBackFactory* const callbackFactory;
    System::IThreadInvoker* const invoker;
};

} // namespace Mirren::DataModel
