// The node-by-node walk of a formula tree, the built-in names and the operators of the formula
// language, for the three kinds of result.
#include "Mirren/Math/FormulaBuilder.h"

#include "Mirren/Core/NumberText.h"
#include "Mirren/Math/BinaryFunctionsCombination.h"
#include "Mirren/Math/BinaryFunctionsIf.h"
#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/ConstantsCombination.h"
#include "Mirren/Math/ConstantsIf.h"
#include "Mirren/Math/FormulaTree.h"
#include "Mirren/Math/FunctionsCombination.h"
#include "Mirren/Math/FunctionsIf.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numbers>

// Last: the generated header defines the token types as macros with short common names.
#include "FormulaParser.h"

namespace Mirren::Math
{
namespace
{

namespace Library = FunctionsLibrary;

// The classes that make up a result of one kind.
template<class T>
struct TFormulaKind;

// The primary template is only declared, so building with another result type fails to compile.
// BuildOperator, BuildCall3 and CreateConstant take their classes from here, which lets one walk
// serve all three kinds.
template<>
struct TFormulaKind<IConstant>
{
    using Constant = CConstant;
    using Combination = CConstantsCombination;
    using Conditional = CConstantsIf;
};

template<>
struct TFormulaKind<IFunction>
{
    using Constant = CConstantFunction;
    using Combination = CFunctionsCombination;
    using Conditional = CFunctionsIf;
};

template<>
struct TFormulaKind<IBinaryFunction>
{
    using Constant = CConstantBinaryFunction;
    using Combination = CBinaryFunctionsCombination;
    using Conditional = CBinaryFunctionsIf;
};

// These spellings are matched with strcmp, so case counts: "PI" or "If" is not recognised.
constexpr const char* kPiName = "pi";
constexpr const char* kIfName = "if";
constexpr const char* kTrueText = "true";
constexpr const char* kFalseText = "false";

constexpr int kOneArgument = 1;
constexpr int kTwoArguments = 2;
constexpr int kThreeArguments = 3;

// The table stores the accessor, not the object, so it needs no library instance at program start;
// the shared instance is fetched when a lookup matches.
struct SBuiltInFunction
{
    const char* name;
    IFunction* (*instance)();
};

const SBuiltInFunction kBuiltInFunctions[] = {
    {"exp", &TFunction<&Library::Exp>::GetInstance},
    {"log", &TFunction<&Library::Log>::GetInstance},
    {"cosh", &TFunction<&Library::Cosh>::GetInstance},
    {"sinh", &TFunction<&Library::Sinh>::GetInstance},
    {"tanh", &TFunction<&Library::Tanh>::GetInstance},
    {"sqrt", &TFunction<&Library::SquareRoot>::GetInstance},
    {"cos", &TFunction<&Library::Cos>::GetInstance},
    {"sin", &TFunction<&Library::Sin>::GetInstance},
    {"tan", &TFunction<&Library::Tan>::GetInstance},
    {"floor", &TFunction<&Library::Floor>::GetInstance},
    {"ceil", &TFunction<&Library::Ceil>::GetInstance},
    {"round", &TFunction<&Library::Round>::GetInstance},
    {"abs", &TFunction<&Library::Abs>::GetInstance},
};

// Kept apart from the one-argument table because the number of arguments decides which table is
// searched: "max" with one argument is not found.
struct SBuiltInBinaryFunction
{
    const char* name;
    IBinaryFunction* (*instance)();
};

const SBuiltInBinaryFunction kBuiltInBinaryFunctions[] = {
    {"min", &TBinaryFunction<&Library::Min>::GetInstance},
    {"max", &TBinaryFunction<&Library::Max>::GetInstance},
    {"bitvalue", &TBinaryFunction<&Library::BitValue>::GetInstance},
};

// Ties a token type of the generated parser header to the surface that computes the operator. A
// new operator needs only a row here, unless BuildNodeByType already handles its token in the
// switch.
struct SOperator
{
    ANTLR3_UINT32 tokenType;
    IBinaryFunction* (*instance)();
};

// "%" is the floating remainder, not the length of a vector.
const SOperator kOperators[] = {
    {OR, &TBinaryFunction<&Library::Or>::GetInstance},
    {AND, &TBinaryFunction<&Library::And>::GetInstance},
    {EQUALS, &TBinaryFunction<&Library::Equality>::GetInstance},
    {NOTEQUALS, &TBinaryFunction<&Library::NotEqual>::GetInstance},
    {LTH, &TBinaryFunction<&Library::LowerThan>::GetInstance},
    {LTEQ, &TBinaryFunction<&Library::LowerThanEqual>::GetInstance},
    {GT, &TBinaryFunction<&Library::GreaterThan>::GetInstance},
    {GTEQ, &TBinaryFunction<&Library::GreaterThanEqual>::GetInstance},
    {PLUS, &TBinaryFunction<&Library::Sum>::GetInstance},
    {MINUS, &TBinaryFunction<&Library::Difference>::GetInstance},
    {MULT, &TBinaryFunction<&Library::Product>::GetInstance},
    {DIV, &TBinaryFunction<&Library::Division>::GetInstance},
    {MOD, &TBinaryFunction<&Library::Modulo>::GetInstance},
    {POW, &TBinaryFunction<&Library::Power>::GetInstance},
};

// A null name matches nothing; the test must come first because strcmp may not be given a null
// pointer.
[[nodiscard]] bool NamesEqual(const char* name, const char* builtIn)
{
    return name != nullptr && std::strcmp(name, builtIn) == 0;
}

// The shared operator surface of a token type, or null for a token that is no operator.
[[nodiscard]] const IBinaryFunction* FindOperator(ANTLR3_UINT32 tokenType)
{
    for (const SOperator& entry : kOperators)
    {
        if (entry.tokenType == tokenType)
            return entry.instance();
    }
    return nullptr;
}

// An owned copy of a shared library instance: no node of a result refers to a shared instance.
template<class F>
[[nodiscard]] std::unique_ptr<F> CloneOf(const F* shared)
{
    // The copy is needed because combinations are built as owners of their parts: handing them the
    // shared instance would let one result delete an object that others still use.
    return std::unique_ptr<F>(shared->Clone());
}

} // namespace

// Gets the tree, then builds objects from the root down. A null from any node travels up through
// its callers, so one bad part refuses the whole formula and no partial result is returned.
template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::Build(const char* formula)
{
    if (formula == nullptr)
        return nullptr;
    // The runtime and the walk allocate; running out of memory refuses the formula like any
    // other failure, and the parse and the objects built so far are released on the way out.
    try
    {
        // A build that an exception ended left its depth behind.
        depth = 0;
        // This local pointer keeps the tree alive during the walk, which passes plain node
        // pointers around.
        const std::shared_ptr<const CFormulaNode> tree = GetFormulaTree(formula);
        if (!tree)
            return nullptr;
        return BuildNode(tree.get());
    }
    catch (...)
    {
        return nullptr;
    }
}

// Each level of nesting passes through here, as the builders of operators and conditionals call it
// for their operands. The limit is tested before counting, so exactly kMaxTreeDepth levels can be
// built. For an operator with a product of two numbers as operand, the operator is level 1, the
// product level 2 and the numbers level 3.
template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildNode(FormulaNode* node)
{
    if (node == nullptr || depth >= kMaxTreeDepth)
        return nullptr;
    ++depth;
    std::unique_ptr<T> result = BuildNodeByType(node);
    // Refusals come back as null and so reach this line; only an exception skips it, which is why
    // Build resets the count.
    --depth;
    return result;
}

// The token type alone picks the builder. Unary minus and "not" are handled like calls of one
// argument, and the remaining tokens are tried as two-operand operators.
template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildNodeByType(FormulaNode* node)
{
    const ANTLR3_UINT32 tokenType = node->type;
    switch (tokenType)
    {
    case PARAM:
        return BuildIdentifier(node);
    case NEGATE:
        return BuildApplication(node, CloneOf(TFunction<&Library::Negate>::GetInstance()));
    case NOT:
        return BuildApplication(node, CloneOf(TFunction<&Library::Not>::GetInstance()));
    case INTEGER:
    case FLOAT:
        return BuildNumber(node);
    case BOOLEAN:
        return BuildBoolean(node);
    case IDENT:
        return BuildCall(node);
    default:
        break;
    }
    // Strings and dates are no values of a formula: they find no operator either.
    const IBinaryFunction* const op = FindOperator(tokenType);
    if (op == nullptr)
        return nullptr;
    return BuildOperator(node, CloneOf(op));
}

// Serves both infix operators and calls of two arguments, since either node has its operands as
// its two children. Nothing is computed here: 2 * 3 becomes a combination of the constants 2 and 3
// with the product surface, and gives 6 when evaluated.
template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildOperator(FormulaNode* node,
                                                          std::unique_ptr<IBinaryFunction> op)
{
    // The count must be checked before the children are fetched, as GetChild does not check its
    // index.
    if (op == nullptr || GetChildCount(node) != kTwoArguments)
        return nullptr;
    std::unique_ptr<T> left = BuildNode(GetChild(node, 0));
    if (left == nullptr)
        return nullptr;
    std::unique_ptr<T> right = BuildNode(GetChild(node, 1));
    if (right == nullptr)
        return nullptr;
    // The unique pointers keep ownership until the combination exists, so a failed allocation
    // still frees all three parts. Nothing that can throw may come between this and the last
    // release, or the parts would be deleted twice.
    auto combination = std::make_unique<typename TFormulaKind<T>::Combination>(
        left.get(), right.get(), op.get(), true);
    // The combination owns the three from here on.
    left.release();
    right.release();
    op.release();
    return combination;
}

// Sorts calls by argument count before looking at the name. A call with no arguments or more than
// three is refused here.
template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildCall(FormulaNode* node)
{
    switch (GetChildCount(node))
    {
    case kOneArgument:
        return BuildCall1(node);
    case kTwoArguments:
        return BuildCall2(node);
    case kThreeArguments:
        return BuildCall3(node);
    default:
        return nullptr;
    }
}

// The name is resolved before the argument is built, so an unknown function costs no walk of its
// argument.
template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildCall1(FormulaNode* node)
{
    const IFunction* const function = FindBuiltInFunction(GetText(node));
    if (function == nullptr)
        return nullptr;
    return BuildApplication(node, CloneOf(function));
}

template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildCall2(FormulaNode* node)
{
    const IBinaryFunction* const function = FindBuiltInBinaryFunction(GetText(node));
    if (function == nullptr)
        return nullptr;
    return BuildOperator(node, CloneOf(function));
}

// "if" is the only name accepted with three arguments. Both branches are built whatever the
// condition is, so an error in the branch that would not be chosen still refuses the formula.
// if(1, 2, 3) holds three constants and, as 1 is not 0, has the value 2.
template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildCall3(FormulaNode* node)
{
    if (!NamesEqual(GetText(node), kIfName) || GetChildCount(node) != kThreeArguments)
        return nullptr;
    std::unique_ptr<T> condition = BuildNode(GetChild(node, 0));
    if (condition == nullptr)
        return nullptr;
    std::unique_ptr<T> ifTrue = BuildNode(GetChild(node, 1));
    if (ifTrue == nullptr)
        return nullptr;
    std::unique_ptr<T> ifFalse = BuildNode(GetChild(node, 2));
    if (ifFalse == nullptr)
        return nullptr;
    // Same order as in BuildOperator: construct first, then release, so that a failed allocation
    // leaks nothing.
    auto conditional = std::make_unique<typename TFormulaKind<T>::Conditional>(
        condition.get(), ifTrue.get(), ifFalse.get(), true);
    // The conditional owns the three from here on.
    condition.release();
    ifTrue.release();
    ifFalse.release();
    return conditional;
}

// Wraps the number in the constant class of the result kind, so that a literal can be an operand
// next to any other node of that kind.
template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::CreateConstant(double value)
{
    return std::make_unique<typename TFormulaKind<T>::Constant>(value);
}

template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildBuiltInConstant(const char* name)
{
    if (!NamesEqual(name, kPiName))
        return nullptr;
    return CreateConstant(std::numbers::pi);
}

// Returns the library's shared instance, or null when no name matches. The caller must not delete
// it or put it into a result; BuildCall1 clones it first.
template<class T>
const IFunction* TLocalFormulaBuilder<T>::FindBuiltInFunction(const char* name)
{
    for (const SBuiltInFunction& entry : kBuiltInFunctions)
    {
        if (NamesEqual(name, entry.name))
            return entry.instance();
    }
    return nullptr;
}

template<class T>
const IBinaryFunction* TLocalFormulaBuilder<T>::FindBuiltInBinaryFunction(const char* name)
{
    for (const SBuiltInBinaryFunction& entry : kBuiltInBinaryFunctions)
    {
        if (NamesEqual(name, entry.name))
            return entry.instance();
    }
    return nullptr;
}

template<class T>
const char* TLocalFormulaBuilder<T>::GetText(FormulaNode* node)
{
    return node != nullptr ? node->GetText() : nullptr;
}

// The size is capped before the conversion, because a larger value would not fit an int and could
// come out negative. A null node counts as having no children.
template<class T>
int TLocalFormulaBuilder<T>::GetChildCount(FormulaNode* node)
{
    if (node == nullptr)
        return 0;
    constexpr auto kMaxCount = static_cast<std::size_t>(std::numeric_limits<int>::max());
    return static_cast<int>(std::min(node->children.size(), kMaxCount));
}

// The index is not checked: callers compare GetChildCount first. The pointer refers into the tree
// and is valid only while the tree lives.
template<class T>
FormulaNode* TLocalFormulaBuilder<T>::GetChild(FormulaNode* node, int index)
{
    return &node->children[static_cast<std::size_t>(index)];
}

// The name is the text of the node's only child, not of the node itself. Any other number of
// children gives null, which NamesEqual never matches.
template<class T>
const char* TLocalFormulaBuilder<T>::GetParameterName(FormulaNode* node)
{
    if (GetChildCount(node) != 1)
        return nullptr;
    return GetText(GetChild(node, 0));
}

// The number is read by the rules of the C locale, so "2.5" means the same whatever the user's
// decimal separator is. Integers go the same way and become doubles.
template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildNumber(FormulaNode* node)
{
    const char* const text = GetText(node);
    if (text == nullptr)
        return nullptr;
    // Starting at the text makes an unmoved end the sign that no number was read, which refuses
    // the formula.
    const char* end = text;
    const double value = Core::ParseDoubleInCLocale(text, &end);
    if (end == text)
        return nullptr;
    return CreateConstant(value);
}

// The language has no separate truth type: "true" is the number 1 and "false" the number 0, so
// either can be a condition or an arithmetic operand.
template<class T>
std::unique_ptr<T> TLocalFormulaBuilder<T>::BuildBoolean(FormulaNode* node)
{
    const char* const text = GetText(node);
    if (NamesEqual(text, kTrueText))
        return CreateConstant(1.0);
    if (NamesEqual(text, kFalseText))
        return CreateConstant(0.0);
    return nullptr;
}

// The member templates are defined in this source file, so other files can link only against the
// kinds instantiated here. A new kind needs a line here and its own TFormulaKind.
template class TLocalFormulaBuilder<IConstant>;
template class TLocalFormulaBuilder<IFunction>;
template class TLocalFormulaBuilder<IBinaryFunction>;

} // namespace Mirren::Math
