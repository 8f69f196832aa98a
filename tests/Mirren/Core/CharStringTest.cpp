// The framework string: growth and shrink steps, byte comparisons, search and edit operations,
// the edge cases of empty strings and buffers that alias the string's own text.
#include "Mirren/Core/CharString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace Mirren::Core
{
namespace
{

// A string of length bytes, grown one append at a time as a typical writer does.
CCharString MakeGrownText(int length)
{
    // Growing byte by byte makes the capacity follow the append steps, so a length of 47 ends with
    // 48 bytes used out of a capacity of 48. The shrink and truncate tests start from that full
    // buffer.
    CCharString text;
    for (int index = 0; index < length; ++index)
        text.Append("x", 1);
    return text;
}

// Pins the difference between the two accessors: GetData shows that there is no buffer by
// returning null, while c_str still gives a readable empty text. The count includes the
// terminator, so 0 means no buffer and 1 means an empty text in a buffer.
TEST(CharStringTest, NullTextGivesEmptyStringWithoutBuffer)
{
    const CCharString text(static_cast<const char*>(nullptr));
    EXPECT_EQ(text.GetCount(), 0);
    EXPECT_EQ(text.GetData(), nullptr);
    ASSERT_NE(text.c_str(), nullptr);
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_EQ(text.GetLength(), 0);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(CharStringTest, AppendingGrowsByCapacitySteps)
{
    // The rows come in pairs, the first and the last length held by a capacity. The values fit a
    // growth by half, rounded up to a multiple of four: 12 gives 18 and so 20, 20 gives 30 and so
    // 32. The terminator needs a byte too, so length 4 has a count of 5 and already moves from 4
    // to 8.
    const struct
    {
        int length;
        int capacity;
    } kSteps[] = {{1, 4},   {3, 4},   {4, 8},   {7, 8},   {8, 12},  {11, 12}, {12, 20},
                  {19, 20}, {20, 32}, {31, 32}, {32, 48}, {47, 48}, {48, 72}};
    CCharString text;
    int length = 0;
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.length);
        // The length carries over between rows, so a single string grows through all the steps
        // instead of being rebuilt for each one.
        for (; length < step.length; ++length)
            text.Append("y");
        EXPECT_EQ(text.GetLength(), step.length);
        EXPECT_EQ(text.GetCount(), step.length + 1);
        EXPECT_EQ(text.GetCapacity(), step.capacity);
    }
    // The right side is a std::string, so this compares the characters and not the pointers.
    EXPECT_EQ(text.c_str(), std::string(48, 'y'));
}

TEST(CharStringTest, ShorterTextShrinksOnlyBelowTwoThirds)
{
    // Every case starts at capacity 48. Length 30 has a count of 31, less than the 32 that make
    // two thirds, so the buffer shrinks to the step that holds it, 32. Without allowShrink a short
    // text keeps 48, but a longer one still grows: length 50 needs 51 bytes and gets 72.
    const struct
    {
        int newLength;
        bool allowShrink;
        int capacity;
    } kCases[] = {
        {31, true, 48}, // count 32 is two thirds of 48: the buffer stays
        {30, true, 32}, {30, false, 48}, {2, true, 4},
        {2, false, 48}, {0, true, 4},    {50, false, 72},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.newLength << (c.allowShrink ? " shrink" : ""));
        CCharString text = MakeGrownText(47);
        // The expected capacities hold only from this start, so the test stops here if the growth
        // steps ever change.
        ASSERT_EQ(text.GetCapacity(), 48);
        const std::string expected(static_cast<size_t>(c.newLength), 'n');
        text.Assign(expected.c_str(), c.allowShrink);
        EXPECT_EQ(text.c_str(), expected);
        EXPECT_EQ(text.GetCapacity(), c.capacity);
    }
}

