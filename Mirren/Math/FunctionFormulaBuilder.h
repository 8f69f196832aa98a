// Formulas of one variable, such as "0.5 * (1 + sin(2 * pi * x))": the response curves of links.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Math/FormulaBuilder.h"

namespace Mirren::Math
{

// Builds IFunction trees of the variable, "x" unless named otherwise; "pi" wins over a variable
// of that name. Lives on the stack for one build.
class CFunctionFormulaBuilder : public TLocalFormulaBuilder<IFunction>
{
public:
    CFunctionFormulaBuilder() : variable("x") {}
    // A null name gives the empty name, which no name in a formula matches.
    explicit CFunctionFormulaBuilder(const char* variable) : variable(variable) {}

protected:
    [[nodiscard]] std::unique_ptr<IFunction> BuildIdentifier(FormulaNode* node) override;
    // function(argument(x)) as a chain of the two that owns both.
    [[nodiscard]] std::unique_ptr<IFunction>
    BuildApplication(FormulaNode* node, std::unique_ptr<IFunction> function) override;

private:
    Core::CCharString variable;
};

} // namespace Mirren::Math
