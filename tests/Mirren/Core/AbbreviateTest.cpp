// Shortening texts to a byte budget: the order of the steps, the budget always kept, and cuts
// that never split a UTF-8 character.
#include "Mirren/Core/Abbreviate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Core
{
namespace
{

TEST(AbbreviateTest, ShortensByReplacementsThenInnerVowelsThenCutting)
{
    const std::vector<CAbbreviation> kReplacements = {
        {"Frequency", "Freq"}, {"", "never"}, {nullptr, "never"}, {"Gain", "G"}};
    const struct
    {
        const char* text;
        int maxLength;
        bool useReplacements;
        bool dropInnerVowels;
        const char* expected;
    } kCases[] = {
        {"Frequency", 9, false, true, "Frequency"},
        {"Frequency", 20, false, true, "Frequency"},
        // Vowels go from the end backwards, only as many as needed.
        {"Frequency", 8, false, true, "Frequncy"},
        {"Frequency", 7, false, true, "Freqncy"},
        // All inner vowels gone, then the end is cut.
        {"Frequency", 5, false, true, "Frqnc"},
        {"Frequency", 5, false, false, "Frequ"},
        // A vowel that starts a word stays; upper-case vowels stay.
        {"Out Env", 6, false, true, "Ot Env"},
        {"an apple", 6, false, true, "an app"},
        // Replacements first; the first that makes the text fit ends them.
        {"Frequency Gain", 9, true, true, "Freq Gain"},
        {"Frequency Gain", 6, true, true, "Freq G"},
        {"Frequency Gain", 5, true, false, "Freq "},
        {"Gain", 0, true, true, ""},
        {"Gain", -3, false, true, ""},
        {"", 0, false, true, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" to " << c.maxLength);
        const CCharString result =
            Abbreviate(CCharString(c.text), c.maxLength,
                       c.useReplacements ? &kReplacements : nullptr, c.dropInnerVowels);
        EXPECT_STREQ(result.c_str(), c.expected);
    }
}

TEST(AbbreviateTest, CutsNeverSplitACharacter)
{
    // "Grüße" is G r ü(2 bytes) ß(2 bytes) e: 7 bytes.
    const CCharString text("Gr\xC3\xBC\xC3\x9F"
                           "e");
    const struct
    {
        int maxLength;
        const char* expected;
    } kCases[] = {
        {7, "Gr\xC3\xBC\xC3\x9F"
            "e"},
        // Dropping the final e suffices.
        {6, "Gr\xC3\xBC\xC3\x9F"},
        {5, "Gr\xC3\xBC"},
        {4, "Gr\xC3\xBC"},
        {3, "Gr"},
        {1, "G"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.maxLength);
        const CCharString result = Abbreviate(text, c.maxLength, nullptr, true);
        EXPECT_STREQ(result.c_str(), c.expected);
        EXPECT_LE(result.GetLength(), c.maxLength);
    }
}

} // namespace
} // namespace Mirren::Core
