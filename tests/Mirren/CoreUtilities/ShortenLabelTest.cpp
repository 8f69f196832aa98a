// Label shortening: which characters go in which order, and what is always kept.
#include "Mirren/CoreUtilities/ShortenLabel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

using Mirren::CoreUtilities::ShortenLabel;

TEST(ShortenLabelTest, RemovesLeastInformativeCharactersFirst)
{
    const struct
    {
        const char* label;
        int maxLength;
        bool removePunctuation;
        const char* expected;
    } kCases[] = {
        {"Attack Env", 12, false, "Attack Env"},     // shorter than the limit
        {"Low Cut Freq", 12, false, "Low Cut Freq"}, // exactly the limit
        {"Low Cut Freq", 10, false, "LowCutFreq"},   // removing the spaces is enough
        {"a b c d", 5, false, "a bcd"},              // only the last spaces go
        {"a  b", 3, false, "a b"},                   // doubled spaces count one by one
        {"Frequency", 6, false, "Freqnc"},           // vowels from the end, y included
        {"Ballroom", 5, false, "Bllrm"},             // every vowel before any doubled letter
        {"Hmmm Brr", 5, false, "HmBrr"}, // doubled letters become single, first word first
        {"abc def", 2, false, "ad"},     // inner letters before the last one
        {"aeiou", 1, false, "a"},        // a lower-case first character stays
        {"a  bcd", 2, false, "ab"},      // empty words vanish
        {"ABC DEF", 3, false, "ABC"},    // nothing removable: cut at the end
        {"Pre-Gain", 6, true, "PreGan"}, // punctuation first when asked for
        {"Pre-Gain", 6, false, "Pre-Gn"},
        {"-6dB", 3, true, "6dB"}, // punctuation goes even at a word's start
        {"-6dB", 3, false, "-6B"},
        {"Lvl (L)", 3, true, "L(L"},                        // parentheses are never punctuation
        {"\xC3\x84\xC3\x96\xC3\x9C", 3, false, "\xC3\x84"}, // cut before a whole UTF-8 character
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message()
                     << '"' << c.label << "\" to " << c.maxLength
                     << (c.removePunctuation ? " with" : " without") << " punctuation");
        EXPECT_STREQ(ShortenLabel(c.label, c.maxLength, c.removePunctuation).c_str(), c.expected);
    }
}

TEST(ShortenLabelTest, FirstCharactersOfWordsSurviveEveryPassButTheCut)
{
    const struct
    {
        const char* label;
        int maxLength;
    } kCases[] = {
        {"aaa eee iii", 3},
        {"mm nn pp", 3},
        {"yes you yet", 3},
        {"ab ab ab ab", 4},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        for (const bool removePunctuation : {false, true})
        {
            const Mirren::Core::CCharString result =
                ShortenLabel(c.label, c.maxLength, removePunctuation);
            ASSERT_EQ(result.GetLength(), c.maxLength);
            std::string initials;
            for (const char* word = c.label; word != nullptr; word = std::strchr(word, ' '))
            {
                while (*word == ' ')
                    ++word;
                initials += *word;
            }
            EXPECT_STREQ(result.c_str(), initials.c_str());
        }
    }
}

TEST(ShortenLabelTest, NoRoomGivesAnEmptyText)
{
    const struct
    {
        const char* label;
        int maxLength;
    } kCases[] = {
        {"Gain", 0}, {"Gain", -3}, {"", 0}, {"   ", 0}, {"   ", -1}, {nullptr, 0}, {nullptr, 5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << (c.label ? c.label : "null") << " to " << c.maxLength);
        for (const bool removePunctuation : {false, true})
            EXPECT_STREQ(ShortenLabel(c.label, c.maxLength, removePunctuation).c_str(), "");
    }
}

} // namespace
