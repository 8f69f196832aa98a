// The token walk in both directions, empty tokens, and turning round in the middle of a walk.
#include "Mirren/Core/StringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Core
{
namespace
{

// Drains a tokenizer from either end into a list of strings and compares the list with the
// expected tokens; the other tests step by hand to pin down what happens when a walk turns round
// or runs out. Each helper starts its own walk through First or Last, so one tokenizer can serve
// several walks in a row. The helpers read GetToken only while IsDone is false.
std::vector<std::string> WalkForward(CStringTokenizer& tokenizer)
{
    std::vector<std::string> tokens;
    for (tokenizer.First(); !tokenizer.IsDone(); tokenizer.Next())
        tokens.emplace_back(tokenizer.GetToken().c_str());
    return tokens;
}

std::vector<std::string> WalkBackward(CStringTokenizer& tokenizer)
{
    std::vector<std::string> tokens;
    for (tokenizer.Last(); !tokenizer.IsDone(); tokenizer.Previous())
        tokens.emplace_back(tokenizer.GetToken().c_str());
    return tokens;
}

TEST(StringTokenizerTest, YieldsTokensBetweenSeparators)
{
    // A source with n separators gives n + 1 tokens, so "," yields two empty ones and ",," three.
    // The empty source is the exception: it yields no token at all.
    const struct
    {
        const char* source;
        char separator;
        std::vector<std::string> tokens;
    } kCases[] = {
        {"a,,b", ',', {"a", "", "b"}},
        {",", ',', {"", ""}},
        {"", ',', {}},
        {"abc", ',', {"abc"}},
        {",a", ',', {"", "a"}},
        {"a,", ',', {"a", ""}},
        {",,", ',', {"", "", ""}},
        {"one two  three", ' ', {"one", "two", "", "three"}},
        {"a,b", ';', {"a,b"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.source);
        const CCharString source(c.source);
        CStringTokenizer tokenizer(source, c.separator);
        EXPECT_EQ(WalkForward(tokenizer), c.tokens);
        // The backward walk must give the exact mirror, empty tokens included: "a," comes back as
        // "" and then "a".
        const std::vector<std::string> reversed(c.tokens.rbegin(), c.tokens.rend());
        EXPECT_EQ(WalkBackward(tokenizer), reversed);
    }
}

TEST(StringTokenizerTest, TurnsRoundToTheNeighbourToken)
{
    const CCharString source("a,b,c");
    CStringTokenizer tokenizer(source, ',');
    tokenizer.First();
    tokenizer.Next();
    ASSERT_STREQ(tokenizer.GetToken().c_str(), "b");
    tokenizer.Previous();
    EXPECT_STREQ(tokenizer.GetToken().c_str(), "a");
    tokenizer.Next();
    EXPECT_STREQ(tokenizer.GetToken().c_str(), "b");

    // The same turn from the other end: stepping back from "c" to "b" must leave a position from
    // which Next reaches "c" and not "b" again.
    tokenizer.Last();
    tokenizer.Previous();
    ASSERT_STREQ(tokenizer.GetToken().c_str(), "b");
    tokenizer.Next();
    EXPECT_STREQ(tokenizer.GetToken().c_str(), "c");
    tokenizer.Next();
    EXPECT_TRUE(tokenizer.IsDone());
}

TEST(StringTokenizerTest, TurningRoundAtTheEndsFinishes)
{
    const CCharString source("a,b");
    CStringTokenizer tokenizer(source, ',');
    // The first token has no neighbour before it, so the step back ends the walk instead of
    // staying on "a".
    tokenizer.First();
    tokenizer.Previous();
    EXPECT_TRUE(tokenizer.IsDone());

    tokenizer.Last();
    ASSERT_STREQ(tokenizer.GetToken().c_str(), "b");
    tokenizer.Next();
    EXPECT_TRUE(tokenizer.IsDone());
}

TEST(StringTokenizerTest, FinishedWalkStaysFinished)
{
    const CCharString source("a,b");
    CStringTokenizer tokenizer(source, ',');
    EXPECT_TRUE(tokenizer.IsDone()) << "no walk before First or Last";
    WalkForward(tokenizer);
    ASSERT_TRUE(tokenizer.IsDone());
    // A finished walk gives an empty text, just as a real empty token does, so only IsDone can
    // tell the two apart.
    EXPECT_STREQ(tokenizer.GetToken().c_str(), "");
    // Stepping back after the end does not re-enter the walk at "b"; First, further down, starts a
    // new one.
    tokenizer.Previous();
    EXPECT_TRUE(tokenizer.IsDone());
    tokenizer.Next();
    EXPECT_TRUE(tokenizer.IsDone());
    EXPECT_STREQ(tokenizer.GetToken().c_str(), "");

    tokenizer.First();
    EXPECT_FALSE(tokenizer.IsDone());
    EXPECT_STREQ(tokenizer.GetToken().c_str(), "a");
}

} // namespace
} // namespace Mirren::Core
