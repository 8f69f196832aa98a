// The walk shared by the formula builders: a formula text is parsed once and its tree turned, node
// by node, into function objects of one kind, so that evaluating the result never touches text.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/FormulaTree.h"
#include "Mirren/Math/Function.h"

#include <memory>


namespace Mirren::Math
{

// A node of a formula's tree: immutable, and alive while a build runs.
using FormulaNode = const CFormulaNode;

// T is IConstant, IFunction or IBinaryFunction: the kind of every object the walk builds. A
// builder lives on the stack for one build and keeps nothing between builds, so separate
// builders may run on separate threads. Every failure gives null and leaves nothing behind: the
// operands and library clones already made for a failing node are destroyed with it.
// Names are compared byte for byte, case-sensitively. Built-in names win over everything else.
template<class T>
class TLocalFormulaBuilder
{
public:
    // The deepest tree a build accepts, the root at depth 1. Evaluating, cloning and destroying a
    // result recurse through its tree, so a tree deeper than any formula a person writes (a sum
    // of thousands of terms nests that deep) is refused rather than exhausting the stack later.
    static constexpr int kMaxTreeDepth = kMaxFormulaTreeDepth;

    TLocalFormulaBuilder(const TLocalFormulaBuilder&) = delete;
    TLocalFormulaBuilder& operator=(const TLocalFormulaBuilder&) = delete;

    // Parses formula and builds its tree. Null for a null formula, a syntax error, a string or
    // date, an unknown name or function, a call with no argument or more than three, or an
    // exception (allocation failure) while parsing or building.
    [[nodiscard]] std::unique_ptr<T> Build(const char* formula);
    // Builds one node by its token type; null for a node the formula language gives no value,
    // or one nested deeper than kMaxTreeDepth.
    [[nodiscard]] std::unique_ptr<T> BuildNode(FormulaNode* node);
    // op(left child, right child) as a new combination that owns all three; null unless the node
    // has exactly two children and both build.
    [[nodiscard]] std::unique_ptr<T> BuildOperator(FormulaNode* node,
                                                   std::unique_ptr<IBinaryFunction> op);
    // A call by its number of arguments, 1 to 3; any other number gives null.
    [[nodiscard]] std::unique_ptr<T> BuildCall(FormulaNode* node);

protected:
    TLocalFormulaBuilder() = default;
    // Builders are never destroyed through this base.
    ~TLocalFormulaBuilder() = default;

    // A bare name: the variables and "pi".
    [[nodiscard]] virtual std::unique_ptr<T> BuildIdentifier(FormulaNode* node) = 0;
    // function applied to the value of the node's single child; null unless there is exactly one
    // child and it builds.
    [[nodiscard]] virtual std::unique_ptr<T>
    BuildApplication(FormulaNode* node, std::unique_ptr<IFunction> function) = 0;
    // A call of a built-in one-argument function ("sin", "exp"...).
    [[nodiscard]] virtual std::unique_ptr<T> BuildCall1(FormulaNode* node);
    // A call of a built-in two-argument function ("min", "max", "bitvalue").
    [[nodiscard]] virtual std::unique_ptr<T> BuildCall2(FormulaNode* node);
    // if(condition, value when true, value when false); no other three-argument call exists.
    [[nodiscard]] virtual std::unique_ptr<T> BuildCall3(FormulaNode* node);

    // A new constant of value, of the class this kind uses for numbers.
    [[nodiscard]] static std::unique_ptr<T> CreateConstant(double value);
    // The constant that a built-in constant name ("pi") stands for, or null for any other name.
    [[nodiscard]] static std::unique_ptr<T> BuildBuiltInConstant(const char* name);
    // The shared library instance behind a built-in function name, or null; never deleted.
    [[nodiscard]] static const IFunction* FindBuiltInFunction(const char* name);
    [[nodiscard]] static const IBinaryFunction* FindBuiltInBinaryFunction(const char* name);
    // The node's text, or null when it has none.
    [[nodiscard]] static const char* GetText(FormulaNode* node);
    [[nodiscard]] static int GetChildCount(FormulaNode* node);
    // The child at index (0-based), which must be below GetChildCount.
    [[nodiscard]] static FormulaNode* GetChild(FormulaNode* node, int index);
    // The name of a bare-name node: the text of its single child; null when the node does not
    // have exactly one child or the child has no text.
    [[nodiscard]] static const char* GetParameterName(FormulaNode* node);

private:
    // BuildNode once the depth is checked.
    [[nodiscard]] std::unique_ptr<T> BuildNodeByType(FormulaNode* node);
    // A number literal in the "C" locale; null when its text is absent or converts nothing.
    [[nodiscard]] static std::unique_ptr<T> BuildNumber(FormulaNode* node);
    // "true" gives 1, "false" 0, anything else null.
    [[nodiscard]] static std::unique_ptr<T> BuildBoolean(FormulaNode* node);

    // The depth of the node being built; 0 between builds.
    int depth = 0;
};

extern template class TLocalFormulaBuilder<IConstant>;
extern template class TLocalFormulaBuilder<IFunction>;
extern template class TLocalFormulaBuilder<IBinaryFunction>;

} // namespace Mirren::Math
