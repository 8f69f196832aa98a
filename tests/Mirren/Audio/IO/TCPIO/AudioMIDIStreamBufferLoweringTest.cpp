// A receive buffer fed by a sender on another machine that comes to hold more than its target
// (a path that grew shorter, a link that caught up in a burst): the excess comes down to the
// target without a gap, a few milliseconds at a time, and what is left out is counted.
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"

#include "Mirren/Audio/IO/TCPIO/StoreLowering.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "tests/Mirren/Audio/IO/TCPIO/StreamBufferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using Testing::CBlock;
using Testing::CBufferFixture;
using Testing::CEventVector;

constexpr int kLoweringBlock = 256;
constexpr int kLoweringTarget = 4096;

// What a route of pulls of kLoweringBlock heard: no pull short or silent, and every pull that went
// on from the sample after the last one (within the crossfade's first weight), or left some out.
struct CLoweredRoute
{
    int dropouts = 0;
    bool isWhole = true;
    bool isContinuous = true;
    // The most any one pull left out.
    int longestSplice = 0;
};

struct CLoweringCase
{
    const char* name;
    // Beyond the steady fill, pushed at once while the buffer plays.
    int burst;
    bool isRemote;
    // Samples the buffer is to leave out, within the shortest splice; -1: it overflows instead.
    int lowered;
};

// A steady stream into out: one block pushed per pull, the buffer playing at its target for 50
// pulls; then the burst. False when a pull was not played in full.
bool PlaySteadyThenBurst(CBufferFixture& fixture, CBlock& out, int burst)
{
    bool isWhole = true;
    for (int block = 0; block < kLoweringTarget / kLoweringBlock; ++block)
        fixture.Push(1, kLoweringBlock);
    for (int pull = 0; pull < 50; ++pull)
    {
        isWhole = fixture.buffer.Pull(out.Streams(), kLoweringBlock, nullptr) && isWhole;
        fixture.Push(1, kLoweringBlock);
    }
    fixture.Push(1, burst);
    return isWhole;
}

// The steady stream and the burst, then 2.5 s of steady blocks more.
CLoweredRoute PlayLoweredBurst(CBufferFixture& fixture, int burst, double& lastValue)
{
    CLoweredRoute heard;
    CBlock out(1, kLoweringBlock);
    EXPECT_TRUE(PlaySteadyThenBurst(fixture, out, burst));
    lastValue = out.At(0, kLoweringBlock - 1);
    const int dropoutsBefore = fixture.buffer.GetDropouts();
    for (int pull = 0; pull < 48000 * 5 / 2 / kLoweringBlock; ++pull)
    {
        const bool isPlayed = fixture.buffer.Pull(out.Streams(), kLoweringBlock, nullptr);
        fixture.Push(1, kLoweringBlock);
        heard.isWhole = heard.isWhole && isPlayed;
        // The crossfade's first weight moves the first sample by a thousandth of the splice.
        if (std::fabs(out.At(0, 0) - (lastValue + 1.0)) >= 1.0)
            heard.isContinuous = false;
        const int spliced =
            static_cast<int>(std::lround(out.At(0, kLoweringBlock - 1) - out.At(0, 0))) -
            (kLoweringBlock - 1);
        heard.longestSplice = std::max(heard.longestSplice, spliced);
        lastValue = out.At(0, kLoweringBlock - 1);
    }
    heard.dropouts = fixture.buffer.GetDropouts() - dropoutsBefore;
    return heard;
}

