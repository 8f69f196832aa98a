// Formula objects: the bindings of a formula's free names to model objects, the copy of their
// values into the formula and the merge of their gestures.
#include "Mirren/DataModel/ParametrizedCaptureObject.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Notify.h"
#include "Mirren/Core/StringKeyMap.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/ParametrizedFunction.h"

#include <cassert>
#include <utility>

namespace Mirren::DataModel::Objects
{

namespace ParametrizedCaptureObjectInputs
{

// Hand an input's value to the formula under name; true when the formula uses the name.
template<class TFunction>
bool SetFormulaInput(Math::TIParametrizedFunction<TFunction>& formula, const char* name,
                     double value)
{
    return formula.SetParameter(name, value);
}

// The type that input->GetValue() returns selects among these overloads, so THandler needs no case
// of its own for parameters, curves or surfaces.
template<class TFunction>
bool SetFormulaInput(Math::TIParametrizedFunction<TFunction>& formula, const char* name,
                     const Math::IFunction& value)
{
    return formula.SetFunctionParameter(name, &value);
}

template<class TFunction>
bool SetFormulaInput(Math::TIParametrizedFunction<TFunction>& formula, const char* name,
                     const Math::IBinaryFunction& value)
{
    return formula.SetBinaryFunctionParameter(name, &value);
}

// The object's own events are the base's providers, every one of which can be notified.
void NotifyEvent(Core::IEventProvider& event)
{
    // A cast across to another interface of the same object. If it fails, builds with asserts
    // stop; builds without them skip the event.
    auto* const notify = dynamic_cast<Core::INotify*>(&event);
    assert(notify != nullptr);
    if (notify != nullptr)
        notify->Notify();
}

} // namespace ParametrizedCaptureObjectInputs

// One binding of a name to an input, alive as long as it is in its map. Constructor and destructor
// both work on the raw input pointer, so the input must outlive the binding.
template<typename TFunction, typename TBase, typename TWrapper>
template<typename TInput>
class TParametrizedCaptureObject<TFunction, TBase, TWrapper>::THandler
{
public:
    // Listens to input, forwards a gesture it is already in, and copies its value at once.
    THandler(TParametrizedCaptureObject* owner, const char* name, TInput* input)
        : owner(owner), name(name), input(input), beginListener(this, &THandler::OnBeginCapture),
          endListener(this, &THandler::OnEndCapture), valueListener(this, &THandler::OnValueChanged)
    {
        input->GetBeginCaptureEvent().AddListener(beginListener);
        input->GetEndCaptureEvent().AddListener(endListener);
        input->GetValueChangedEvent().AddListener(valueListener);
        // The begin event of a running gesture has already passed, so it is counted here;
        // otherwise the input's later end event would lower the count without a begin.
        if (input->IsCaptured())
            owner->OnInputBeginCapture();
        // Also fires the owner's value event when the formula uses the name, so connecting an
        // input is itself reported as a change.
        OnValueChanged();
    }
    THandler(const THandler&) = delete;
    THandler& operator=(const THandler&) = delete;

    ~THandler()
    {
        input->GetBeginCaptureEvent().RemoveListener(beginListener);
        input->GetEndCaptureEvent().RemoveListener(endListener);
        input->GetValueChangedEvent().RemoveListener(valueListener);
    }

private:
    void OnBeginCapture() { owner->OnInputBeginCapture(); }
    void OnEndCapture() { owner->OnInputEndCapture(); }
    void OnValueChanged()
    {
        owner->OnInputValueSet(ParametrizedCaptureObjectInputs::SetFormulaInput(
            *owner->formula, name.c_str(), input->GetValue()));
    }

    TParametrizedCaptureObject* const owner;
    const Core::CCharString name;
    TInput* const input;
    Core::TCommand<THandler> beginListener;
    Core::TCommand<THandler> endListener;
    Core::TCommand<THandler> valueListener;
};

// One map per kind of input, keyed by name. Connect looks only into the map it is given, so a
// parameter and a curve may be bound under the same name side by side.
template<typename TFunction, typename TBase, typename TWrapper>
struct TParametrizedCaptureObject<TFunction, TBase, TWrapper>::CInputMaps
{
    template<typename TInput>
    using Map = Core::TStringKeyMap<std::unique_ptr<THandler<TInput>>>;

