// The proxies of model values: parameters and strings that scripts read and write with the
// ordinary operators, curves and surfaces they evaluate and copy, and custom properties they
// copy, save into and load from dictionaries.
#pragma once

#include "Mirren/AppEngineAngelScript/ASProxyBase.h"
#include "Mirren/DataModel/CaptureTypeInfo.h"

#include <string>

namespace AngelScript
{
class CScriptDictionary;
} // namespace AngelScript

namespace Mirren::Runtime
{
class IDynamicObject;
} // namespace Mirren::Runtime

namespace Mirren::AppEngineAngelScript
{

using ConstParamCapture = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;
using ParamCapture = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
using ConstStringCapture =
    DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
using StringCapture = DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
using ConstCurveCapture =
    DataModel::TIConstCaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
using CurveCapture =
    DataModel::TICaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
using ConstSurfaceCapture = DataModel::TIConstCaptureObject<const Math::IBinaryFunction&,
                                                            DataModel::Objects::IConstSurfaceInfo>;
using SurfaceCapture = DataModel::TICaptureObject<const Math::IBinaryFunction&,
                                                  DataModel::Objects::IConstSurfaceInfo>;

// False, after raising "Object used from another thread", when a function of a script thread of
// the thread module is running: model values are not made for those threads.
[[nodiscard]] bool IsOnProxyThread();
// Raises "Dead object access" on the running script; nothing without one.
void RaiseDeadObject();

// The model pointer that an operation uses, or null after raising the script exception: "Object
// used from another thread" (the pointer is then not even read), "Dead object access" when the
// proxy was detached. Without an active script context nothing is raised.
template<class T>
[[nodiscard]] T* ReachModel(T* const& slot)
{
    if (!IsOnProxyThread())
        return nullptr;
    if (slot == nullptr)
        RaiseDeadObject();
    return slot;
}

// A read-only proxy: one pointer, the read view of the model object.
template<class TView, ProxyKind kViewKind>
class TASConstCaptureProxy : public CASProxyBase
{
public:
    static constexpr ProxyKind kKind = kViewKind;

    TASConstCaptureProxy(CASProxyPool& pool, TView* view)
        : CASProxyBase(pool, kViewKind), readView(view)
    {
    }

    void Detach() override { readView = nullptr; }
    // The read view, or null after raising (see ReachModel).
    [[nodiscard]] TView* ReachReadView() const { return ReachModel(readView); }

protected:
    TView* readView;

    TASConstCaptureProxy(CASProxyPool& pool, ProxyKind kind, TView* view)
        : CASProxyBase(pool, kind), readView(view)
    {
    }
};

// A writable proxy: the read-only proxy TBase of the same object, then the writable object. The
// read view is the writable object's read-only base, taken at construction.
template<class TBase, class TWritable, ProxyKind kWritableKind>
class TASCaptureProxy : public TBase
{
public:
    static constexpr ProxyKind kKind = kWritableKind;

    TASCaptureProxy(CASProxyPool& pool, TWritable* object)
        : TBase(pool, kWritableKind, object), writable(object)
    {
    }

