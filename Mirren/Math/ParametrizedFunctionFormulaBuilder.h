// Formulas whose unknown names become parameters set later by name, such as "gain * 2" or
// "f(x) + g(x, 1)": the formula parameters, curves, surfaces and action conditions of skins.
#pragma once

#include "Mirren/Math/BinaryFunctionFormulaBuilder.h"
#include "Mirren/Math/ConstantFormulaBuilder.h"
#include "Mirren/Math/FunctionFormulaBuilder.h"
#include "Mirren/Math/ParametrizedFunction.h"

#include <memory>

namespace Mirren::Math
{

// The plain builder whose names and built-in functions the parametrized builder of kind T keeps.
template<class T>
struct TPlainFormulaBuilder;

template<>
struct TPlainFormulaBuilder<IConstant>
{
    using Type = CConstantFormulaBuilder;
};

template<>
struct TPlainFormulaBuilder<IFunction>
{
    using Type = CFunctionFormulaBuilder;
};

template<>
struct TPlainFormulaBuilder<IBinaryFunction>
{
    using Type = CBinaryFunctionFormulaBuilder;
};

// Builds like the plain builder of kind T, with its variables (constructor arguments as there),
// except that a name the plain builder does not know becomes a parameter: a bare name a constant
// of value 0, a call with one argument a curve proxy (identity until set), a call with two
// arguments a surface proxy (the average until set). Every occurrence makes its own object,
// listed under the name in the parametrized function. Built-in names, "pi" and the variables
// always keep their meaning. Lives on the stack for one build.
template<class T>
class TParametrizedFunctionFormulaBuilder : public TPlainFormulaBuilder<T>::Type
{
    using Plain = typename TPlainFormulaBuilder<T>::Type;

public:
    using Plain::Plain;

    // The tree of formula, owned by a new parametrized function that lists its parameters. Null
    // on any failure of Build; no parameter list survives it.
    [[nodiscard]] std::unique_ptr<TParametrizedFunction<T>> BuildParametrized(const char* formula);

protected:
    [[nodiscard]] std::unique_ptr<T> BuildIdentifier(FormulaNode* node) override;
    [[nodiscard]] std::unique_ptr<T> BuildCall1(FormulaNode* node) override;
    [[nodiscard]] std::unique_ptr<T> BuildCall2(FormulaNode* node) override;

private:
    // The parametrized function that BuildParametrized fills and owns; null outside it, so that
    // a plain Build of this builder refuses unknown names.
    TParametrizedFunction<T>* parametrized = nullptr;
};

using CParametrizedFunctionFormulaBuilder = TParametrizedFunctionFormulaBuilder<IFunction>;
using CParametrizedBinaryFunctionFormulaBuilder =
    TParametrizedFunctionFormulaBuilder<IBinaryFunction>;

extern template class TParametrizedFunctionFormulaBuilder<IConstant>;
extern template class TParametrizedFunctionFormulaBuilder<IFunction>;
extern template class TParametrizedFunctionFormulaBuilder<IBinaryFunction>;

} // namespace Mirren::Math