TEST(CharStringTest, TruncateCutsTextAndFollowsShrinkRule)
{
    // A null expected text means that the text must stay as it was. A negative length counts as
    // zero, and truncating to zero with shrinking leaves the smallest step of 4 bytes, not a
    // string without a buffer.
    const struct
    {
        int n;
        bool allowShrink;
        const char* expected;
        int capacity;
    } kCases[] = {
        {2, false, "xx", 48},    {2, true, "xx", 4},      {0, false, "", 48}, {-3, true, "", 4},
        {47, true, nullptr, 48}, {80, true, nullptr, 48}, // not shorter: unchanged
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.n);
        CCharString text = MakeGrownText(47);
        const std::string before = text.c_str();
        text.Truncate(c.n, c.allowShrink);
        EXPECT_EQ(text.c_str(), c.expected == nullptr ? before : std::string(c.expected));
        // The stored count has to agree with the real terminator, or later appends would write at
        // the wrong place.
        EXPECT_EQ(text.GetLength(), static_cast<int>(std::strlen(text.c_str())));
        EXPECT_EQ(text.GetCapacity(), c.capacity);
    }
}

TEST(CharStringTest, ComparesUnsignedBytes)
{
    // The bytes must compare as unsigned: with a signed char 0xC3 would be negative and sort
    // before 'a'. A prefix sorts before the longer text, and upper case before lower case, as 'B'
    // is 0x42 and 'a' is 0x61.
    const struct
    {
        const char* left;
        const char* right;
        int order; // <0, 0, >0
    } kCases[] = {
        {"abc", "abc", 0}, {"", "", 0},           {"abc", "abd", -1}, {"ab", "abc", -1},
        {"B", "a", -1},    {"a", "\xC3\xA9", -1}, // UTF-8 lead bytes sort after ASCII
        {"", "a", -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.left << " / " << c.right);
        const CCharString left(c.left);
        const CCharString right(c.right);
        EXPECT_EQ(left.Equals(right), c.order == 0);
        EXPECT_EQ(left.Equals(c.right), c.order == 0);
        EXPECT_EQ(left.Differs(right), c.order != 0);
        EXPECT_EQ(left.Differs(c.right), c.order != 0);
        EXPECT_EQ(left.IsLess(right), c.order < 0);
        // No row has a left text that sorts after the right one, so the reversed comparison is
        // false for equal texts as well.
        EXPECT_EQ(right.IsLess(left), false);
    }
}

TEST(CharStringTest, EveryEmptyStateEqualsNullAndEmptyText)
{
    // Clear and Truncate without shrinking keep the buffer, which gives empty strings that still
    // own storage, next to one that has no buffer at all. Comparisons must not tell these states
    // apart.
    CCharString cleared("hello");
    cleared.Clear(false);
    CCharString truncated("hello");
    truncated.Truncate(0, false);
    const CCharString none;
    const CCharString terminatorOnly("");
    // Pointers let the loop check these very objects; copies could have a different buffer state.
    const CCharString* const states[] = {&none, &terminatorOnly, &cleared, &truncated};
    for (const CCharString* state : states)
    {
        EXPECT_TRUE(state->IsEmpty());
        EXPECT_EQ(state->GetLength(), 0);
        EXPECT_TRUE(state->Equals(static_cast<const char*>(nullptr)));
        EXPECT_TRUE(state->Equals(""));
        EXPECT_TRUE(state->Equals(CCharString()));
        EXPECT_FALSE(state->Differs(""));
        EXPECT_STREQ(state->c_str(), "");
    }
}

TEST(CharStringTest, OrdersSetsBytewise)
{
    // The set sorts through the string's own ordering, so this checks that it works as a strict
    // order for standard containers and agrees with the unsigned byte order.
    const std::set<CCharString> names = {"b", "\xC3\xA9", "a", "B"};
    std::string joined;
    for (const CCharString& name : names)
        joined += std::string(name.c_str()) + "|";
    EXPECT_EQ(joined, "B|a|b|\xC3\xA9|");
}

