// Id sets of skin models: prefixes, index-free ids of collection items, wildcard patterns, and the
// walk over the entries with a prefix replaced.
#include "Mirren/AppEngine/SkinModelExposure.h"

#include "Mirren/Core/Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// The texts Enumerate hands over, sorted (ids come in no particular order).
class CCollector final : public Core::TIArgCommand<const char*>
{
public:
    // Copies the text into a string, so the collected entries stay valid whatever becomes of the
    // pointer after the call.
    void Execute(const char* text) override { texts.emplace_back(text); }

    // Sorts a copy, because the order test below reads texts by index and needs the order of
    // arrival kept.
    [[nodiscard]] std::vector<std::string> Sorted() const
    {
        std::vector<std::string> sorted = texts;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    std::vector<std::string> texts;
};

// Each row gets a fresh set, so no entry of one row can make an id of another row exposed.
TEST(SkinModelExposureTest, MembershipByTable)
{
    const struct
    {
        const char* name;
        // Handed to the constructor. With true, adding "a.b[2].c" also enters "a", "a.b" and
        // "a.b[2]"; with false only the text itself becomes a member.
        bool isAddingPrefixes;
        std::initializer_list<const char*> added;
        std::initializer_list<const char*> members;
        // Near misses that must stay out, such as "guix" for "gui.*", where the dot is part of the
        // pattern.
        std::initializer_list<const char*> others;
    } kCases[] = {
        {"prefixes of an indexed id", true, {"a.b[2].c"}, {"a", "a.b[2]", "a.b[2].c", "a.b"},
         {"a.b[7].c", "a.b[2].d", "b", "a.b.c"}},
        {"an index wildcard covers every index", true, {"a.b[*].c"},
         {"a.b[7].c", "a.b[12].c", "a.b[].c", "a", "a.b"}, {"a.b[7].d"}},
        {"an index-free entry", true, {"voices[].gain"}, {"voices[3].gain"}, {"voices[3].pan"}},
        {"any run after a dot", true, {"gui.*"}, {"gui.x", "gui.xy", "gui.", "gui"},
         {"guix", "other"}},
        {"one character after a dot", true, {"gui.?"}, {"gui.x"}, {"gui.xy", "gui."}},
        {"patterns are case-sensitive", true, {"Gain*"}, {"Gain1"}, {"gain1"}},
        {"every id", false, {"*"}, {"gain", "a.b[3].c", ""}, {}},
        {"an unmatched bracket compares the id as it is", true, {"a[3"}, {"a[3"}, {"a[", "a[4"}},
        {"an unmatched bracket after a matched one", true, {"a[].b[3"}, {"a[1].b[3"},
         {"a[1].b[4"}},
        {"without prefixes only the text itself", false, {"a.b[2].c"}, {"a.b[2].c"},
         {"a", "a.b", "a.b[2]"}},
        {"ids are exact", true, {"gain"}, {"gain"}, {"Gain", "gain1", "gai"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSkinModelExposure set(c.isAddingPrefixes);
        for (const char* const text : c.added)
            set.Add(text);
        for (const char* const id : c.members)
            EXPECT_TRUE(set.IsExposed(id)) << id;
        for (const char* const id : c.others)
            EXPECT_FALSE(set.IsExposed(id)) << id;
    }
}

// With prefix "m" and replacement "r", "m.a.b" comes out as "r.a.b" and "m.*" as "r.*". "m" itself
// and "mx.a" stay as they are, since neither continues with a dot after "m". A null or empty
// replacement drops the dot too, so "m.a" becomes "a".
TEST(SkinModelExposureTest, EnumerateReplacesAPrefixOnlyWhereAnEntryLiesUnderIt)
{
    const struct
    {
        const char* name;
        const char* prefix;
        const char* replacement;
        // Listed in byte order to match Sorted: '*' sorts before the letters, so "m.*" precedes
        // "m.a".
        std::vector<std::string> expected;
    } kCases[] = {
        {"no prefix", nullptr, nullptr, {"m", "m.*", "m.a", "m.a.b", "mx.a", "z"}},
        {"empty prefix", "", "r", {"m", "m.*", "m.a", "m.a.b", "mx.a", "z"}},
        {"prefix replaced", "m", "r", {"m", "mx.a", "r.*", "r.a", "r.a.b", "z"}},
        {"prefix removed", "m", nullptr, {"*", "a", "a.b", "m", "mx.a", "z"}},
        {"prefix removed by an empty replacement", "m", "", {"*", "a", "a.b", "m", "mx.a", "z"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Prefixes are off, otherwise "mx.a" would also enter "mx" and the expected lists would
        // grow.
        CSkinModelExposure set(false);
        for (const char* const text : {"m.a.b", "m.a", "m", "mx.a", "z", "m.*"})
            set.Add(text);
        CCollector collector;
        set.Enumerate(collector, c.prefix, c.replacement);
        EXPECT_EQ(collector.Sorted(), c.expected);
    }
}

TEST(SkinModelExposureTest, EnumerateHandsEachEntryOnceAndPatternsLastInByteOrder)
{
    CSkinModelExposure set(true);
    set.Add("b.?");
    set.Add("a.x");
    set.Add("a.*");
    set.Add("a.x");
    CCollector collector;
    set.Enumerate(collector, nullptr, nullptr);
    // "a.x" and "a.*" both bring in "a", and "b.?" brings in "b". The second "a.x" adds nothing,
    // which leaves three plain ids and two patterns.
    ASSERT_EQ(collector.texts.size(), 5u) << "a, a.x, b, then the two patterns";
    // "b.?" was added first, yet "a.*" comes before it. Only the patterns are checked by position,
    // because the plain ids ahead of them have no fixed order.
    EXPECT_EQ(collector.texts[3], "a.*");
    EXPECT_EQ(collector.texts[4], "b.?");
}

TEST(SkinModelExposureTest, ClearEmptiesTheSetAndKeepsAddingPrefixes)
{
    CSkinModelExposure set(true);
    set.Add("a.b");
    set.Add("gui.*");
    set.Clear();
    // One plain id and one pattern are looked up, so a Clear that emptied only one kind of entry
    // would be noticed.
    EXPECT_FALSE(set.IsExposed("a.b"));
    EXPECT_FALSE(set.IsExposed("gui.x"));
    set.Add("c.d");
    // "c" is a member only as a prefix of "c.d", which shows that the constructor's flag outlived
    // the Clear.
    EXPECT_TRUE(set.IsExposed("c"));
}

} // namespace
} // namespace Mirren::AppEngine
