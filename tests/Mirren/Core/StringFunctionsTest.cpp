// The byte-string functions: null handling, search bounds, whole words in separated lists, case,
// and numbers read in the "C" locale also when the process uses a decimal comma.
#include "Mirren/Core/StringFunctions.h"

#include "tests/Mirren/Core/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

namespace Mirren::Core
{
namespace
{

TEST(StringFunctionsTest, EqualsLengthAndEmptiness)
{
    // Null equals only null here and differs from the empty text. The last two rows differ only in
    // the second byte of a two-byte UTF-8 character, so the comparison has to cover every byte.
    const struct
    {
        const char* a;
        const char* b;
        bool isEqual;
    } kCases[] = {
        {nullptr, nullptr, true},
        {nullptr, "", false},
        {"", nullptr, false},
        {"", "", true},
        {"abc", "abc", true},
        {"abc", "abC", false},
        {"abc", "ab", false},
        {"\xC3\xA9", "\xC3\xA9", true},
        {"\xC3\xA9", "\xC3\xA8", false},
    };
    for (const auto& c : kCases)
    {
        // The trace names the failing row. Null is replaced first because building a std::string
        // from a null pointer is undefined.
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(StringEquals(c.a, c.b), c.isEqual);
    }

    EXPECT_EQ(StringLength(nullptr), 0);
    EXPECT_EQ(StringLength(""), 0);
    // Length counts bytes, not characters: two for the accented letter and one for x.
    EXPECT_EQ(StringLength("\xC3\xA9x"), 3);
    EXPECT_TRUE(IsNullOrEmpty(nullptr));
    EXPECT_TRUE(IsNullOrEmpty(""));
    EXPECT_FALSE(IsNullOrEmpty(" "));
}

TEST(StringFunctionsTest, DuplicateMakesAnIndependentCopy)
{
    EXPECT_EQ(StringDuplicate(nullptr), nullptr);
    char source[] = "gain";
    // The caller owns the copy, and it is an array, so the holder must be the array form of
    // unique_ptr, which uses delete[].
    const std::unique_ptr<char[]> copy(StringDuplicate(source));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy.get(), source);
    source[0] = 'x';
    EXPECT_STREQ(copy.get(), "gain");
    const std::unique_ptr<char[]> empty(StringDuplicate(""));
    // An empty text still gets an array of its own, holding just the terminator; only null gives
    // null back.
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_STREQ(empty.get(), "");
}

TEST(StringFunctionsTest, SetOwnedStringReplacesAndReleases)
{
    // The slot owns its array, so it has to start as null or as an owned array: each call may free
    // what it finds there. The test leaves it null, with nothing more to free.
    char* slot = nullptr;
    SetOwnedString(slot, "first");
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot, "first");

    // Its own pointer changes nothing: no copy, and the text is not freed before being read.
    char* const owned = slot;
    SetOwnedString(slot, slot);
    EXPECT_EQ(slot, owned);
    EXPECT_STREQ(slot, "first");

    // A text inside the old array is copied before that array goes.
    SetOwnedString(slot, slot + 2);
    // slot + 2 skips "fi" of "first". Freeing the old array before copying would read released
    // memory.
    EXPECT_STREQ(slot, "rst");

    SetOwnedString(slot, nullptr);
    EXPECT_EQ(slot, nullptr);
    // Clearing a slot that is already null must be harmless.
    SetOwnedString(slot, nullptr);
    EXPECT_EQ(slot, nullptr);
}

TEST(StringFunctionsTest, FindRespectsStartAndLength)
{
    // Indexes count from the beginning of the text, not from start: searching "a.b.c" from 2 gives
    // 3, not 1. An empty pattern matches at start itself, but in an empty text even that gives -1,
    // since start 0 is already at the length.
    const struct
    {
        const char* text;
        const char* pattern;
        int start;
        int index;
    } kCases[] = {
        {"a.b.c", ".", 0, 1},
        {"a.b.c", ".", 2, 3},
        {"a.b.c", ".", 4, -1},
        {"a.b.c", "b.c", 0, 2},
        {"a.b.c", "x", 0, -1},
        {"a.b.c", ".", 5, -1},   // start at the length
        {"a.b.c", ".", 50, -1},  // start far beyond the text
        {"a.b.c", ".", -3, 1},   // a negative start reads as 0
        {"a.b.c", "", 2, 2},
        {"a.b.c", nullptr, 0, -1},
        {nullptr, "a", 0, -1},
        {"", "", 0, -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.pattern ? c.pattern : "(null)") + " from " +
                     std::to_string(c.start));
        EXPECT_EQ(StringFind(c.text, c.pattern, c.start), c.index);
    }
}

