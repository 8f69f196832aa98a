// The attribute set: storage rules, walks, copies, typed reading of values, prefixed copies and
// the expansion of delimited variables.
#include "Mirren/Containers/NamedAttributes.h"

#include "Mirren/Core/CharString.h"

#include "tests/Mirren/Core/CommaLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Mirren::Containers
{
namespace
{

using Core::CColor;
using NameValue = std::pair<std::string, std::optional<std::string>>;

// A std::string can't be built from a null pointer, so null becomes nullopt. That keeps "no value"
// apart from an empty text in every comparison made through Walk and Content.
std::optional<std::string> ToOptional(const char* text)
{
    return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}

// The pairs the two walks visit, in their order.
std::vector<NameValue> Walk(const IConstNamedAttributes& attributes)
{
    // Names and values are copied into strings, so the result stays usable after the set is
    // changed or cleared.
    std::vector<NameValue> pairs;
    ForEachAttribute(attributes, [&pairs](const char* name, const char* value)
                     { pairs.emplace_back(name, ToOptional(value)); });
    return pairs;
}

// The content as a sorted map, for comparing sets whatever their walk order.
std::map<std::string, std::optional<std::string>> Content(const IConstNamedAttributes& attributes)
{
    // Building the map keeps one pair per name, so a name walked twice would not show here; the
    // tests that care check GetCount or the walk itself as well.
    const std::vector<NameValue> pairs = Walk(attributes);
    return {pairs.begin(), pairs.end()};
}

TEST(NamedAttributesTest, SettingANameAgainReplacesItsValue)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", "1");
    attributes.SetValue("a", "2");
    // The second set must find the existing entry: a count of 2 would mean that a duplicate was
    // added behind the first one.
    EXPECT_EQ(attributes.GetCount(), 1);
    EXPECT_STREQ(attributes.GetValue("a"), "2");
    EXPECT_EQ(attributes.GetValue("A"), nullptr); // names are case-sensitive
}

TEST(NamedAttributesTest, NullAndEmptyNamesAreNeverStored)
{
    CNamedAttributes attributes;
    attributes.SetValue("", "x");
    attributes.SetValue(nullptr, "x");
    EXPECT_EQ(attributes.GetCount(), 0);
    EXPECT_EQ(attributes.GetValue(""), nullptr);
    EXPECT_EQ(attributes.GetValue(nullptr), nullptr);

    // With one real entry in place, removing null, empty or unknown names must neither fail nor
    // take that entry away.
    attributes.SetValue("kept", "1");
    attributes.RemoveValue(nullptr);
    attributes.RemoveValue("");
    attributes.RemoveValue("absent");
    EXPECT_EQ(attributes.GetCount(), 1);
}

TEST(NamedAttributesTest, SetKeepsItsOwnCopies)
{
    char name[] = "gain";
    char value[] = "0.5";
    CNamedAttributes attributes;
    attributes.SetValue(name, value);
    // Both buffers change after the call. A set that had kept the pointers would now hold "Xain"
    // with "9.5", and the lookup of "gain" would miss.
    name[0] = 'X';
    value[0] = '9';
    EXPECT_STREQ(attributes.GetValue("gain"), "0.5");
}

TEST(NamedAttributesTest, AValueMayBeATextOfTheSetItself)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", "first");
    // The argument points into the text that this very call replaces, so the set must take its
    // copy before it lets the old value go.
    attributes.SetValue("a", attributes.GetValue("a"));
    // Here the argument belongs to another entry, and must survive whatever room is made for the
    // new name "b".
    attributes.SetValue("b", attributes.GetValue("a"));
    EXPECT_STREQ(attributes.GetValue("a"), "first");
    EXPECT_STREQ(attributes.GetValue("b"), "first");
}