    void Detach() override
    {
        TBase::Detach();
        writable = nullptr;
    }
    [[nodiscard]] TWritable* ReachWritable() const { return ReachModel(writable); }

private:
    TWritable* writable;
};

class CASConstCaptureParamProxy
    : public TASConstCaptureProxy<const ConstParamCapture, ProxyKind::ConstParam>
{
public:
    using TASConstCaptureProxy::TASConstCaptureProxy;

    // The value; 0 (after raising) when it cannot be reached.
    [[nodiscard]] double ReadValue() const;
    [[nodiscard]] double Add(double value) const;
    [[nodiscard]] double Subtract(double value) const;
    [[nodiscard]] double Multiply(double value) const;
    // Plain floating-point division: a zero divisor gives an infinity or a NaN.
    [[nodiscard]] double Divide(double value) const;
};

// Every write is one SetValue on the calling thread, never clamped or rounded here and never
// inside a capture gesture; compound forms read once, then write once, and answer the proxy.
class CASCaptureParamProxy
    : public TASCaptureProxy<CASConstCaptureParamProxy, ParamCapture, ProxyKind::Param>
{
public:
    using TASCaptureProxy::TASCaptureProxy;

    CASCaptureParamProxy& Assign(double value);
    CASCaptureParamProxy& AssignBool(bool value);
    CASCaptureParamProxy& PostIncrement();
    CASCaptureParamProxy& PostDecrement();
    CASCaptureParamProxy& AddAssign(double value);
    CASCaptureParamProxy& SubtractAssign(double value);
    CASCaptureParamProxy& MultiplyAssign(double value);
    CASCaptureParamProxy& DivideAssign(double value);

private:
    void Write(double value);
};

class CASConstCaptureStringProxy
    : public TASConstCaptureProxy<const ConstStringCapture, ProxyKind::ConstString>
{
public:
    using TASConstCaptureProxy::TASConstCaptureProxy;

    // A copy of the text; a null model text and an unreachable one read as "".
    [[nodiscard]] std::string ReadText() const;
    [[nodiscard]] std::string Add(const CASConstCaptureStringProxy& other) const;
    [[nodiscard]] std::string AddText(const std::string& text) const;
};

// Writes as for parameters; an unreachable argument reads as "" and the result is still written.
class CASCaptureStringProxy
    : public TASCaptureProxy<CASConstCaptureStringProxy, StringCapture, ProxyKind::String>
{
public:
    using TASCaptureProxy::TASCaptureProxy;

    CASCaptureStringProxy& AssignText(const std::string& text);
    CASCaptureStringProxy& Assign(const CASConstCaptureStringProxy& other);
    CASCaptureStringProxy& AddAssign(const CASConstCaptureStringProxy& other);
    CASCaptureStringProxy& AddAssignText(const std::string& text);

private:
    void Write(const std::string& text);
};

class CASConstCaptureCurveProxy
    : public TASConstCaptureProxy<const ConstCurveCapture, ProxyKind::ConstCurve>
{
public:
    using TASConstCaptureProxy::TASConstCaptureProxy;

    // The model's current function at x, 0 when it cannot be reached.
    [[nodiscard]] double Call(double x) const;
};

class CASCaptureCurveProxy
    : public TASCaptureProxy<CASConstCaptureCurveProxy, CurveCapture, ProxyKind::Curve>
{
public:
    using TASCaptureProxy::TASCaptureProxy;

    // The argument's current function, copied by the model; nothing when either is unreachable.
    CASCaptureCurveProxy& Assign(const CASConstCaptureCurveProxy& other);
};

class CASConstCaptureSurfaceProxy
    : public TASConstCaptureProxy<const ConstSurfaceCapture, ProxyKind::ConstSurface>
{
public:
    using TASConstCaptureProxy::TASConstCaptureProxy;

    [[nodiscard]] double Call(double x, double y) const;
};

class CASCaptureSurfaceProxy
    : public TASCaptureProxy<CASConstCaptureSurfaceProxy, SurfaceCapture, ProxyKind::Surface>
{
public:
    using TASCaptureProxy::TASCaptureProxy;

    CASCaptureSurfaceProxy& Assign(const CASConstCaptureSurfaceProxy& other);
};

// A custom property is held as its model object, which each operation asks for the face it
// needs.
class CASConstCaptureCustomPropertyProxy
    : public TASConstCaptureProxy<Runtime::IDynamicObject, ProxyKind::ConstProperty>
{
public:
    using TASConstCaptureProxy::TASConstCaptureProxy;

    // Writes the value through the object's value serializer as the entry "" of a dictionary
    // stream on the running script's engine. False without a serializer or a running script
    // (nothing raised), and when the write fails.
    [[nodiscard]] bool SaveTo(AngelScript::CScriptDictionary& dictionary) const;
};

class CASCaptureCustomPropertyProxy
    : public TASCaptureProxy<CASConstCaptureCustomPropertyProxy, Runtime::IDynamicObject,
                             ProxyKind::Property>
{
public:
    using TASCaptureProxy::TASCaptureProxy;

    // The same with the value deserializer and a read stream.
    [[nodiscard]] bool LoadFrom(const AngelScript::CScriptDictionary& dictionary);
    // The argument property's value, copied by the model.
    CASCaptureCustomPropertyProxy& Assign(const CASConstCaptureCustomPropertyProxy& other);
    // A function value holding a clone of the curve's current function.
    CASCaptureCustomPropertyProxy& AssignCurve(const CASConstCaptureCurveProxy& curve);
};

} // namespace Mirren::AppEngineAngelScript