TEST(CharStringTest, GetCharAtIsBoundedToTheText)
{
    // An index outside the text gives a pointer to a zero byte, not null, so callers may read
    // through the result without a check. INT_MAX would expose a bounds check that adds to the
    // index and overflows.
    const CCharString text("ab");
    const struct
    {
        int index;
        char expected;
    } kCases[] = {{0, 'a'}, {1, 'b'}, {2, 0}, {3, 0}, {-1, 0}, {INT_MAX, 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.index);
        // This has to be an ASSERT because the next line reads through the pointer.
        ASSERT_NE(text.GetCharAt(c.index), nullptr);
        EXPECT_EQ(*text.GetCharAt(c.index), c.expected);
    }
    // The index equal to the length gives the string's own terminator and not some separate zero
    // byte.
    EXPECT_EQ(text.GetCharAt(2), text.c_str() + 2);
    EXPECT_EQ(*CCharString().GetCharAt(0), 0);
}

TEST(CharStringTest, AppendEdgeCases)
{
    // Empty, null and negative-length sources all add nothing. Four bytes are in use, so any stray
    // growth would show as a capacity above 4.
    CCharString text("abc");
    text.Append("");
    text.Append(static_cast<const char*>(nullptr));
    text.Append(CCharString());
    text.Append("z", -1);
    EXPECT_STREQ(text.c_str(), "abc");
    EXPECT_EQ(text.GetCapacity(), 4);

    // On a string without a buffer, an empty text or a negative length leaves it without one, but
    // an explicit length of zero creates a buffer that holds just the terminator. The count goes
    // from 0 to 1 although the text stays empty.
    CCharString noBuffer;
    noBuffer.Append("");
    noBuffer.Append("z", -1);
    EXPECT_EQ(noBuffer.GetData(), nullptr);
    noBuffer.Append("z", 0);
    EXPECT_EQ(noBuffer.GetCount(), 1);
    ASSERT_NE(noBuffer.GetData(), nullptr);
    EXPECT_EQ(noBuffer.GetData()[0], 0);

    CCharString counted("ab");
    counted.Append("cdef", 2);
    EXPECT_STREQ(counted.c_str(), "abcd");
    // A zero byte inside the counted bytes ends the text, so the count stays right.
    counted.Append("x\0y", 3);
    EXPECT_STREQ(counted.c_str(), "abcdx");
    EXPECT_EQ(counted.GetLength(), 5);
}

TEST(CharStringTest, AppendsItsOwnText)
{
    // Source and target are the same object, so the source length has to be taken before the
    // append changes it.
    CCharString text("abc");
    text.Append(text);
    EXPECT_STREQ(text.c_str(), "abcabc");
    // The growth reallocates while the source still points into the old buffer.
    text.Append(text.c_str() + 3);
    EXPECT_STREQ(text.c_str(), "abcabcabc");
    // A counted append from its own start: the two bytes copied are "ab", and the text after them
    // must not follow.
    text.Append(text.c_str(), 2);
    EXPECT_STREQ(text.c_str(), "abcabcabcab");
}

TEST(CharStringTest, AssignsItsOwnText)
{
    CCharString text("hello world");
    // The new count of 6 is below two thirds of a buffer that held at least 12 bytes, so the
    // shrink replaces the buffer while the source still points into it. Freeing the old one before
    // copying would lose "world".
    text.Assign(text.c_str() + 6, true);
    EXPECT_STREQ(text.c_str(), "world");
    text = text.c_str() + 1;
    EXPECT_STREQ(text.c_str(), "orld");
    // Self-assignment must not release the text before it is copied.
    text = text;
    EXPECT_STREQ(text.c_str(), "orld");
    // Both bounds are inclusive: positions 1 and 2 of "orld" are 'r' and 'l'.
    text.AssignSubString(text, 1, 2);
    EXPECT_STREQ(text.c_str(), "rl");
}

