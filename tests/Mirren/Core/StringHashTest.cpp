// Text and address hashing of the framework's hash maps, key equality, and the maps built on them.
#include "Mirren/Core/StringHash.h"

#include "Mirren/Core/PointerHash.h"
#include "Mirren/Core/StringKeyMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

using Mirren::Core::CCharString;
using Mirren::Core::CPointerHash;
using Mirren::Core::CStringEquals;
using Mirren::Core::CStringHash;
using Mirren::Core::FindText;
using Mirren::Core::HashFnv1a64;
using Mirren::Core::TPointerKeyMap;
using Mirren::Core::TStringKeyMap;

// Both map kinds must start with this bucket count, so a change to either default shows up here.
constexpr std::size_t kDefaultBucketCount = 16;

TEST(StringHashTest, TextsHashToThePublishedFnv1a64Values)
{
    // Fixed values pin the algorithm itself, where comparing two calls would only show that they
    // agree. With no byte to mix in, the empty text yields the FNV-1a start value.
    const struct
    {
        const char* text;
        uint64_t hash;
    } kCases[] = {
        {"", 0xcbf29ce484222325ULL},
        {"a", 0xaf63dc4c8601ec8cULL},
        {"foobar", 0x85944171f73967e8ULL},
        {nullptr, 0xcbf29ce484222325ULL},  // a null text hashes as ""
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text == nullptr ? "null" : c.text);
        EXPECT_EQ(HashFnv1a64(c.text), c.hash);
        // The map stores CCharString keys but is searched with plain texts, so both forms must
        // hash alike or a lookup would go to the wrong bucket.
        EXPECT_EQ(CStringHash()(c.text), c.hash);
        EXPECT_EQ(CStringHash()(CCharString(c.text)), c.hash);
    }
}

TEST(StringHashTest, HashingStopsAtTheTerminator)
{
    // The bytes behind the first zero must not count, so this array hashes as "a".
    const char kBytes[] = {'a', 0, 'b', 0};
    EXPECT_EQ(HashFnv1a64(kBytes), HashFnv1a64("a"));
}

TEST(StringHashTest, EqualityIsBytewiseAndCaseSensitive)
{
    // Null equals the empty text here, unlike in StringEquals. That matches the hash, which is the
    // same for both, as equal keys require. The second row differs from the first only in "4ccf"
    // against "4CCF".
    const struct
    {
        const char* left;
        const char* right;
        bool isEqual;
    } kCases[] = {
        {"{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}", "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}", true},
        {"{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}", "{DED55871-A4C3-4CCF-856E-9EBFB0637FD9}", false},
        {"abc", "abcd", false},
        {"abcd", "abc", false},
        {"", nullptr, true},
        {nullptr, nullptr, true},
        {"a", nullptr, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.left == nullptr ? "null" : c.left) + " / " +
                     (c.right == nullptr ? "null" : c.right));
        const CCharString left(c.left);
        const CCharString right(c.right);
        // All four pairings of owned and plain text are checked, since a lookup compares a stored
        // key with a caller's plain text.
        EXPECT_EQ(CStringEquals()(c.left, c.right), c.isEqual);
        EXPECT_EQ(CStringEquals()(left, right), c.isEqual);
        EXPECT_EQ(CStringEquals()(left, c.right), c.isEqual);
        EXPECT_EQ(CStringEquals()(c.left, right), c.isEqual);
    }
}

TEST(StringHashTest, PointersHashTheirBytesLowestFirst)
{
    // Lowest byte first means that 0x0123456789abcdef is fed as ef, cd, ab and so on down to 01. A
    // zero address still feeds its zero bytes, so its hash differs from that of an empty text. The
    // made-up addresses are only hashed, never read through.
    const struct
    {
        std::uintptr_t value;
        uint64_t hash;
    } kCases[] = {
        {0, 0xa8c7f832281a39c5ULL},
        {0x0123456789abcdefULL, 0x37eb3f3347761c55ULL},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CPointerHash()(reinterpret_cast<const void*>(c.value)), c.hash);
    }
}

TEST(StringHashTest, TextKeyedMapOwnsItsKeysAndFindsPlainTexts)
{
    TStringKeyMap<int> map;
    EXPECT_EQ(map.bucket_count(), kDefaultBucketCount);
    EXPECT_EQ(map.max_load_factor(), 1.0f);

    char name[] = "Gain";
    map.emplace(CCharString(name), 1);
    map.emplace(CCharString("gain"), 2);
    // The caller's buffer changes; the map's key must not.
    name[0] = 'X';

    const auto found = FindText(map, "Gain");
    ASSERT_NE(found, map.end());
    EXPECT_EQ(found->second, 1);
    EXPECT_EQ(FindText(map, "gain")->second, 2);
    // The buffer now reads "Xain"; finding that would mean the key still pointed into it.
    EXPECT_EQ(FindText(map, "Xain"), map.end());
    EXPECT_EQ(FindText(map, "GAIN"), map.end());

    const TStringKeyMap<int>& constMap = map;
    // A const map needs its own check, because the search must then return a const iterator.
    EXPECT_NE(FindText(constMap, "Gain"), constMap.end());
}

TEST(StringHashTest, PointerKeyedMapFindsByAddress)
{
    // Both integers hold 0, so only their addresses can keep the two entries apart.
    int first = 0;
    int second = 0;
    TPointerKeyMap<const int, const char*> map;
    EXPECT_EQ(map.bucket_count(), kDefaultBucketCount);
    map.emplace(&first, "first");
    map.emplace(&second, "second");
    ASSERT_NE(map.find(&second), map.end());
    EXPECT_STREQ(map.find(&second)->second, "second");
    EXPECT_STREQ(map.find(&first)->second, "first");
    map.erase(&first);
    EXPECT_EQ(map.find(&first), map.end());
}

} // namespace
