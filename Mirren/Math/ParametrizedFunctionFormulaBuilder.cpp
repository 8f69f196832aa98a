// The parameters of parametrized formulas: the objects that stand for unknown names, and the
// parametrized function that lists them.
#include "Mirren/Math/ParametrizedFunctionFormulaBuilder.h"

#include "Mirren/Math/BinaryFunctionProxy.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/FunctionProxy.h"

namespace Mirren::Math
{

template<class T>
std::unique_ptr<TParametrizedFunction<T>>
TParametrizedFunctionFormulaBuilder<T>::BuildParametrized(const char* formula)
{
    std::unique_ptr<TParametrizedFunction<T>> result;
    try
    {
        result = std::make_unique<TParametrizedFunction<T>>();
    }
    catch (...)
    {
        return nullptr;
    }
    parametrized = result.get();
    std::unique_ptr<T> function = this->Build(formula);
    parametrized = nullptr;
    // On failure the lists name objects already destroyed; they go with the parametrized function.
    if (function == nullptr)
        return nullptr;
    result->SetFunction(function.release());
    return result;
}

template<class T>
std::unique_ptr<T> TParametrizedFunctionFormulaBuilder<T>::BuildIdentifier(FormulaNode* node)
{
    std::unique_ptr<T> known = Plain::BuildIdentifier(node);
    if (known != nullptr)
        return known;
    const char* const name = this->GetParameterName(node);
    if (parametrized == nullptr || name == nullptr || *name == 0)
        return nullptr;
    auto constant = std::make_unique<typename TParametrizedFunction<T>::Constant>(0.0);
    if (!parametrized->AddParameter(name, constant.get()))
        return nullptr;
    return constant;
}

template<class T>
std::unique_ptr<T> TParametrizedFunctionFormulaBuilder<T>::BuildCall1(FormulaNode* node)
{
    const char* const name = this->GetText(node);
    // A built-in name keeps its meaning even when its argument fails. The whole formula fails
    // then anyway, and trying the name again as a parameter would build the argument a second
    // time, at every level of a nested call.
    if (this->FindBuiltInFunction(name) != nullptr)
        return Plain::BuildCall1(node);
    if (parametrized == nullptr || name == nullptr || *name == 0 || this->GetChildCount(node) != 1)
        return nullptr;
    // Without a function of its own the proxy forwards to the shared identity curve.
    auto proxy = std::make_unique<CFunctionProxy>();
    if (!parametrized->AddFunctionParameter(name, proxy.get()))
        return nullptr;
    return this->BuildApplication(node, std::move(proxy));
}

template<class T>
std::unique_ptr<T> TParametrizedFunctionFormulaBuilder<T>::BuildCall2(FormulaNode* node)
{
    constexpr int kTwoArguments = 2;
    const char* const name = this->GetText(node);
    // As for one argument: a built-in name is never tried again as a parameter.
    if (this->FindBuiltInBinaryFunction(name) != nullptr)
        return Plain::BuildCall2(node);
    if (parametrized == nullptr || name == nullptr || *name == 0 ||
        this->GetChildCount(node) != kTwoArguments)
        return nullptr;
    // Without a function of its own the proxy forwards to the shared average surface.
    auto proxy = std::make_unique<CBinaryFunctionProxy>();
    if (!parametrized->AddBinaryFunctionParameter(name, proxy.get()))
        return nullptr;
    return this->BuildOperator(node, std::move(proxy));
}

template class TParametrizedFunctionFormulaBuilder<IConstant>;
template class TParametrizedFunctionFormulaBuilder<IFunction>;
template class TParametrizedFunctionFormulaBuilder<IBinaryFunction>;

} // namespace Mirren::Math