TEST(NamedAttributesTest, AnAttributeMayHaveNoValue)
{
    CNamedAttributes attributes;
    attributes.SetValue("flag", nullptr);
    attributes.SetValue("text", "");
    // GetValue gives null both for an absent name and for a name without value, so the count and
    // the content below are what prove that "flag" is stored.
    EXPECT_EQ(attributes.GetCount(), 2);
    EXPECT_EQ(attributes.GetValue("flag"), nullptr);
    EXPECT_STREQ(attributes.GetValue("text"), "");
    EXPECT_EQ(Content(attributes), (std::map<std::string, std::optional<std::string>>{
                                       {"flag", std::nullopt}, {"text", ""}}));

    // An entry can lose its value and gain one without being removed: the count is still 2 after
    // both changes.
    attributes.SetValue("text", nullptr);
    EXPECT_EQ(attributes.GetValue("text"), nullptr);
    attributes.SetValue("flag", "on");
    EXPECT_STREQ(attributes.GetValue("flag"), "on");
    EXPECT_EQ(attributes.GetCount(), 2);
}

TEST(NamedAttributesTest, RemoveAndClear)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", "1");
    attributes.SetValue("b", "2");
    attributes.RemoveValue("a");
    EXPECT_EQ(attributes.GetValue("a"), nullptr);
    EXPECT_STREQ(attributes.GetValue("b"), "2");
    EXPECT_EQ(attributes.GetCount(), 1);

    attributes.Clear();
    EXPECT_EQ(attributes.GetCount(), 0);
    EXPECT_EQ(attributes.GetValue("b"), nullptr);
    EXPECT_TRUE(Walk(attributes).empty());
    // Clearing leaves a set that can be filled again, and the old "2" must not show through.
    attributes.SetValue("b", "3");
    EXPECT_STREQ(attributes.GetValue("b"), "3");
}

TEST(NamedAttributesTest, NamesAndValuesWalksVisitTheSamePairsInStep)
{
    // Enough attributes to make the map grow several times.
    constexpr int kAttributeCount = 200;
    CNamedAttributes attributes;
    for (int i = 0; i < kAttributeCount; ++i)
        attributes.SetValue(("name" + std::to_string(i)).c_str(), std::to_string(i * 3).c_str());

    // The caller owns the iterators that the Create methods return, hence the unique_ptr around
    // each.
    const std::unique_ptr<IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    const std::unique_ptr<IConstValueIterator<const char*>> values(
        attributes.CreateValuesIterator());
    std::map<std::string, std::string> visited;
    // Only the names walk ends the loop. The check inside catches a values walk that is too short,
    // the one after the loop a walk that is too long.
    for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next())
    {
        ASSERT_FALSE(values->IsDone());
        // Looking the name up gives an independent answer: if the walks were out of step by one,
        // name7 would come with 18 or 24 instead of 21.
        EXPECT_STREQ(values->GetCurrent(), attributes.GetValue(names->GetCurrent()));
        // emplace does not overwrite, so a name visited twice in place of another leaves fewer
        // than 200 entries and fails the size check below.
        visited.emplace(names->GetCurrent(), values->GetCurrent());
    }
    EXPECT_TRUE(values->IsDone());
    ASSERT_EQ(visited.size(), static_cast<size_t>(kAttributeCount));
    // The values are three times the index, so name7 holds 7 * 3 = 21 and can't be confused with
    // the number in its name.
    EXPECT_EQ(visited["name7"], "21");

    // Past the end the walk stays there; First starts again.
    names->Next();
    EXPECT_TRUE(names->IsDone());
    names->First();
    EXPECT_FALSE(names->IsDone());
    names->MoveToEnd();
    EXPECT_TRUE(names->IsDone());
}

