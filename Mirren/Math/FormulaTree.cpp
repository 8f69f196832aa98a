// Formula trees copied out of the recognizers, and the store that parses each text once.
#include "Mirren/Math/FormulaTree.h"

#include "Mirren/Core/StringKeyMap.h"
#include "Mirren/Math/FormulaParse.h"

#include <cstring>
#include <mutex>
#include <new>

namespace Mirren::Math
{
namespace
{

// The store holds the trees of this many texts at most; the next one empties it first. A skin
// holds a few dozen different formulas; the bound keeps texts typed at run time (a user's own
// curves) from growing it without end.
constexpr std::size_t kMaxStoredTrees = 1024;
// Texts longer than this are parsed each time: no skin repeats one, and they would weigh most.
constexpr std::size_t kMaxStoredTextBytes = 512;

// Copies node and its descendants into copy; false when the tree is deeper than the bound.
bool CopyNode(pANTLR3_BASE_TREE node, CFormulaNode& copy, int depth)
{
    if (depth > kMaxFormulaTreeDepth + 1)
        return false;
    copy.type = node->getType(node);
    const pANTLR3_STRING text = node->getText(node);
    copy.hasText = text != nullptr && text->chars != nullptr;
    if (copy.hasText)
        copy.text = reinterpret_cast<const char*>(text->chars);
    const ANTLR3_UINT32 childCount = node->getChildCount(node);
    copy.children.resize(childCount);
    for (ANTLR3_UINT32 i = 0; i < childCount; ++i)
    {
        const auto child = static_cast<pANTLR3_BASE_TREE>(node->getChild(node, i));
        if (child == nullptr || !CopyNode(child, copy.children[i], depth + 1))
            return false;
    }
    return true;
}

class CFormulaTreeStore
{
public:
    // The stored tree of formula, parsed and stored when absent. Refusals are stored too: a text
    // that is no formula is not parsed again (nor its lexical errors reported again).
    std::shared_ptr<const CFormulaNode> Get(const char* formula)
    {
        if (std::strlen(formula) > kMaxStoredTextBytes)
            return ParseFormulaTree(formula);
        {
            const std::lock_guard<std::mutex> guard(lock);
            const auto found = Core::FindText(trees, formula);
            if (found != trees.end())
                return found->second;
        }
        // Parsed outside the lock: two threads meeting a new text at once both parse it, and the
        // first to store wins; equal trees either way.
        std::shared_ptr<const CFormulaNode> tree = ParseFormulaTree(formula);
        const std::lock_guard<std::mutex> guard(lock);
        if (trees.size() >= kMaxStoredTrees)
            trees.clear();
        return trees.emplace(Core::CCharString(formula), std::move(tree)).first->second;
    }

private:
    std::mutex lock;
    Core::TStringKeyMap<std::shared_ptr<const CFormulaNode>> trees;
};

} // namespace

std::shared_ptr<const CFormulaNode> ParseFormulaTree(const char* formula)
{
    if (formula == nullptr)
        return nullptr;
    try
    {
        const CFormulaParse parse(formula);
        const pANTLR3_BASE_TREE tree = parse.GetTree();
        if (tree == nullptr)
            return nullptr;
        auto root = std::make_shared<CFormulaNode>();
        if (!CopyNode(tree, *root, 1))
            return nullptr;
        return root;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

std::shared_ptr<const CFormulaNode> GetFormulaTree(const char* formula)
{
    if (formula == nullptr)
        return nullptr;
    // Made at the first use; lives until the process ends (its trees are plain memory).
    static CFormulaTreeStore store;
    try
    {
        return store.Get(formula);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

} // namespace Mirren::Math
