/*
 * Runs a time code generator against a fake transport block by block and compares the emitted MIDI
 * messages, byte for byte and by sample time, with hand-computed ones. The generator and the
 * transport live in the fixture and keep their state from block to block, so the order of RunBlock
 * calls within a test matters. A start, a jump or a changed lead should give a full frame, running
 * time gives quarter frames, and a new tempo gives three user-bits messages ahead of both. Tests
 * that need a generator with no past make their own.
 */
#include "Mirren/Audio/MIDI/MIDITimeCodeGenerator.h"

#include "GeneratorTestSupport.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include <unistd.h>

namespace Mirren::Audio::MIDI
{
namespace
{

using MIDITestSupport::CFakeTransport;
using MIDITestSupport::CountProcessAllocations;
using MIDITestSupport::ImagesOf;
using MIDITestSupport::RunGeneratorBlock;
using MIDITestSupport::SEventImage;

// At 30 frames per second a frame is 1600 samples and a quarter frame 400; the expected times
// below are built on these two numbers.
constexpr double kMIDITimeCodeGeneratorRate = 48000.0;
// Far beyond what a few blocks take, however slow the build.
constexpr unsigned kMIDITimeCodeBoundSeconds = 60;

// 00:00:00:00 at 30 frames per second.
const std::vector<SEventImage> kFullFrameAtZero{{{0xF0, 0x7F, 0x7F, 0x01}, 4, 0.0},
                                                {{0x01, 0x60, 0x00, 0x00}, 4, 0.0},
                                                {{0x00, 0xF7, 0x00, 0x00}, 2, 0.0}};

// The high four bits of data number the piece, 0 to 7, and the low four carry its value: 0x23 is
// piece 2 with value 3.
SEventImage QuarterFrame(uint8_t data, double time)
{
    return {{0xF1, data, 0, 0}, 2, time};
}

// The three user-bits messages of a tempo, each as its four fragments.
std::vector<SEventImage> TempoUserBits(const char (&whole)[4], const char (&fraction)[4])
{
    // The text is twelve characters, for example "@BPM=120.000", sent four to a message. The array
    // parameters hold no terminator, so exactly four characters are read from each text.
    std::vector<SEventImage> events;
    for (const char* text : {"@BPM", whole, fraction})
    {
        // Eight entries are filled from the four characters; the ninth stays zero and still goes
        // out, as the last data byte before 0xF7.
        uint8_t n[9] = {};
        for (int index = 0; index < 4; ++index)
        {
            // High half first: '=' is 0x3D and becomes 3, then 13, which keeps the data bytes
            // below 0x80 as a system exclusive message requires.
            n[2 * index] = static_cast<uint8_t>(text[index] >> 4);
            n[2 * index + 1] = static_cast<uint8_t>(text[index] & 0x0F);
        }
        events.push_back({{0xF0, 0x7F, 0x7F, 0x01}, 4, 0.0});
        events.push_back({{0x02, n[0], n[1], n[2]}, 4, 0.0});
        events.push_back({{n[3], n[4], n[5], n[6]}, 4, 0.0});
        // Only three bytes count here, but the comparison covers all four, so the unused one must
        // be zero too.
        events.push_back({{n[7], n[8], 0xF7, 0x00}, 3, 0.0});
    }
    return events;
}

std::vector<SEventImage> Concat(std::vector<SEventImage> first,
                                const std::vector<SEventImage>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class CMIDITimeCodeGeneratorTest : public ::testing::Test
{
protected:
    std::vector<SEventImage> RunBlock(int blockLength, double leadSeconds = 0.0)
    {
        return RunGeneratorBlock(generator, transport, kMIDITimeCodeGeneratorRate, blockLength,
                                 leadSeconds);
    }

    void StartAtSeconds(double seconds)
    {
        // Rounded rather than truncated, so that a product just under a whole sample does not
        // start one sample early; 3.51 s gives 168480.
        transport.positionSamples =
            static_cast<int64_t>(std::llround(seconds * kMIDITimeCodeGeneratorRate));
        transport.isPlaying = true;
    }

    // Events of a block apart from the user bits, which always come first when sent.
    static std::vector<SEventImage> WithoutUserBits(std::vector<SEventImage> events)
    {
        // The second fragment tells the two kinds of message apart: it begins with 0x02 for user
        // bits and with 0x01 for a full frame.
        const auto isUserBits = [](const std::vector<SEventImage>& list, size_t index)
        { return index + 1 < list.size() && list[index + 1].bytes[0] == 0x02; };
        // One message is four fragments, so a tempo takes three rounds; the loop ends at the full
        // frame or quarter frame that follows.
        while (!events.empty() && isUserBits(events, 0))
            events.erase(events.begin(), events.begin() + 4);
        return events;
    }

    CMIDITimeCodeGenerator generator;
    CFakeTransport transport;
};

TEST_F(CMIDITimeCodeGeneratorTest, PlayFromZeroSendsTempoFullFrameAndQuarterFrames)
{
    transport.isPlaying = true;
    // Quarter frames fall at 0, 400 and 800; the last lies beyond the 512 samples of this block.
    const std::vector<SEventImage> expected =
        Concat(Concat(TempoUserBits({'=', '1', '2', '0'}, {'.', '0', '0', '0'}), kFullFrameAtZero),
               {QuarterFrame(0x00, 0.0), QuarterFrame(0x10, 400.0)});
    EXPECT_EQ(RunBlock(512), expected);
    // The third quarter frame falls 288 samples into the next block.
    EXPECT_EQ(RunBlock(512), (std::vector<SEventImage>{QuarterFrame(0x20, 288.0)}));
}

TEST_F(CMIDITimeCodeGeneratorTest, StartAtOneHourTwoMinutesThreeAndAHalfSeconds)
{
    StartAtSeconds(3723.5);
    // 3200 samples are two frames, exactly the eight quarter frames that spell one complete time.
    const std::vector<SEventImage> events = WithoutUserBits(RunBlock(3200));
    ASSERT_EQ(events.size(), 3u + 8u);
    EXPECT_EQ(std::vector<SEventImage>(events.begin(), events.begin() + 3),
              (std::vector<SEventImage>{{{0xF0, 0x7F, 0x7F, 0x01}, 4, 0.0},
                                        {{0x01, 0x61, 0x02, 0x03}, 4, 0.0},
                                        {{0x0F, 0xF7, 0x00, 0x00}, 2, 0.0}}));
    // Frame 15 (then 16 from the third piece on), second 3, minute 2, hour 1 at 30 frames
    // per second.
    const uint8_t pieces[8] = {0x0F, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x76};
    for (int index = 0; index < 8; ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(events[3 + index], QuarterFrame(pieces[index], index * 400.0));
    }
}

TEST_F(CMIDITimeCodeGeneratorTest, StartBetweenFramesWaitsForTheNextFrame)
{
    // 168480 samples are 105.3 frames, which is second 3, frame 15.3. The code therefore begins at
    // frame 16, and the full frame already names it.
    StartAtSeconds(3.51);
    // Quarter frames at 1120, 1520 and 1920 fit into the block; the next, at 2320, does not.
    const std::vector<SEventImage> events = WithoutUserBits(RunBlock(2048));
    ASSERT_EQ(events.size(), 3u + 3u);
    EXPECT_EQ(events[1].bytes, (std::array<uint8_t, 4>{0x01, 0x60, 0x00, 0x03}));
    EXPECT_EQ(events[2].bytes, (std::array<uint8_t, 4>{16, 0xF7, 0x00, 0x00}));
    // f = 15.3: 0.7 frames of 1600 samples.
    EXPECT_EQ(events[3].bytes[1], 0x00);
    EXPECT_NEAR(events[3].time, 1120.0, 1e-6);
    EXPECT_EQ(events[4].bytes[1], 0x11);
    EXPECT_NEAR(events[4].time, 1520.0, 1e-6);
}

TEST_F(CMIDITimeCodeGeneratorTest, LastFrameOfASecondCarriesIntoTheNext)
{
    // 59.99 s: frame 29.7, so the next frame boundary is 00:01:00:00, never frame 30.
    StartAtSeconds(59.99);
    const std::vector<SEventImage> events = WithoutUserBits(RunBlock(1024));
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[1].bytes, (std::array<uint8_t, 4>{0x01, 0x60, 0x01, 0x00}));
    EXPECT_EQ(events[2].bytes, (std::array<uint8_t, 4>{0x00, 0xF7, 0x00, 0x00}));
    // The remaining 0.3 frames are 480 samples.
    EXPECT_NEAR(events[3].time, 480.0, 1e-6);
    EXPECT_EQ(events[3].bytes[1], 0x00);
}

TEST_F(CMIDITimeCodeGeneratorTest, TempoAsUserBits)
{
    // Decimals are cut, not rounded: 999.9995 would otherwise need a fourth whole digit, and
    // 7.0625 gives .062. Yet 120.1, stored as a double slightly below that value, must still read
    // .100 and not .099.
    const struct
    {
        double tempo;
        char whole[4];
        char fraction[4];
    } kCases[] = {
        {120.0, {'=', '1', '2', '0'}, {'.', '0', '0', '0'}},
        {92.5, {'=', '0', '9', '2'}, {'.', '5', '0', '0'}},
        {120.1, {'=', '1', '2', '0'}, {'.', '1', '0', '0'}},
        {7.0625, {'=', '0', '0', '7'}, {'.', '0', '6', '2'}},
        {999.9995, {'=', '9', '9', '9'}, {'.', '9', '9', '9'}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.tempo);
        // A generator that has sent no tempo yet, so the tempo goes out although the transport is
        // stopped.
        CMIDITimeCodeGenerator fresh;
        transport.tempo = c.tempo;
        CBufferMIDITarget out(64);
        fresh.Process(out, &transport, kMIDITimeCodeGeneratorRate, 256, 0.0);
        EXPECT_EQ(ImagesOf(out), TempoUserBits(c.whole, c.fraction));
    }
    // 1000 does not fit three whole digits, and zero or less is no tempo; none of them sends
    // anything.
    for (const double tempo : {1000.0, 0.0, -5.0})
    {
        SCOPED_TRACE(tempo);
        CMIDITimeCodeGenerator fresh;
        transport.tempo = tempo;
        CBufferMIDITarget out(64);
        fresh.Process(out, &transport, kMIDITimeCodeGeneratorRate, 256, 0.0);
        EXPECT_EQ(out.GetCount(), 0);
    }
}

TEST_F(CMIDITimeCodeGeneratorTest, TempoChangeWhilePlayingSendsOnlyTheNewTempo)
{
    transport.isPlaying = true;
    // Holds just the quarter frame at 0. The one at 400 belongs to the next block, at its time 0,
    // since a block excludes its end.
    RunBlock(400);
    transport.tempo = 92.5;
    const std::vector<SEventImage> expected = Concat(
        TempoUserBits({'=', '0', '9', '2'}, {'.', '5', '0', '0'}), {QuarterFrame(0x10, 0.0)});
    EXPECT_EQ(RunBlock(400), expected);
    EXPECT_EQ(RunBlock(400), (std::vector<SEventImage>{QuarterFrame(0x20, 0.0)}));
}

TEST_F(CMIDITimeCodeGeneratorTest, PositionBeforeZeroStartsTheCodeAtZeroLater)
{
    // A quarter of a second before zero. The full frame goes out at once, while the first quarter
    // frame waits 12000 samples, which puts it 3808 into the second block.
    transport.positionSamples = -12000;
    transport.isPlaying = true;
    const std::vector<SEventImage> events = WithoutUserBits(RunBlock(8192));
    EXPECT_EQ(events, kFullFrameAtZero);
    const std::vector<SEventImage> next = RunBlock(8192);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0], QuarterFrame(0x00, 12000.0 - 8192.0));
}