// A long run of sets, replacements (shorter, longer, none, a piece of the value itself) and
// removals, across the sizes a set looks names up in one by one and those it indexes, checked
// against a plain map after every step; the walk goes in the order the names were first set.
TEST(NamedAttributesTest, EveryStepAgreesWithAPlainMapAtEverySize)
{
    CNamedAttributes attributes;
    // The model holds the expected values and order the expected walk; each action below must
    // update both, or the checks at the end of the step compare against stale data.
    std::map<std::string, std::optional<std::string>> model;
    std::vector<std::string> order;
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range)
    {
        // The fixed seed and the wrapping 32-bit arithmetic make the run repeatable, so a failing
        // step number can be reached again.
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so they are shifted out
        // before the remainder is taken. The range must not be zero.
        return (seed >> 8) % range;
    };
    for (int step = 0; step < 4000; ++step)
    {
        // Names from a pool that the run fills and empties again, so the set crosses the size
        // where it starts indexing many times.
        const uint32_t poolSize = step < 2000 ? 4 + static_cast<uint32_t>(step) / 40 : 60;
        // The pool grows by one name every 40 steps: n0 to n3 at first, 4 + 49 = 53 names at step
        // 1999, then 60. It never shrinks, so the names set earlier stay within the range probed
        // below.
        const std::string name = "n" + std::to_string(next(poolSize));
        const uint32_t action = next(10);
        // Two actions in ten remove, one sets no value, one sets a piece of the present value, and
        // the others set a new text. Action 3 also falls through to a new text when the name is
        // absent or has no value.
        if (action < 2)
        {
            attributes.RemoveValue(name.c_str());
            // erase tells whether the name was there; only then does order contain it, and erasing
            // at the end iterator would be undefined. A name that is removed and set again later
            // goes to the end of the order.
            if (model.erase(name) > 0)
                order.erase(std::find(order.begin(), order.end(), name));
        }
        else if (action == 2)
        {
            attributes.SetValue(name.c_str(), nullptr);
            // This must come before the assignment, since model[name] inserts the name and the
            // count would then be 1 in any case.
            if (model.count(name) == 0)
                order.push_back(name);
            model[name] = std::nullopt;
        }
        else if (action == 3 && attributes.GetValue(name.c_str()) != nullptr)
        {
            // The tail of its own value.
            const char* own = attributes.GetValue(name.c_str());
            // The expected tail is copied before the set, because own may no longer be readable
            // once its value is replaced. For "aaaaa" the offset is 5 / 2 = 2 and the tail is
            // "aaa".
            const std::string tail = std::string(own).substr(std::string(own).size() / 2);
            // The argument points into the middle of the value being replaced, so source and
            // destination may overlap. The name is already present, so order needs no change.
            attributes.SetValue(name.c_str(), own + std::string(own).size() / 2);
            model[name] = tail;
        }
        else
        {
            // Lengths run from 0 to 39, so empty texts occur too, and a replacement can be shorter
            // or longer than the value before it.
            const std::string value(next(40), static_cast<char>('a' + next(26)));
            attributes.SetValue(name.c_str(), value.c_str());
            if (model.count(name) == 0)
                order.push_back(name);
            model[name] = value;
        }
        ASSERT_EQ(attributes.GetCount(), static_cast<int32_t>(model.size())) << "step " << step;
        // All names of the pool are looked up, not just the one touched, so that a removal or an
        // index rebuild that loses some other entry is caught at the step where it happens.
        for (uint32_t index = 0; index < poolSize; ++index)
        {
            const std::string probe = "n" + std::to_string(index);
            const auto found = model.find(probe);
            // An absent name and a name without value both expect nullopt here, as GetValue can't
            // tell them apart; the count above and the walk below do.
            const std::optional<std::string> expected =
                found == model.end() ? std::nullopt : found->second;
            ASSERT_EQ(ToOptional(attributes.GetValue(probe.c_str())), expected)
                << "step " << step << ", " << probe;
        }
        const std::vector<NameValue> walked = Walk(attributes);
        // The sizes must agree before the loop indexes both vectors.
        ASSERT_EQ(walked.size(), order.size());
        for (size_t index = 0; index < order.size(); ++index)
            ASSERT_EQ(walked[index].first, order[index]) << "step " << step;
    }
    const CNamedAttributes copy(attributes);
    // The walks are compared as sequences, so the copy must keep the order of the names as well as
    // the values.
    EXPECT_EQ(Walk(copy), Walk(attributes));
}

