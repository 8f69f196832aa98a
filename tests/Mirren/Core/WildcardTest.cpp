// Wildcard matching (checked against a plain recursive matcher over every short text and
// pattern) and renaming by wildcard captures.
#include "Mirren/Core/Wildcard.h"

#include "Mirren/Core/CharString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Core
{
namespace
{

// A copy in a heap array of exactly its length plus the terminator, so that the address
// sanitizer reports any byte read past the end.
std::unique_ptr<char[]> ExactCopy(const char* text)
{
    const size_t bytes = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[bytes]);
    std::memcpy(copy.get(), text, bytes);
    return copy;
}

bool MatchExact(const char* text, const char* pattern, bool isCaseSensitive, char terminator)
{
    const std::unique_ptr<char[]> exactText = ExactCopy(text);
    const std::unique_ptr<char[]> exactPattern = ExactCopy(pattern);
    return WildcardMatch(exactText.get(), exactPattern.get(), isCaseSensitive, terminator);
}

// The definition itself: '*' takes nothing or one more byte, '?' one byte, others themselves.
bool ReferenceMatch(const char* text, const char* pattern)
{
    if (*pattern == 0)
        return *text == 0;
    if (*pattern == '*')
    {
        return ReferenceMatch(text, pattern + 1) ||
               (*text != 0 && ReferenceMatch(text + 1, pattern));
    }
    if (*text == 0)
        return false;
    return (*pattern == '?' || *pattern == *text) && ReferenceMatch(text + 1, pattern + 1);
}

// Every string of up to maxLength bytes over the alphabet.
std::vector<std::string> AllStrings(const std::string& alphabet, size_t maxLength)
{
    std::vector<std::string> strings = {""};
    for (size_t from = 0; from < strings.size(); ++from)
    {
        if (strings[from].size() == maxLength)
            continue;
        for (const char c : alphabet)
            strings.push_back(strings[from] + c);
    }
    return strings;
}

TEST(WildcardTest, MatchesWholeTexts)
{
    const struct
    {
        const char* text;
        const char* pattern;
        bool isCaseSensitive;
        char terminator;
        bool isMatch;
    } kCases[] = {
        {"Hello.TXT", "*.txt", false, 0, true},
        {"Hello.TXT", "*.txt", true, 0, false},
        {"hello.txt", "HELLO.*", false, 0, true},
        {"abc", "a?c", true, 0, true},
        {"ab", "ab?", true, 0, false},
        {"ab", "a?", true, 0, true},
        {"", "*", true, 0, true},
        {"anything at all", "*", true, 0, true},
        {"", "**", true, 0, true},
        {"abc", "**", true, 0, true},
        {"", "", true, 0, true},
        {"a", "", true, 0, false},
        {"", "a", true, 0, false},
        {"", "?", true, 0, false},
        {"", "*?", true, 0, false},
        {"ab", "*?", true, 0, true},
        {"a", "*?", true, 0, true},
        {"abc", "a*", true, 0, true},
        {"abc", "ab*c*", true, 0, true},
        {"abc", "*b", true, 0, false},
        {"abc", "a*b", true, 0, false},
        {"aaabaabb", "*aab*bb", true, 0, true},
        {"aab", "*ab", true, 0, true},
        {"mississippi", "m*iss*ppi", true, 0, true},
        {"mississippi", "m*iss*ppx", true, 0, false},
        // A '*' in the pattern is a wildcard even where the text holds a '*'.
        {"*x", "*", true, 0, true},
        {"a*b", "a*", true, 0, true},
        {"a?", "a?", true, 0, true},
        // The terminator ends text and pattern as the zero byte does.
        {"a;b", "a", true, ';', true},
        {"a", "a;b", true, ';', true},
        {"ab;c", "a*;x", true, ';', true},
        {"ab;c", "a*c", true, ';', false},
        {"a;b", "a", true, 0, false},
        // Only the letters A to Z fold; other bytes, UTF-8 included, compare as they are.
        {"[", "{", false, 0, false},
        {"@", "`", false, 0, false},
        {"\xC3\x89", "\xC3\xA9", false, 0, false},
        {"Z", "z", false, 0, true},
        {"a", "A", true, 0, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern +
                     (c.isCaseSensitive ? " case-sensitive" : " any case"));
        EXPECT_EQ(MatchExact(c.text, c.pattern, c.isCaseSensitive, c.terminator), c.isMatch);
    }
    EXPECT_TRUE(WildcardMatch(nullptr, "*", true));
    EXPECT_TRUE(WildcardMatch(nullptr, nullptr, true));
    EXPECT_FALSE(WildcardMatch("a", nullptr, true));
    EXPECT_FALSE(WildcardMatch(nullptr, "?", true));
}

TEST(WildcardTest, AgreesWithTheDefinitionOnEveryShortCase)
{
    const std::vector<std::string> texts = AllStrings("ab", 6);
    const std::vector<std::string> patterns = AllStrings("ab*?", 5);
    for (const std::string& pattern : patterns)
    {
        for (const std::string& text : texts)
        {
            EXPECT_EQ(WildcardMatch(text.c_str(), pattern.c_str(), true),
                      ReferenceMatch(text.c_str(), pattern.c_str()))
                << "text '" << text << "' pattern '" << pattern << "'";
        }
    }
}

TEST(WildcardTest, LongTextsEndWithoutReadingPastThem)
{
    const std::string many(20000, 'a');
    const struct
    {
        std::string text;
        const char* pattern;
        bool isMatch;
    } kCases[] = {
        {many, "*a*b*c", false},
        {many + "bc", "*a*b*c", true},
        {many, "*b", false},
        {many, "*?*?*?b", false},
        {many, "*a", true},
        {many, "a*", true},
        {many, "*", true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(MatchExact(c.text.c_str(), c.pattern, true, 0), c.isMatch);
    }
}

TEST(WildcardTest, StopsAtTheTerminatorByte)
{
    // No zero byte follows the terminators: reading past them would leave the arrays.
    const std::unique_ptr<char[]> text(new char[3]{'a', 'b', ';'});
    const std::unique_ptr<char[]> pattern(new char[3]{'a', '*', ';'});
    EXPECT_TRUE(WildcardMatch(text.get(), pattern.get(), true, ';'));
    const std::unique_ptr<char[]> longer(new char[3]{'a', '?', ';'});
    EXPECT_TRUE(WildcardMatch(text.get(), longer.get(), true, ';'));
    const std::unique_ptr<char[]> shorter(new char[3]{'a', 'b', 'c'});
    EXPECT_FALSE(WildcardMatch(text.get(), ExactCopy("abc;").get(), true, ';'));
    EXPECT_TRUE(WildcardMatch(shorter.get() + 2, ExactCopy("c").get(), true, 'c'));
}

TEST(WildcardTest, HasWildcards)
{
    EXPECT_TRUE(HasWildcards("*.txt"));
    EXPECT_TRUE(HasWildcards("file?.txt"));
    EXPECT_FALSE(HasWildcards("file.txt"));
    EXPECT_FALSE(HasWildcards(""));
    EXPECT_FALSE(HasWildcards(nullptr));
}

TEST(WildcardTest, ReplaceCarriesCapturesIntoTheTarget)
{
    const struct
    {
        const char* text;
        const char* from;
        const char* to;
        char wildcard;
        bool isOneByte;
        const char* renamed;
    } kCases[] = {
        {"dsp.ch1.gain", "dsp.*.gain", "ui.*.knob", '*', false, "ui.ch1.knob"},
        {"dsp.ch1", "dsp.*", "ui.*", '*', false, "ui.ch1"},
        {"a.b.gain", "*.gain", "*", '*', false, "a.b"},
        // The last piece ends the text: an earlier occurrence does not cut the capture.
        {"a.gain.gain", "*.gain", "*", '*', false, "a.gain"},
        {"x.a.b.y", "x.*.*.y", "*-*", '*', false, "a-b"},
        {"x.a.b.c.y", "x.*.*", "[*][*]", '*', false, "[a][b.c.y]"},
        {"anything", "*", "<*>", '*', false, "<anything>"},
        {"", "*", "<*>", '*', false, "<>"},
        // An empty from-pattern gives the to-pattern without its wildcards.
        {"dsp.ch1", "", "ui.*.knob*", '*', false, "ui..knob"},
        {"dsp.ch1", nullptr, "ui", '*', false, "ui"},
        // Extra wildcards of the target become nothing; extra captures are dropped.
        {"a.b", "a.*", "*.*.*", '*', false, "b.."},
        {"a.b.c", "*.*.*", "*", '*', false, "a"},
        {"a.b", "a.*", "", '*', false, ""},
        {"a.b", "a.b", "fixed*", '*', false, "fixed"},
        // Adjacent wildcards: the first captures nothing, the last the rest.
        {"abcd", "a**", "1*2*3", '*', false, "12bcd3"},
        // One byte per empty-piece wildcard, as '?' matches.
        {"abcd", "a??d", "?-?", '?', true, "b-c"},
        {"abcd", "ab?", "<?>", '?', true, "<c>"},
        // Texts that did not match give some text, never bytes from beyond the text.
        {"ab", "wxyz?", "<?>", '?', true, "<>"},
        {"ab", "b*", "<*>", '*', false, "<>"},
        {nullptr, "a*", "<*>", '*', false, "<>"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + ": " + (c.from ? c.from : "(null)") +
                     " -> " + c.to);
        const std::unique_ptr<char[]> text = c.text ? ExactCopy(c.text) : nullptr;
        const CCharString renamed =
            WildcardReplace(text.get(), c.from, c.to, c.wildcard, c.isOneByte);
        EXPECT_STREQ(renamed.c_str(), c.renamed);
    }
}

} // namespace
} // namespace Mirren::Core
