#include "Mirren/Audio/MIDI/MIDIClockGenerator.h"

#include "GeneratorTestSupport.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Mirren::Audio::MIDI
{
namespace
{

using MIDITestSupport::CFakeTransport;
using MIDITestSupport::CountProcessAllocations;
using MIDITestSupport::ImagesOf;
using MIDITestSupport::RunGeneratorBlock;
using MIDITestSupport::SEventImage;

constexpr double kRate = 48000.0;

// Statuses and times of the events, in the order they were produced.
struct SClockEvent
{
    uint8_t status;
    double time;
    bool operator==(const SClockEvent& other) const = default;
};

std::ostream& operator<<(std::ostream& out, const SClockEvent& event)
{
    return out << std::hex << static_cast<int>(event.status) << std::dec << "@" << event.time;
}

constexpr uint8_t kStopStatus = 0xFC;
constexpr uint8_t kSongPositionStatus = 0xF2;
constexpr uint8_t kContinueStatus = 0xFB;
constexpr uint8_t kClockStatus = 0xF8;

class CMIDIClockGeneratorTest : public ::testing::Test
{
protected:
    // Runs one block and returns its events; the transport then moves on by the block.
    std::vector<SClockEvent> RunBlock(int blockLength, double leadSeconds = 0.0)
    {
        lastImages = RunGeneratorBlock(generator, transport, kRate, blockLength, leadSeconds);
        std::vector<SClockEvent> events;
        for (const SEventImage& image : lastImages)
            events.push_back({image.bytes[0], image.time});
        return events;
    }

    // Runs blocks until the transport reaches a steady state (first-block relocation done).
    void Settle(int blockLength)
    {
        RunBlock(blockLength);
        RunBlock(blockLength);
    }

    CMIDIClockGenerator generator;
    CFakeTransport transport;
    std::vector<SEventImage> lastImages;
};

TEST_F(CMIDIClockGeneratorTest, PulseStepFollowsTempoAndBeatUnit)
{
    const struct
    {
        double tempo;
        int numerator;
        int denominator;
        std::vector<double> times;
    } kCases[] = {
        {120.0, 4, 4, {0.0, 1000.0, 2000.0, 3000.0}},
        // 6/8: the eighth note is the beat, so pulses run at half the quarter-note rate.
        {120.0, 6, 8, {0.0, 2000.0}},
        {90.0, 3, 4, {0.0, 4000.0 / 3.0, 8000.0 / 3.0}},
        // No tempo: as at one quarter note per minute.
        {0.0, 4, 4, {0.0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.tempo * 4 / c.denominator);
        CMIDIClockGenerator fresh;
        transport.tempo = c.tempo;
        transport.numerator = c.numerator;
        transport.denominator = c.denominator;
        CBufferMIDITarget out(64);
        fresh.Process(out, &transport, kRate, 4000, 0.0);
        std::vector<double> clockTimes;
        for (const SEventImage& image : ImagesOf(out))
        {
            if (image.bytes[0] == kClockStatus)
                clockTimes.push_back(image.time);
        }
        ASSERT_EQ(clockTimes.size(), c.times.size());
        for (size_t index = 0; index < clockTimes.size(); ++index)
            EXPECT_NEAR(clockTimes[index], c.times[index], 1e-6);
    }
}

TEST_F(CMIDIClockGeneratorTest, FirstBlockAtZeroGivesOnePulseAtZero)
{
    EXPECT_EQ(RunBlock(512), (std::vector<SClockEvent>{{kClockStatus, 0.0}}));
    EXPECT_EQ(RunBlock(512), (std::vector<SClockEvent>{{kClockStatus, 488.0}}));
}

TEST_F(CMIDIClockGeneratorTest, FirstBlockAwayFromZeroRelocates)
{
    transport.positionMusic = 8.0;
    EXPECT_EQ(RunBlock(512),
              (std::vector<SClockEvent>{
                  {kStopStatus, 0.0}, {kSongPositionStatus, 0.0}, {kClockStatus, 0.0}}));
    EXPECT_EQ(lastImages[1].bytes, (std::array<uint8_t, 4>{0xF2, 32, 0, 0}));
    // The pulse after the pointer carries no data bytes of the pointer's.
    EXPECT_EQ(lastImages[2].bytes, (std::array<uint8_t, 4>{0xF8, 0, 0, 0}));
}

TEST_F(CMIDIClockGeneratorTest, APositionBeyondTheSongPositionRangeNamesItsLastValue)
{
    // 5000 quarter notes are 20000 sixteenths: the pointer's 14 bits end at 16383, and a
    // position that wrapped round would send the peer back towards the song's start.
    transport.positionMusic = 5000.0;
    transport.isPlaying = true;
    const std::vector<SClockEvent> events = RunBlock(512);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].status, kSongPositionStatus);
    EXPECT_EQ(lastImages[1].bytes, (std::array<uint8_t, 4>{0xF2, 0x7F, 0x7F, 0}));
    // The first pulse is not held back towards a sixteenth it could never reach.
    EXPECT_EQ(events[3], (SClockEvent{kClockStatus, 0.0}));
}

TEST_F(CMIDIClockGeneratorTest, PlayFromStopAtOneQuarterNote)
{
    transport.positionMusic = 1.0;
    RunBlock(512);
    transport.isPlaying = true;
    EXPECT_EQ(RunBlock(512),
              (std::vector<SClockEvent>{
                  {kSongPositionStatus, 0.0}, {kContinueStatus, 0.0}, {kClockStatus, 0.0}}));
    EXPECT_EQ(lastImages[0].bytes, (std::array<uint8_t, 4>{0xF2, 0x04, 0x00, 0}));
    EXPECT_EQ(lastImages[0].size, 3);
    // Then pulses only, one per 1000 samples.
    EXPECT_EQ(RunBlock(1024), (std::vector<SClockEvent>{{kClockStatus, 488.0}}));
}

TEST_F(CMIDIClockGeneratorTest, PlayBetweenSixteenthsAlignsTheFirstPulse)
{
    transport.positionMusic = 1.02;
    RunBlock(512);
    transport.isPlaying = true;
    const std::vector<SClockEvent> events = RunBlock(8192);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], (SClockEvent{kSongPositionStatus, 0.0}));
    EXPECT_EQ(lastImages[0].bytes[1], 5);
    // 24.48 pulses in, the song position names pulse 30: the first pulse waits 5.52 pulses.
    EXPECT_EQ(events[1].status, kContinueStatus);
    EXPECT_NEAR(events[1].time, 5520.0, 1e-6);
    EXPECT_EQ(events[2].status, kClockStatus);
    EXPECT_NEAR(events[2].time, 5520.0, 1e-6);
}