// A walk hands out names that stay valid while their own values are set through them, as the
// expansion of a set's own variables does.
TEST(NamedAttributesTest, ANameHandedOutOutlivesItsValuesReplacement)
{
    CNamedAttributes attributes;
    for (int index = 0; index < 20; ++index)
        attributes.SetValue(("name" + std::to_string(index)).c_str(), "v");
    std::vector<std::string> seen;
    // The callback changes the set during its own walk, but only replaces values of names already
    // there; it neither adds nor removes an entry.
    ForEachAttribute(attributes,
                     [&attributes, &seen](const char* name, const char*)
                     {
                         // The value grows from one character to 100 and then shrinks to five, and
                         // name is read again after each change. It would dangle if replacing a
                         // value moved the text of its name.
                         attributes.SetValue(name, std::string(100, 'x').c_str());
                         attributes.SetValue(name, "short");
                         seen.emplace_back(name);
                     });
    // Twenty visits with the first and last names in place show that replacing a value neither
    // ends the walk early nor moves the entry.
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_EQ(seen.front(), "name0");
    EXPECT_EQ(seen.back(), "name19");
    EXPECT_STREQ(attributes.GetValue("name19"), "short");
}

TEST(NamedAttributesTest, WalksOfAnEmptySetAreDone)
{
    const CNamedAttributes attributes;
    const std::unique_ptr<IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    // First on an empty set is already at the end, so a loop has to ask IsDone before it reads the
    // current item.
    names->First();
    EXPECT_TRUE(names->IsDone());
}

TEST(NamedAttributesTest, CopiesAreDeepAndReplaceTheTarget)
{
    CNamedAttributes source;
    source.SetValue("a", "1");
    source.SetValue("none", nullptr);

    CNamedAttributes copy(source);
    // Through the interface reference the next line can't use the copy constructor, so it
    // exercises the constructor that takes any readable set.
    const IConstNamedAttributes& readView = source;
    CNamedAttributes fromView(readView);
    CNamedAttributes assigned;
    // The leftover entry must be gone after the assignment: copying replaces the content and does
    // not merge into it.
    assigned.SetValue("old", "x");
    assigned = source;
    CNamedAttributes copiedFrom;
    copiedFrom.SetValue("old", "x");
    copiedFrom.CopyFrom(source);

    // The source changes after all four copies are made; a copy that shared its texts would now
    // show "changed".
    source.SetValue("a", "changed");
    const std::map<std::string, std::optional<std::string>> expected = {{"a", "1"},
                                                                        {"none", std::nullopt}};
    EXPECT_EQ(Content(copy), expected);
    EXPECT_EQ(Content(fromView), expected);
    EXPECT_EQ(Content(assigned), expected);
    EXPECT_EQ(Content(copiedFrom), expected);
}

TEST(NamedAttributesTest, CopyingASetOntoItselfKeepsIt)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", "1");
    // Source and target are one object here, so a copy that cleared its target first would have
    // nothing left to read.
    attributes.CopyFrom(attributes);
    CNamedAttributes& alias = attributes;
    attributes = alias;
    EXPECT_EQ(attributes.GetCount(), 1);
    EXPECT_STREQ(attributes.GetValue("a"), "1");
}

