// The receive buffer's fill, start, dropouts, channel mapping, MIDI timing and latency, played
// through with numbered samples so that every output sample says where it came from.
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"

#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/System/PerformanceCounter.h"
#include "tests/Mirren/Audio/IO/TCPIO/StreamBufferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using Testing::CBlock;
using Testing::CBufferFixture;
using Testing::CEventVector;

// A stamp of a host block of length samples at 48 kHz that started blocksAgo blocks ago.
CSenderStamp StampOf(double blocksAgo, int length, int tail)
{
    const int64_t now = System::GetSystemPerformanceCounter().GetCount();
    const double seconds = blocksAgo * length / 48000.0;
    return {now - static_cast<int64_t>(seconds * System::kPerformanceCountsPerSecond), length,
            tail};
}

TEST(AudioMIDIStreamBufferTest, StartsAtTheFirstPullFindingTheTarget)
{
    CBufferFixture fixture(2, 4096);
    CBlock out(2, 512);
    fixture.Push(2, 256);
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 512, nullptr));
    EXPECT_FALSE(fixture.buffer.IsPlaying());
    EXPECT_TRUE(out.Streams().GetAt(0).IsSilent());
    fixture.Push(2, 256);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 512, nullptr));
    EXPECT_EQ(fixture.buffer.GetTargetFill(), 512);
    for (int index = 0; index < 512; ++index)
    {
        ASSERT_EQ(out.At(0, index), index);
        ASSERT_EQ(out.At(1, index), 100000 + index);
    }
    EXPECT_EQ(fixture.buffer.GetFill(), 0);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 0);
}

TEST(AudioMIDIStreamBufferTest, BurstAboveTwiceTheTargetRestartsWithTheNewestSamples)
{
    CBufferFixture fixture(1, 4096);
    CBlock out(1, 256);
    fixture.Push(1, 256);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    for (int burst = 0; burst < 3; ++burst)
        fixture.Push(1, 256);
    // 768 buffered against a target of 256: served, then stopped with one dropout.
    EXPECT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(out.At(0, 0), 256);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
    EXPECT_FALSE(fixture.buffer.IsPlaying());
    // The restart keeps only the newest 256 samples (768..1023).
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(out.At(0, 0), 768);
    EXPECT_EQ(out.At(0, 255), 1023);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
}

// A block that came later than the fill a start waits for, into a buffer that does not play,
// could only start it later than the target: it is left out, each run of such blocks counts one
// dropout, and the stream starts from the blocks that came in time. Before, a link that delivered
// its backlog seconds late played every block of it that late. Into a buffer that plays, a late
// block that comes before the reader needs it plays at the stream's lag: a busy sender's blocks
// late by more than the target, into a buffer holding more than that, were left out and the
// buffer ran dry though it could have played them.
TEST(AudioMIDIStreamBufferTest, ABlockLaterThanTheTargetIsLeftOutOnlyWhileTheBufferDoesNotPlay)
{
    CBufferFixture fixture(1, 8192);
    fixture.buffer.SetRequestedFill(1024);
    CBlock out(1, 256);
    for (int block = 0; block < 4; ++block)
        fixture.Push(1, 256);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(fixture.buffer.GetLateLimit(), 1024);
    // Playing: a late block (1024..1279) is kept and played in its turn.
    fixture.Push(1, 256, nullptr, 1025);
    EXPECT_EQ(fixture.buffer.GetLateBlocks(), 0);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 0);
    for (int pull = 0; pull < 3; ++pull)
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(out.At(0, 0), 1024);
    // Run dry: stopped, with one dropout.
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
    // Stopped: two late blocks in a row (1280..1791) are left out, in the silence the underflow
    // counted already; the four in time after them (1792..2815) start the stream.
    fixture.Push(1, 256, nullptr, 1025);
    fixture.Push(1, 256, nullptr, 5000);
    EXPECT_EQ(fixture.buffer.GetLateBlocks(), 2);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
    for (int block = 0; block < 4; ++block)
        fixture.Push(1, 256);
    EXPECT_EQ(fixture.buffer.GetLateBlocks(), 2);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(out.At(0, 0), 1792);
    // A new run of late blocks into a buffer stopped without a dropout counts one.
    fixture.buffer.Flush();
    fixture.Push(1, 256, nullptr, 2000);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 2);
}

// A re-start after blocks that came late on a link that pauses (BBR's probe) keeps the pause's
// store: with only a few blocks in time it waits for the target of blocks in time rather than
// play with less, which drained at the link's next pause. Before, two blocks in time started it.
TEST(AudioMIDIStreamBufferTest, ARestartOnAPausingLinkWaitsForThePausesStore)
{
    constexpr int kBlock = 256;
    CBufferFixture fixture(1, 16384);
    fixture.buffer.SetRequestedFill(1024);
    fixture.buffer.SetLinkPause(12 * kBlock);
    CBlock out(1, kBlock);
    for (int block = 0; block < 14; ++block)
        fixture.Push(1, kBlock);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), kBlock, nullptr));
    const int target = fixture.buffer.GetTargetFill();
    ASSERT_EQ(target, 14 * kBlock);
    while (fixture.buffer.Pull(out.Streams(), kBlock, nullptr))
    {
    }
    ASSERT_EQ(fixture.buffer.GetDropouts(), 1);
    // Back from a slow stretch: twelve blocks that came late (within the late limit), then two
    // in time.
    for (int block = 0; block < 12; ++block)
        fixture.Push(1, kBlock, nullptr, 3000);
    for (int block = 0; block < 2; ++block)
        fixture.Push(1, kBlock);
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), kBlock, nullptr));
    // In time from then on: it starts with the whole store.
    int pulls = 0;
    for (; pulls < 20 && !fixture.buffer.Pull(out.Streams(), kBlock, nullptr); ++pulls)
        fixture.Push(1, kBlock);
    ASSERT_LT(pulls, 20);
    EXPECT_GE(fixture.buffer.GetFill(), target - kBlock);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
}

// A path that grows longer: the stream pauses as long as it grew, then comes as late. The buffer
// stops once, counted, keeping what it holds, and plays on from where it stopped once it holds
// its target again, the blocks that came late counted from the longer link. Before, a stopped
// buffer left every such block out for as long as the path stayed longer; and a start counting
// their lateness from the shorter path kept less than two blocks of them and skipped ahead.
TEST(AudioMIDIStreamBufferTest, ALongerLinkCostsOneDropoutAndPlaysOnWithItsWholeStore)
{
    CBufferFixture fixture(1, 8192);
    fixture.buffer.SetRequestedFill(1024);
    CBlock out(1, 256);
    for (int block = 0; block < 4; ++block)
        fixture.Push(1, 256);
    for (int pull = 0; pull < 3; ++pull)
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    // 600 samples longer: 1024..1279 comes that late, and the link is learned.
    fixture.Push(1, 256, nullptr, 600);
    fixture.buffer.FollowLongerLink(600);
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
    EXPECT_FALSE(fixture.buffer.IsPlaying());
    fixture.Push(1, 256);
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    fixture.Push(1, 256);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(out.At(0, 0), 768);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
    EXPECT_EQ(fixture.buffer.GetLateBlocks(), 0);

    // A rise below a quarter of the target leaves a playing buffer alone.
    fixture.buffer.FollowLongerLink(255);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
}