TEST_F(CMIDIClockGeneratorTest, StopSendsStopAndPulsesGoOn)
{
    transport.isPlaying = true;
    Settle(512);
    transport.isPlaying = false;
    const std::vector<SClockEvent> events = RunBlock(2048);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], (SClockEvent{kStopStatus, 0.0}));
    for (size_t index = 1; index < events.size(); ++index)
        EXPECT_EQ(events[index].status, kClockStatus);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(CMIDIClockGeneratorTest, StoppedTransportWithLongBlocksSendsOnlyPulses)
{
    transport.positionMusic = 4.0;
    RunBlock(4096);
    for (int block = 0; block < 5; ++block)
    {
        for (const SClockEvent& event : RunBlock(4096))
            EXPECT_EQ(event.status, kClockStatus);
    }
}

TEST_F(CMIDIClockGeneratorTest, RelocationWhilePlaying)
{
    transport.isPlaying = true;
    Settle(512);
    transport.positionMusic = 16.0;
    const std::vector<SClockEvent> events = RunBlock(512);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], (SClockEvent{kStopStatus, 0.0}));
    EXPECT_EQ(events[1], (SClockEvent{kSongPositionStatus, 0.0}));
    // Pulse 384 is the sixteenth note 64; the phase carried over from before the jump delays
    // the first pulse to the next sixteenth note.
    EXPECT_EQ(lastImages[1].bytes[1], 65 & 0x7F);
    EXPECT_EQ(lastImages[1].bytes[2], 0);
}

TEST_F(CMIDIClockGeneratorTest, LeadChangeRelocatesAheadAndContinues)
{
    transport.isPlaying = true;
    transport.positionMusic = 2.0;
    RunBlock(500);
    RunBlock(500);
    // At 2.041667 quarter notes, 0.02 s ahead is 0.04 more: 49.96 pulses, sixteenth note 9.
    EXPECT_EQ(RunBlock(500, 0.02),
              (std::vector<SClockEvent>{{kStopStatus, 0.0}, {kSongPositionStatus, 0.0}}));
    EXPECT_EQ(lastImages[1].bytes[1], 9);
    // The first pulse waits for pulse 54, 4.04 pulses on: Continue comes just before it.
    std::vector<SClockEvent> events;
    for (int block = 0; block < 20 && events.empty(); ++block)
        events = RunBlock(500, 0.02);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].status, kContinueStatus);
    EXPECT_EQ(events[1].status, kClockStatus);
    EXPECT_NEAR(events[0].time, 40.0, 1e-6);
    EXPECT_EQ(events[0].time, events[1].time);
    // The same lead again changes nothing.
    for (int block = 0; block < 10; ++block)
    {
        for (const SClockEvent& event : RunBlock(500, 0.02))
            EXPECT_EQ(event.status, kClockStatus);
    }
}