// A path 100 ms shorter brings 100 ms at once: before, a fill past twice the target was an
// overflow, a dropout with a skip to the newest samples; an excess below that was cut back the
// same way in the first 5 s after a start, and kept for good after them. Now a sender on another
// machine's excess comes down to the target over the next seconds, never more than a tenth of
// the sound played left out, each splice at most 10 ms; an excess within the link's jitter
// (half the target here) stays, and a sender in this process still overflows as it did.
TEST(AudioMIDIStreamBufferLoweringTest, AnExcessComesDownToTheTargetWithoutAGap)
{
    const CLoweringCase cases[] = {
        {"path 100 ms shorter", 4800, true, 4800},
        {"catch-up below twice the target", 3000, true, 3000},
        {"jitter", 1500, true, 0},
        {"in this process", 4800, false, -1},
    };
    for (const CLoweringCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CBufferFixture fixture(1, 32768);
        fixture.buffer.SetRequestedFill(kLoweringTarget);
        if (test.isRemote)
            fixture.buffer.SetLinkWait(48000);
        double lastValue = 0.0;
        const CLoweredRoute heard = PlayLoweredBurst(fixture, test.burst, lastValue);
        if (test.lowered < 0)
        {
            EXPECT_EQ(heard.dropouts, 1);
            EXPECT_EQ(fixture.buffer.GetLoweredSamples(), 0);
            continue;
        }
        EXPECT_EQ(heard.dropouts, 0);
        EXPECT_TRUE(heard.isWhole);
        EXPECT_TRUE(heard.isContinuous);
        EXPECT_LE(heard.longestSplice, 480);
        EXPECT_NEAR(static_cast<double>(fixture.buffer.GetLoweredSamples()), test.lowered, 120.0);
        // The store the route needs is whole: the target, as the pulls find it.
        EXPECT_NEAR(fixture.buffer.GetFill(), kLoweringTarget + test.burst - test.lowered, 120);
    }
}

// How fast: at most a tenth of the sound played, once a window of a quarter of a second has
// seen the excess all along: 4800 samples come off within 1.5 s of the burst, none in its first
// quarter of a second.
TEST(AudioMIDIStreamBufferLoweringTest, TheExcessComesOffAtATenthOfTheSoundPlayed)
{
    CBufferFixture fixture(1, 32768);
    fixture.buffer.SetRequestedFill(kLoweringTarget);
    fixture.buffer.SetLinkWait(48000);
    CBlock out(1, kLoweringBlock);
    ASSERT_TRUE(PlaySteadyThenBurst(fixture, out, 4800));
    int played = 0;
    int wholeAt = -1;
    while (played < 48000 * 2)
    {
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), kLoweringBlock, nullptr));
        fixture.Push(1, kLoweringBlock);
        played += kLoweringBlock;
        const auto lowered = static_cast<double>(fixture.buffer.GetLoweredSamples());
        if (played <= 12000)
        {
            ASSERT_EQ(lowered, 0.0) << played;
        }
        ASSERT_LE(lowered, std::max(played - 12000, 0) * CStoreLowering::kShare + 480.0) << played;
        if (wholeAt < 0 && lowered >= 4800 - 120)
            wholeAt = played;
    }
    ASSERT_GT(wholeAt, 0);
    EXPECT_LE(wholeAt, 2 * 12000 + 48000 + 4 * kLoweringBlock);
}

// A splice never leaves out, or moves, a MIDI event: with an event in every fourth block all
// of them play, once each, in order, and the excess still comes down between them.
TEST(AudioMIDIStreamBufferLoweringTest, ASpliceLeavesNoEventOut)
{
    CBufferFixture fixture(1, 32768);
    fixture.buffer.SetRequestedFill(kLoweringTarget);
    fixture.buffer.SetLinkWait(48000);
    CBlock out(1, kLoweringBlock);
    int sent = 0;
    auto push = [&](int samples, bool hasEvent)
    {
        MIDI::CMIDIEvent event;
        event.SetMessage(3, 0xB0, sent % 128, 1);
        event.SetTime(100.0);
        CEventVector events(&event, hasEvent ? 1 : 0);
        CBlock block(1, samples);
        block.Number(fixture.next);
        fixture.buffer.Push(&block.Streams(), samples, &events);
        sent += hasEvent ? 1 : 0;
    };
    for (int block = 0; block < kLoweringTarget / kLoweringBlock; ++block)
        push(kLoweringBlock, false);
    MIDI::CBufferMIDITarget played(16);
    int heard = 0;
    for (int pull = 0; pull < 400; ++pull)
    {
        if (pull == 50)
            push(4800, false);
        played.Clear();
        ASSERT_TRUE(fixture.buffer.Pull(out.Streams(), kLoweringBlock, &played));
        for (int index = 0; index < played.GetCount(); ++index)
        {
            ASSERT_EQ(played.GetEventAt(index).GetData()[1], heard % 128);
            ++heard;
        }
        push(kLoweringBlock, pull % 4 == 0);
    }
    EXPECT_GE(heard, sent - 2 * static_cast<int>(kLoweringTarget + 4800) / (4 * kLoweringBlock));
    EXPECT_GT(fixture.buffer.GetLoweredSamples(), 3000);
    EXPECT_EQ(fixture.buffer.GetDropouts(), 0);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
