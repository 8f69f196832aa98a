// The lock-free hand-over of the newest copy: the reader never sees a copy half written, sees
// copies in the order they were published, and ends with the last one.
#include "Mirren/Core/TripleBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace Mirren::Core
{
namespace
{

// Every field holds the same number in a whole copy.
struct Copy
{
    std::array<int, 16> fields{};
};

TEST(TripleBufferTest, FetchTakesOnlyWhatWasPublishedSinceTheLastFetch)
{
    TTripleBuffer<int> buffer(7);
    EXPECT_FALSE(buffer.Fetch());
    EXPECT_EQ(buffer.GetFront(), 7);

    buffer.Publish(1);
    buffer.Publish(2);
    ASSERT_TRUE(buffer.Fetch());
    EXPECT_EQ(buffer.GetFront(), 2);
    EXPECT_FALSE(buffer.Fetch());
    EXPECT_EQ(buffer.GetFront(), 2);

    // Filled in place, then handed over.
    buffer.GetBack() = 3;
    buffer.Publish();
    ASSERT_TRUE(buffer.Fetch());
    EXPECT_EQ(buffer.GetFront(), 3);

    // A copy keeps what is pending; a reset drops it.
    buffer.Publish(4);
    TTripleBuffer<int> copy(buffer);
    ASSERT_TRUE(copy.Fetch());
    EXPECT_EQ(copy.GetFront(), 4);
    buffer.Reset(9);
    EXPECT_FALSE(buffer.Fetch());
    EXPECT_EQ(buffer.GetFront(), 9);
}

TEST(TripleBufferTest, AReaderBesideTheWriterSeesWholeCopiesInOrderAndTheLast)
{
    constexpr int kCopies = 20000;
    TTripleBuffer<Copy> buffer;
    std::atomic<bool> isDone{false};
    std::thread writer(
        [&]
        {
            for (int value = 1; value <= kCopies; ++value)
            {
                Copy& back = buffer.GetBack();
                back.fields.fill(value);
                buffer.Publish();
            }
            isDone.store(true);
        });
    int last = 0;
    bool isWhole = true;
    bool isInOrder = true;
    while (!isDone.load())
    {
        if (!buffer.Fetch())
            continue;
        const Copy& front = buffer.GetFront();
        for (const int field : front.fields)
            isWhole = isWhole && field == front.fields[0];
        isInOrder = isInOrder && front.fields[0] > last;
        last = front.fields[0];
    }
    writer.join();
    EXPECT_TRUE(isWhole);
    EXPECT_TRUE(isInOrder);
    if (buffer.Fetch())
        last = buffer.GetFront().fields[0];
    EXPECT_EQ(last, kCopies);
}

} // namespace
} // namespace Mirren::Core