TEST_F(CMIDITimeCodeGeneratorTest, StopSendsNothingAndFollowsTheTransport)
{
    transport.isPlaying = true;
    RunBlock(512);
    transport.isPlaying = false;
    EXPECT_TRUE(RunBlock(512).empty());
    // Moved while stopped by less than a block, then started: only the restart's full frame.
    transport.positionSamples += 300;
    EXPECT_TRUE(RunBlock(512).empty());
    transport.isPlaying = true;
    const std::vector<SEventImage> events = RunBlock(512);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].bytes[0], 0xF0);
}

TEST_F(CMIDITimeCodeGeneratorTest, JumpAndLeadChangeSendAFullFrame)
{
    transport.isPlaying = true;
    RunBlock(512);
    RunBlock(512);
    transport.positionSamples += 48000 * 10;
    std::vector<SEventImage> events = WithoutUserBits(RunBlock(512));
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[1].bytes[3], 10);

    // The lead is added to the position: about 10.03 s plus 1 s gives second 11, and the change
    // counts as a jump.
    events = WithoutUserBits(RunBlock(512, 1.0));
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].bytes[0], 0xF0);
    EXPECT_EQ(events[1].bytes[3], 11);
    // The same lead again: quarter frames only.
    for (const SEventImage& event : RunBlock(512, 1.0))
        EXPECT_EQ(event.bytes[0], 0xF1);
}