TEST(StringFunctionsTest, FindCharScansUpToTheTerminator)
{
    // The terminator belongs to the searched range here, so start 5 in the five-byte "a;b;c" is
    // still valid, while StringFind already gives up at the length.
    const struct
    {
        const char* text;
        char c;
        int start;
        int index;
    } kCases[] = {
        {"a;b;c", ';', 0, 1},
        {"a;b;c", ';', 2, 3},
        {"a;b;c", ';', 4, -1},
        {"a;b;c", '\0', 0, 5},  // the terminator is found
        {"a;b;c", '\0', 5, 5},
        {"a;b;c", 'a', 6, -1},  // beyond the terminator: nothing is read
        {"a;b;c", 'a', -2, 0},
        {"\xC3\xA9;", ';', 0, 2},
        {nullptr, 'a', 0, -1},
        {nullptr, '\0', 0, -1},
    };
    for (const auto& c : kCases)
    {
        // std::to_string prints the character as a number, which keeps the rows that search for
        // the terminator readable.
        SCOPED_TRACE(std::string("char ") + std::to_string(c.c) + " from " +
                     std::to_string(c.start));
        EXPECT_EQ(StringFindChar(c.text, c.c, c.start), c.index);
    }
}

TEST(StringFunctionsTest, FindFirstOfGivesLengthWhenNoneOccurs)
{
    // Two different results mean that nothing was found. A valid start without a match gives the
    // length, 12 for "path/to:file", so the result can serve as the end of a segment; -1 is left
    // for a null text or a start at or beyond the length.
    const struct
    {
        const char* text;
        const char* chars;
        int start;
        int index;
    } kCases[] = {
        {"path/to:file", "/:", 0, 4},
        {"path/to:file", "/:", 5, 7},
        {"path/to:file", "/:", 8, 12},  // none left: the length
        {"path/to:file", "", 0, 12},
        {"path/to:file", nullptr, 3, 12},
        {"path/to:file", "/:", 12, -1},  // start not below the length
        {"path/to:file", "/:", -1, 4},
        {"", "/", 0, -1},
        {nullptr, "/", 0, -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.chars ? c.chars : "(null)") + " from " +
                     std::to_string(c.start));
        EXPECT_EQ(StringFindFirstOf(c.text, c.chars, c.start), c.index);
    }
}

TEST(StringFunctionsTest, ReverseFindCharScansDownFromTheLimit)
{
    // The limit is inclusive: from 3 finds the slash at 3, from 2 the one at 1. Because 0 stands
    // for the end of the text, a caller stepping downwards cannot use it to ask for index 0 alone.
    const struct
    {
        const char* text;
        char c;
        int from;
        int index;
    } kCases[] = {
        {"a/b/c", '/', 0, 3},   // 0 starts at the terminator
        {"a/b/c", '/', -1, 3},  // so does a negative limit
        {"a/b/c", '/', 3, 3},
        {"a/b/c", '/', 2, 1},
        {"a/b/c", '/', 1, 1},
        {"a/b/c", '/', 99, 3},  // held at the length
        {"a/b/c", 'a', 1, 0},
        {"a/b/c", 'x', 0, -1},
        {"a/b/c", '\0', 0, 5},
        {"", '\0', 0, 0},
        {nullptr, '/', 0, -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string("char ") + std::to_string(c.c) + " from " +
                     std::to_string(c.from));
        EXPECT_EQ(StringReverseFindChar(c.text, c.c, c.from), c.index);
    }
}

