// Formulas of two variables, such as "if(x > y, x, y)": the surfaces of skins.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Math/FormulaBuilder.h"

namespace Mirren::Math
{

// Builds IBinaryFunction trees of two variables, "x" and "y" unless named otherwise. "pi" wins
// over both, the first variable over the second when they share a name. Lives on the stack for
// one build.
class CBinaryFunctionFormulaBuilder : public TLocalFormulaBuilder<IBinaryFunction>
{
public:
    CBinaryFunctionFormulaBuilder() : xVariable("x"), yVariable("y") {}
    // A null name gives the empty name, which no name in a formula matches.
    CBinaryFunctionFormulaBuilder(const char* xVariable, const char* yVariable)
        : xVariable(xVariable), yVariable(yVariable)
    {
    }

protected:
    [[nodiscard]] std::unique_ptr<IBinaryFunction> BuildIdentifier(FormulaNode* node) override;
    // function(argument(x, y)) as a composition that owns both.
    [[nodiscard]] std::unique_ptr<IBinaryFunction>
    BuildApplication(FormulaNode* node, std::unique_ptr<IFunction> function) override;

private:
    Core::CCharString xVariable;
    Core::CCharString yVariable;
};

} // namespace Mirren::Math