TEST_F(CMIDITimeCodeGeneratorTest, NullTransportRemembersTheLead)
{
    CBufferMIDITarget out(64);
    generator.Process(out, nullptr, kMIDITimeCodeGeneratorRate, 512, 0.5);
    // Without a valid tempo there are no user bits, so whatever is sent can only be time code.
    transport.tempo = 0.0;
    generator.Process(out, &transport, kMIDITimeCodeGeneratorRate, 512, 0.5);
    EXPECT_EQ(out.GetCount(), 0);
    CMIDITimeCodeGenerator fresh;
    // The contrast: this generator meets the lead of 0.5 for the first time and sends the three
    // fragments of a full frame, even while stopped.
    fresh.Process(out, &transport, kMIDITimeCodeGeneratorRate, 512, 0.5);
    EXPECT_EQ(out.GetCount(), 3);
}

TEST_F(CMIDITimeCodeGeneratorTest, QuarterFramesSpellTheRunningTime)
{
    StartAtSeconds(2 * 3600 + 17 * 60 + 41);
    std::vector<uint8_t> pieces;
    // 9600 samples hold 24 quarter frames, enough for the two complete sets checked below.
    for (int block = 0; block < 20; ++block)
    {
        for (const SEventImage& event : RunBlock(480))
        {
            if (event.bytes[0] == 0xF1)
                pieces.push_back(event.bytes[1]);
        }
    }
    ASSERT_GE(pieces.size(), 16u);
    for (size_t start = 0; start + 8 <= 16; start += 8)
    {
        int value[8] = {};
        for (int index = 0; index < 8; ++index)
        {
            ASSERT_EQ(pieces[start + index] >> 4, index);
            value[index] = pieces[start + index] & 0x0F;
        }
        // A set of eight spans two frames, so the second set, at start 8, spells frame 2.
        EXPECT_EQ(value[0] | (value[1] << 4), static_cast<int>(start / 4));
        EXPECT_EQ(value[2] | (value[3] << 4), 41);
        EXPECT_EQ(value[4] | (value[5] << 4), 17);
        // Piece 7 shares its value: the lowest bit is the top bit of the hour, the bits above it
        // are the frame rate code, 3 for 30 frames per second.
        EXPECT_EQ(value[6] | ((value[7] & 1) << 4), 2);
        EXPECT_EQ(value[7] >> 1, 3);
    }
}