TEST(CharStringTest, ClearWithoutShrinkKeepsCapacity)
{
    CCharString text("hello");
    // "hello" needs 6 bytes with its terminator, which falls in the step of 8.
    ASSERT_EQ(text.GetCapacity(), 8);
    text.Clear(false);
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_EQ(text.GetCapacity(), 8);
    // Duplicate returns an array that the caller owns, here released with delete[] by the
    // unique_ptr. For a cleared string that still has its buffer it is an empty text, not null.
    const std::unique_ptr<char[]> copy(text.Duplicate());
    EXPECT_EQ(copy[0], 0);
    double value = 9.0;
    // With a buffer present a failed parse still writes 0.0 over the old value. A string without a
    // buffer leaves the value alone, as ParsingWithoutBufferLeavesDoubleUnchanged shows.
    EXPECT_FALSE(text.ToDouble(&value));
    EXPECT_EQ(value, 0.0);
}

TEST(CharStringTest, AdoptDetachAndDuplicateMoveBuffers)
{
    char* const buffer = new char[10];
    std::strcpy(buffer, "abc");
    CCharString text;
    // The string owns the array from here on, so the test does not delete it. Count and capacity
    // come from the text, 3 characters plus the terminator, because the real size of 10 can't be
    // known from a pointer. The append below therefore has to grow past a recorded capacity of 4.
    text.Adopt(buffer);
    EXPECT_EQ(text.GetData(), buffer);
    EXPECT_EQ(text.GetCount(), 4);
    EXPECT_EQ(text.GetCapacity(), 4);
    text.Append("d");
    EXPECT_STREQ(text.c_str(), "abcd");

    const std::unique_ptr<char[]> copy(text.Duplicate());
    EXPECT_STREQ(copy.get(), "abcd");
    EXPECT_NE(copy.get(), text.GetData());

    const char* const ownBuffer = text.GetData();
    // Detach hands over the very buffer without copying, and the caller must free it. The string
    // is left as if it had never had one, so it won't free the same memory again.
    const std::unique_ptr<char[]> detached(text.Detach());
    EXPECT_EQ(detached.get(), ownBuffer);
    EXPECT_EQ(text.GetData(), nullptr);
    EXPECT_EQ(text.GetCount(), 0);
    EXPECT_EQ(text.GetCapacity(), 0);
    EXPECT_EQ(CCharString().Detach(), nullptr);

    // Gives the string a text to lose: adopting null drops it and leaves no buffer.
    text.Assign("xyz");
    text.Adopt(nullptr);
    EXPECT_EQ(text.GetData(), nullptr);
    EXPECT_EQ(text.GetCount(), 0);
}

TEST(CharStringTest, BufferConstructorAdoptsOrCopies)
{
    char* const adopted = new char[4];
    std::strcpy(adopted, "abc");
    // With true the string takes over the array and frees it, so there is no delete in this test.
    const CCharString owner(adopted, true);
    EXPECT_EQ(owner.GetData(), adopted);

    // This array lives on the stack, so taking it over would end in freeing memory that did not
    // come from new. With false the string must make its own copy.
    char copied[] = "abc";
    const CCharString copy(copied, false);
    EXPECT_NE(copy.GetData(), copied);
    EXPECT_STREQ(copy.c_str(), "abc");
}

TEST(CharStringTest, ReserveKeepsTextAndGivesBuffer)
{
    CCharString empty;
    // The argument counts characters without the terminator, hence at least 51 bytes. The new
    // buffer gets a terminator at once, which is why the count becomes 1 and the text reads as
    // empty.
    empty.Reserve(50);
    EXPECT_GE(empty.GetCapacity(), 51);
    EXPECT_EQ(empty.GetCount(), 1);
    ASSERT_NE(empty.GetData(), nullptr);
    EXPECT_STREQ(empty.c_str(), "");

    CCharString text("hello");
    text.Reserve(100);
    EXPECT_GE(text.GetCapacity(), 101);
    EXPECT_STREQ(text.c_str(), "hello");

    // Reserving less than the text holds, with shrinking allowed, must not cut the text.
    CCharString longText = MakeGrownText(40);
    longText.Reserve(2, true);
    EXPECT_EQ(longText.GetLength(), 40);
    EXPECT_EQ(longText.c_str(), std::string(40, 'x'));
}

