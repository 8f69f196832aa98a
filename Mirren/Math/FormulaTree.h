// A formula's parse tree copied out of the recognizers into plain immutable nodes, and the
// process-wide store of the trees of the texts parsed so far: skins repeat a few formulas in every
// strip ("0.639+0.251*x" dozens of times), and each parse costs the recognizers' token and tree
// pools, allocated and cleared anew.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Math
{

// One node of a parsed formula: the token type of the generated parser, the token's text and the
// children in order. Never changed once built, so one tree serves any number of threads at once.
struct CFormulaNode
{
    uint32_t type = 0;
    bool hasText = false;
    std::string text;
    std::vector<CFormulaNode> children;

    // The token's text, or null when the token has none.
    [[nodiscard]] const char* GetText() const { return hasText ? text.c_str() : nullptr; }
};

// The deepest node a builder builds, the root at depth 1. A tree that goes on below it (a sum of
// thousands of terms) is refused whole when copied, one level further down: the name under a
// parameter at the deepest level is read, not built.
inline constexpr int kMaxFormulaTreeDepth = 1000;

// The tree of formula, parsed once per process and shared: a text met again gets the same tree.
// Null for a null text and wherever CFormulaParse gives no tree (a syntax error, brackets nested
// too deeply), for a tree deeper than kMaxFormulaTreeDepth + 1, and when memory runs out. Any
// thread.
[[nodiscard]] std::shared_ptr<const CFormulaNode> GetFormulaTree(const char* formula);

// The same parse copied without the store: a new tree each call.
[[nodiscard]] std::shared_ptr<const CFormulaNode> ParseFormulaTree(const char* formula);

} // namespace Mirren::Math