// On a link that pauses, whose pause grows with its round trip, a longer path's stop also waits
// for the sender to tell the pause of it before it re-starts: the pause told after the stop, or
// shortly before it, is the new target, and the re-start plays on from where it stopped with its
// whole store; with no news it re-starts with the old one once the wait is over. So does a buffer
// that the longer path's stall ran dry before the longer link was learned. Before, the re-start
// came as soon as the shorter path's store was whole, and the route dropped out again at the
// link's next pause, longer than that store.
TEST(AudioMIDIStreamBufferTest, ALongerPausingLinkRestartsWithThePauseOfIt)
{
    constexpr int kBlock = 256;
    constexpr int64_t kSecond = System::kPerformanceCountsPerSecond;
    struct CCase
    {
        const char* name;
        bool isToldBefore;
        // How long after the pause was last told the stop came, in seconds.
        double stopAfterTold;
        bool isToldAfter;
        int restartTarget;
        bool isWaitedOut;
        // The longer path's stall ran the buffer dry before the longer link was learned.
        bool isDryBefore = false;
    } kCases[] = {
        {"told after the stop", false, 2.0, true, 10 * kBlock, false},
        {"told just before the stop", true, 0.0, false, 10 * kBlock, false},
        {"told long before the stop", true, 2.0, false, 10 * kBlock, true},
        {"never told since the start", false, 2.0, false, 6 * kBlock, true},
        {"told after a stall ran the buffer dry", false, 2.0, true, 10 * kBlock, false, true},
        {"never told after a stall ran the buffer dry", false, 2.0, false, 6 * kBlock, true, true},
    };
    for (const CCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CBufferFixture fixture(1, 16384);
        fixture.buffer.SetRequestedFill(1024);
        fixture.buffer.SetLinkPause(4 * kBlock);
        CBlock out(1, kBlock);
        for (int block = 0; block < 6; ++block)
            fixture.Push(1, kBlock);
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), kBlock, nullptr));
        ASSERT_EQ(fixture.buffer.GetTargetFill(), 6 * kBlock);
        if (c.isDryBefore)
        {
            while (fixture.buffer.Pull(out.Streams(), kBlock, nullptr))
            {
            }
            ASSERT_EQ(fixture.buffer.GetDropouts(), 1);
        }
        if (c.isToldBefore)
            fixture.buffer.SetLinkPause(8 * kBlock);
        // The pulls' clock: the stop comes that long after the pause was told.
        int64_t now = System::GetSystemPerformanceCounter().GetCount() +
                      static_cast<int64_t>(c.stopAfterTold * kSecond);
        fixture.buffer.FollowLongerLink(600);
        EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), kBlock, nullptr, -1, now));
        EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
        if (c.isToldAfter)
            fixture.buffer.SetLinkPause(8 * kBlock);
        // The store fills to the target the re-start waits for, from where playback stopped.
        const int firstSample = c.isDryBefore ? 6 * kBlock : kBlock;
        while (fixture.next - firstSample < c.restartTarget)
        {
            EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), kBlock, nullptr, -1, now));
            fixture.Push(1, kBlock);
        }
        if (c.isWaitedOut)
        {
            now += kSecond;
            EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), kBlock, nullptr, -1, now))
                << "still waiting for the pause";
            now += static_cast<int64_t>((CAudioMIDIStreamBuffer::kPauseNewsWaitSeconds - 1.0) *
                                        kSecond);
        }
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), kBlock, nullptr, -1, now));
        EXPECT_EQ(out.At(0, 0), firstSample);
        EXPECT_EQ(fixture.buffer.GetTargetFill(), c.restartTarget);
        EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
    }
}

// A re-start after an underflow keeps only what plays at the target's lag after the newest
// block's lateness: blocks 512 samples late and a target of 1024 start with the newest 512, and
// with the newest two blocks at least, however late the newest came. Before, a re-start kept the
// newest 1024 whatever their lateness, and played that much later than the first start.
TEST(AudioMIDIStreamBufferTest, ARestartAfterLateBlocksPlaysAtTheTargetsLag)
{
    CBufferFixture fixture(1, 8192);
    fixture.buffer.SetRequestedFill(1024);
    CBlock out(1, 256);
    for (int block = 0; block < 4; ++block)
        fixture.Push(1, 256);
    for (int pull = 0; pull < 4; ++pull)
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
    // 1024..2047, the newest 512 late.
    for (int block = 0; block < 4; ++block)
        fixture.Push(1, 256, nullptr, 512);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(out.At(0, 0), 1536);
    EXPECT_EQ(fixture.buffer.GetFill(), 256);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(fixture.buffer.GetDropouts(), 2);
    // 2048..3071, the newest 1000 late: only 24 samples would play in time, less than two
    // blocks: the rest is dropped and the buffer fills again, then starts with blocks on time.
    for (int block = 0; block < 4; ++block)
        fixture.Push(1, 256, nullptr, 1000);
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(fixture.buffer.GetFill(), 24);
    for (int block = 0; block < 4; ++block)
        fixture.Push(1, 256);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(out.At(0, 0), 3072);
}

// A link that carries part of the stream brings its blocks late, with holes between them where
// the sender left blocks out: the target's fill may never come in time. A re-start waits for the
// target less what the newest block already waited, so that the newest sample plays at the
// target's lag: two blocks 512 samples late start a buffer whose target is 1024, as a piece at
// the route's lag; on time they wait for the target; 800 late only 224 samples would play in
// time, less than two blocks, and the rest is dropped. Before, a re-start always waited for the
// whole target, which the late blocks, each left out or trimmed, never made: at 60 % of the
// stream's rate nothing of what crossed the link played.
TEST(AudioMIDIStreamBufferTest, ARestartOnALinkThatCarriesPartOfTheStreamPlaysWhatComesInTime)
{
    struct CCase
    {
        int late;
        bool isStarted;
        int fillAfter;
    };
    const CCase cases[] = {{512, true, 256}, {0, false, 512}, {800, false, 224}};
    for (const CCase& c : cases)
    {
        CBufferFixture fixture(1, 8192);
        fixture.buffer.SetRequestedFill(1024);
        CBlock out(1, 256);
        for (int block = 0; block < 4; ++block)
            fixture.Push(1, 256);
        for (int pull = 0; pull < 4; ++pull)
            ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr)) << c.late;
        EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 256, nullptr)) << c.late;
        // 1024..1535.
        for (int block = 0; block < 2; ++block)
            fixture.Push(1, 256, nullptr, c.late);
        EXPECT_EQ(fixture.buffer.Pull(out.Streams(), 256, nullptr), c.isStarted) << c.late;
        EXPECT_EQ(fixture.buffer.IsPlaying(), c.isStarted) << c.late;
        if (c.isStarted)
        {
            EXPECT_EQ(out.At(0, 0), 1024) << c.late;
        }
        EXPECT_EQ(fixture.buffer.GetFill(), c.fillAfter) << c.late;
    }
}

