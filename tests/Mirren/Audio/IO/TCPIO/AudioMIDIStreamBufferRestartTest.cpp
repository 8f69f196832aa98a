// The receive buffer's re-start after an outage that leaves the stream later: the delay it shows
// is the one heard from the first block of the new stretch on.
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"

#include "Mirren/System/PerformanceCounter.h"
#include "tests/Mirren/Audio/IO/TCPIO/StreamBufferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using Testing::CBlock;
using Testing::CBufferFixture;

// A sender and a receiver of 512-sample blocks at 48 kHz on one clock, both on time. The link
// carries nothing from the third second to the fifth (the sender leaves those blocks out, as a
// sender does whose link stalls), and from then on every block takes 40 ms longer: the buffer
// drops out, fills again and plays on 40 ms later. From the new stretch's first played block the
// delay shown is never under the one heard by more than three quarters of a block, nor over it
// by more than a block; before, it stayed at the first stretch's for as long as the stamps of
// the blocks before the outage stood in the measurement of the sender's schedule (64 blocks,
// 0.68 s). Also with the receiver's pulls held up now and then by a busy machine (they then come
// back to back).
TEST(AudioMIDIStreamBufferRestartTest, ALaterRestartShowsItsDelayFromItsFirstBlock)
{
    constexpr int64_t kSecond = System::kPerformanceCountsPerSecond;
    constexpr int64_t kBase = int64_t{1000} * kSecond;
    constexpr int kBlock = 512;
    constexpr int64_t kOutageFrom = kBase + 3 * kSecond;
    constexpr int64_t kOutageUntil = kBase + 5 * kSecond;
    constexpr int64_t kLonger = 40 * kSecond / 1000;
    for (const int heldEvery : {0, 7})
    {
        SCOPED_TRACE(heldEvery);
        CBufferFixture fixture(1, 32768);
        fixture.buffer.SetRequestedFill(8 * kBlock);
        CBlock out(1, kBlock);
        // The sender's block index of every block pushed, in order.
        std::vector<int64_t> pushedBlocks;
        int64_t sent = 0;
        int64_t pulled = 0;
        int64_t clock = kBase;
        bool hasDroppedOut = false;
        int playedAfter = 0;
        double firstShown = -1.0;
        while (pulled * kBlock < 8 * 48000)
        {
            const int64_t sendDue = kBase + sent * kBlock * kSecond / 48000;
            const int64_t arrival = sendDue + (sendDue >= kOutageUntil ? kLonger : 0);
            const int64_t pullDue = kBase + 5 * kSecond / 1000 + pulled * kBlock * kSecond / 48000;
            // A held-up pull runs 9 ms late, the one after it back to back.
            const int64_t pullAt =
                pullDue + (heldEvery > 0 && pulled % heldEvery == 0 ? 9 * kSecond / 1000 : 0);
            if (arrival <= pullAt)
            {
                clock = std::max(clock, arrival);
                if (sendDue < kOutageFrom || sendDue >= kOutageUntil)
                {
                    const CSenderStamp stamp{sendDue, kBlock, kBlock, -1};
                    fixture.Push(1, kBlock, &stamp);
                    pushedBlocks.push_back(sent);
                }
                ++sent;
                continue;
            }
            clock = std::max(clock, pullAt);
            const bool isPlayed = fixture.buffer.Pull(out.Streams(), kBlock, nullptr, -1, clock);
            const int64_t pull = pulled++;
            if (!isPlayed)
            {
                hasDroppedOut = hasDroppedOut || pullAt > kOutageFrom;
                continue;
            }
            if (!hasDroppedOut)
            {
                firstShown = fixture.buffer.GetMeasuredDelay();
                continue;
            }
            // The sample's place in the sender's stream, and the lag it plays at.
            const auto number = static_cast<int64_t>(out.At(0, 0));
            const int64_t block = pushedBlocks[static_cast<size_t>(number / kBlock)];
            const double heard = static_cast<double>(240 + pull * kBlock - block * kBlock -
                                                     number % kBlock);
            const double shown = fixture.buffer.GetMeasuredDelay();
            ++playedAfter;
            if (shown < heard - kBlock * 3 / 4 || shown > heard + kBlock)
            {
                ADD_FAILURE() << shown << " shown against " << heard << " heard, "
                              << playedAfter << " blocks into the new stretch";
                break;
            }
        }
        EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
        EXPECT_GT(playedAfter, 100);
        // The first stretch's delay was shown, and the new one is later by the link's 40 ms
        // (1920 samples) at least.
        EXPECT_GT(firstShown, 0.0);
        EXPECT_GE(fixture.buffer.GetMeasuredDelay(), firstShown + 1920.0 - kBlock);
    }
}

