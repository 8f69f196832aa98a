#include "Mirren/Core/CircularBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Mirren::Core
{
namespace
{

TEST(CircularBufferTest, LengthsAreRoundedToPowersOfTwo)
{
    const struct
    {
        int32_t requested;
        int32_t length;
    } kCases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {512, 512}, {513, 1024}, {-4, 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.requested);
        TCircularBuffer<float> ring(c.requested);
        EXPECT_EQ(ring.GetCount(), c.length);
        EXPECT_EQ(ring.GetMask(), c.length > 0 ? c.length - 1 : 0);
        EXPECT_EQ(ring.GetData() == nullptr, c.length == 0);
    }
}

TEST(CircularBufferTest, RoundingNeverLeavesThePositiveRange)
{
    using Ring = TCircularBuffer<float>;
    const struct
    {
        int32_t requested;
        int32_t length;
    } kCases[] = {
        {Ring::kMaxLength - 1, Ring::kMaxLength},
        {Ring::kMaxLength, Ring::kMaxLength},
        {Ring::kMaxLength + 1, Ring::kMaxLength}, // its power of two overflows an int32
        {INT32_MAX, Ring::kMaxLength},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(Ring::RoundLength(c.requested), c.length);
    }
}

TEST(CircularBufferTest, PushedSamplesComeBackDelayedAndWrap)
{
    TCircularBuffer<float> ring(4);
    ring.Clear();
    for (int value = 1; value <= 6; ++value)
        ring.Push(static_cast<float>(value));
    EXPECT_EQ(ring.GetDelayed(0), 6.0f);
    EXPECT_EQ(ring.GetDelayed(3), 3.0f);
    EXPECT_EQ(ring.GetDelayed(4), 6.0f); // a delay of the length wraps onto the latest

    const TCircularBuffer<float> copy(ring);
    EXPECT_EQ(copy.GetPosition(), ring.GetPosition());
    EXPECT_EQ(copy.GetDelayed(2), 4.0f);

    const float* storage = ring.GetData();
    ring.SetCount(3); // rounds to the same length: storage and samples kept
    EXPECT_EQ(ring.GetData(), storage);
    EXPECT_EQ(ring.GetDelayed(1), 5.0f);
}

} // namespace
} // namespace Mirren::Core