// A new connection in its slow start: its first block comes on time, the next ones 900 samples
// later (queued behind the sender's small window), then the window opens and the rest comes in a
// burst, on time. The first start counts lateness from its newest block's only up to what a busy
// machine's threads run late by (two pulls and 3 ms, 656 samples here): of a target of 1024 it
// keeps the newest 780 samples, which play 656 samples later than the first block would. Before,
// it took the newest block's 900 for the stream's lag and kept all 1024: what followed on time
// piled up beyond the target, and the excess was cut back with a gap (at 80 ms each way, 0.4 s
// that played 126-149 ms late, then 10.7 ms of silence and a skip back).
TEST(AudioMIDIStreamBufferTest, AFirstStartInASlowStartDoesNotTakeItsLatenessForTheLag)
{
    CBufferFixture fixture(1, 8192);
    fixture.buffer.SetRequestedFill(1024);
    CBlock out(1, 256);
    fixture.Push(1, 256);
    for (int block = 0; block < 3; ++block)
        fixture.Push(1, 256, nullptr, 900);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(out.At(0, 0), 244);
    EXPECT_EQ(fixture.buffer.GetFill(), 780 - 256);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 0);
}

// A queue that drains in a burst: each block quicker than the last, so each came on time by the
// reference of its arrival; the newest 900 samples quicker than the three before. Told so, a
// start keeps only what plays in time (380 samples, less than two blocks: it waits) and starts
// with blocks on time. Before, the three counted on time and the start played them 900 samples
// late, until the rest of the burst piled up beyond the target and was cut back with a gap.
TEST(AudioMIDIStreamBufferTest, BlocksBeforeAQuickerLinkCountThatMuchLater)
{
    CBufferFixture fixture(1, 8192);
    fixture.buffer.SetRequestedFill(1024);
    CBlock out(1, 256);
    for (int block = 0; block < 3; ++block)
        fixture.Push(1, 256);
    fixture.buffer.FollowQuickerLink(900);
    fixture.Push(1, 256);
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(fixture.buffer.GetFill(), 380);
    for (int block = 0; block < 3; ++block)
        fixture.Push(1, 256);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(out.At(0, 0), 768);
}

// A stopped buffer that fills from blocks far apart (a link that lets a block through now and
// then) holds samples that came long before the newest: a start keeps only those that play at
// the target's lag. Blocks of 512 arriving 100 ms apart (about ten times slower than they play)
// and a target of 2048: only the newest would play in time, less than two blocks, so the rest is
// dropped and the buffer waits; three more blocks at once then start it, without the one that
// came 100 ms before them (more than the 50 ms of grace). Before, the start kept all four
// blocks, the oldest arrived 300 ms before the newest and played that much later than the target.
TEST(AudioMIDIStreamBufferTest, AStartAfterBlocksFarApartKeepsOnlyWhatPlaysInTime)
{
    CBufferFixture fixture(1, 8192);
    fixture.buffer.SetRequestedFill(2048);
    CBlock out(1, 256);
    for (int block = 0; block < 4; ++block)
    {
        if (block > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fixture.Push(1, 512);
    }
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(fixture.buffer.GetFill(), 512);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int block = 0; block < 3; ++block)
        fixture.Push(1, 512);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(out.At(0, 0), 2048);
}

// A link that holds the stream back for a while and then sends what it held in a burst (a TCP
// sender probing its round trip): told of the pause, the buffer fills the pause and half its
// requested fill before it starts, plays through the pause and the burst without a dropout or a
// skip, each sample in order; untold, the same stream runs dry and then skips the newest of the
// burst.
TEST(AudioMIDIStreamBufferTest, AStartHoldsThePauseTheLinkMakes)
{
    constexpr int kBlock = 256;
    constexpr int kRequested = 1024;
    constexpr int kPauseBlocks = 12;
    for (const bool isTold : {true, false})
    {
        SCOPED_TRACE(isTold ? "pause told" : "pause untold");
        CBufferFixture fixture(1, 16384);
        fixture.buffer.SetRequestedFill(kRequested);
        if (isTold)
            fixture.buffer.SetLinkPause(kPauseBlocks * kBlock);
        CBlock out(1, kBlock);
        // Filling: the start waits for the requested fill and the pause together.
        int pulls = 0;
        while (!fixture.buffer.Pull(out.Streams(), kBlock, nullptr))
        {
            fixture.Push(1, kBlock);
            ASSERT_LT(++pulls, 100);
        }
        // Told: the pause and half the requested fill.
        EXPECT_EQ(fixture.buffer.GetTargetFill(),
                  isTold ? kPauseBlocks * kBlock + kRequested / 2 : kRequested);
        float expected = out.At(0, kBlock - 1) + 1.0f;
        // Steady, then nothing for the pause, then the pause's blocks at once, then steady.
        int played = 0;
        for (int step = 0; step < 60; ++step)
        {
            const bool isPaused = step >= 10 && step < 10 + kPauseBlocks;
            if (step == 10 + kPauseBlocks)
                for (int held = 0; held < kPauseBlocks; ++held)
                    fixture.Push(1, kBlock);
            if (!isPaused)
                fixture.Push(1, kBlock);
            if (fixture.buffer.Pull(out.Streams(), kBlock, nullptr) && out.At(0, 0) == expected)
                ++played;
            expected = out.At(0, kBlock - 1) + 1.0f;
        }
        if (isTold)
        {
            EXPECT_EQ(played, 60);
            EXPECT_EQ(fixture.buffer.GetDropouts(), 0);
            EXPECT_NEAR(fixture.buffer.GetLevel(), 1.0, 0.25);
        }
        else
        {
            EXPECT_LT(played, 60);
            EXPECT_GT(fixture.buffer.GetDropouts(), 0);
        }
    }
}

// However long a pause a peer tells, a start fills at most three quarters of the ring, and never
// less than the requested fill and the block lengths ask; a reset forgets the pause.
TEST(AudioMIDIStreamBufferTest, ThePauseAStartHoldsIsBounded)
{
    const struct
    {
        int pause;
        int target;
    } kCases[] = {{0, 512}, {100, 512}, {1000, 1256}, {3000, 3072}, {1 << 30, 3072}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pause);
        CBufferFixture fixture(1, 4096);
        fixture.buffer.SetRequestedFill(512);
        fixture.buffer.SetLinkPause(c.pause);
        CBlock out(1, 128);
        int pulls = 0;
        while (!fixture.buffer.Pull(out.Streams(), 128, nullptr))
        {
            fixture.Push(1, 128);
            ASSERT_LT(++pulls, 100);
        }
        EXPECT_EQ(fixture.buffer.GetTargetFill(), c.target);
        fixture.buffer.Reset(48000.0);
        EXPECT_EQ(fixture.buffer.GetLinkPause(), 0);
        EXPECT_EQ(fixture.buffer.GetTargetFill(), 512);
    }
}

