// The variable and the function calls of formulas of one variable.
#include "Mirren/Math/FunctionFormulaBuilder.h"

#include "Mirren/Math/FunctionsComposition.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

namespace Mirren::Math
{

// Resolves names to curves and turns a function call into a two-step chain, with null as the
// answer when either cannot be built. The argument of a call is built through BuildNode, so nested
// calls become nested chains.
std::unique_ptr<IFunction> CFunctionFormulaBuilder::BuildIdentifier(FormulaNode* node)
{
    const char* const name = GetParameterName(node);
    if (name == nullptr)
        return nullptr;
    std::unique_ptr<IFunction> constant = BuildBuiltInConstant(name);
    if (constant != nullptr)
        return constant;
    // A clone, because the caller deletes what it gets and the library's identity instance is
    // shared.
    if (variable.Equals(name))
        return std::unique_ptr<IFunction>(
            TFunction<&FunctionsLibrary::Identity>::GetInstance()->Clone());
    return nullptr;
}

std::unique_ptr<IFunction>
CFunctionFormulaBuilder::BuildApplication(FormulaNode* node, std::unique_ptr<IFunction> function)
{
    constexpr int kArgumentEntry = 0;
    constexpr int kFunctionEntry = 1;
    constexpr int kEntryCount = 2;
    if (function == nullptr || GetChildCount(node) != 1)
        return nullptr;
    std::unique_ptr<IFunction> argument = BuildNode(GetChild(node, 0));
    if (argument == nullptr)
        return nullptr;
    // The first entry of a chain is applied first.
    auto composition = std::make_unique<CFunctionsComposition>(kEntryCount, true);
    // The chain was created as owning, so both pointers are released into it. For sin(2 * x),
    // entry 0 computes 2 * x and entry 1 takes the sine of that.
    composition->SetFunctionAt(kArgumentEntry, argument.release());
    composition->SetFunctionAt(kFunctionEntry, function.release());
    return composition;
}

} // namespace Mirren::Math
