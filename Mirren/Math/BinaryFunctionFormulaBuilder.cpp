// The two variables and the function calls of formulas of two variables.
#include "Mirren/Math/BinaryFunctionFormulaBuilder.h"

#include "Mirren/Math/BinaryFunctionComposition.h"
#include "Mirren/Math/BinaryLibraryFunction.h"

namespace Mirren::Math
{

// Supplies the two-variable parts of a formula tree: a name becomes a leaf surface, and a
// one-argument call becomes a composition whose argument comes from BuildNode. Null means the node
// does not fit, and a null argument makes the enclosing call null too, so a failure travels up.
std::unique_ptr<IBinaryFunction> CBinaryFunctionFormulaBuilder::BuildIdentifier(FormulaNode* node)
{
    const char* const name = GetParameterName(node);
    if (name == nullptr)
        return nullptr;
    std::unique_ptr<IBinaryFunction> constant = BuildBuiltInConstant(name);
    if (constant != nullptr)
        return constant;
    // Cloned because the caller deletes what it gets, while the library instance is shared.
    if (xVariable.Equals(name))
        return std::unique_ptr<IBinaryFunction>(
            TBinaryFunction<&FunctionsLibrary::X>::GetInstance()->Clone());
    if (yVariable.Equals(name))
        return std::unique_ptr<IBinaryFunction>(
            TBinaryFunction<&FunctionsLibrary::Y>::GetInstance()->Clone());
    return nullptr;
}

std::unique_ptr<IBinaryFunction>
CBinaryFunctionFormulaBuilder::BuildApplication(FormulaNode* node,
                                                std::unique_ptr<IFunction> function)
{
    if (function == nullptr || GetChildCount(node) != 1)
        return nullptr;
    std::unique_ptr<IBinaryFunction> argument = BuildNode(GetChild(node, 0));
    if (argument == nullptr)
        return nullptr;
    // Released only after construction: if make_unique throws, both pointers still delete their
    // objects.
    auto composition =
        std::make_unique<CBinaryFunctionComposition>(function.get(), argument.get(), true);
    // The composition owns both from here on.
    function.release();
    argument.release();
    return composition;
}

} // namespace Mirren::Math
