// Case conversion of UTF-8 text beyond ASCII, whatever the process locale, with the fallback
// for text that is not UTF-8.
#include "Mirren/System/CaseConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

using Mirren::System::ToLowerCase;
using Mirren::System::ToUpperCase;

std::unique_ptr<char[]> Owned(char* text)
{
    return std::unique_ptr<char[]>(text);
}

TEST(CaseConversionTest, MapsEveryCharacterToItsCase)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* lower;
        const char* upper;
    } kCases[] = {
        {"ASCII", "Hello, World 42!", "hello, world 42!", "HELLO, WORLD 42!"},
        {"empty", "", "", ""},
        {"Latin-1", "\u00C9t\u00E9", "\u00E9t\u00E9", "\u00C9T\u00C9"}, // Été
        // ÿ and Ÿ lie in different blocks and encode to different bytes.
        {"y with diaeresis", "\u00FF\u0178", "\u00FF\u00FF", "\u0178\u0178"},
        // Σ, σ and final ς: one character for one, without regard to the position in a word.
        {"Greek", "\u03A3\u03C3\u03C2", "\u03C3\u03C3\u03C2", "\u03A3\u03A3\u03A3"},
        // ß has no single upper-case letter in the simple mapping and stays; capital ẞ lowers to ß.
        {"sharp s", "Stra\u00DFe \u1E9E", "stra\u00DFe \u00DF", "STRA\u00DFE \u1E9E"},
        // A letter beyond U+FFFF (Deseret) travels as a surrogate pair on the way.
        {"Deseret", "\U00010400\U00010428", "\U00010428\U00010428", "\U00010400\U00010400"},
        {"no case", "\u20AC 1\U0001F3B5", "\u20AC 1\U0001F3B5", "\u20AC 1\U0001F3B5"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const auto lower = Owned(ToLowerCase(c.text));
        const auto upper = Owned(ToUpperCase(c.text));
        ASSERT_NE(lower, nullptr);
        ASSERT_NE(upper, nullptr);
        EXPECT_STREQ(lower.get(), c.lower);
        EXPECT_STREQ(upper.get(), c.upper);
    }
}

TEST(CaseConversionTest, SharpSKeepsTheLengthInUpperCase)
{
    const char* const text = "Gro\u00DFe Stra\u00DFe";
    const auto upper = Owned(ToUpperCase(text));
    EXPECT_EQ(std::strlen(upper.get()), std::strlen(text));
    EXPECT_STREQ(upper.get(), "GRO\u00DFE STRA\u00DFE");
}

TEST(CaseConversionTest, TextThatIsNotUTF8IsReadAsANSI)
{
    // "Été" in the ANSI code page, a lone byte that no UTF-8 sequence starts with.
    const auto lower = Owned(ToLowerCase("\xC9t\xE9"));
    const auto upper = Owned(ToUpperCase("\xC9t\xE9"));
    EXPECT_STREQ(lower.get(), "\u00E9t\u00E9");
    EXPECT_STREQ(upper.get(), "\u00C9T\u00C9");
}

TEST(CaseConversionTest, NullGivesNull)
{
    EXPECT_EQ(ToLowerCase(nullptr), nullptr);
    EXPECT_EQ(ToUpperCase(nullptr), nullptr);
}

} // namespace
