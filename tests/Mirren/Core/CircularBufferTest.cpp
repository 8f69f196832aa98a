#include "Mirren/Core/CircularBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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

// A ring inside a longer storage: lengthening and shortening it keeps the storage (no
// allocation, as the audio thread does it), never passes the storage, and a cleared ring of the
// new length delays exactly.
TEST(CircularBufferTest, RingLengthChangesWithinTheReservedStorage)
{
    TCircularBuffer<float> ring(4);
    ring.Reserve(64);
    EXPECT_EQ(ring.GetCount(), 4) << "reserving keeps the ring's length";
    EXPECT_EQ(ring.GetStorageLength(), 64);
    const float* storage = ring.GetData();
    ring.Reserve(16);
    EXPECT_EQ(ring.GetData(), storage) << "a shorter reserve keeps the storage";

    const struct
    {
        int32_t requested;
        int32_t length;
    } kCases[] = {{9, 16}, {64, 64}, {100, 64}, {2, 2}, {0, 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.requested);
        ring.SetLength(c.requested);
        EXPECT_EQ(ring.GetCount(), c.length);
        EXPECT_EQ(ring.GetMask(), c.length > 0 ? c.length - 1 : 0);
        EXPECT_EQ(ring.GetData(), storage);
    }

    ring.SetLength(16);
    ring.Clear();
    for (int value = 1; value <= 20; ++value)
        ring.Push(static_cast<float>(value));
    EXPECT_EQ(ring.GetDelayed(15), 5.0f);
    EXPECT_EQ(ring.GetDelayed(16), 20.0f) << "a delay of the ring's length wraps onto the latest";
    ring.SetLength(32);
    ring.Clear();
    ring.Push(1.0f);
    EXPECT_EQ(ring.GetDelayed(31), 0.0f) << "the lengthened ring is cleared to its end";
}

// The span operations against single pushes: a ring fed one value at a time and read with
// GetDelayed after each push is the reference, across the wrap and from any write position.
TEST(CircularBufferTest, SpansMatchSinglePushes)
{
    const struct
    {
        int32_t length;
        int32_t primed; // values pushed one by one before the span
        int32_t count;
        int32_t delay;
    } kCases[] = {
        {8, 0, 5, 0},
        {8, 5, 6, 0},  // the span wraps
        {8, 6, 3, 4},  // the delayed read wraps, the span does not
        {8, 3, 1, 7},
        {16, 13, 9, 7}, // delay + count up to the length
        {8, 2, 8, 0},  // a whole ring
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.primed << " " << c.count << " "
                                        << c.delay);
        TCircularBuffer<float> spans(c.length);
        TCircularBuffer<float> singles(c.length);
        spans.Clear();
        singles.Clear();
        float next = 1.0f;
        for (int32_t index = 0; index < c.primed; ++index, next += 1.0f)
        {
            spans.Push(next);
            singles.Push(next);
        }
        std::vector<float> values(static_cast<size_t>(c.count));
        std::vector<float> expected(values.size());
        for (size_t index = 0; index < values.size(); ++index, next += 1.0f)
        {
            values[index] = next;
            singles.Push(next);
            expected[index] = 0.5f + singles.GetDelayed(c.delay);
        }
        spans.PushSpan(values.data(), c.count);
        EXPECT_EQ(spans.GetPosition(), singles.GetPosition());
        std::vector<float> added(values.size(), 0.5f);
        spans.AddDelayedSpan(c.delay, c.count, added.data());
        EXPECT_EQ(added, expected);
        EXPECT_TRUE(std::equal(spans.GetData(), spans.GetData() + c.length, singles.GetData()));
    }
}

TEST(CircularBufferTest, ASpanLongerThanTheRingKeepsItsEnd)
{
    TCircularBuffer<float> spans(4);
    TCircularBuffer<float> singles(4);
    spans.Clear();
    singles.Clear();
    spans.Push(9.0f);
    singles.Push(9.0f);
    const float values[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    spans.PushSpan(values, 7);
    for (const float value : values)
        singles.Push(value);
    EXPECT_EQ(spans.GetPosition(), singles.GetPosition());
    for (int32_t delay = 0; delay < 4; ++delay)
        EXPECT_EQ(spans.GetDelayed(delay), 7.0f - static_cast<float>(delay));
}

} // namespace
} // namespace Mirren::Core