TEST(AudioMIDIStreamBufferTest, ShortPullPlaysWhatItHasThenZeros)
{
    CBufferFixture fixture(1, 4096);
    CBlock out(1, 256);
    fixture.Push(1, 256);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    fixture.Push(1, 100);
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    EXPECT_EQ(out.At(0, 0), 256);
    EXPECT_EQ(out.At(0, 99), 355);
    for (int index = 100; index < 256; ++index)
        ASSERT_EQ(out.At(0, index), 0.0f);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 1);
    EXPECT_FALSE(fixture.buffer.IsPlaying());
    EXPECT_EQ(fixture.buffer.GetFill(), 0);
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 0, nullptr));
}

TEST(AudioMIDIStreamBufferTest, ChannelCountsOfSenderAndBufferDiffer)
{
    {
        SCOPED_TRACE("mono sender, stereo buffer");
        CBufferFixture fixture(2, 1024);
        CBlock out(2, 128);
        fixture.Push(1, 128);
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 128, nullptr));
        for (int index = 0; index < 128; ++index)
        {
            ASSERT_EQ(out.At(0, index), index);
            ASSERT_EQ(out.At(1, index), index);
        }
    }
    {
        SCOPED_TRACE("stereo sender, one ring");
        CBufferFixture fixture(1, 1024);
        CBlock out(1, 128);
        fixture.Push(2, 128);
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 128, nullptr));
        for (int index = 0; index < 128; ++index)
            ASSERT_EQ(out.At(0, index), index);
    }
    {
        SCOPED_TRACE("three-channel sender, two rings, three outputs");
        CBufferFixture fixture(2, 1024);
        CBlock out(3, 128);
        out.Number(fixture.next);
        fixture.next = 0;
        fixture.Push(3, 128);
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 128, nullptr));
        EXPECT_EQ(out.At(1, 5), 100005);
        EXPECT_TRUE(out.Streams().GetAt(2).IsSilent());
    }
}

TEST(AudioMIDIStreamBufferTest, PushingPastTheCapacityKeepsTheFillAtTheCapacity)
{
    CBufferFixture fixture(1, 1000);
    EXPECT_EQ(fixture.buffer.GetCapacity(), 1024);
    for (int push = 0; push < 3; ++push)
        fixture.Push(1, 600);
    EXPECT_EQ(fixture.buffer.GetFill(), 1024);
    fixture.Push(1, 3000);
    EXPECT_EQ(fixture.buffer.GetFill(), 1024);
    fixture.Push(1, 600);
    fixture.buffer.SetRequestedFill(1024);
    CBlock out(1, 512);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 512, nullptr));
    // The newest 1024 samples of 5400 pushed.
    EXPECT_EQ(out.At(0, 0), 5400 - 1024);
    EXPECT_EQ(out.At(0, 511), 5400 - 1024 + 511);
}

TEST(AudioMIDIStreamBufferTest, ResetClearsCountersAndActivityButKeepsNames)
{
    CBufferFixture fixture(1, 1024);
    fixture.buffer.SetClientName("Guitar");
    fixture.buffer.SetServerName("Studio");
    fixture.buffer.SetMIDIActivityDecay(1000.0);
    MIDI::CMIDIEvent note;
    note.SetMessage(3, 0x90, 64, 90);
    CEventVector events(&note, 1);
    CBlock in(1, 128);
    in.Number(fixture.next);
    fixture.buffer.Push(&in.Streams(), 128, &events);
    CBlock out(1, 256);
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 256, nullptr));
    MIDI::CBufferMIDITarget played(8);
    fixture.buffer.Pull(out.Streams(), 128, &played);
    EXPECT_EQ(fixture.buffer.GetMIDIActivity(), 1.0);
    fixture.buffer.Pull(out.Streams(), 128, &played);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 1);

    fixture.buffer.Reset(44100.0);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 0);
    EXPECT_EQ(fixture.buffer.GetMIDIActivity(), 0.0);
    EXPECT_EQ(fixture.buffer.GetLevel(), 0.0);
    EXPECT_EQ(fixture.buffer.GetFill(), 0);
    EXPECT_FALSE(fixture.buffer.IsPlaying());
    EXPECT_STREQ(fixture.buffer.GetClientName().c_str(), "Guitar");
    EXPECT_STREQ(fixture.buffer.GetServerName().c_str(), "Studio");
}

TEST(AudioMIDIStreamBufferTest, MIDITimesFollowTheFillAndLeaveWithTheExcess)
{
    CBufferFixture fixture(1, 2048);
    fixture.buffer.SetMIDIActivityDecay(512.0);
    MIDI::CMIDIEvent early;
    early.SetMessage(3, 0x90, 60, 100);
    early.SetTime(10.0);
    MIDI::CMIDIEvent late;
    late.SetMessage(3, 0x80, 60, 0);
    late.SetTime(5.0);
    CBlock in(1, 256);
    in.Number(fixture.next);
    CEventVector earlyEvents(&early, 1);
    fixture.buffer.Push(&in.Streams(), 256, &earlyEvents);
    in.Number(fixture.next);
    CEventVector lateEvents(&late, 1);
    fixture.buffer.Push(&in.Streams(), 256, &lateEvents);

    // Target 256 over a fill of 512: the first block and its event are the excess.
    MIDI::CBufferMIDITarget played(8);
    CBlock out(1, 256);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, &played));
    EXPECT_EQ(out.At(0, 0), 256);
    ASSERT_EQ(played.GetCount(), 1);
    EXPECT_EQ(played.GetEventAt(0).GetData()[0], 0x80);
    EXPECT_EQ(played.GetEventAt(0).GetTime(), 5.0);
    EXPECT_EQ(fixture.buffer.GetMIDIActivity(), 1.0);

    // Events of a block pushed while playing land after what is buffered.
    fixture.Push(1, 256);
    in.Number(fixture.next);
    fixture.buffer.Push(&in.Streams(), 256, &earlyEvents);
    played.Clear();
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, &played));
    EXPECT_EQ(played.GetCount(), 0);
    EXPECT_DOUBLE_EQ(fixture.buffer.GetMIDIActivity(), 0.5);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 256, &played));
    ASSERT_EQ(played.GetCount(), 1);
    EXPECT_EQ(played.GetEventAt(0).GetTime(), 10.0);
}

