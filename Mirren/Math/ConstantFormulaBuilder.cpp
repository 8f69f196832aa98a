// The names and function calls of formulas without variables.
#include "Mirren/Math/ConstantFormulaBuilder.h"

#include "Mirren/Math/ConstantComposition.h"

namespace Mirren::Math
{

std::unique_ptr<IConstant> CConstantFormulaBuilder::BuildIdentifier(FormulaNode* node)
{
    return BuildBuiltInConstant(GetParameterName(node));
}

std::unique_ptr<IConstant>
CConstantFormulaBuilder::BuildApplication(FormulaNode* node, std::unique_ptr<IFunction> function)
{
    if (function == nullptr || GetChildCount(node) != 1)
        return nullptr;
    std::unique_ptr<IConstant> argument = BuildNode(GetChild(node, 0));
    if (argument == nullptr)
        return nullptr;
    auto composition = std::make_unique<CConstantComposition>(function.get(), argument.get(), true);
    // The composition owns both from here on.
    function.release();
    argument.release();
    return composition;
}

} // namespace Mirren::Math
