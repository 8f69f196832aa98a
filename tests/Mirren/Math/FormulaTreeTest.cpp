// Formula trees as the builders walk them: the parser's tree copied node for node, a text's tree
// parsed once and shared, refusals kept, and the store used by threads at once.
#include "Mirren/Math/FormulaTree.h"

#include "Mirren/Math/FormulaParse.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Math
{
namespace
{

// Node for node: type, text (absent or equal) and children, in order. Empty when equal, else
// the path to the first difference.
std::string FindDifference(pANTLR3_BASE_TREE parsed, const CFormulaNode& copy,
                           const std::string& path = "root")
{
    // Walks both trees in step, parent before children, and stops at the first mismatch. A result
    // such as "root/1/0: text" means the first child of the root's second child.
    if (parsed->getType(parsed) != copy.type)
        return path + ": type";
    const pANTLR3_STRING text = parsed->getText(parsed);
    const char* const parsedText =
        text != nullptr ? reinterpret_cast<const char*>(text->chars) : nullptr;
    // The first half catches a text present on one side only. Past it both are null or both are
    // set, so the second half may build a string from parsedText, and it compares characters and
    // not addresses.
    if ((parsedText == nullptr) != (copy.GetText() == nullptr) ||
        (parsedText != nullptr && std::string(parsedText) != copy.GetText()))
        return path + ": text";
    // Has to come before the loop: equal counts make each index valid in both trees.
    if (parsed->getChildCount(parsed) != copy.children.size())
        return path + ": child count";
    for (std::size_t i = 0; i < copy.children.size(); ++i)
    {
        const auto child =
            static_cast<pANTLR3_BASE_TREE>(parsed->getChild(parsed, static_cast<ANTLR3_UINT32>(i)));
        std::string difference =
            FindDifference(child, copy.children[i], path + "/" + std::to_string(i));
        if (!difference.empty())
            return difference;
    }
    return {};
}

TEST(FormulaTreeTest, CopiesEveryNodeOfTheParsersTree)
{
    // Between them the formulas hold comparisons, logic, powers, unary minus, dotted names, nested
    // calls, string and date literals and a call without arguments.
    const char* const kFormulas[] = {
        "0.639+0.251*x",
        "0.64*(x==0)+0.24*(x==1)+0.50*(x==2)+0.37*(x==3)",
        "(dsp.input274<=0)*(dsp.private_output111>0)",
        "-dsp.private_output69",
        "not (a or b) and c != 2^-1",
        "if(x > 0, min(x, 1), max(-x, sin(pi)))",
        "f('s', #2020-01-01#, true, .5)",
        "pi()",
    };
    for (const char* const formula : kFormulas)
    {
        SCOPED_TRACE(formula);
        // One parse is the reference for both copies below: the fresh one from ParseFormulaTree
        // and the stored one from GetFormulaTree.
        const CFormulaParse parse(formula);
        ASSERT_NE(parse.GetTree(), nullptr);
        const auto copy = ParseFormulaTree(formula);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(FindDifference(parse.GetTree(), *copy), "");
        const auto stored = GetFormulaTree(formula);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(FindDifference(parse.GetTree(), *stored), "");
    }
}

TEST(FormulaTreeTest, ATextMetAgainGetsTheSameTree)
{
    std::string text = "0.588+0.275*x";
    // The tree stays held to the end of the test, so its address cannot be reused and the pointer
    // comparisons below are meaningful.
    const auto first = GetFormulaTree(text.c_str());
    ASSERT_NE(first, nullptr);
    // The store keeps its own copy of the text: the caller's buffer may change or go.
    const std::string again = text;
    // Overwrites the buffer that was passed in. A store that had kept only the pointer would now
    // hold question marks and miss the text on the next lookup.
    text.assign(text.size(), '?');
    EXPECT_EQ(GetFormulaTree(again.c_str()), first);
    EXPECT_NE(GetFormulaTree("0.588+0.275*y"), first);
    // Not stored: a new tree each time.
    EXPECT_NE(ParseFormulaTree(again.c_str()), first);
}

TEST(FormulaTreeTest, RefusalsStayRefusals)
{
    // One bracket more than the limit, closed by as many, so only the depth can be the cause of
    // the refusal.
    const std::string tooDeep = std::string(CFormulaParse::kMaxBracketDepth + 1, '(') + "1" +
                                std::string(CFormulaParse::kMaxBracketDepth + 1, ')');
    std::string tooLong = "1";
    // A long chain without any bracket, so the limit on bracket depth plays no part in this
    // refusal.
    for (int term = 0; term < kMaxFormulaTreeDepth + 1; ++term)
        tooLong += "+1";
    for (const char* const formula : {"1 +", "(1", "max(1,", tooDeep.c_str(), tooLong.c_str()})
    {
        SCOPED_TRACE(formula);
        EXPECT_EQ(GetFormulaTree(formula), nullptr);
        // Asked a second time on purpose: a text that was refused before must give null again and
        // not a partial or empty tree.
        EXPECT_EQ(GetFormulaTree(formula), nullptr);
        EXPECT_EQ(ParseFormulaTree(formula), nullptr);
    }
    EXPECT_EQ(GetFormulaTree(nullptr), nullptr);
    EXPECT_EQ(ParseFormulaTree(nullptr), nullptr);
}

TEST(FormulaTreeTest, TextsBeyondTheStoresBoundStillGetTheirTrees)
{
    // More different texts than the store keeps: it starts over, and every text still gets its
    // own tree.
    constexpr int kTexts = 1500;
    for (int index = 0; index < kTexts; ++index)
    {
        const std::string formula = "x*" + std::to_string(index);
        const auto tree = GetFormulaTree(formula.c_str());
        ASSERT_NE(tree, nullptr) << formula;
        // Checked before children[1] is read. For index 7 the text "x*7" has the children x and 7,
        // so a tree that belongs to another text shows by its number.
        ASSERT_EQ(tree->children.size(), 2U) << formula;
        ASSERT_STREQ(tree->children[1].GetText(), std::to_string(index).c_str());
    }
}

TEST(FormulaTreeTest, ThreadsMeetingTheSameTextsAtOnceGetTheirTrees)
{
    constexpr int kThreads = 8;
    constexpr int kTexts = 40;
    // Sized before any thread starts, so the outer vector never moves. Each thread appends only to
    // its own inner vector, which needs no lock.
    std::vector<std::vector<std::shared_ptr<const CFormulaNode>>> seen(kThreads);
    // Counts the worker threads only. The last one to arrive releases them all, so that they ask
    // for the same texts at nearly the same time.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
    {
        // The thread number is captured by value, since the loop variable changes and ends while
        // the threads run.
        threads.emplace_back(
            [&, thread]
            {
                start.arrive_and_wait();
                for (int index = 0; index < kTexts; ++index)
                {
                    const std::string formula = "shared + " + std::to_string(index);
                    seen[thread].push_back(GetFormulaTree(formula.c_str()));
                }
            });
    }
    // The results may be read only after every join.
    for (std::thread& thread : threads)
        thread.join();
    for (int thread = 0; thread < kThreads; ++thread)
    {
        for (int index = 0; index < kTexts; ++index)
        {
            const auto& tree = seen[thread][index];
            // Checks what each thread received, not that all threads received the same pointer for
            // a text.
            ASSERT_NE(tree, nullptr);
            ASSERT_EQ(tree->children.size(), 2U);
            EXPECT_STREQ(tree->children[1].GetText(), std::to_string(index).c_str());
        }
    }
}

} // namespace
} // namespace Mirren::Math
