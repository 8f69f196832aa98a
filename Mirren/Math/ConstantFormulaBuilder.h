// Formulas without variables, such as "2 * pi / 3": what numeric skin attributes, skin variables
// and conditions are built from.
#pragma once

#include "Mirren/Math/FormulaBuilder.h"

namespace Mirren::Math
{

// Builds IConstant trees. The only name it knows is "pi"; any other bare name fails. Lives on
// the stack for one build.
class CConstantFormulaBuilder : public TLocalFormulaBuilder<IConstant>
{
public:
    CConstantFormulaBuilder() = default;

protected:
    [[nodiscard]] std::unique_ptr<IConstant> BuildIdentifier(FormulaNode* node) override;
    // function(argument) as a constant composition that owns both.
    [[nodiscard]] std::unique_ptr<IConstant>
    BuildApplication(FormulaNode* node, std::unique_ptr<IFunction> function) override;
};

} // namespace Mirren::Math
