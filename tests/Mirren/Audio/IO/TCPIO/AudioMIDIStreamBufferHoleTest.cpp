// The delay a receive buffer shows while it plays a stream with blocks its sender left out: the
// ring holds what came on either side of such a hole back to back, so that what plays comes the
// hole's length earlier once the reader passes it.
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

// A sender on another machine (its stamps placed on this side's clock) and a receiver of
// 512-sample blocks at 48 kHz, a store of 24 blocks. The sender leaves blocks out (as one whose
// link fell behind does): 7 at once while the buffer plays, or, after an outage of 2 s that runs
// it dry and leaves the link 40 ms longer, 3 and then 2 just after the re-start, while its
// measurements settle. Every block played shows the delay heard within three quarters of a block
// below and a block above, from the first second on and from the new stretch's first block. The
// receiver's pulls come 5 or 1 ms after the sender's calls, on time, held up now and then by a
// busy machine, or held 60 ms about the re-start (they then come back to back). Before, the figure
// stayed at the delay before a hole for a second after the reader passed it (7 blocks above the
// delay heard), and a re-start's pull held up showed the delay 59 ms above the one heard (the
// schedule of this side's pulls began anew with it).
TEST(AudioMIDIStreamBufferHoleTest, TheDelayShownFollowsTheHolesASenderLeft)
{
    constexpr int64_t kSecond = System::kPerformanceCountsPerSecond;
    constexpr int64_t kBase = int64_t{1000} * kSecond;
    constexpr int kBlock = 512;
    // 2 s of blocks, the outage's.
    constexpr int kOutageBlocks = 2 * 48000 / kBlock;
    constexpr int64_t kLonger = 40 * kSecond / 1000;
    struct CCase
    {
        const char* name;
        // The sender's blocks left out, first and count, and the block the outage begins at
        // (-1: none).
        std::vector<std::pair<int, int>> leftOut;
        int outageFrom;
    };
    const std::vector<CCase> cases = {
        {"7 blocks while it plays", {{300, 7}}, -1},
        {"3 and 2 blocks as it re-starts",
         {{300 + kOutageBlocks + 26, 3}, {300 + kOutageBlocks + 32, 2}},
         300},
    };
    struct CPulls
    {
        const char* name;
        // Every this many pulls one runs 9 ms late (0: none).
        int heldEvery;
        // Pulls due in the 60 ms from this second wait until they passed (0: none).
        double stallFrom;
    };
    const CPulls pullCases[] = {
        {"on time", 0, 0.0}, {"held up now and then", 7, 0.0}, {"held 60 ms", 0, 5.45}};
    for (const CCase& c : cases)
        for (const int pullAfterMs : {5, 1})
            for (const CPulls& pulls : pullCases)
            {
                SCOPED_TRACE(testing::Message() << c.name << ", pulls " << pullAfterMs
                                                << " ms after the calls, " << pulls.name);
                const auto isLeftOut = [&](int64_t block)
                {
                    if (c.outageFrom >= 0 && block >= c.outageFrom &&
                        block < c.outageFrom + kOutageBlocks)
                        return true;
                    return std::any_of(c.leftOut.begin(), c.leftOut.end(),
                                       [&](const auto& run) {
                                           return block >= run.first &&
                                                  block < run.first + run.second;
                                       });
                };
                CBufferFixture fixture(1, 32768);
                fixture.buffer.SetRequestedFill(24 * kBlock);
                fixture.buffer.SetLinkWait(3 * 48000);
                // Silence reads 0: the numbers start at 1.
                fixture.next = 1;
                CBlock out(1, kBlock);
                std::vector<int64_t> pushedBlocks;
                int64_t sent = 0;
                int64_t pulled = 0;
                int64_t clock = kBase;
                int judged = 0;
                const int64_t pullAfter = pullAfterMs * kSecond / 1000;
                while (pulled * kBlock < 9 * 48000)
                {
                    const int64_t sendDue = kBase + sent * kBlock * kSecond / 48000;
                    const int64_t arrival =
                        sendDue +
                        (c.outageFrom >= 0 && sent >= c.outageFrom + kOutageBlocks ? kLonger : 0);
                    const int64_t pullDue = kBase + pullAfter + pulled * kBlock * kSecond / 48000;
                    // A held-up pull runs late, those after it back to back.
                    int64_t pullAt = pullDue + (pulls.heldEvery > 0 && pulled % pulls.heldEvery == 0
                                                    ? 9 * kSecond / 1000
                                                    : 0);
                    const auto stallFrom =
                        kBase +
                        static_cast<int64_t>(pulls.stallFrom * static_cast<double>(kSecond));
                    const int64_t stallUntil = stallFrom + 60 * kSecond / 1000;
                    if (pulls.stallFrom > 0.0 && pullDue >= stallFrom && pullDue < stallUntil)
                        pullAt = stallUntil;
                    if (arrival <= pullAt)
                    {
                        clock = std::max(clock, arrival);
                        if (!isLeftOut(sent))
                        {
                            const CSenderStamp stamp{sendDue, kBlock, kBlock, -1};
                            fixture.Push(1, kBlock, &stamp);
                            pushedBlocks.push_back(sent);
                        }
                        ++sent;
                        continue;
                    }
                    clock = std::max(clock, pullAt);
                    const bool isPlayed =
                        fixture.buffer.Pull(out.Streams(), kBlock, nullptr, -1, clock);
                    const int64_t pull = pulled++;
                    if (!isPlayed || pull * kBlock < 48000)
                        continue;
                    // The first sample heard, its place in the sender's stream, and the delay it
                    // plays with.
                    int sample = 0;
                    while (sample < kBlock && out.At(0, sample) == 0.0f)
                        ++sample;
                    if (sample == kBlock)
                        continue;
                    const auto number = static_cast<int64_t>(out.At(0, sample)) - 1;
                    const int64_t block = pushedBlocks[static_cast<size_t>(number / kBlock)];
                    const double heard =
                        static_cast<double>(pullAfter * 48000 / kSecond + pull * kBlock + sample -
                                            block * kBlock - number % kBlock);
                    const double shown = fixture.buffer.GetMeasuredDelay();
                    ++judged;
                    if (shown < heard - kBlock * 3 / 4 || shown > heard + kBlock)
                    {
                        ADD_FAILURE() << shown << " shown against " << heard << " heard at pull "
                                      << pull << " (sender's block " << block << ")";
                        break;
                    }
                }
                EXPECT_EQ(fixture.buffer.GetDropouts(), c.outageFrom >= 0 ? 1 : 0);
                EXPECT_GT(judged, 400);
            }
}