TEST(NamedAttributesTest, IsValueComparesBytesAndNull)
{
    CNamedAttributes attributes;
    attributes.SetValue("text", "abc");
    attributes.SetValue("empty", "");
    attributes.SetValue("null", nullptr);
    // Null matches an absent name as well as a name without value, but never the empty text, and a
    // prefix such as "ab" does not match "abc".
    const struct
    {
        const char* name;
        const char* text;
        bool isValue;
    } kCases[] = {
        {"text", "abc", true}, {"text", "ABC", false},    {"text", "ab", false},
        {"empty", "", true},   {"empty", nullptr, false}, {"null", nullptr, true},
        {"null", "", false},   {"absent", nullptr, true}, {"absent", "", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.name) + " / " + (c.text == nullptr ? "null" : c.text));
        EXPECT_EQ(attributes.IsValue(c.name, c.text), c.isValue);
    }
}

TEST(NamedAttributesTest, TruthTexts)
{
    // IsFalse is not the opposite of IsTrue: a text such as "yes", another letter case, a leading
    // blank, an empty value and no value are neither.
    const struct
    {
        const char* value;
        bool isTrue;
        bool isFalse;
    } kCases[] = {
        {"1", true, false},      {"true", true, false},   {"TRUE", false, false},
        {"yes", false, false},   {" 1", false, false},    {"0", false, true},
        {"false", false, true},  {"False", false, false}, {"", false, false},
        {nullptr, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value == nullptr ? "null" : c.value);
        CNamedAttributes attributes;
        attributes.SetValue("v", c.value);
        EXPECT_EQ(attributes.IsTrue("v"), c.isTrue);
        EXPECT_EQ(attributes.IsFalse("v"), c.isFalse);
    }
    EXPECT_FALSE(CNamedAttributes().IsTrue("absent"));
    EXPECT_FALSE(CNamedAttributes().IsFalse("absent"));
}

TEST(NamedAttributesTest, IntegerValues)
{
    // No text in the table reads as -7, so this result can only come from the default.
    constexpr int32_t kDefault = -7;
    // The lenient reading takes the number at the start and ignores the rest, so "12px" gives 12;
    // the strict one wants the number to reach the end of the text. Both clamp a number that is
    // too large to the nearest limit, and both give the default when there are no digits.
    const struct
    {
        const char* value;
        int32_t lenient;
        int32_t strict;
    } kCases[] = {
        {"42", 42, 42},
        {"  42abc", 42, kDefault},
        {"12px", 12, kDefault},
        {"1.5", 1, kDefault},
        {"  17", 17, 17}, // leading blanks belong to the number
        {"17 ", 17, kDefault},
        {"-3", -3, -3},
        {"+8", 8, 8},
        {"0x10", 0, kDefault}, // always decimal
        {"true", 1, 1},
        {"false", 0, 0},
        {"TRUE", kDefault, kDefault},
        {"abc", kDefault, kDefault},
        {"-", kDefault, kDefault},
        {"", kDefault, kDefault},
        {nullptr, kDefault, kDefault},
        {"99999999999", INT32_MAX, INT32_MAX},
        {"-99999999999", INT32_MIN, INT32_MIN},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value == nullptr ? "null" : c.value);
        CNamedAttributes attributes;
        attributes.SetValue("v", c.value);
        EXPECT_EQ(attributes.GetIntValue("v", kDefault), c.lenient);
        EXPECT_EQ(attributes.GetStrictIntValue("v", kDefault), c.strict);
    }
    EXPECT_EQ(CNamedAttributes().GetIntValue("absent", kDefault), kDefault);
    EXPECT_EQ(CNamedAttributes().GetStrictIntValue("absent", kDefault), kDefault);
}

