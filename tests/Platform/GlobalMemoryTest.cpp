// Memory blocks: what is written through a lock is what a later lock and a copy read, sizes and
// lock counts follow the calls, and a freed block's handle stays dead.
#include "Platform/GlobalMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace Platform
{
namespace
{

// Frees the first block before reading the copy, so the text can only come from bytes the copy
// holds itself.
TEST(GlobalMemoryTest, WrittenBytesSurviveUnlockAndCopy)
{
    // An array, so sizeof counts the closing zero: 12 characters and 1 make 13 bytes, and the copy
    // can be compared as a string.
    const char kText[] = "dragged text";
    const GlobalHandle block = GlobalAlloc(Gmem::Moveable, sizeof(kText));
    ASSERT_NE(block, kNoGlobal);
    EXPECT_EQ(GlobalSize(block), sizeof(kText));
    void* const written = GlobalLock(block);
    ASSERT_NE(written, nullptr);
    std::memcpy(written, kText, sizeof(kText));
    // False means that the last lock is gone, not that the call failed.
    EXPECT_FALSE(GlobalUnlock(block));

    const GlobalHandle copy = CopyGlobalBlock(block);
    ASSERT_NE(copy, kNoGlobal);
    ASSERT_NE(copy, block);
    EXPECT_EQ(GlobalFree(block), kNoGlobal);

    EXPECT_EQ(GlobalSize(copy), sizeof(kText));
    const void* const read = GlobalLock(copy);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(static_cast<const char*>(read), kText);
    GlobalUnlock(copy);
    EXPECT_EQ(GlobalFree(copy), kNoGlobal);
}

TEST(GlobalMemoryTest, ZeroInitialisedBlocksAreZero)
{
    // A fixed block is locked like a moveable one here, so the same steps serve both kinds.
    for (const unsigned flags : {Gmem::Fixed | Gmem::ZeroInit, Gmem::Moveable | Gmem::ZeroInit})
    {
        SCOPED_TRACE(flags);
        constexpr std::size_t kBytes = 4096;
        const GlobalHandle block = GlobalAlloc(flags, kBytes);
        const auto* const bytes = static_cast<const unsigned char*>(GlobalLock(block));
        ASSERT_NE(bytes, nullptr);
        EXPECT_TRUE(std::all_of(bytes, bytes + kBytes, [](unsigned char b) { return b == 0; }));
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

// Two locks need two unlocks: the first leaves a count of 1 and returns true, the second reaches 0
// and returns false.
TEST(GlobalMemoryTest, LocksNestAndTheAddressStays)
{
    const GlobalHandle block = GlobalAlloc(Gmem::Moveable, 16);
    void* const first = GlobalLock(block);
    EXPECT_EQ(GlobalLock(block), first);
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    // Not locked any more: nothing to count down.
    EXPECT_FALSE(GlobalUnlock(block));
    GlobalFree(block);
}

TEST(GlobalMemoryTest, FreedBlocksAreDead)
{
    const GlobalHandle block = GlobalAlloc(Gmem::Moveable, 8);
    ASSERT_NE(GlobalLock(block), nullptr);
    // Freeing a locked block is allowed.
    EXPECT_EQ(GlobalFree(block), kNoGlobal);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(CopyGlobalBlock(block), kNoGlobal);
    // A failed free hands back the handle it was given, while a successful one returns kNoGlobal.
    EXPECT_EQ(GlobalFree(block), block);
    // A later block never takes the dead handle.
    const GlobalHandle later = GlobalAlloc(Gmem::Moveable, 8);
    EXPECT_NE(later, block);
    EXPECT_EQ(GlobalLock(block), nullptr);
    GlobalFree(later);
}

TEST(GlobalMemoryTest, EmptyBlocksHaveAnAddressAndCopy)
{
    // A block of no bytes is still a block: its handle differs from kNoGlobal, the mark of a
    // failed allocation.
    const GlobalHandle block = GlobalAlloc(Gmem::Moveable, 0);
    ASSERT_NE(block, kNoGlobal);
    EXPECT_NE(GlobalLock(block), nullptr);
    GlobalUnlock(block);
    const GlobalHandle copy = CopyGlobalBlock(block);
    EXPECT_NE(copy, kNoGlobal);
    // A dead handle has size 0 too, so only together with the handle check above does this show an
    // empty copy.
    EXPECT_EQ(GlobalSize(copy), 0u);
    GlobalFree(copy);
    GlobalFree(block);
}

TEST(GlobalMemoryTest, TaskMemoryKeepsItsBytesWhenItGrows)
{
    auto* const memory = static_cast<char*>(CoTaskMemAlloc(4));
    ASSERT_NE(memory, nullptr);
    std::memcpy(memory, "abc", 4);
    // From 4 bytes to 65536. The block may move, so only the returned pointer is used and freed
    // from here on.
    auto* const grown = static_cast<char*>(CoTaskMemRealloc(memory, 1 << 16));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "abc");
    CoTaskMemFree(grown);
    // Freeing null is allowed and does nothing.
    CoTaskMemFree(nullptr);
}

} // namespace
} // namespace Platform