// count events per block, spread over the block, each with its index in the second data byte.
std::vector<MIDI::CMIDIEvent> SpreadEvents(int count, int samples)
{
    std::vector<MIDI::CMIDIEvent> events(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
    {
        events[index].SetMessage(3, 0xB0, index % 128, 1);
        // Out of order within the block: the buffer must still play them by time.
        events[index].SetTime(static_cast<double>((count - 1 - index) % samples));
    }
    return events;
}

// Plays one pull of count samples into played; false when it was not played in full.
bool PullEvents(CBufferFixture& fixture, int count, MIDI::CBufferMIDITarget& played)
{
    CBlock out(1, count);
    played.Clear();
    return fixture.buffer.Pull(out.Streams(), count, &played);
}

bool AreTimesOrderedWithin(const MIDI::CBufferMIDITarget& played, int count)
{
    for (int index = 0; index < played.GetCount(); ++index)
    {
        const double time = played.GetEventAt(index).GetTime();
        if (time < 0.0 || time >= count)
            return false;
        if (index > 0 && time < played.GetEventAt(index - 1).GetTime())
            return false;
    }
    return true;
}

TEST(AudioMIDIStreamBufferTest, EventsBeyondTheProducersAllowanceAreDroppedAndCounted)
{
    constexpr int kBurst = CAudioMIDIStreamBuffer::kMIDIEventBurst;
    const struct
    {
        const char* what;
        int blockSamples;
        int eventsPerBlock;
        int blocks;
        int kept;
    } kCases[] = {
        {"host blocks well within one event a sample", 256, 100, 8, 800},
        {"a flood of short blocks: the reserve, then one a sample", 16, 4096, 10, kBurst + 9 * 16},
        {"a long block may carry one event a sample", 4096, 4096, 1, 4096},
        {"a chord in a one-sample block", 1, 128, 1, 128},
        {"the reserve refills with the samples pushed", 64, 2 * kBurst, 3, kBurst + 2 * 64},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        CBufferFixture fixture(1, 8192);
        const std::vector<MIDI::CMIDIEvent> events = SpreadEvents(c.eventsPerBlock, c.blockSamples);
        const CEventVector vector(events.data(), c.eventsPerBlock);
        for (int block = 0; block < c.blocks; ++block)
        {
            CBlock in(1, c.blockSamples);
            in.Number(fixture.next);
            fixture.buffer.Push(&in.Streams(), c.blockSamples, &vector);
        }
        EXPECT_EQ(fixture.buffer.GetDroppedMIDIEvents(),
                  int64_t{c.eventsPerBlock} * c.blocks - c.kept);
        // One pull of everything pushed plays every kept event, in time order.
        const int total = c.blockSamples * c.blocks;
        MIDI::CBufferMIDITarget played(8192);
        ASSERT_TRUE(PullEvents(fixture, total, played));
        EXPECT_EQ(played.GetCount(), c.kept);
        EXPECT_TRUE(AreTimesOrderedWithin(played, total));
    }
}

TEST(AudioMIDIStreamBufferTest, PullHandsOnlyTheEventsOfItsOwnBlockDuringAFlood)
{
    constexpr int kPull = 256;
    constexpr int kBlock = 16;
    CBufferFixture fixture(1, 40960);
    const std::vector<MIDI::CMIDIEvent> events = SpreadEvents(4096, kBlock);
    const CEventVector vector(events.data(), 4096);
    MIDI::CBufferMIDITarget played(8192);
    int most = 0;
    int total = 0;
    // The producer stays two pulls ahead: the queue holds the flood's excess, the pulls play.
    for (int pull = 0; pull < 40; ++pull)
    {
        for (int block = 0; block < kPull / kBlock; ++block)
        {
            CBlock in(1, kBlock);
            in.Number(fixture.next);
            fixture.buffer.Push(&in.Streams(), kBlock, &vector);
        }
        if (pull < 2)
            continue;
        ASSERT_TRUE(PullEvents(fixture, kPull, played)) << pull;
        ASSERT_TRUE(AreTimesOrderedWithin(played, kPull)) << pull;
        most = std::max(most, played.GetCount());
        total += played.GetCount();
    }
    // No pull hands more than the reserve and one event per sample of its block.
    EXPECT_LE(most, CAudioMIDIStreamBuffer::kMIDIEventBurst + kPull);
    EXPECT_GT(total, 0);
    EXPECT_GT(fixture.buffer.GetDroppedMIDIEvents(), 0);
}

TEST(AudioMIDIStreamBufferTest, EventsOfDiscardedSamplesNeverPlay)
{
    CBufferFixture fixture(1, 4096);
    const std::vector<MIDI::CMIDIEvent> stale = SpreadEvents(1000, 1024);
    const CEventVector staleEvents(stale.data(), 1000);
    CBlock in(1, 1024);
    in.Number(fixture.next);
    fixture.buffer.Push(&in.Streams(), 1024, &staleEvents);
    fixture.buffer.Flush();
    MIDI::CMIDIEvent note;
    note.SetMessage(3, 0x90, 60, 100);
    note.SetTime(3.0);
    const CEventVector fresh(&note, 1);
    CBlock next(1, 256);
    next.Number(fixture.next);
    fixture.buffer.Push(&next.Streams(), 256, &fresh);

    MIDI::CBufferMIDITarget played(8);
    ASSERT_TRUE(PullEvents(fixture, 256, played));
    ASSERT_EQ(played.GetCount(), 1);
    EXPECT_EQ(played.GetEventAt(0).GetData()[0], 0x90);
    EXPECT_EQ(played.GetEventAt(0).GetTime(), 3.0);
}

TEST(AudioMIDIStreamBufferTest, LatencyOnWorkedValues)
{
    CBufferFixture fixture(1, 4096);
    fixture.buffer.SetResamplerDelay(12.5);
    EXPECT_EQ(fixture.buffer.ComputeLatency(100.0), 12.5);
    // 48 kHz, blocks of 480 (10 ms), requested fill 960: prefill 480, and a wait measured at
    // the start of about -10 ms (the fill arrived at once; the prefill was not waited for).
    fixture.buffer.SetRequestedFill(960);
    fixture.Push(1, 480);
    fixture.Push(1, 480);
    CBlock out(1, 480);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 480, nullptr));
    const struct
    {
        double extraMs;
        double latency;
    } kCases[] = {
        {0.0, 480 + 12.5},        // no wait: the prefill and the resampler
        {12.0, 480 + 12.5},       // 2 ms of wait: 0.2 blocks, below the rounding
        {16.0, 480 + 12.5 + 480}, // 6 ms: 0.6 blocks, one block
        {30.0, 480 + 12.5 + 960}, // 20 ms: two blocks
    };
    for (const auto& c : kCases)
        EXPECT_DOUBLE_EQ(fixture.buffer.ComputeLatency(c.extraMs), c.latency) << c.extraMs;
}

