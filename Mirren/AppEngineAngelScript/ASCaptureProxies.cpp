// The operations of the proxies of model values, as scripts call them.
#include "Mirren/AppEngineAngelScript/ASCaptureProxies.h"
#include "Mirren/AppEngineAngelScript/ASObjectDictionary.h"

#include "Mirren/AngelScriptEngine/ASDictionaryDataStream.h"
#include "Mirren/AngelScriptEngine/NativeGuard.h"
#include "Mirren/AngelScriptEngine/ScriptModules.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/GenericPropertyValueWrapper.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/DataStreamAttribute.h"
#include "Mirren/Serialization/ValueSerialize.h"

#include <angelscript.h>

namespace Mirren::AppEngineAngelScript
{
namespace
{

using CustomPropertyCapture =
    DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                               DataModel::Objects::IConstCustomPropertyInfo>;
using ConstCustomPropertyCapture =
    DataModel::TIConstCaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                    DataModel::Objects::IConstCustomPropertyInfo>;

// Carries out the operations scripts use on numbers, strings, curves, surfaces and custom
// properties of the model. Each call first reaches the model object through the proxy, for reading
// or for writing, and only then touches its value; if the object cannot be reached, reads of
// numbers and text fall back to zero or empty and assignments change nothing. Model writes run
// inside CallGuarded, so native exceptions do not pass through the script engine. Assigning
// operations return the proxy itself, which lets scripts chain them.
constexpr const char* kDeadObjectMessage = "Dead object access";
constexpr const char* kOtherThreadMessage = "Object used from another thread";

// Sets target (null: raised already) to the function of the source proxy's model, which the
// model copies; nothing when the source cannot be reached.
template<class TTarget, class TSourceProxy>
void CopyFunction(TTarget* target, const TSourceProxy& source)
{
    // The source is only reached once the target is known to be there, so a failed assignment does
    // not go on to report a second problem.
    const auto* view = target != nullptr ? source.ReachReadView() : nullptr;
    if (view == nullptr)
        return;
    AngelScriptEngine::CallGuarded(false, [&] {
        target->SetValue(view->GetValue());
        return true;
    });
}

} // namespace

// Sets a script exception when the active context belongs to a script thread. The exception does
// not unwind native code, so a caller that gets false has to return by itself.
bool IsOnProxyThread()
{
    if (!AngelScriptEngine::IsScriptThreadContext(AngelScript::asGetActiveContext()))
        return true;
    AngelScriptEngine::SetScriptException(kOtherThreadMessage);
    return false;
}

// Only marks the running script as failed; native code carries on after it, so callers return
// right away.
void RaiseDeadObject()
{
    AngelScriptEngine::SetScriptException(kDeadObjectMessage);
}

// An unreachable object reads as 0.0, so the arithmetic built on this still yields a number:
// Add(3) would give 3.
double CASConstCaptureParamProxy::ReadValue() const
{
    const ConstParamCapture* view = ReachReadView();
    return view != nullptr ? view->GetValue() : 0.0;
}

double CASConstCaptureParamProxy::Add(double value) const
{
    return ReadValue() + value;
}

double CASConstCaptureParamProxy::Subtract(double value) const
{
    return ReadValue() - value;
}

double CASConstCaptureParamProxy::Multiply(double value) const
{
    return ReadValue() * value;
}

// A zero divisor is not treated specially; with IEEE doubles the result is an infinity or NaN
// rather than a script exception.
double CASConstCaptureParamProxy::Divide(double value) const
{
    return ReadValue() / value;
}

// The one place where a number reaches the model, shared by all assigning operators. If the object
// cannot be reached, it returns without writing.
void CASCaptureParamProxy::Write(double value)
{
    ParamCapture* param = ReachWritable();
    if (param == nullptr)
        return;
    // Listeners run inside the write; none of their exceptions may unwind through the script.
    AngelScriptEngine::CallGuarded(false, [&] {
        param->SetValue(value);
        return true;
    });
}

CASCaptureParamProxy& CASCaptureParamProxy::Assign(double value)
{
    Write(value);
    return *this;
}

// Model values of this kind are numbers, so true is stored as 1.0 and false as 0.0.
CASCaptureParamProxy& CASCaptureParamProxy::AssignBool(bool value)
{
    Write(value ? 1.0 : 0.0);
    return *this;
}

CASCaptureParamProxy& CASCaptureParamProxy::PostIncrement()
{
    Write(ReadValue() + 1.0);
    return *this;
}

CASCaptureParamProxy& CASCaptureParamProxy::PostDecrement()
{
    Write(ReadValue() - 1.0);
    return *this;
}

// The compound operators are a full read followed by a separate write: with 4 in the model,
// AddAssign(3) reads 4 and writes 7.
CASCaptureParamProxy& CASCaptureParamProxy::AddAssign(double value)
{
    Write(ReadValue() + value);
    return *this;
}

CASCaptureParamProxy& CASCaptureParamProxy::SubtractAssign(double value)
{
    Write(ReadValue() - value);
    return *this;
}

CASCaptureParamProxy& CASCaptureParamProxy::MultiplyAssign(double value)
{
    Write(ReadValue() * value);
    return *this;
}

CASCaptureParamProxy& CASCaptureParamProxy::DivideAssign(double value)
{
    Write(ReadValue() / value);
    return *this;
}

// Copies the text out of the model, so the result does not depend on how long the model keeps its
// buffer. A null text reads as empty.
std::string CASConstCaptureStringProxy::ReadText() const
{
    const ConstStringCapture* view = ReachReadView();
    const char* text = view != nullptr ? view->GetValue() : nullptr;
    return text != nullptr ? std::string(text) : std::string();
}

std::string CASConstCaptureStringProxy::Add(const CASConstCaptureStringProxy& other) const
{
    return ReadText() + other.ReadText();
}

std::string CASConstCaptureStringProxy::AddText(const std::string& text) const
{
    return ReadText() + text;
}

void CASCaptureStringProxy::Write(const std::string& text)
{
    StringCapture* string = ReachWritable();
    if (string == nullptr)
        return;
    AngelScriptEngine::CallGuarded(false, [&] {
        string->SetValue(text.c_str());
        return true;
    });
}

CASCaptureStringProxy& CASCaptureStringProxy::AssignText(const std::string& text)
{
    Write(text);
    return *this;
}

CASCaptureStringProxy& CASCaptureStringProxy::Assign(const CASConstCaptureStringProxy& other)
{
    Write(other.ReadText());
    return *this;
}

// The joined text is complete before the write starts, so a string can be added to itself: "ab"
// becomes "abab".
CASCaptureStringProxy& CASCaptureStringProxy::AddAssign(const CASConstCaptureStringProxy& other)
{
    Write(ReadText() + other.ReadText());
    return *this;
}

CASCaptureStringProxy& CASCaptureStringProxy::AddAssignText(const std::string& text)
{
    Write(ReadText() + text);
    return *this;
}

// Evaluates the model's current function at each call, so a script sees a newly assigned curve
// without fetching the proxy again.
double CASConstCaptureCurveProxy::Call(double x) const
{
    const ConstCurveCapture* view = ReachReadView();
    return view != nullptr ? view->GetValue().Evaluate(x) : 0.0;
}

// The function is taken over as it is now; the two proxies are not linked by the assignment.
CASCaptureCurveProxy& CASCaptureCurveProxy::Assign(const CASConstCaptureCurveProxy& other)
{
    CopyFunction(ReachWritable(), other);
    return *this;
}

double CASConstCaptureSurfaceProxy::Call(double x, double y) const
{
    const ConstSurfaceCapture* view = ReachReadView();
    return view != nullptr ? view->GetValue().Evaluate(x, y) : 0.0;
}

CASCaptureSurfaceProxy& CASCaptureSurfaceProxy::Assign(const CASConstCaptureSurfaceProxy& other)
{
    CopyFunction(ReachWritable(), other);
    return *this;
}

// The view is passed on even when it is null, which leaves the result for an unreachable object to
// SaveObjectToDictionary.
bool CASConstCaptureCustomPropertyProxy::SaveTo(AngelScript::CScriptDictionary& dictionary) const
{
    return SaveObjectToDictionary(ReachReadView(), dictionary);
}

bool CASCaptureCustomPropertyProxy::LoadFrom(const AngelScript::CScriptDictionary& dictionary)
{
    return LoadObjectFromDictionary(ReachWritable(), dictionary);
}

CASCaptureCustomPropertyProxy&
CASCaptureCustomPropertyProxy::Assign(const CASConstCaptureCustomPropertyProxy& other)
{
    Runtime::IDynamicObject* targetObject = ReachWritable();
    // With no target the source is not reached at all, so a single null check covers both objects.
    Runtime::IDynamicObject* sourceObject =
        targetObject != nullptr ? other.ReachReadView() : nullptr;
    if (sourceObject == nullptr)
        return *this;
    const auto* source = Runtime::QueryInterface<ConstCustomPropertyCapture>(sourceObject);
    auto* target = Runtime::QueryInterface<CustomPropertyCapture>(targetObject);
    // Both objects were reached but may lack the capture interface for custom properties; the
    // script is told the same as for a dead object.
    if (source == nullptr || target == nullptr)
    {
        RaiseDeadObject();
        return *this;
    }
    AngelScriptEngine::CallGuarded(false, [&] {
        target->SetValue(source->GetValue());
        return true;
    });
    return *this;
}

// Lets a script put a curve straight into a custom property. The two hold different value types,
// so the function has to be wrapped before the property can take it.
CASCaptureCustomPropertyProxy&
CASCaptureCustomPropertyProxy::AssignCurve(const CASConstCaptureCurveProxy& curve)
{
    Runtime::IDynamicObject* targetObject = ReachWritable();
    const ConstCurveCapture* source = targetObject != nullptr ? curve.ReachReadView() : nullptr;
    if (source == nullptr)
        return *this;
    auto* target = Runtime::QueryInterface<CustomPropertyCapture>(targetObject);
    if (target == nullptr)
    {
        RaiseDeadObject();
        return *this;
    }
    AngelScriptEngine::CallGuarded(false, [&] {
        // Presents the curve's function as a property value, the only type SetValue accepts here.
        // The wrapper lives on the stack and is gone when this guarded call ends.
        const DataModel::Objects::GenericPropertyValueWrapper<Math::IFunction> value(
            source->GetValue());
        target->SetValue(value);
        return true;
    });
    return *this;
}

} // namespace Mirren::AppEngineAngelScript