TEST(StringFunctionsTest, CountsAndCommonPrefix)
{
    // Matches do not overlap: "aa" is counted at 0 and at 2 of "aaaa", not at 1.
    EXPECT_EQ(StringCountOccurrences("aaaa", "aa"), 2);
    EXPECT_EQ(StringCountOccurrences("a.b.c", "."), 2);
    EXPECT_EQ(StringCountOccurrences("a.b.c", "x"), 0);
    // An empty pattern counts as 0 although StringFind does find it. A count that advances by the
    // pattern length would never move on.
    EXPECT_EQ(StringCountOccurrences("a.b.c", ""), 0);
    EXPECT_EQ(StringCountOccurrences("a.b.c", nullptr), 0);
    EXPECT_EQ(StringCountOccurrences(nullptr, "."), 0);

    // Both texts share "skins/d", seven bytes, and part at 'e' against 'a'.
    EXPECT_EQ(StringCommonPrefixLength("skins/default", "skins/dark"), 7);
    EXPECT_EQ(StringCommonPrefixLength("abc", "abc"), 3);
    EXPECT_EQ(StringCommonPrefixLength("abc", "abcdef"), 3);
    EXPECT_EQ(StringCommonPrefixLength("abcdef", "abc"), 3);
    EXPECT_EQ(StringCommonPrefixLength("abc", "xbc"), 0);
    EXPECT_EQ(StringCommonPrefixLength("", "abc"), 0);
    EXPECT_EQ(StringCommonPrefixLength("abc", nullptr), 0);
    EXPECT_EQ(StringCommonPrefixLength(nullptr, "abc"), 0);
}

TEST(StringFunctionsTest, ContainsWholeWordInSeparatedLists)
{
    // A match counts only if each side is the separator or an end of the text. A failed candidate
    // must not end the search: in "xab;abx;ab" the first two are rejected and the third is whole.
    // The word is literal text, so the star in "*.wav" matches only a star.
    const struct
    {
        const char* word;
        const char* text;
        char separator;
        bool isContained;
    } kCases[] = {
        {"ab", "ab cd", ' ', true},
        {"ab", "abc ab", ' ', true},  // the second occurrence is whole
        {"ab", "xab", ' ', false},
        {"ab", "abx", ' ', false},
        {"ab", "ab", ' ', true},
        {"ab", "cd ab", ' ', true},
        {"ab", "cd;ab;ef", ';', true},
        {"ab", "cd ab;ef", ';', false},  // bounded by the wrong separator
        {"ab", "xab;abx;ab", ';', true},
        {"ab", "xab;abx", ';', false},
        {"*.wav", "*.aif;*.wav", ';', true},
        {"*.wa", "*.aif;*.wav", ';', false},
        {"ab", "a", ' ', false},  // text shorter than the word
        {"", "ab", ' ', false},
        {nullptr, "ab", ' ', false},
        {"ab", nullptr, ' ', false},
        {"ab", "", ' ', false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.word ? c.word : "(null)") + " in " +
                     (c.text ? c.text : "(null)"));
        EXPECT_EQ(ContainsWholeWord(c.word, c.text, c.separator), c.isContained);
    }
}

// Shared by the default test and the one under a comma locale, so that both hold the functions to
// the same results.
void ExpectAsciiCase()
{
    // The functions change the text in place, so the inputs are writable arrays and not literals.
    char mixed[] = "abc-\xC3\xA9\xC3\xBF xYz 09";
    StringToUpper(mixed);
    // The bytes of the UTF-8 characters stay as they are.
    EXPECT_STREQ(mixed, "ABC-\xC3\xA9\xC3\xBF XYZ 09");

    char word[] = "hello world";
    CapitalizeFirst(word);
    EXPECT_STREQ(word, "Hello world");
    // The first byte here starts a two-byte character. Changing that byte alone would turn it into
    // a different or broken character, so the text must stay as it is.
    char accented[] = "\xC3\xA9lan";
    CapitalizeFirst(accented);
    EXPECT_STREQ(accented, "\xC3\xA9lan");
    char empty[] = "";
    CapitalizeFirst(empty);
    EXPECT_STREQ(empty, "");
    // Null has nothing to change; these calls need only return.
    StringToUpper(nullptr);
    CapitalizeFirst(nullptr);
}