// With stamps the latency is the delay the buffer plays with: from the host block in which the
// sender's host processed the sample now played to the one now, whichever side ran first and
// however the packets cut the host's blocks. 48 kHz, host blocks of 480 (10 ms), requested fill
// 960: three pushes, and the start plays from 480 samples before the newest push's end.
TEST(AudioMIDIStreamBufferTest, StampsGiveTheDelayPlayedWith)
{
    const struct
    {
        const char* name;
        double blocksAgo;
        int tail;
        double latency;
    } kCases[] = {
        {"the sender's host ran just before", 0.0, 480, 480.0},
        {"a block on its way, or the receiver first", 1.0, 480, 960.0},
        {"late by a third of a block", 0.3, 480, 480.0},
        {"early by a third of a block", 0.7, 480, 960.0},
        {"the packet ends half-way into its host block", 0.0, 240, 720.0},
        {"two blocks on their way", 2.0, 480, 1440.0},
        // A clock this machine does not share: the prefill, as without stamps.
        {"another computer's clock", 360000.0, 480, 480.0},
    };
    for (const auto& c : kCases)
    {
        CBufferFixture fixture(1, 4096);
        fixture.buffer.SetRequestedFill(960);
        fixture.Push(1, 480);
        fixture.Push(1, 480);
        const CSenderStamp stamp = StampOf(c.blocksAgo, 480, c.tail);
        fixture.Push(1, 480, &stamp);
        CBlock out(1, 480);
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 480, nullptr)) << c.name;
        EXPECT_DOUBLE_EQ(fixture.buffer.ComputeLatency(0.0), c.latency) << c.name;
    }
}

// The receiver's delay counts from when its host's call for the block began, which the pull is
// told, not from when the pull runs: a call that began 0.7 of a block after the stamped one rounds
// to a block later, though the pull runs at once.
TEST(AudioMIDIStreamBufferTest, TheDelayCountsFromWhenTheHostsCallBegan)
{
    const int64_t blockCounts = 480 * System::kPerformanceCountsPerSecond / 48000;
    const struct
    {
        const char* name;
        double callBlocksAfterStamp;
        double latency;
    } kCases[] = {
        {"the pull's own time", -1.0, 480.0},
        {"a call that began with the stamped one", 0.0, 480.0},
        {"a call that began 0.7 of a block later", 0.7, 960.0},
        {"a call that began 1.2 blocks later", 1.2, 960.0},
    };
    for (const auto& c : kCases)
    {
        CBufferFixture fixture(1, 4096);
        fixture.buffer.SetRequestedFill(960);
        fixture.Push(1, 480);
        fixture.Push(1, 480);
        const CSenderStamp stamp = StampOf(0.0, 480, 480);
        fixture.Push(1, 480, &stamp);
        const int64_t callCount =
            c.callBlocksAfterStamp < 0.0
                ? -1
                : stamp.callCount + static_cast<int64_t>(c.callBlocksAfterStamp * blockCounts);
        CBlock out(1, 480);
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 480, nullptr, -1, callCount)) << c.name;
        EXPECT_DOUBLE_EQ(fixture.buffer.ComputeLatency(0.0), c.latency) << c.name;
    }
}

// A host that runs late is not counted in time. Paced by 10 ms with the pull that starts playback
// 50 ms late, the pulls since the stamped block say how many host blocks have begun since; run
// back to back, so close that neither the clock nor the pulls could tell which instance ran
// first, the host's sample positions (while it plays) say it. Either way, whichever instance the
// host runs first. 48 kHz, host blocks of 480, requested fill 960; the newest block is still on
// its way at each pull.
TEST(AudioMIDIStreamBufferTest, TheDelayOfAHostThatRunsLateIsCountedInHostBlocks)
{
    for (const bool isPaced : {true, false})
    {
        for (const bool isSenderFirst : {true, false})
        {
            SCOPED_TRACE(std::string(isPaced ? "paced, " : "back to back with positions, ") +
                         (isSenderFirst ? "sender first" : "receiver first"));
            CBufferFixture fixture(1, 4096);
            fixture.buffer.SetRequestedFill(960);
            CBlock out(1, 480);
            bool isPlaying = false;
            for (int cycle = 0; cycle < 3; ++cycle)
            {
                if (isPaced)
                    std::this_thread::sleep_for(std::chrono::milliseconds(cycle == 2 ? 50 : 10));
                const int64_t position = isPaced ? -1 : 480 * cycle;
                CSenderStamp stamp;
                if (isSenderFirst)
                    stamp = StampOf(0.0, 480, 480);
                isPlaying = fixture.buffer.Pull(out.Streams(), 480, nullptr, position);
                if (!isSenderFirst)
                    stamp = StampOf(0.0, 480, 480);
                stamp.hostPosition = position;
                if (cycle < 2)
                    fixture.Push(1, 480, &stamp);
            }
            ASSERT_TRUE(isPlaying);
            // Played from sample 0 while the sender's host processes from 960 on.
            EXPECT_EQ(fixture.buffer.ComputeLatency(0.0), 960.0);
        }
    }
}

// The delay shown holds against stamps that move it by no more than a block, through a re-start
// after a flush too; a reset (a new connection, a new buffer) measures anew and shows the first
// delay at once. Host blocks of 480 every 10 ms, the sender's host first; a tail of 240 says that
// a block holds only half of its host block, which puts it 240 samples later.
TEST(AudioMIDIStreamBufferTest, TheDelayShownHoldsUntilAReset)
{
    CBufferFixture fixture(1, 8192);
    fixture.buffer.SetRequestedFill(960);
    fixture.Push(1, 480);
    CBlock out(1, 480);
    const auto block = [&](int tail)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const CSenderStamp stamp = StampOf(0.0, 480, tail);
        fixture.Push(1, 480, &stamp);
        return fixture.buffer.Pull(out.Streams(), 480, nullptr);
    };
    ASSERT_TRUE(block(480));
    ASSERT_EQ(fixture.buffer.ComputeLatency(0.0), 480.0);
    for (int index = 0; index < 8; ++index)
        ASSERT_TRUE(block(240));
    EXPECT_EQ(fixture.buffer.ComputeLatency(0.0), 480.0);
    fixture.buffer.Flush();
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 480, nullptr));
    EXPECT_EQ(fixture.buffer.ComputeLatency(0.0), 480.0);
    fixture.Push(1, 480);
    ASSERT_TRUE(block(240));
    EXPECT_EQ(fixture.buffer.ComputeLatency(0.0), 480.0);
    fixture.buffer.Reset(48000.0);
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 480, nullptr));
    EXPECT_EQ(fixture.buffer.GetMeasuredDelay(), -1.0);
    fixture.Push(1, 480);
    ASSERT_TRUE(block(240));
    EXPECT_EQ(fixture.buffer.ComputeLatency(0.0), 720.0);
}