// Stamps of a sender on another machine placed on this side's clock, every one of them 5 blocks
// later from its block 300 on (a new estimate of the link's transit), while the sender's own clock
// runs on: no block was left out, and the delay heard stays. Before, the rise counted as a hole of
// 5 blocks, and the figure fell 5 blocks under the delay heard once the reader passed it. Judged
// until the sender's schedule forgets the blocks before the rise (64 blocks after it), from when
// on the measurement takes the placement for the delay, as it takes any.
TEST(AudioMIDIStreamBufferHoleTest, AStampPlacedAnewIsNoHole)
{
    constexpr int64_t kSecond = System::kPerformanceCountsPerSecond;
    constexpr int64_t kBase = int64_t{1000} * kSecond;
    constexpr int kBlock = 512;
    constexpr int64_t kPullAfter = 5 * kSecond / 1000;
    CBufferFixture fixture(1, 32768);
    fixture.buffer.SetRequestedFill(24 * kBlock);
    fixture.buffer.SetLinkWait(3 * 48000);
    fixture.next = 1;
    CBlock out(1, kBlock);
    int64_t sent = 0;
    int64_t pulled = 0;
    int judged = 0;
    const int64_t placedLater = 5 * kBlock * kSecond / 48000;
    while (pulled < 300 + 60)
    {
        const int64_t sendDue = kBase + sent * kBlock * kSecond / 48000;
        const int64_t pullDue = kBase + kPullAfter + pulled * kBlock * kSecond / 48000;
        if (sendDue <= pullDue)
        {
            CSenderStamp stamp{sendDue + (sent >= 300 ? placedLater : 0), kBlock, kBlock, -1};
            stamp.senderCount = sendDue - kBase;
            stamp.isPlaced = true;
            fixture.Push(1, kBlock, &stamp);
            ++sent;
            continue;
        }
        const bool isPlayed = fixture.buffer.Pull(out.Streams(), kBlock, nullptr, -1, pullDue);
        const int64_t pull = pulled++;
        if (!isPlayed || pull * kBlock < 48000)
            continue;
        const auto number = static_cast<int64_t>(out.At(0, 0)) - 1;
        const auto heard =
            static_cast<double>(kPullAfter * 48000 / kSecond + pull * kBlock - number);
        const double shown = fixture.buffer.GetMeasuredDelay();
        ++judged;
        ASSERT_GE(shown, heard - kBlock * 3 / 4) << pull;
        ASSERT_LE(shown, heard + kBlock) << pull;
    }
    EXPECT_GT(judged, 200);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 0);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
