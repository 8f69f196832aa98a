// The deferred bindings of a formula object made by a model element: each free name of the
// formula is bound, in the factory's linking step, to the model object of that id.
#pragma once

#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Math/ParametrizedFunction.h"

#include <memory>

namespace Mirren::AppEngine
{

// A formula object (CFormulaParam, CFormulaCurve or CFormulaSurface) with the setters that its
// bindings call, taking the found object by reference as the bindings hand it over.
template<typename Base>
class TBoundFormulaObject final : public Base
{
public:
    using Base::Base;

    void BindParam(const char* name, ISkinModel::ConstParam& input)
    {
        this->ConnectParam(name, &input);
    }
    void BindCurve(const char* name, ISkinModel::ConstCurve& input)
    {
        this->ConnectCurve(name, &input);
    }
    void BindSurface(const char* name, ISkinModel::ConstSurface& input)
    {
        this->ConnectSurface(name, &input);
    }
};

namespace FormulaBindingDetails
{

// Queues a required binding of each name in names (taken, may be null) as an Input.
template<typename Object, typename Input>
void QueueNames(CSkinModelFactory& factory, Object& object,
                Containers::IConstValueIterator<const char*>* names,
                void (Object::*setter)(const char*, Input&))
{
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> walk(names);
    if (walk == nullptr)
        return;
    for (walk->First(); !walk->IsDone(); walk->Next())
        factory.AddLinkCommand(new TConnectByRefWithIdCommand<Object, Input>(
            factory.GetObjects(), &object, setter, walk->GetCurrent()));
}

} // namespace FormulaBindingDetails

// Queues the bindings of every free name of formula to object, which owns formula: its
// parameters, then its curves, then its surfaces, each reported when not found.
template<typename Base, typename Function>
void BindFormulaNames(CSkinModelFactory& factory, TBoundFormulaObject<Base>& object,
                      const Math::TIParametrizedFunction<Function>& formula)
{
    using Object = TBoundFormulaObject<Base>;
    FormulaBindingDetails::QueueNames(factory, object, formula.GetParameterNames(),
                                      &Object::BindParam);
    FormulaBindingDetails::QueueNames(factory, object, formula.GetFunctionParameterNames(),
                                      &Object::BindCurve);
    FormulaBindingDetails::QueueNames(factory, object, formula.GetBinaryFunctionParameterNames(),
                                      &Object::BindSurface);
}

} // namespace Mirren::AppEngine