// One thread runs both hosts' blocks in the order they are due, as a host's audio threads on one
// machine do, and a machine loaded four times over lets it run for 3 ms of every 12: what fell
// due meanwhile runs back to back when it runs again. The sound's lag does not move (each side
// still plays its samples in order, nothing runs dry); nor may the delay shown, which reads as
// on an idle machine. 48 kHz, the sender's host blocks of 480 against the receiver's 256
// (measured by the clock), requested fill 4096, 8 s of blocks.
TEST(AudioMIDIStreamBufferTest, AThreadOnABusyMachineDoesNotMoveTheDelayShown)
{
    constexpr int64_t kSecond = System::kPerformanceCountsPerSecond;
    constexpr int64_t kBase = int64_t{1000} * kSecond;
    constexpr int64_t kPeriod = 12 * kSecond / 1000;
    constexpr int64_t kRunning = 3 * kSecond / 1000;
    constexpr int kSenderBlock = 480;
    constexpr int kReceiverBlock = 256;
    const auto run = [&](bool isBusy)
    {
        CBufferFixture fixture(1, 16384);
        fixture.buffer.SetRequestedFill(4096);
        CBlock out(1, kReceiverBlock);
        std::vector<double> shown;
        int64_t sent = 0;
        int64_t pulled = 0;
        int64_t clock = kBase;
        while (pulled * kReceiverBlock < 8 * 48000)
        {
            // Due at the start of its block; the receiver's 3 ms after the sender's start.
            const int64_t sendDue = kBase + sent * kSenderBlock * kSecond / 48000;
            const int64_t pullDue =
                kBase + 3 * kSecond / 1000 + pulled * kReceiverBlock * kSecond / 48000;
            const bool isSend = sendDue <= pullDue;
            // A block runs when due, or after the one before it when the thread is behind, and
            // on a busy machine only while the thread has its core.
            clock = std::max(isSend ? sendDue : pullDue, clock + kSecond / 50000);
            if (isBusy && (clock - kBase) % kPeriod >= kRunning)
                clock += kPeriod - (clock - kBase) % kPeriod;
            if (isSend)
            {
                const CSenderStamp stamp{clock, kSenderBlock, kSenderBlock, -1};
                fixture.Push(1, kSenderBlock, &stamp);
                ++sent;
                continue;
            }
            const bool isPlayed =
                fixture.buffer.Pull(out.Streams(), kReceiverBlock, nullptr, -1, clock);
            ++pulled;
            if (pulled * kReceiverBlock > 48000)
            {
                EXPECT_TRUE(isPlayed) << "pull " << pulled;
                shown.push_back(fixture.buffer.GetMeasuredDelay());
            }
        }
        EXPECT_EQ(fixture.buffer.GetDropouts(), 0);
        return shown;
    };
    const std::vector<double> idle = run(false);
    ASSERT_FALSE(idle.empty());
    ASSERT_GE(idle.front(), 0.0);
    const std::vector<double> busy = run(true);
    ASSERT_EQ(busy.size(), idle.size());
    // Within a step of the clock's grid (an eighth of the receiver's block) of the idle figure,
    // and never moved.
    EXPECT_NEAR(busy.front(), idle.front(), kReceiverBlock / 8);
    for (size_t index = 0; index < busy.size(); ++index)
        ASSERT_EQ(busy[index], busy.front()) << "moved at pull " << index << " of the busy run";
}

// A reader held up on a busy machine pulls nothing for a while and then catches up with blocks
// back to back, while the sender's blocks came on time: what it owes by its own schedule is no
// burst, and the stream plays on whole. Before, a receiver held up 95 ms with its buffer well
// filled counted an overflow, dropped out and started again 150 ms earlier.
TEST(AudioMIDIStreamBufferTest, AReaderHeldUpCatchesUpWithoutADropout)
{
    constexpr int64_t kSecond = System::kPerformanceCountsPerSecond;
    constexpr int64_t kBase = int64_t{1000} * kSecond;
    constexpr int kBlock = 512;
    for (const int holdMs : {0, 100, 150})
    {
        SCOPED_TRACE(holdMs);
        CBufferFixture fixture(1, 16384);
        fixture.buffer.SetRequestedFill(2048);
        CBlock out(1, kBlock);
        const int64_t heldFrom = kBase + 2 * kSecond;
        const int64_t heldUntil = heldFrom + holdMs * kSecond / 1000;
        int64_t sent = 0;
        int64_t pulled = 0;
        int64_t clock = kBase;
        float expected = -1.0f;
        int breaks = 0;
        while (pulled * kBlock < 4 * 48000)
        {
            const int64_t sendDue = kBase + sent * kBlock * kSecond / 48000;
            int64_t pullDue = kBase + kSecond / 1000 + pulled * kBlock * kSecond / 48000;
            // The pulls that fall due while the reader is held run when it is let go.
            if (pullDue >= heldFrom && pullDue < heldUntil)
                pullDue = heldUntil;
            const bool isSend = sendDue <= pullDue;
            clock = std::max(isSend ? sendDue : pullDue, clock + kSecond / 50000);
            if (isSend)
            {
                const CSenderStamp stamp{clock, kBlock, kBlock, -1};
                fixture.Push(1, kBlock, &stamp);
                ++sent;
                continue;
            }
            if (fixture.buffer.Pull(out.Streams(), kBlock, nullptr, -1, clock))
            {
                breaks += expected >= 0.0f && out.At(0, 0) != expected ? 1 : 0;
                expected = out.At(0, kBlock - 1) + 1.0f;
            }
            ++pulled;
        }
        EXPECT_EQ(fixture.buffer.GetDropouts(), 0);
        EXPECT_EQ(breaks, 0);
    }
}

// A link that stalls for longer than the buffer holds makes a dropout; its blocks then arrive
// at once, and playing starts again from the newest: as late as before, within a block. Where the
// lag heard after the re-start is where it was, the delay shown stays; and it reads the lag within
// a block throughout. 48 kHz, requested fill 2048, the link held for 150 ms from the second
// second; the sender's host blocks of 480 or 512 against the receiver's 256 or 512.
TEST(AudioMIDIStreamBufferTest, ADropoutThatLeavesTheLagMovesNoFigure)
{
    constexpr int64_t kSecond = System::kPerformanceCountsPerSecond;
    constexpr int64_t kBase = int64_t{1000} * kSecond;
    const struct
    {
        int senderBlock;
        int receiverBlock;
    } kCases[] = {{480, 256}, {512, 512}, {512, 256}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.senderBlock) + " against " + std::to_string(c.receiverBlock));
        CBufferFixture fixture(1, 16384);
        fixture.buffer.SetRequestedFill(2048);
        CBlock out(1, c.receiverBlock);
        int64_t sent = 0;
        int64_t pulled = 0;
        std::vector<CSenderStamp> held;
        const int64_t stallFrom = kBase + kSecond;
        const int64_t stallTo = stallFrom + 150 * kSecond / 1000;
        double heardBefore = -1.0;
        double shownBefore = -1.0;
        double heardAfter = -1.0;
        std::vector<double> shownAfter;
        while (pulled * c.receiverBlock < 5 * 48000)
        {
            const int64_t sendDue = kBase + sent * c.senderBlock * kSecond / 48000;
            const int64_t pullDue =
                kBase + 2 * kSecond / 1000 + pulled * c.receiverBlock * kSecond / 48000;
            if (sendDue <= pullDue)
            {
                held.push_back({sendDue, c.senderBlock, c.senderBlock, -1});
                ++sent;
                // The link delivers at once, except while it stalls; then all it held.
                if (sendDue < stallFrom || sendDue >= stallTo)
                {
                    for (const CSenderStamp& stamp : held)
                        fixture.Push(1, c.senderBlock, &stamp);
                    held.clear();
                }
                continue;
            }
            const bool isPlayed =
                fixture.buffer.Pull(out.Streams(), c.receiverBlock, nullptr, -1, pullDue);
            ++pulled;
            if (!isPlayed)
                continue;
            // The sample played first was due at the sender at kBase + its number / rate.
            const double heard =
                static_cast<double>(pullDue - kBase) * 48000.0 / kSecond - out.At(0, 0);
            const double shown = fixture.buffer.ComputeLatency(0.0);
            if (pullDue < stallFrom)
            {
                heardBefore = heard;
                shownBefore = shown;
            }
            else if (pullDue > stallTo + kSecond)
            {
                heardAfter = heard;
                shownAfter.push_back(shown);
            }
        }
        ASSERT_GE(fixture.buffer.GetDropouts(), 1);
        ASSERT_GE(heardBefore, 0.0);
        ASSERT_FALSE(shownAfter.empty());
        EXPECT_NEAR(shownBefore, heardBefore, c.receiverBlock);
        for (const double shown : shownAfter)
            ASSERT_NEAR(shown, heardAfter, c.receiverBlock) << "heard before " << heardBefore;
        if (std::abs(heardAfter - heardBefore) < c.receiverBlock / 2.0)
        {
            EXPECT_EQ(shownAfter.back(), shownBefore)
                << "heard " << heardBefore << " before, " << heardAfter << " after";
        }
    }
}