    Map<ParamInput> params;
    Map<CurveInput> curves;
    Map<SurfaceInput> surfaces;
};

// parsed must not be null. The base is initialized before the members, so GetFunction() is read
// while parsed still owns the formula; only then does the member take it over.
template<typename TFunction, typename TBase, typename TWrapper>
TParametrizedCaptureObject<TFunction, TBase, TWrapper>::TParametrizedCaptureObject(
    std::unique_ptr<Formula> parsed)
    : TBase(parsed->GetFunction(), false), formula(std::move(parsed)),
      inputs(std::make_unique<CInputMaps>())
{
}

template<typename TFunction, typename TBase, typename TWrapper>
TParametrizedCaptureObject<TFunction, TBase, TWrapper>::~TParametrizedCaptureObject()
{
    // The handlers go first: a value change reaching one of them dereferences formula, which must
    // still exist then.
    DropInputs();
    formula.reset();
}

template<typename TFunction, typename TBase, typename TWrapper>
void TParametrizedCaptureObject<TFunction, TBase, TWrapper>::ConnectParam(const char* name,
                                                                          ParamInput* input)
{
    Connect(inputs->params, name, input);
}

template<typename TFunction, typename TBase, typename TWrapper>
void TParametrizedCaptureObject<TFunction, TBase, TWrapper>::ConnectCurve(const char* name,
                                                                          CurveInput* input)
{
    Connect(inputs->curves, name, input);
}

template<typename TFunction, typename TBase, typename TWrapper>
void TParametrizedCaptureObject<TFunction, TBase, TWrapper>::ConnectSurface(const char* name,
                                                                            SurfaceInput* input)
{
    Connect(inputs->surfaces, name, input);
}

template<typename TFunction, typename TBase, typename TWrapper>
template<typename TInput, typename Map>
void TParametrizedCaptureObject<TFunction, TBase, TWrapper>::Connect(Map& map, const char* name,
                                                                     TInput* input)
{
    assert(name != nullptr && input != nullptr);
    // The old binding goes before the new one listens, so that only the new input feeds the name.
    const auto found = Core::FindText(map, name);
    if (found != map.end())
        map.erase(found);
    // The constructor already sets the value and may fire begin and value events, so this object's
    // listeners can run before the name is in the map.
    auto handler = std::make_unique<THandler<TInput>>(this, name, input);
    map.emplace(Core::CCharString(name), std::move(handler));
}

template<typename TFunction, typename TBase, typename TWrapper>
void TParametrizedCaptureObject<TFunction, TBase, TWrapper>::Disconnect()
{
    DropInputs();
}

template<typename TFunction, typename TBase, typename TWrapper>
void TParametrizedCaptureObject<TFunction, TBase, TWrapper>::DropInputs()
{
    // A handler destroyed during a gesture does not lower the count itself. Without this reset a
    // leftover 1 would keep the next gesture's begin event from being fired.
    captureCount = 0;
    inputs->params.clear();
    inputs->curves.clear();
    inputs->surfaces.clear();
}

// Overlapping gestures merge into one: the first input's begin takes the count from 0 to 1 and
// fires, a second input's begin makes it 2 silently.
template<typename TFunction, typename TBase, typename TWrapper>
void TParametrizedCaptureObject<TFunction, TBase, TWrapper>::OnInputBeginCapture()
{
    if (captureCount++ == 0)
        ParametrizedCaptureObjectInputs::NotifyEvent(this->GetBeginCaptureEvent());
}

// Fires only when the last open gesture ends: from 2 to 1 nothing happens, from 1 to 0 the end
// event goes out. This relies on a counted begin for each end, which the check in THandler's
// constructor supplies for gestures already running.
template<typename TFunction, typename TBase, typename TWrapper>
void TParametrizedCaptureObject<TFunction, TBase, TWrapper>::OnInputEndCapture()
{
    if (captureCount-- == 1)
        ParametrizedCaptureObjectInputs::NotifyEvent(this->GetEndCaptureEvent());
}

template<typename TFunction, typename TBase, typename TWrapper>
void TParametrizedCaptureObject<TFunction, TBase, TWrapper>::OnInputValueSet(bool isNameUsed)
{
    // A name the formula does not use cannot alter its result, so listeners are not told.
    if (isNameUsed)
        ParametrizedCaptureObjectInputs::NotifyEvent(this->GetValueChangedEvent());
}

// The member templates are defined in this source file, so other sources can link only the kinds
// instantiated here; a further kind needs its own instantiation.
template class TParametrizedCaptureObject<Math::IConstant, CConstantToCaptureParamAdapter,
                                          TIConstCaptureObjectWrapper<double, IConstParamInfo>>;
template class TParametrizedCaptureObject<
    Math::IFunction, CCaptureCurve,
    TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo>>;
template class TParametrizedCaptureObject<
    Math::IBinaryFunction, CCaptureSurface,
    TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>>;

} // namespace Mirren::DataModel::Objects
