// Read-only model values computed by a formula whose free names are other model objects: a
// parameter that follows twice another one, a curve with parameters as coefficients.
#pragma once

#include "Mirren/DataModel/CaptureCurve.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ConstCaptureObjectWrapper.h"
#include "Mirren/DataModel/ConstantToCaptureParamAdapter.h"
#include "Mirren/DataModel/CaptureSurface.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <cstdint>
#include <memory>

namespace Mirren::Math
{
class IBinaryFunction;
class IConstant;
class IFunction;
template<class T>
class TIParametrizedFunction;
} // namespace Mirren::Math

namespace Mirren::DataModel::Objects
{

class IConstCurveInfo;
class IConstSurfaceInfo;

// A formula object. TFunction is the formula's kind (IConstant, IFunction or IBinaryFunction),
// TBase the value class that holds the formula's function as the value, borrowed
// (CConstantToCaptureParamAdapter, CCaptureCurve or CCaptureSurface), and TWrapper the
// read-only face with Disconnect under which the object is registered.
//
// Each free name of the formula is bound to a model object of its kind (ConnectParam,
// ConnectCurve, ConnectSurface). The object copies the input's value into the formula at once and
// at every change of it, then notifies its own value-changed event when the formula uses the
// name: the value object stays the same function, which now evaluates differently. The inputs'
// gestures merge into the object's begin- and end-capture events: begin when the first input
// begins (or is bound while captured), end when the last one ends. The forwarding does not change
// IsCaptured, which only the base's own capture calls set.
//
// Inputs are borrowed: each must outlive its binding, which Disconnect, a new binding of the same
// name and destruction drop. A binding replaced while its input was captured leaves that gesture
// counted until Disconnect. Single-thread object: the inputs notify on the object's thread.
template<typename TFunction, typename TBase, typename TWrapper>
class TParametrizedCaptureObject : public TBase, public TWrapper
{
public:
    using Formula = Math::TIParametrizedFunction<TFunction>;
    using ParamInput = TIConstCaptureObject<double, IConstParamInfo>;
    using CurveInput = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
    using SurfaceInput = TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;

    // Takes the parsed formula over; it must not be null. The value is the formula's function.
    explicit TParametrizedCaptureObject(std::unique_ptr<Formula> parsed);
    TParametrizedCaptureObject(const TParametrizedCaptureObject&) = delete;
    TParametrizedCaptureObject& operator=(const TParametrizedCaptureObject&) = delete;
    // Drops every binding, deletes the formula, then the base.
    ~TParametrizedCaptureObject() override;

    // Bind the free name to input (never null), replacing the name's binding of the same kind.
    void ConnectParam(const char* name, ParamInput* input);
    void ConnectCurve(const char* name, CurveInput* input);
    void ConnectSurface(const char* name, SurfaceInput* input);

    // Drops every binding without ending a forwarded gesture; the count of captured inputs is 0
    // afterwards and the formula keeps the last values it received.
    void Disconnect() override;

    // How many bound inputs are inside a gesture, as this object has seen them.
    [[nodiscard]] std::int32_t GetCaptureCount() const noexcept { return captureCount; }

private:
    // One binding of a name to an input: listens to the input's value and gestures.
    template<typename TInput>
    class THandler;
    // The bindings of each kind by name, defined with the map's heavy header in the source.
    struct CInputMaps;

    template<typename TInput, typename Map>
    void Connect(Map& map, const char* name, TInput* input);
    void DropInputs();
    void OnInputBeginCapture();
    void OnInputEndCapture();
    void OnInputValueSet(bool isNameUsed);

    // Never null.
    std::unique_ptr<Formula> formula;
    // Never null.
    std::unique_ptr<CInputMaps> inputs;
    std::int32_t captureCount = 0;
};

using CFormulaParam =
    TParametrizedCaptureObject<Math::IConstant, CConstantToCaptureParamAdapter,
                               TIConstCaptureObjectWrapper<double, IConstParamInfo>>;
using CFormulaCurve =
    TParametrizedCaptureObject<Math::IFunction, CCaptureCurve,
                               TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo>>;
using CFormulaSurface = TParametrizedCaptureObject<
    Math::IBinaryFunction, CCaptureSurface,
    TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>>;

// Compiled once, in ParametrizedCaptureObject.cpp.
extern template class TParametrizedCaptureObject<
    Math::IConstant, CConstantToCaptureParamAdapter,
    TIConstCaptureObjectWrapper<double, IConstParamInfo>>;
extern template class TParametrizedCaptureObject<
    Math::IFunction, CCaptureCurve,
    TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo>>;
extern template class TParametrizedCaptureObject<
    Math::IBinaryFunction, CCaptureSurface,
    TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>>;

} // namespace Mirren::DataModel::Objects