// A sender of 256-sample blocks on this side's clock plays four blocks, then its link stalls and
// the buffer runs dry; then come the blocks the link still carried, some left out (holes) by the
// sender. The ring would hold them back to back, so that a sample before a hole played a hole's
// length later than those after it: a re-start plays every sample at one lag, a hole as silence
// (up to the fill a start keeps), and a longer hole leaves out all that came before it. Before,
// the re-start took the newest 1024 samples across the hole and played the block before it a
// hole's length later than the rest. A host call that ran late by a block and a half, the next one
// back to back, leaves the lag one too.
TEST(AudioMIDIStreamBufferRestartTest, ARestartPlaysTheSamplesOnEitherSideOfAHoleAtOneLag)
{
    constexpr int64_t kSecond = System::kPerformanceCountsPerSecond;
    constexpr int64_t kBase = int64_t{1000} * kSecond;
    constexpr int kBlock = 256;
    struct CBlockSent
    {
        int index;
        // How late the sender's host began the block, in blocks.
        double lateBlocks;
    };
    struct CCase
    {
        const char* name;
        std::vector<CBlockSent> sent;
    };
    const std::vector<CCase> cases = {
        {"one block left out", {{4, 0}, {6, 0}, {7, 0}}},
        {"two holes", {{4, 0}, {6, 0}, {8, 0}, {9, 0}}},
        {"a hole longer than the target", {{4, 0}, {10, 0}, {11, 0}, {12, 0}}},
        {"a host call late, the next back to back", {{4, 0}, {5, 1.5}, {6, 0}, {7, 0}}},
        {"no hole", {{4, 0}, {5, 0}, {6, 0}, {7, 0}}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBufferFixture fixture(1, 8192);
        fixture.buffer.SetRequestedFill(4 * kBlock);
        // Silence reads 0: the numbers start at 1.
        fixture.next = 1;
        CBlock out(1, kBlock);
        // The sender's block index of every block pushed, in order.
        std::vector<int> pushedBlocks;
        const auto push = [&](int index, double lateBlocks) {
            const auto due = kBase + static_cast<int64_t>((index + lateBlocks) * kBlock *
                                                          static_cast<double>(kSecond) / 48000.0);
            const CSenderStamp stamp{due, kBlock, kBlock, -1};
            fixture.Push(1, kBlock, &stamp);
            pushedBlocks.push_back(index);
        };
        for (int index = 0; index < 4; ++index)
            push(index, 0.0);
        for (int pull = 0; pull < 4; ++pull)
            ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), kBlock, nullptr));
        ASSERT_FALSE(fixture.buffer.Pull(out.Streams(), kBlock, nullptr));
        ASSERT_EQ(fixture.buffer.GetDropouts(), 1);
        // What the link carried, then more on time, one block a pull: every sample heard plays
        // as long after the sender's as the first.
        for (const CBlockSent& block : c.sent)
            push(block.index, block.lateBlocks);
        int next = c.sent.back().index + 1;
        int heard = 0;
        // Pulls count from the re-start: lags below 0 are lags all the same.
        bool hasLag = false;
        bool isWrong = false;
        int64_t lag = 0;
        for (int pull = 0; pull < 12; ++pull)
        {
            if (fixture.buffer.Pull(out.Streams(), kBlock, nullptr))
                for (int sample = 0; sample < kBlock; ++sample)
                {
                    const auto number = static_cast<int>(out.At(0, sample)) - 1;
                    if (number < 0)
                        continue;
                    const int64_t sent =
                        int64_t{pushedBlocks[static_cast<size_t>(number / kBlock)]} * kBlock +
                        number % kBlock;
                    const int64_t heardLag = int64_t{pull} * kBlock + sample - sent;
                    if (!hasLag)
                        lag = heardLag;
                    hasLag = true;
                    ++heard;
                    if (heardLag != lag)
                    {
                        ADD_FAILURE() << "sample " << sent << " plays at a lag "
                                      << heardLag - lag << " from the first heard's";
                        isWrong = true;
                        break;
                    }
                }
            if (isWrong)
                break;
            push(next++, 0.0);
        }
        if (isWrong)
            continue;
        EXPECT_GT(heard, 6 * kBlock);
        EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
