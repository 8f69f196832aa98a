// The entry points of the formula language: one builder on the stack per call.
#include "Mirren/Math/FormulaBuild.h"

#include "Mirren/Math/ConstantFormulaBuilder.h"
#include "Mirren/Math/FunctionFormulaBuilder.h"
#include "Mirren/Math/ParametrizedFunctionFormulaBuilder.h"

namespace Mirren::Math
{

// The builds catch what the parse and the walk throw; the blocks below catch the copies of the
// variable names, made before a build starts.

std::unique_ptr<IConstant> BuildConstant(const char* formula) noexcept
{
    CConstantFormulaBuilder builder;
    return builder.Build(formula);
}

std::unique_ptr<IFunction> BuildFunction(const char* formula, const char* variable) noexcept
{
    try
    {
        CFunctionFormulaBuilder builder(variable);
        return builder.Build(formula);
    }
    catch (...)
    {
        return nullptr;
    }
}

std::unique_ptr<TIParametrizedFunction<IConstant>>
BuildParametrizedConstant(const char* formula) noexcept
{
    TParametrizedFunctionFormulaBuilder<IConstant> builder;
    return builder.BuildParametrized(formula);
}

std::unique_ptr<TIParametrizedFunction<IFunction>>
BuildParametrizedFunction(const char* formula, const char* variable) noexcept
{
    try
    {
        CParametrizedFunctionFormulaBuilder builder(variable);
        return builder.BuildParametrized(formula);
    }
    catch (...)
    {
        return nullptr;
    }
}

std::unique_ptr<TIParametrizedFunction<IBinaryFunction>>
BuildParametrizedBinaryFunction(const char* formula, const char* xVariable,
                                const char* yVariable) noexcept
{
    try
    {
        CParametrizedBinaryFunctionFormulaBuilder builder(xVariable, yVariable);
        return builder.BuildParametrized(formula);
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace Mirren::Math