TEST_F(CMIDITimeCodeGeneratorTest, ARateThatIsNotPositiveSendsNothingAndLeavesTheState)
{
    // At such a rate a quarter frame would be no step at all: Process must return at once. A
    // child process runs the blocks first, under an alarm, so that a loop that never ends fails
    // this test instead of hanging the run.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // NaN fails every ordered comparison and infinity passes a plain test for being above zero, so
    // both need their own entry.
    const double kRates[] = {0.0, -0.0, -48000.0, std::nan(""), -kInfinity, kInfinity};
    const auto runBlocks = [this, &kRates](CBufferMIDITarget& out)
    {
        for (const double rate : kRates)
        {
            transport.isPlaying = true;
            generator.Process(out, &transport, rate, 512, 0.0);
            generator.Process(out, &transport, rate, 512, 0.5);
        }
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The alarm's signal kills a stuck child, which is then no exit with code 0. ASSERT rather
    // than EXPECT, because going on would run the same endless loop in this process.
    ASSERT_EXIT(
        {
            alarm(kMIDITimeCodeBoundSeconds);
            CBufferMIDITarget out(4096);
            runBlocks(out);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    CBufferMIDITarget out(4096);
    runBlocks(out);
    EXPECT_EQ(out.GetCount(), 0);
    // The next block at a real rate starts the code as a fresh generator does.
    CMIDITimeCodeGenerator fresh;
    // Copied before either generator runs, so that both start from the same transport state. The
    // lead of 0.5 from the rejected blocks must not have been remembered, or the outputs would
    // differ.
    CFakeTransport freshTransport = transport;
    EXPECT_EQ(RunBlock(512), RunGeneratorBlock(fresh, freshTransport, kMIDITimeCodeGeneratorRate,
                                               512, 0.0));
}

TEST_F(CMIDITimeCodeGeneratorTest, ProcessAllocatesNothing)
{
    // Playing from here, so the count covers a running generator and not an idle one.
    StartAtSeconds(12.3);
    EXPECT_EQ(CountProcessAllocations(generator, transport, kMIDITimeCodeGeneratorRate, 133.5), 0u);
}

} // namespace
} // namespace Mirren::Audio::MIDI
