// The running model of a skin as the data model sees it: a named dictionary of model objects that
// belongs to one thread, into which the objects of other models are imported. The application
// engine implements these interfaces.
#pragma once

namespace Mirren::Core
{
class IDestroy;
} // namespace Mirren::Core

namespace Mirren::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Mirren::Math

namespace Mirren::Runtime
{
class IDynamicObjectsDictionary;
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

namespace Objects
{
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
class IConstActionProxy;
} // namespace Objects
} // namespace Mirren::DataModel

namespace Mirren::AppEngine
{

// A set of object ids that a model takes in (or exposes, or leaves out: the user decides).
class ISkinModelExposure
{
public:
    // Whether id belongs to the set. An id with bracketed indexes ("voices[3].gain") is first
    // tried with the text between each pair of brackets removed ("voices[].gain"), then as it is.
    [[nodiscard]] virtual bool IsExposed(const char* id) const = 0;
    virtual ~ISkinModelExposure() {}
};

// Every registration, the objects dictionary and the destruction of owned objects belong to the
// model's thread, the thread of GetThreadInvoker.
class ISkinModel
{
public:
    static constexpr const char* kInterfaceId = "{B016A005-F4AF-4481-90F5-E26269045BAE}";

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
    using ConstStringProxy = DataModel::TIConstCaptureObjectProxy<ConstString>;
    using StringProxy = DataModel::TICaptureObjectProxy<ConstString, String>;
    using ConstCurveProxy = DataModel::TIConstCaptureObjectProxy<ConstCurve>;
    using CurveProxy = DataModel::TICaptureObjectProxy<ConstCurve, Curve>;
    using ConstSurfaceProxy = DataModel::TIConstCaptureObjectProxy<ConstSurface>;
    using SurfaceProxy = DataModel::TICaptureObjectProxy<ConstSurface, Surface>;
    using ConstPropertyProxy = DataModel::TIConstCaptureObjectProxy<ConstProperty>;
    using PropertyProxy = DataModel::TICaptureObjectProxy<ConstProperty, Property>;

    // Never null: "" when the model has no name.
    [[nodiscard]] virtual const char* GetName() const = 0;
    // The invoker of the model's thread.
    [[nodiscard]] virtual System::IThreadInvoker* GetThreadInvoker() const = 0;
    // The timer provider of the model's thread, given to the model when it was made.
    [[nodiscard]] virtual System::ITimerProvider* GetTimerProvider() const = 0;
    // The model's objects, for lookups, walks, and adding and removing entries directly.
    [[nodiscard]] virtual Runtime::IDynamicObjectsDictionary& GetObjects() = 0;

    // Registration of a thread proxy of another thread's object under name. When exposure is
    // given and refuses name, nothing is entered and the result is true. False when the entry
    // was refused (the name is taken). With takeOwnership the model owns the proxy whatever the
    // result and destroys it with itself.
    virtual bool AddParamThreadProxy(const char* name, ParamProxy* proxy,
                                     const ISkinModelExposure* exposure, bool takeOwnership) = 0;
    virtual bool AddConstParamThreadProxy(const char* name, ConstParamProxy* proxy,
                                          const ISkinModelExposure* exposure,
                                          bool takeOwnership) = 0;
    virtual bool AddCurveThreadProxy(const char* name, CurveProxy* proxy,
                                     const ISkinModelExposure* exposure, bool takeOwnership) = 0;
    virtual bool AddConstCurveThreadProxy(const char* name, ConstCurveProxy* proxy,
                                          const ISkinModelExposure* exposure,
                                          bool takeOwnership) = 0;
    virtual bool AddStringThreadProxy(const char* name, StringProxy* proxy,
                                      const ISkinModelExposure* exposure, bool takeOwnership) = 0;
    virtual bool AddConstStringThreadProxy(const char* name, ConstStringProxy* proxy,
                                           const ISkinModelExposure* exposure,
                                           bool takeOwnership) = 0;
    virtual bool AddSurfaceThreadProxy(const char* name, SurfaceProxy* proxy,
                                       const ISkinModelExposure* exposure, bool takeOwnership) = 0;
    virtual bool AddConstSurfaceThreadProxy(const char* name, ConstSurfaceProxy* proxy,
                                            const ISkinModelExposure* exposure,
                                            bool takeOwnership) = 0;
    virtual bool AddPropertyThreadProxy(const char* name, PropertyProxy* proxy,
                                        const ISkinModelExposure* exposure, bool takeOwnership) = 0;
    virtual bool AddConstPropertyThreadProxy(const char* name, ConstPropertyProxy* proxy,
                                             const ISkinModelExposure* exposure,
                                             bool takeOwnership) = 0;
    virtual bool AddConstActionThreadProxy(const char* name,
                                           DataModel::Objects::IConstActionProxy* proxy,
                                           const ISkinModelExposure* exposure,
                                           bool takeOwnership) = 0;

    // Removes the entry under name, deleting its object when the dictionary owns it; nothing
    // when name is absent.
    virtual void RemoveObject(const char* name) = 0;
    // Takes object in every case and destroys it with the model, after the model's entries are
    // gone; objects taken later are destroyed first, so a helper that listens to an object
    // taken before it is gone before that object. False only for a null object.
    virtual bool AddOwnedObject(Core::IDestroy* object) = 0;

    virtual ~ISkinModel() {}
};

} // namespace Mirren::AppEngine