TEST(NamedAttributesTest, RealValues)
{
    // This value is exact in float as well as in double, so the cast for GetFloatValue below loses
    // nothing.
    constexpr double kDefault = -7.5;
    // As with integers, lenient stops at the first character that doesn't fit and strict refuses
    // the whole text: "2.5kg" gives 2.5 or the default. The two also part on the empty text, where
    // only strict returns zero.
    const struct
    {
        const char* value;
        double lenient;
        double strict;
    } kCases[] = {
        {"1e3", 1000.0, 1000.0},
        {" -0.25", -0.25, -0.25},
        {".5", 0.5, 0.5},
        {"2.5kg", 2.5, kDefault},
        {"1,5", 1.0, kDefault}, // the comma is never a decimal separator
        {"true", 1.0, 1.0},
        {"false", 0.0, 0.0},
        {"abc", kDefault, kDefault},
        {"", kDefault, 0.0}, // the conversion of nothing
        {nullptr, kDefault, kDefault},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value == nullptr ? "null" : c.value);
        CNamedAttributes attributes;
        attributes.SetValue("v", c.value);
        EXPECT_EQ(attributes.GetDoubleValue("v", kDefault), c.lenient);
        EXPECT_EQ(attributes.GetStrictDoubleValue("v", kDefault), c.strict);
        // The float reading follows the lenient column: "2.5kg" gives 2.5f, not the default.
        EXPECT_EQ(attributes.GetFloatValue("v", static_cast<float>(kDefault)),
                  static_cast<float>(c.lenient));
    }
    EXPECT_EQ(CNamedAttributes().GetStrictDoubleValue("absent", kDefault), kDefault);
}