// A new "Rcv Buffer" starts the stream again from a reset; a busy machine holds the host's thread
// up right then, and the blocks that fell due meanwhile run back to back, the one that starts
// playing again among them. Run so, the two instances' calls say nothing of which the host runs
// first, which the host's cycles on time before said: from its first block the delay shown is
// the lag heard, whichever instance the host runs first. 48 kHz, host blocks of 256 every
// 5.33 ms, the instance the host runs first taking 70 us and the other 40 us; requested fill
// 4096, then 1024 with the thread held for 25 ms.
TEST(AudioMIDIStreamBufferTest, AHostHeldUpAtARestartShowsTheLagHeardFromTheFirstBlock)
{
    constexpr int64_t kSecond = System::kPerformanceCountsPerSecond;
    constexpr int64_t kBase = int64_t{1000} * kSecond;
    constexpr int kBlock = 256;
    constexpr int64_t kMicrosecond = kSecond / 1000000;
    constexpr int64_t kFirstRun = 70 * kMicrosecond;
    constexpr int64_t kSecondRun = 40 * kMicrosecond;
    constexpr int kResetCycle = 200;
    constexpr int64_t kHeld = 25 * kSecond / 1000;
    for (const bool isSenderFirst : {true, false})
    {
        SCOPED_TRACE(isSenderFirst ? "sender first" : "receiver first");
        CBufferFixture fixture(1, 8192);
        fixture.buffer.SetRequestedFill(4096);
        CBlock out(1, kBlock);
        int64_t clock = kBase;
        int64_t heldUntil = 0;
        int playedAfterReset = 0;
        for (int cycle = 0; cycle < kResetCycle + 100; ++cycle)
        {
            const int64_t due = kBase + cycle * kBlock * kSecond / 48000;
            const int64_t start = std::max({due, clock, heldUntil});
            const auto send = [&](int64_t call)
            {
                const CSenderStamp stamp{call, kBlock, kBlock, -1};
                fixture.Push(1, kBlock, &stamp);
            };
            int64_t pullCall = start;
            if (isSenderFirst)
            {
                send(start);
                pullCall = start + kFirstRun;
            }
            if (cycle == kResetCycle)
            {
                fixture.buffer.SetRequestedFill(1024);
                fixture.buffer.Reset(48000.0);
                heldUntil = pullCall + kHeld;
            }
            const bool isPlayed = fixture.buffer.Pull(out.Streams(), kBlock, nullptr, -1, pullCall);
            clock = pullCall + (isSenderFirst ? kSecondRun : kFirstRun);
            if (!isSenderFirst)
            {
                send(clock);
                clock += kSecondRun;
            }
            if (cycle < kResetCycle || !isPlayed)
                continue;
            ++playedAfterReset;
            // The sender's host is at its block of this cycle.
            const double heard = static_cast<double>(cycle) * kBlock - out.At(0, 0);
            const double shown = fixture.buffer.ComputeLatency(0.0);
            if (shown != heard)
            {
                ADD_FAILURE() << shown << " shown against " << heard << " heard, cycle " << cycle;
                break;
            }
        }
        EXPECT_EQ(fixture.buffer.GetDropouts(), 0);
        EXPECT_GT(playedAfterReset, 90);
    }
}

// What stamps measured belongs to their stream: after a reset, or once the producer says a new
// stream begins (a new connection), blocks without stamps read the formula again, however
// recent the last stamp was. 48 kHz, blocks of 480, requested fill 960.
TEST(AudioMIDIStreamBufferTest, AResetOrANewStreamStartsWithNoStamp)
{
    for (const bool isReset : {true, false})
    {
        SCOPED_TRACE(isReset ? "reset" : "new stream");
        CBufferFixture fixture(1, 8192);
        fixture.buffer.SetRequestedFill(960);
        CBlock out(1, 480);
        for (int index = 0; index < 3; ++index)
        {
            const CSenderStamp stamp = StampOf(2.0, 480, 480);
            fixture.Push(1, 480, &stamp);
        }
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 480, nullptr));
        ASSERT_EQ(fixture.buffer.GetMeasuredDelay(), 1440.0);
        if (isReset)
            fixture.buffer.Reset(48000.0);
        else
            fixture.buffer.ForgetStamp();
        for (int index = 0; index < 3; ++index)
            fixture.Push(1, 480);
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 480, nullptr));
        EXPECT_EQ(fixture.buffer.GetMeasuredDelay(), -1.0);
        if (isReset)
        {
            EXPECT_EQ(fixture.buffer.ComputeLatency(0.0), 480.0);
        }
    }
}

TEST(AudioMIDIStreamBufferTest, FlushStopsUntilTheTargetIsReachedAgain)
{
    CBufferFixture fixture(1, 1024);
    CBlock out(1, 128);
    fixture.Push(1, 256);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 128, nullptr));
    fixture.buffer.Flush();
    EXPECT_EQ(fixture.buffer.GetFill(), 0);
    EXPECT_FALSE(fixture.buffer.Pull(out.Streams(), 128, nullptr));
    fixture.Push(1, 128);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 128, nullptr));
    EXPECT_EQ(out.At(0, 0), 256);
}

TEST(AudioMIDIStreamBufferTest, DisabledAudioPushesAndPlaysZeros)
{
    CBufferFixture fixture(1, 1024);
    fixture.buffer.SetAudioEnabled(false);
    fixture.Push(1, 128);
    fixture.buffer.SetAudioEnabled(true);
    CBlock out(1, 128);
    out.Number(fixture.next);
    ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), 128, nullptr));
    for (int index = 0; index < 128; ++index)
        ASSERT_EQ(out.At(0, index), 0.0f);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