TEST_F(CMIDIClockGeneratorTest, TempoHalvedDoublesTheWayToTheNextPulse)
{
    transport.isPlaying = true;
    EXPECT_EQ(RunBlock(512),
              (std::vector<SClockEvent>{
                  {kSongPositionStatus, 0.0}, {kContinueStatus, 0.0}, {kClockStatus, 0.0}}));
    // 488 samples short of the next pulse at 120; at 60 the same musical distance is 976.
    transport.tempo = 60.0;
    for (const double expected : {976.0, 2976.0 - 1024.0})
    {
        const std::vector<SClockEvent> events = RunBlock(expected < 1024.0 ? 1024 : 2048);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].status, kClockStatus);
        EXPECT_NEAR(events[0].time, expected, 1e-6);
    }
}

// Over a long run with tempo changes, every pulse after the start lies on the 1/24 quarter-note
// grid of the transport and no relocation is sent.
TEST_F(CMIDIClockGeneratorTest, TempoChangesKeepPulsesOnTheBeatGrid)
{
    transport.positionMusic = 1.0;
    RunBlock(512);
    transport.isPlaying = true;
    int clockCount = 0;
    const double tempos[] = {120.0, 97.0, 97.0, 140.0, 60.0};
    for (const double tempo : tempos)
    {
        transport.tempo = tempo;
        for (int block = 0; block < 40; ++block)
        {
            const double blockStartMusic = transport.positionMusic;
            for (const SClockEvent& event : RunBlock(480))
            {
                if (event.status == kClockStatus)
                {
                    ++clockCount;
                    const double pulse =
                        (blockStartMusic + event.time * tempo / (60.0 * kRate)) * 24.0;
                    EXPECT_NEAR(pulse, std::round(pulse), 1e-6) << "tempo " << tempo;
                }
                else if (clockCount > 0)
                {
                    ADD_FAILURE() << "status " << static_cast<int>(event.status) << " at tempo "
                                  << tempo;
                }
            }
        }
    }
    // Every pulse from quarter note 1 to where the transport stopped.
    EXPECT_EQ(clockCount, static_cast<int>(std::floor((transport.positionMusic - 1.0) * 24.0)) + 1);
}

TEST_F(CMIDIClockGeneratorTest, ResetMakesTheNextBlockAFirstBlock)
{
    transport.isPlaying = true;
    transport.positionMusic = 3.0;
    Settle(512);
    generator.Reset();
    EXPECT_EQ(RunBlock(512),
              (std::vector<SClockEvent>{{kStopStatus, 0.0}, {kSongPositionStatus, 0.0}}));
    std::vector<SClockEvent> events;
    for (int block = 0; block < 20 && events.empty(); ++block)
        events = RunBlock(512);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].status, kContinueStatus);
}

TEST_F(CMIDIClockGeneratorTest, UnusableInputsSendNothingAndNeverHang)
{
    CBufferMIDITarget out(64);
    generator.Process(out, nullptr, kRate, 512, 0.0);
    generator.Process(out, &transport, 0.0, 512, 0.0);
    generator.Process(out, &transport, std::nan(""), 512, 0.0);
    generator.Process(out, &transport, kRate, -5, 0.0);
    EXPECT_EQ(out.GetCount(), 0);
    // Absurd tempos still give a bounded number of pulses.
    for (const double tempo : {-120.0, std::nan(""), 1e12})
    {
        CMIDIClockGenerator fresh;
        transport.tempo = tempo;
        out.Clear();
        fresh.Process(out, &transport, kRate, 512, 0.0);
        EXPECT_LE(out.GetCount(), 513);
    }
    // A position far away after a tempo change is wrapped in one step.
    transport.tempo = 120.0;
    transport.isPlaying = true;
    Settle(512);
    transport.tempo = 61.0;
    transport.positionMusic = 1e9;
    out.Clear();
    generator.Process(out, &transport, kRate, 512, 0.0);
    EXPECT_GE(out.GetCount(), 2);
}

TEST_F(CMIDIClockGeneratorTest, ProcessAllocatesNothing)
{
    transport.positionMusic = 2.5;
    EXPECT_EQ(CountProcessAllocations(generator, transport, kRate, 133.0), 0u);
}

} // namespace
} // namespace Mirren::Audio::MIDI