TEST(StringFunctionsTest, CaseChangesAsciiLettersOnly)
{
    ExpectAsciiCase();
}

// The result is the number of bytes read, leading blanks included: "  -3.25e2;" gives 9, two
// blanks and seven bytes of number, and stops at the semicolon. Overflow still consumes the whole
// number and yields infinity.
void ExpectDoublesRead()
{
    const double kInfinity = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        int consumed;
        double value;
    } kCases[] = {
        {"12abc", 2, 12.0},
        {"1.5", 3, 1.5},
        {"1,5", 1, 1.0},  // the comma is never a decimal separator
        {"  -3.25e2;", 9, -325.0},
        {".5", 2, 0.5},
        {"1e999", 5, kInfinity},
        {"-inf", 4, -kInfinity},
        {"abc", 0, 0.0},
        {"", 0, 0.0},
        {"-", 0, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        // The start value 42 shows whether the function wrote. Text without a number consumes 0
        // yet sets the value to 0, whereas a null text further down leaves 42 in place.
        double value = 42.0;
        EXPECT_EQ(StringToDouble(c.text, &value), c.consumed);
        // Exact comparison is fine because the finite values in the table have exact binary forms.
        EXPECT_EQ(value, c.value);
    }
    double value = 42.0;
    EXPECT_EQ(StringToDouble("nan", &value), 3);
    // NaN is unequal even to itself, so it cannot be a row of the table, which compares with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(value));

    value = 42.0;
    EXPECT_EQ(StringToDouble(nullptr, &value), 0);
    EXPECT_EQ(value, 42.0);
    // Without a place for the value nothing counts as read, even though the text is a valid
    // number.
    EXPECT_EQ(StringToDouble("1.5", nullptr), 0);
}

void ExpectIntegersRead()
{
    // The base decides where reading stops: "0x1F" in base 16 takes all four bytes, in base 10
    // only the leading 0. Base 0 lets the prefix choose, so "010" is octal 8. Numbers out of range
    // are still consumed to their last digit, which leaves a caller's position behind the number.
    const struct
    {
        const char* text;
        int base;
        int consumed;
        int32_t value;
    } kCases[] = {
        {"7x", 10, 1, 7},
        {"  -42;", 10, 5, -42},
        {"+13", 10, 3, 13},
        {"1.9", 10, 1, 1},
        {"2147483647", 10, 10, INT32_MAX},
        {"-2147483648", 10, 11, INT32_MIN},
        // Beyond the int32 range the value is held at the end it passed, never wrapped.
        {"2147483648", 10, 10, INT32_MAX},
        {"-2147483649", 10, 11, INT32_MIN},
        {"99999999999999999999999", 10, 23, INT32_MAX},
        {"0x1F", 16, 4, 31},
        {"0x1F", 10, 1, 0},
        {"010", 0, 3, 8},
        {"ff", 16, 2, 255},
        {"abc", 10, 0, 0},
        {"", 10, 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.text) + " base " + std::to_string(c.base));
        // As with the doubles, 42 tells a written 0 from an untouched value: "abc" must write 0, a
        // null text must write nothing.
        int32_t value = 42;
        EXPECT_EQ(StringToInt(c.text, &value, c.base), c.consumed);
        EXPECT_EQ(value, c.value);
    }
    int32_t value = 42;
    EXPECT_EQ(StringToInt(nullptr, &value, 10), 0);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(StringToInt("5", nullptr, 10), 0);
}

TEST(StringFunctionsTest, ReadsNumbersInCLocale)
{
    ExpectDoublesRead();
    ExpectIntegersRead();
}

using StringFunctionsCommaLocaleTest = CCommaLocaleTest;

TEST_F(StringFunctionsCommaLocaleTest, NumbersAndCaseIgnoreTheProcessLocale)
{
    ExpectDoublesRead();
    ExpectIntegersRead();
    ExpectAsciiCase();
    char check[16];
    // snprintf follows the process locale, so the comma proves two things: the checks above really
    // ran under a decimal comma, and none of the calls left the locale changed.
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    EXPECT_STREQ(check, "1,5") << "the process locale must stay";
}

} // namespace
} // namespace Mirren::Core