TEST(CharStringTest, ToLowerChangesAsciiLettersOnly)
{
    // "\xC3\x84" is an upper-case letter in UTF-8 and must stay as it is. Changing single bytes
    // above the ASCII range could break the encoding.
    CCharString text("AbC-xYz \xC3\x84\xC3\xA9 Z");
    text.ToLower();
    EXPECT_STREQ(text.c_str(), "abc-xyz \xC3\x84\xC3\xA9 z");
    CCharString empty;
    empty.ToLower();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(CharStringTest, SearchesBytes)
{
    const CCharString text("abcabc");
    // The start position itself is searched in both directions. A start of -1 means the beginning
    // for the forward search and the end for the backward one; a start past the end, such as 7,
    // finds nothing forward but still searches backward from the end. The terminator counts as a
    // character here, so looking for 0 finds position 6, the length.
    const struct
    {
        char c;
        int start;
        int forward;
        int backward;
    } kChars[] = {
        {'b', 0, 1, -1}, {'b', 2, 4, 1}, {'b', -1, 1, 4}, {'z', 0, -1, -1},
        {0, 0, 6, -1},   {0, -1, 6, 6},  {'a', 7, -1, 3}, {'c', 5, 5, 5},
    };
    for (const auto& c : kChars)
    {
        SCOPED_TRACE(testing::Message() << c.c << " from " << c.start);
        EXPECT_EQ(text.FindChar(c.c, c.start), c.forward);
        EXPECT_EQ(text.ReverseFindChar(c.c, c.start), c.backward);
    }

    // An empty pattern matches at its start position, while a null one is not found. A negative
    // start is taken as 0, so "ca" from -4 is found at 2.
    const struct
    {
        const char* pattern;
        int start;
        int expected;
    } kPatterns[] = {
        {"bc", 0, 1}, {"bc", 2, 4},     {"bc", 5, -1},      {"x", 0, -1},  {"abc", 6, -1},
        {"", 2, 2},   {nullptr, 0, -1}, {"abcabcx", 0, -1}, {"ca", -4, 2},
    };
    for (const auto& c : kPatterns)
    {
        SCOPED_TRACE(testing::Message() << (c.pattern ? c.pattern : "null") << " from " << c.start);
        EXPECT_EQ(text.Find(c.pattern, c.start), c.expected);
    }

    const CCharString ab("ab");
    EXPECT_EQ(ab.FindChar(0, 0), 2);
    EXPECT_EQ(ab.Find("b", 2), -1);
    // Without a buffer the terminator is still found at 0, but an empty pattern is not found,
    // unlike in a string that has text.
    EXPECT_EQ(CCharString().FindChar(0, 0), 0);
    EXPECT_EQ(CCharString().Find("", 0), -1);
}

TEST(CharStringTest, CountsNonOverlappingOccurrences)
{
    // The search goes on after the end of a match: in "aaa" the match at 0 leaves a single 'a', so
    // the count is 1 and not 2. An empty pattern would match without moving on, so it counts as
    // zero.
    const struct
    {
        const char* text;
        const char* pattern;
        int expected;
    } kCases[] = {
        {"aaaa", "aa", 2},   {"aaa", "aa", 1}, {"abcabc", "bc", 2}, {"abc", "", 0},
        {"abc", nullptr, 0}, {"", "a", 0},     {"abc", "abcd", 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " / " << (c.pattern ? c.pattern : "null"));
        EXPECT_EQ(CCharString(c.text).CountOccurrences(c.pattern), c.expected);
    }
}

TEST(CharStringTest, ReplacesAllOccurrences)
{
    // Replacement text is not searched again, otherwise "ab" to "abab" would not end. In "aaa" the
    // last 'a' is left over and gives "ba". A null replacement deletes the match like an empty
    // one, and a null or empty pattern changes nothing.
    const struct
    {
        const char* text;
        const char* pattern;
        const char* replacement;
        int replaced;
        const char* expected;
    } kCases[] = {
        {"aaaa", "aa", "b", 2, "bb"},          {"aaa", "aa", "b", 1, "ba"},
        {"a.b.c", ".", "::", 2, "a::b::c"},    {"hello world", "o", "0", 2, "hell0 w0rld"},
        {"abab", "ab", "abab", 2, "abababab"}, {"xay", "x", "", 1, "ay"},
        {"abc", "z", "y", 0, "abc"},           {"abc", "", "y", 0, "abc"},
        {"abc", nullptr, "y", 0, "abc"},       {"abc", "c", nullptr, 1, "ab"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " / " << (c.pattern ? c.pattern : "null"));
        CCharString text(c.text);
        EXPECT_EQ(text.ReplaceAll(c.pattern, c.replacement), c.replaced);
        EXPECT_STREQ(text.c_str(), c.expected);
        EXPECT_EQ(text.GetCount(), static_cast<int>(std::strlen(c.expected)) + 1);
        // A replacement leaves a buffer of exactly the needed size instead of a growth step:
        // "aaaa" to "bb" has a count and a capacity of 3. Without a match this rule does not
        // apply.
        if (c.replaced > 0)
        {
            EXPECT_EQ(text.GetCapacity(), text.GetCount());
        }
    }
}

TEST(CharStringTest, ReplacingEverythingReleasesTheBuffer)
{
    // An empty result gives up the buffer altogether, unlike Truncate to zero, which keeps at
    // least the smallest one.
    CCharString text("ggg");
    EXPECT_EQ(text.ReplaceAll("g", ""), 3);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(text.GetData(), nullptr);
    EXPECT_EQ(text.GetCount(), 0);
    EXPECT_EQ(text.GetCapacity(), 0);
}

TEST(CharStringTest, InsertsBeforePosition)
{
    // Valid positions run from 0 to the length, where the insert acts as an append. Position 4 is
    // past the terminator of "abc" and, like -1, leaves the text unchanged instead of being moved
    // to the nearest end.
    const struct
    {
        const char* insert;
        int position;
        const char* expected;
    } kCases[] = {
        {"X", 0, "Xabc"}, {"X", 1, "aXbc"},    {"XY", 3, "abcXY"}, {"X", 4, "abc"},
        {"X", -1, "abc"}, {nullptr, 1, "abc"}, {"", 1, "abc"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << (c.insert ? c.insert : "null") << " at " << c.position);
        CCharString text("abc");
        text.Insert(c.insert, c.position);
        EXPECT_STREQ(text.c_str(), c.expected);
        EXPECT_EQ(text.GetLength(), static_cast<int>(std::strlen(c.expected)));
    }

    CCharString empty;
    empty.Insert("hi", 0);
    EXPECT_STREQ(empty.c_str(), "hi");

    // The result needs 7 bytes and "abc" has 4, so the buffer is replaced while the inserted text
    // still points into the old one. The result is "a", then "abc", then "bc".
    CCharString self("abc");
    self.Insert(self.c_str(), 1);
    EXPECT_STREQ(self.c_str(), "aabcbc");
}

TEST(CharStringTest, TakesSubStringsAndLeftParts)
{
    const CCharString source("abc");
    // The range includes its last position, so 0 to 0 is one character. An end of -1 means the
    // rest of the text, an end past the text is cut to it, and a negative start becomes 0. A start
    // past the text or after the end gives an empty string.
    const struct
    {
        int from;
        int to;
        const char* expected;
    } kRanges[] = {
        {1, -1, "bc"}, {3, 5, ""},    {0, 0, "a"},  {0, 1, "ab"},
        {2, 1, ""},    {1, 10, "bc"}, {-2, 0, "a"}, {0, -1, "abc"},
    };
    for (const auto& c : kRanges)
    {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        // The old text is longer than any expected result, so leftovers or a stale count would
        // show.
        CCharString part("previous");
        part.AssignSubString(source, c.from, c.to);
        EXPECT_STREQ(part.c_str(), c.expected);
        EXPECT_EQ(part.GetLength(), static_cast<int>(std::strlen(c.expected)));
    }

    const struct
    {
        int n;
        const char* expected;
    } kLefts[] = {{10, "abc"}, {3, "abc"}, {2, "ab"}, {0, ""}, {-1, ""}};
    for (const auto& c : kLefts)
    {
        SCOPED_TRACE(c.n);
        CCharString left("previous");
        left.AssignLeft(source, c.n);
        EXPECT_STREQ(left.c_str(), c.expected);
        EXPECT_EQ(left.GetLength(), static_cast<int>(std::strlen(c.expected)));
    }
}

TEST(CharStringTest, GetSubStringKeepsCapacityOfOutput)
{
    const CCharString source("hello world");
    CCharString out;
    // The three bytes of "wo" are far below two thirds of the reserved buffer, so an unchanged
    // capacity proves that the output is filled without shrinking. A caller can then reuse one
    // output string without new allocations.
    out.Reserve(40);
    const int capacity = out.GetCapacity();
    source.GetSubString(6, 7, out);
    EXPECT_STREQ(out.c_str(), "wo");
    EXPECT_EQ(out.GetCapacity(), capacity);
}

TEST(CharStringTest, FormatGrowsToFitAnyText)
{
    const size_t kLengths[] = {0, 1, 49, 50, 254, 255, 256, 257, 5000};
    for (const size_t length : kLengths)
    {
        SCOPED_TRACE(length);
        const std::string argument(length, 'f');
        CCharString text;
        text.Reserve(4);
        EXPECT_TRUE(text.Format("<%s>", argument.c_str()));
        EXPECT_EQ(text.c_str(), "<" + argument + ">");
        // The two brackets and the terminator add 3 to the argument's length.
        EXPECT_EQ(text.GetCount(), static_cast<int>(length) + 3);
        EXPECT_GE(text.GetCapacity(), text.GetCount());
    }
}

TEST(CharStringTest, FormatWritesIntoReservedBuffer)
{
    CCharString text;
    text.Reserve(50);
    // The result takes 10 bytes and fits the reserve, so formatting must keep this same buffer.
    // Comparing the address also catches a reallocation to an equal capacity.
    const char* const buffer = text.GetData();
    const int capacity = text.GetCapacity();
    EXPECT_TRUE(text.Format("%d-%s-%.2f", 42, "x", 1.5));
    EXPECT_STREQ(text.c_str(), "42-x-1.50");
    EXPECT_EQ(text.GetData(), buffer);
    EXPECT_EQ(text.GetCapacity(), capacity);
}

TEST(CharStringTest, FormatReadsArgumentsFromItsOwnText)
{
    CCharString text("abc");
    // The arguments point into the buffer that receives the result. Writing there directly would
    // overwrite them while they are still being read, so the output has to be built elsewhere
    // first.
    EXPECT_TRUE(text.Format("%s%s", text.c_str(), text.c_str()));
    EXPECT_STREQ(text.c_str(), "abcabc");
    // Repeats the check with a text of 300 characters, so that the long path through Format is
    // covered for aliased arguments too.
    const std::string longPart(300, 'q');
    text.Assign(longPart.c_str());
    EXPECT_TRUE(text.Format("%s!", text.c_str()));
    EXPECT_EQ(text.c_str(), longPart + "!");
}

TEST(CharStringTest, FormatKeepsCountRightWithZeroByte)
{
    CCharString text;
    // The format produces three bytes, 'a', zero and 'b', but the text ends at the zero. The
    // length must come from the terminator and not from the number of bytes formatted.
    EXPECT_TRUE(text.Format("a%cb", 0));
    EXPECT_STREQ(text.c_str(), "a");
    EXPECT_EQ(text.GetLength(), 1);
}

TEST(CharStringTest, ParsesLeadingNumbers)
{
    // Parsing stops at the first character that does not fit, so "12abc" succeeds with 12, and the
    // comma in "1,5" ends the number at 1.
    const struct
    {
        const char* text;
        bool parsed;
        double value;
    } kDoubles[] = {
        {"1.5", true, 1.5},  {"12abc", true, 12.0}, {" -2.5e3", true, -2500.0}, {"1,5", true, 1.0},
        {"abc", false, 0.0}, {"", false, 0.0},      {".", false, 0.0},
    };
    for (const auto& c : kDoubles)
    {
        SCOPED_TRACE(c.text);
        // Starting from 9 shows that a failed parse writes zero instead of leaving the variable
        // alone.
        double value = 9.0;
        EXPECT_EQ(CCharString(c.text).ToDouble(&value), c.parsed);
        EXPECT_EQ(value, c.value);
    }

    // Base 0 takes the base from the prefix, so "0x1A" gives 26. Numbers outside the range of int
    // are limited to its ends and still count as parsed; merely cutting 99999999999 to 32 bits
    // would give 1215752191.
    const struct
    {
        const char* text;
        int base;
        bool parsed;
        int value;
    } kInts[] = {
        {"42", 10, true, 42},
        {"-7", 10, true, -7},
        {"12abc", 10, true, 12},
        {"ff", 16, true, 255},
        {"0x1A", 0, true, 26},
        {"abc", 10, false, 0},
        {"", 10, false, 0},
        {"99999999999", 10, true, INT_MAX},
        {"-99999999999", 10, true, INT_MIN},
    };
    for (const auto& c : kInts)
    {
        SCOPED_TRACE(c.text);
        int value = 9;
        EXPECT_EQ(CCharString(c.text).ToInt(&value, c.base), c.parsed);
        EXPECT_EQ(value, c.value);
    }
}

TEST(CharStringTest, ParsingWithoutBufferLeavesDoubleUnchanged)
{
    double value = 9.0;
    EXPECT_FALSE(CCharString().ToDouble(&value));
    EXPECT_EQ(value, 9.0);
}

TEST(CharStringTest, CopiesAreIndependent)
{
    const CCharString empty;
    const CCharString emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetData(), nullptr);

    CCharString original("abc");
    CCharString copy(original);
    EXPECT_NE(copy.GetData(), original.GetData());
    // Changing the copy would show up in the original if the two shared a buffer.
    copy.Append("d");
    EXPECT_STREQ(original.c_str(), "abc");

    copy = original;
    EXPECT_STREQ(copy.c_str(), "abc");
    copy = static_cast<const char*>(nullptr);
    EXPECT_EQ(copy.GetData(), nullptr);
    EXPECT_EQ(copy.GetCount(), 0);

    // The move leaves the source without a buffer but still usable: its c_str gives an empty text.
    CCharString moved(std::move(original));
    EXPECT_STREQ(moved.c_str(), "abc");
    EXPECT_EQ(original.GetData(), nullptr);
    EXPECT_STREQ(original.c_str(), "");
}

TEST(CharStringTest, VectorOfStringsKeepsTextsAcrossGrowth)
{
    TDynamicVector<CCharString> names(2);
    names[0] = "in";
    names[1] = "out";
    // Growing from 2 to 20 elements must carry the first two strings over with buffers they still
    // own, and the added elements must start as empty strings.
    names.SetCount(20, false);
    EXPECT_STREQ(names[0].c_str(), "in");
    EXPECT_STREQ(names[1].c_str(), "out");
    EXPECT_TRUE(names[19].IsEmpty());
    TDynamicVector<CCharString> copy;
    // Copying the vector has to copy each string's text; copying just the pointers would let the
    // append below reach into the copy.
    copy = names;
    names[1].Append("put");
    EXPECT_STREQ(copy[1].c_str(), "out");
}

} // namespace
} // namespace Mirren::Core