TEST(NamedAttributesTest, FloatValues)
{
    CNamedAttributes attributes;
    attributes.SetValue("tenth", "0.1");
    // This fits a double but exceeds the largest float, about 3.4e38, so narrowing must end at
    // infinity and not at the default.
    attributes.SetValue("huge", "1e39");
    attributes.SetValue("negativeHuge", "-1e300");
    EXPECT_EQ(attributes.GetFloatValue("tenth", 0.0f), 0.1f);
    // The default goes through double and comes back unchanged.
    EXPECT_EQ(attributes.GetFloatValue("absent", 0.3f), 0.3f);
    EXPECT_EQ(attributes.GetFloatValue("huge", 0.0f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(attributes.GetFloatValue("negativeHuge", 0.0f),
              -std::numeric_limits<float>::infinity());
}

// TEST_F takes the fixture's class name as the suite name, so this class gives the locale tests a
// name of their own and leaves the setup to its base.
class NamedAttributesCommaLocaleTest : public Core::CCommaLocaleTest
{
};

TEST_F(NamedAttributesCommaLocaleTest, NumbersIgnoreTheProcessLocale)
{
    CNamedAttributes attributes;
    attributes.SetValue("point", "2.5");
    attributes.SetValue("comma", "2,5");
    EXPECT_EQ(attributes.GetDoubleValue("point", 0.0), 2.5);
    EXPECT_EQ(attributes.GetStrictDoubleValue("point", 0.0), 2.5);
    EXPECT_EQ(attributes.GetFloatValue("point", 0.0f), 2.5f);
    // The reading stops at the comma even where the locale uses it as decimal separator. A
    // conversion that followed such a locale would give 2.5 here and 2 for "2.5".
    EXPECT_EQ(attributes.GetDoubleValue("comma", 0.0), 2.0);
    EXPECT_EQ(attributes.GetStrictDoubleValue("comma", -1.0), -1.0);
}

TEST(NamedAttributesTest, ColorValues)
{
    // The fourth component differs from the usual extremes so that it can be followed: the texts
    // supply three components, and each parsed colour in the table takes its 4 from this default.
    const CColor kDefault(1, 2, 3, 4);
    // The digits after '#' form one hexadecimal number whose low 24 bits are red, green and blue.
    // "#FF" is 0x0000FF and so pure blue, and "#123456789" keeps 0x456789. The '#' may stand after
    // other text, but without a hexadecimal digit behind it the default is returned.
    const struct
    {
        const char* value;
        CColor color;
    } kCases[] = {
        {"#FF8000", CColor(255, 128, 0, 4)},
        {"#00ff00", CColor(0, 255, 0, 4)},
        {"00ff00", kDefault},                        // no '#': not a colour
        {"#FF", CColor(0, 0, 255, 4)},               // fewer digits are high zeros
        {"#123456789", CColor(0x45, 0x67, 0x89, 4)}, // higher bits are ignored
        {"#80FF00 solid", CColor(128, 255, 0, 4)},   // the number ends at the first non-digit
        {"color: #0000FF", CColor(0, 0, 255, 4)},
        {"#", kDefault},
        {"#zz", kDefault},
        {"", kDefault},
        {nullptr, kDefault},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value == nullptr ? "null" : c.value);
        CNamedAttributes attributes;
        attributes.SetValue("v", c.value);
        EXPECT_EQ(attributes.GetColorValue("v", kDefault), c.color);
    }
    EXPECT_EQ(CNamedAttributes().GetColorValue("absent", kDefault), kDefault);
}

TEST(NamedAttributesTest, CopyWithPrefixStripsThePrefix)
{
    CNamedAttributes source;
    source.SetValue("knob.color", "#fff");
    source.SetValue("knob.size", nullptr);
    source.SetValue("knob.", "refused: empty name");
    // This name is shorter than the prefix and must not match it, even though the prefix starts
    // with it.
    source.SetValue("knob", "no");
    source.SetValue("label", "no");

    CNamedAttributes target;
    target.SetValue("color", "#000");
    target.SetValue("kept", "1");
    // The copy merges into the target: "color" is overwritten, "kept" stays, and "size" arrives as
    // an entry without value.
    source.CopyWithPrefix(target, "knob.");
    EXPECT_EQ(Content(target), (std::map<std::string, std::optional<std::string>>{
                                   {"color", "#fff"}, {"kept", "1"}, {"size", std::nullopt}}));

    // The cast gives both list elements the same type, which the braces need. Neither prefix
    // strips anything, so all the names are copied as they are.
    for (const char* prefix : {"", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(prefix == nullptr ? "null" : "empty");
        CNamedAttributes all;
        source.CopyWithPrefix(all, prefix);
        EXPECT_EQ(Content(all), Content(source));
    }
}

TEST(NamedAttributesTest, CopyWithPrefixIntoTheSameSet)
{
    CNamedAttributes attributes;
    // Enough new names to make the map grow while they are added.
    constexpr int kPrefixedCount = 40;
    for (int i = 0; i < kPrefixedCount; ++i)
        attributes.SetValue(("p." + std::to_string(i)).c_str(), std::to_string(i).c_str());
    // The set is read and extended in the same call, so the walk must cope with names being added
    // behind it. The new names "0" to "39" lack the prefix and are not copied again, which leaves
    // 40 + 40 entries.
    attributes.CopyWithPrefix(attributes, "p.");
    EXPECT_EQ(attributes.GetCount(), 2 * kPrefixedCount);
    EXPECT_STREQ(attributes.GetValue("39"), "39");
    EXPECT_STREQ(attributes.GetValue("p.39"), "39");
}

TEST(NamedAttributesTest, ExpandDelimitedVariables)
{
    CNamedAttributes variables;
    variables.SetValue("a", "1");
    variables.SetValue("b", "2");
    variables.SetValue("empty", "");
    variables.SetValue("nested", "$a$");
    variables.SetValue("none", nullptr);
    // A name without a value stays in the text with its delimiters, and its closing delimiter may
    // still open the next name. In "$$a$" the empty name between the first two leaves one '$'
    // standing, then the second opens "a", which gives "$1". A zero delimiter expands nothing.
    const struct
    {
        const char* text;
        char delimiter;
        bool isReplaced;
        const char* expanded;
    } kCases[] = {
        {"$a$-$b$", '$', true, "1-2"},
        {"$a$b$", '$', true, "12"}, // the closing delimiter opens the next name
        {"$a$$b$", '$', true, "12"},
        {"x$a$y", '$', true, "x1y"},
        {"$a$-$missing$-$b$", '$', true, "1-$missing$-2"},
        {"$missing$", '$', false, "$missing$"},
        {"$none$", '$', false, "$none$"}, // present without value
        {"$a$-$b", '$', true, "1-$b"},    // unpaired last delimiter
        {"$a", '$', false, "$a"},
        {"$$a$", '$', true, "$1"}, // an empty name never has a value
        {"$a$$", '$', true, "1$"},
        {"$$", '$', false, "$$"},
        {"$nested$", '$', true, "$a$"}, // values put in are not expanded again
        {"[$empty$]", '$', true, "[]"},
        {"$empty$", '$', true, ""},
        {"", '$', false, ""},
        {"plain", '$', false, "plain"},
        {"%a%/%b%", '%', true, "1/2"},
        {"$a$", '%', false, "$a$"},
        {"$a$", '\0', false, "$a$"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.text) + " with " + c.delimiter);
        // The text is expanded in place, so each case starts from a fresh string.
        Core::CCharString text(c.text);
        EXPECT_EQ(variables.ExpandDelimitedVariables(text, c.delimiter), c.isReplaced);
        EXPECT_STREQ(text.c_str(), c.expanded);
        // Built within a limit of one byte, the whole length is still told.
        Core::CCharString into;
        // The flag starts as the opposite of what is expected, so the check passes only if the
        // call writes it.
        bool isReplaced = !c.isReplaced;
        // The returned length is that of the full expansion and not of what was stored: "$a$-$b$"
        // returns 3 for "1-2" while into holds one byte at most. A caller can thus detect that the
        // limit cut the text.
        EXPECT_EQ(variables.ExpandDelimitedVariablesInto(c.text, c.delimiter, 1, into, isReplaced),
                  static_cast<int64_t>(std::strlen(c.expanded)));
        EXPECT_EQ(isReplaced, c.isReplaced);
        EXPECT_LE(into.GetLength(), 1);
    }
}

TEST(NamedAttributesTest, ExpandAttributeVariablesSetsTheChangedValues)
{
    CNamedAttributes variables;
    variables.SetValue("a", "1");
    variables.SetValue("b", "2");

    CNamedAttributes target;
    target.SetValue("x", "$a$/$b$");
    target.SetValue("y", "plain");
    target.SetValue("z", nullptr);
    target.SetValue("w", "$missing$");
    // The object called supplies the variables and the argument is the set that changes. The
    // result tells whether a value was replaced; "z" must stay without value and "w" keeps its
    // unknown name.
    EXPECT_TRUE(variables.ExpandAttributeVariables(target, '$'));
    EXPECT_EQ(Content(target),
              (std::map<std::string, std::optional<std::string>>{
                  {"w", "$missing$"}, {"x", "1/2"}, {"y", "plain"}, {"z", std::nullopt}}));

    // After the first pass only "$missing$" is left with delimiters and it still has no value, so
    // a second pass changes nothing and returns false.
    EXPECT_FALSE(variables.ExpandAttributeVariables(target, '$'));
    CNamedAttributes empty;
    EXPECT_FALSE(variables.ExpandAttributeVariables(empty, '$'));
}

TEST(NamedAttributesTest, ExpandAttributeVariablesOfASetWithItself)
{
    CNamedAttributes attributes;
    attributes.SetValue("folder", "/skins");
    attributes.SetValue("image", "$folder$/knob.png");
    // The same set is both the source of the variables and the target, so values are replaced
    // while the set is walked and looked up. This relies on names staying valid when their values
    // change.
    EXPECT_TRUE(attributes.ExpandAttributeVariables(attributes, '$'));
    EXPECT_STREQ(attributes.GetValue("image"), "/skins/knob.png");
    EXPECT_STREQ(attributes.GetValue("folder"), "/skins");
    EXPECT_EQ(attributes.GetCount(), 2);
}

} // namespace
} // namespace Mirren::Containers
