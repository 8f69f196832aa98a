// The conversion rules between UTF-8, UTF-16 and the ANSI code page.
#include "Mirren/System/UTF8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using namespace Mirren::System;

// Drives the text conversions with tables of input and expected output, from single characters up
// to whole buffers. A call with a null buffer and capacity 0 only measures, and a call with a
// buffer then converts; with count -1 both results include the terminator, with an explicit count
// they do not. Ill-formed UTF-8 is treated in two ways: UTF8ToUTF16 rereads the whole text as
// Windows-1252, while CodePageToUTF16 with kCodePageUTF8 puts U+FFFD in place of the bad parts. A
// failure is a result of 0 with an empty string in the buffer, if there is one. Guard values and
// preset letters in the buffers show which elements a call has written.
constexpr char16_t kGuard16 = 0xA5A5;
// Differs from the terminator and from the 'y' that follows the counted text below, so either one
// written too far shows up as a changed guard.
constexpr char kGuard8 = '\x5A';
constexpr int kGuardUnits = 8;

std::string Escaped(std::u16string_view text)
{
    std::string result;
    for (const char16_t unit : text)
        result += "\\u" + std::to_string(static_cast<unsigned>(unit));
    return result;
}

// Each case goes to UTF-16 and back, first through the buffer overloads with a measuring call
// before each conversion, then through the view overloads. U+1F3B5 measures 3 units (a pair and
// the terminator) on the way out and 5 bytes (four and the terminator) on the way back.
TEST(UTF8Test, RoundTripKeepsEveryCharacter)
{
    const struct
    {
        const char* utf8;
        const char16_t* utf16;
    } kCases[] = {
        {"plain ASCII", u"plain ASCII"},
        {"Gr\xC3\xBC\xC3\x9F Gott", u"Gr\u00FC\u00DF Gott"},
        {"\xE2\x82\xAC \xE6\xBC\xA2\xE5\xAD\x97", u"\u20AC \u6F22\u5B57"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x9F\x8E\xB5", u"\xD83C\xDFB5"}, // U+1F3B5
        {"\xF0\x90\x80\x80", u"\xD800\xDC00"}, // U+10000, the first pair
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"}, // U+10FFFF, the last pair
        {"a\xF0\x9F\x8E\xB5z\xC3\xA9", u"a\xD83C\xDFB5z\u00E9"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.utf8);
        const std::u16string expected16(c.utf16);
        const int units = UTF8ToUTF16(c.utf8, -1, nullptr, 0);
        // Fatal on a mismatch, since units sizes the vector below and a wrong value would make the
        // later reads meaningless.
        ASSERT_EQ(units, static_cast<int>(expected16.size()) + 1);
        std::vector<char16_t> wide(static_cast<size_t>(units));
        ASSERT_EQ(UTF8ToUTF16(c.utf8, -1, wide.data(), units), units);
        // Building the string from a bare pointer stops at the first zero, so this also depends on
        // the terminator having been written.
        EXPECT_EQ(std::u16string(wide.data()), expected16) << Escaped(wide.data());

        const int bytes = UTF16ToUTF8(wide.data(), -1, nullptr, 0);
        ASSERT_EQ(bytes, static_cast<int>(std::string(c.utf8).size()) + 1);
        std::vector<char> narrow(static_cast<size_t>(bytes));
        ASSERT_EQ(UTF16ToUTF8(wide.data(), -1, narrow.data(), bytes), bytes);
        EXPECT_STREQ(narrow.data(), c.utf8);

        // The view overloads return the converted text itself, so no terminator has to be counted
        // or cut off.
        EXPECT_EQ(UTF16ToUTF8(UTF8ToUTF16(std::string_view(c.utf8))), c.utf8);
    }
}

// The expected text has one character for each input byte, which is what tells the fallback from a
// repair. The truncated sequence E2 82 becomes U+00E2 and U+201A: the first byte keeps its value,
// the second is looked up in the 0x80 to 0x9F range of Windows-1252.
TEST(UTF8Test, InvalidUTF8IsReadWholeAsWindows1252)
{
    const struct
    {
        const char* name;
        const char* bytes;
        const char16_t* expected;
    } kCases[] = {
        {"lone E9", "caf\xE9", u"caf\u00E9"},
        {"euro sign", "\x80", u"\u20AC"},
        {"undefined bytes keep their value", "\x81\x8D\x8F\x90\x9D",
         u"\u0081\u008D\u008F\u0090\u009D"},
        {"truncated sequence", "\xE2\x82", u"\u00E2\u201A"},
        {"overlong slash", "\xC0\xAF", u"\u00C0\u00AF"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\u00E0\u20AC\u00AF"},
        {"encoded surrogate", "\xED\xA0\x80", u"\u00ED\u00A0\u20AC"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\u00F4\u0090\u20AC\u20AC"},
        {"five-byte form", "\xF8\x88\x80\x80\x80", u"\u00F8\u02C6\u20AC\u20AC\u20AC"},
        {"stray continuation", "a\x80z", u"a\u20ACz"},
        // One bad byte makes the whole text ANSI, even its valid UTF-8 part.
        {"valid part goes too", "\xC3\xA9\xFF", u"\u00C3\u00A9\u00FF"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::u16string expected(c.expected);
        char16_t out[32];
        ASSERT_EQ(UTF8ToUTF16(c.bytes, -1, out, 32), static_cast<int>(expected.size()) + 1);
        EXPECT_EQ(std::u16string(out), expected) << Escaped(out);
    }
}

TEST(UTF8Test, ANSICodePageIsWindows1252BothWays)
{
    // The characters for bytes 0x80 to 0x9F in order, 32 in all. Bytes 0x81, 0x8D, 0x8F, 0x90 and
    // 0x9D have no character in Windows-1252 and map to the control of the same value.
    const char16_t kHighControlRange[] = u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021"
                                         u"\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
                                         u"\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014"
                                         u"\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";
    std::string everyByte;
    // Starts at 1 because a zero byte would end the text, which is passed with count -1. Byte b
    // therefore sits at index b - 1 from here on.
    for (int byte = 1; byte <= 0xFF; ++byte)
        everyByte += static_cast<char>(byte);

    const std::u16string wide = [&]
    {
        char16_t out[256];
        const int units = CodePageToUTF16(kCodePageANSI, everyByte.c_str(), -1, out, 256);
        // Drops the terminator from the count. A failed call gives an empty string, which the size
        // check below reports, instead of a negative length.
        return std::u16string(out, units > 0 ? static_cast<size_t>(units - 1) : 0);
    }();
    // Must hold before the next lines: substr throws when its start lies beyond the end, and the
    // loop indexes without a check.
    ASSERT_EQ(wide.size(), everyByte.size());
    EXPECT_EQ(wide.substr(0x7F, 32), kHighControlRange) << Escaped(wide.substr(0x7F, 32));
    for (int byte = 0xA0; byte <= 0xFF; ++byte)
        EXPECT_EQ(wide[static_cast<size_t>(byte - 1)], static_cast<char16_t>(byte)) << byte;

    char back[256];
    // 255 characters and the terminator fill the buffer exactly, so this also covers a capacity
    // with nothing to spare.
    ASSERT_EQ(UTF16ToCodePage(kCodePageANSI, wide.c_str(), -1, back, 256), 256);
    EXPECT_EQ(std::string(back), everyByte);
}

// Question marks are counted per character, not per unit: the pair D83C DFB5 gives one, two CJK
// characters give two. U+0080 has no byte of its own, since 0x80 stands for the euro sign.
TEST(UTF8Test, NarrowingToANSIUsesQuestionMarkForMissingCharacters)
{
    const struct
    {
        const char* name;
        const char16_t* text;
        const char* expected;
    } kCases[] = {
        {"representable", u"caf\u00E9 \u20AC\u2122", "caf\xE9 \x80\x99"},
        {"no look-alike for A macron", u"\u0100", "?"},
        {"C1 control defined by the code page", u"\u0080", "?"},
        {"CJK", u"\u6F22\u5B57", "??"},
        {"a pair is one character", u"\xD83C\xDFB5", "?"},
        {"lone surrogate", u"a\xDC00", "a?"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        char out[16];
        ASSERT_GT(UTF16ToCodePage(kCodePageANSI, c.text, -1, out, 16), 0);
        EXPECT_STREQ(out, c.expected);
    }
}

// A high surrogate is paired only with a low one directly after it. In DBFF D800 DC00 the first
// unit meets another high one and is replaced, and the remaining two still form U+10000.
TEST(UTF8Test, UnpairedSurrogatesBecomeReplacementCharacter)
{
    const struct
    {
        const char* name;
        std::u16string text;
        const char* expected;
    } kCases[] = {
        {"lone high", u"\xD800", "\xEF\xBF\xBD"},
        {"lone low between letters", u"a\xDC00z", "a\xEF\xBF\xBDz"},
        {"reversed pair", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"high before a pair", u"\xDBFF\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        {"high at the end", u"x\xD83C", "x\xEF\xBF\xBD"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UTF16ToUTF8(c.text), c.expected);
    }

    // A count that cuts a pair leaves its first half unpaired.
    char out[8];
    // Only D83C is seen. The 3 is the size of U+FFFD in UTF-8, with no terminator because the
    // input was counted, so the next line passes the length too.
    ASSERT_EQ(UTF16ToUTF8(u"\xD83C\xDFB5", 1, out, 8), 3);
    EXPECT_EQ(std::string(out, 3), "\xEF\xBF\xBD");
}

// The number of U+FFFD depends on how far a sequence was valid. E2 82 is a proper beginning and is
// replaced as one, whereas A0 may not follow ED, so ED, A0 and 80 are replaced one by one.
TEST(UTF8Test, CodePageUTF8ReplacesIllFormedSequencesWithoutFallback)
{
    const struct
    {
        const char* name;
        const char* bytes;
        const char16_t* expected;
    } kCases[] = {
        {"valid text unchanged", "\xC3\xA9\xF0\x9F\x8E\xB5", u"\u00E9\xD83C\xDFB5"},
        {"truncated sequence is one", "a\xE2\x82", u"a\uFFFD"},
        {"truncated four bytes is one", "\xF0\x9F\x8E", u"\uFFFD"},
        {"overlong bytes one each", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate one each", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF one each", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"sequence broken by ASCII", "\xE2\x82Z", u"\uFFFDZ"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::u16string expected(c.expected);
        char16_t out[16];
        ASSERT_EQ(CodePageToUTF16(kCodePageUTF8, c.bytes, -1, out, 16),
                  static_cast<int>(expected.size()) + 1);
        EXPECT_EQ(std::u16string(out), expected) << Escaped(out);
    }
}

// Even 1252 is refused by number, although kCodePageANSI converts by that very table.
TEST(UTF8Test, OtherCodePagesFail)
{
    const unsigned kCodePages[] = {1, 437, 1252, 65000};
    for (const unsigned codePage : kCodePages)
    {
        SCOPED_TRACE(codePage);
        // The letter is there so that an empty string afterwards proves the call wrote the
        // terminator.
        char16_t wide[8] = {u'x'};
        EXPECT_EQ(CodePageToUTF16(codePage, "abc", -1, wide, 8), 0);
        EXPECT_EQ(wide[0], u'\0');
        char narrow[8] = {'x'};
        EXPECT_EQ(UTF16ToCodePage(codePage, u"abc", -1, narrow, 8), 0);
        EXPECT_EQ(narrow[0], '\0');
    }
}

TEST(UTF8Test, CountedInputConvertsExactlyThoseUnits)
{
    // Five bytes forming three characters give three units and no terminator.
    char16_t wide[8];
    std::fill(std::begin(wide), std::end(wide), kGuard16);
    ASSERT_EQ(UTF8ToUTF16("h\xC3\xA9\xC3\xA9tail", 5, wide, 8), 3);
    EXPECT_EQ(std::u16string(wide, 3), u"h\u00E9\u00E9");
    // Neither a terminator nor the 't' after the counted bytes was written.
    EXPECT_EQ(wide[3], kGuard16);

    // A count that cuts a sequence makes the counted text invalid UTF-8.
    ASSERT_EQ(UTF8ToUTF16("\xC3\xA9", 1, wide, 8), 1);
    EXPECT_EQ(wide[0], u'\u00C3');

    // Zero bytes in the counted range are text like any other.
    ASSERT_EQ(UTF8ToUTF16("a\0b", 3, wide, 8), 3);
    // The length is given because a string built from the pointer alone would end at the zero.
    EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"a\0b", 3));

    char narrow[8];
    std::fill(std::begin(narrow), std::end(narrow), kGuard8);
    ASSERT_EQ(UTF16ToUTF8(u"\u20AC-yz", 2, narrow, 8), 4);
    EXPECT_EQ(std::string(narrow, 4), "\xE2\x82\xAC-");
    EXPECT_EQ(narrow[4], kGuard8);
}

TEST(UTF8Test, UnusableArgumentsFailAndLeaveOutputEmpty)
{
    const struct
    {
        const char* name;
        const char* text;
        int count;
    } kCases[] = {
        {"null text", nullptr, -1},
        {"count below -1", "abc", -2},
        {"empty counted text", "abc", 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        char16_t wide[4] = {u'x', u'x'};
        EXPECT_EQ(UTF8ToUTF16(c.text, c.count, wide, 4), 0);
        EXPECT_EQ(wide[0], u'\0');
        // A measuring call fails in the same way, so 0 never means a valid size here.
        EXPECT_EQ(UTF8ToUTF16(c.text, c.count, nullptr, 0), 0);
    }
    char narrow[4] = {'x', 'x'};
    EXPECT_EQ(UTF16ToUTF8(nullptr, -1, narrow, 4), 0);
    EXPECT_EQ(narrow[0], '\0');
    EXPECT_EQ(UTF16ToUTF8(u"abc", -5, narrow, 4), 0);
    // A default view has a null data pointer; it yields an empty string, like an empty text.
    EXPECT_TRUE(UTF8ToUTF16(std::string_view()).empty());
    EXPECT_TRUE(UTF16ToUTF8(std::u16string_view()).empty());
}

// Every capacity from 0 to beyond the need: the result is all or nothing, and nothing past the
// capacity is touched.
TEST(UTF8Test, OutputIsNeverWrittenPastItsCapacity)
{
    const char* const kUTF8 = "a\xF0\x9F\x8E\xB5\xC3\xA9"; // 'a', U+1F3B5, U+00E9
    const char16_t* const kUTF16 = u"a\xD83C\xDFB5\u00E9";
    const int kNeededUnits = 5; // four units and the terminator
    const int kNeededBytes = 8; // seven bytes and the terminator
    ASSERT_EQ(UTF8ToUTF16(kUTF8, -1, nullptr, 0), kNeededUnits);
    ASSERT_EQ(UTF16ToUTF8(kUTF16, -1, nullptr, 0), kNeededBytes);

    // Capacities 0 to 4 give 0, while 5 and 6 give 5. Capacity 0 fails here because the buffer is
    // not null; with a null one the same call would measure.
    for (int capacity = 0; capacity <= kNeededUnits + 1; ++capacity)
    {
        SCOPED_TRACE("UTF-16 capacity " + std::to_string(capacity));
        std::vector<char16_t> buffer(static_cast<size_t>(capacity + kGuardUnits), kGuard16);
        const int result = UTF8ToUTF16(kUTF8, -1, buffer.data(), capacity);
        EXPECT_EQ(result, capacity >= kNeededUnits ? kNeededUnits : 0);
        if (result > 0)
        {
            EXPECT_EQ(std::u16string(buffer.data()), kUTF16);
        }
        else if (capacity > 0)
        {
            EXPECT_EQ(buffer[0], u'\0');
        }
        // Checks from the capacity on, not from the result: units inside the capacity are the
        // callee's to use.
        for (size_t index = static_cast<size_t>(capacity); index < buffer.size(); ++index)
            ASSERT_EQ(buffer[index], kGuard16) << "unit " << index;
    }

    // The same in bytes: capacities 0 to 7 give 0, while 8 and 9 give 8.
    for (int capacity = 0; capacity <= kNeededBytes + 1; ++capacity)
    {
        SCOPED_TRACE("UTF-8 capacity " + std::to_string(capacity));
        std::vector<char> buffer(static_cast<size_t>(capacity + kGuardUnits), kGuard8);
        const int result = UTF16ToUTF8(kUTF16, -1, buffer.data(), capacity);
        EXPECT_EQ(result, capacity >= kNeededBytes ? kNeededBytes : 0);
        if (result > 0)
        {
            EXPECT_STREQ(buffer.data(), kUTF8);
        }
        else if (capacity > 0)
        {
            EXPECT_EQ(buffer[0], '\0');
        }
        for (size_t index = static_cast<size_t>(capacity); index < buffer.size(); ++index)
            ASSERT_EQ(buffer[index], kGuard8) << "byte " << index;
    }
}

} // namespace
