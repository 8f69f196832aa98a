// The delay effects' shared delay time: note lengths, tempo reading, glides and line sizing.
#include "Mirren/Audio/DSP/Algorithm/DelayTimeSync.h"

#include "tests/Support/TempoTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

using Mirren::Testing::CTempoTransport;

TEST(DelayTimeSyncTest, LineRequestsAndRoundedLengths)
{
    // The request is the longest delay in whole samples, times the taps, plus one: 5000 ms · 48 ·
    // 8 + 1 = 1920001, which rounds up to 2^21. A fraction is dropped first, so 96.000005 samples
    // ask for 97, not 98. Oversized delays stop at kMaxLength; negative and NaN ones count as 0.
    const struct
    {
        double maxDelayMs;
        double rate;
        int32_t taps;
        int32_t request;
        int32_t length;
    } kCases[] = {
        {0.0, 48000.0, 1, 1, 2},
        {8000.0, 48000.0, 1, 384001, 524288},
        {5000.0, 48000.0, 8, 1920001, 2097152},
        {2.0000000949949026, 48000.0, 1, 97, 128},
        {1e9, 768000.0, 8, Core::TCircularBuffer<double>::kMaxLength,
         Core::TCircularBuffer<double>::kMaxLength},
        {-5.0, 48000.0, 1, 1, 2},
        {std::numeric_limits<double>::quiet_NaN(), 48000.0, 1, 1, 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.maxDelayMs);
        EXPECT_EQ(DelayLineRequest(c.maxDelayMs, c.rate, c.taps), c.request);
        EXPECT_EQ(Core::TCircularBuffer<double>::RoundLength(c.request), c.length);
    }
}

TEST(DelayTimeSyncTest, NoteIndexStaysInTheTable)
{
    // Fractions are cut off and the result is held within 0 to 23. 1e300 fits no integer, so the
    // limit has to apply before the conversion; NaN ends at 0.
    const struct
    {
        double value;
        int32_t index;
    } kCases[] = {{13.0, 13}, {13.9, 13}, {21.0, 21}, {23.0, 23}, {24.0, 23}, {1e300, 23},
                  {-1.0, 0},  {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DelaySyncNoteIndex(c.value), c.index);
    }
}

TEST(DelayTimeSyncTest, TempoChangesAreReportedFirstThenChanged)
{
    CDelayTimeSync sync;
    CTempoTransport transport;
    EXPECT_EQ(sync.UpdateFromTransport(nullptr, 48000.0), CDelayTimeSync::TempoChange::kNone);
    EXPECT_EQ(sync.UpdateFromTransport(&transport, 48000.0), CDelayTimeSync::TempoChange::kFirst);
    EXPECT_DOUBLE_EQ(sync.quarterNotesPerSample, 2.0 / 48000.0);
    EXPECT_EQ(sync.UpdateFromTransport(&transport, 48000.0), CDelayTimeSync::TempoChange::kNone);
    transport.denominator = 8;
    EXPECT_EQ(sync.UpdateFromTransport(&transport, 48000.0),
              CDelayTimeSync::TempoChange::kChanged);
    // With a denominator of 8 a beat is an eighth note, so the same tempo yields half as many
    // quarter notes.
    EXPECT_DOUBLE_EQ(sync.quarterNotesPerSample, 1.0 / 48000.0);
    // A tempo that is not a tempo reads as none; the next real one is a first again.
    transport.tempo = std::numeric_limits<double>::infinity();
    EXPECT_EQ(sync.UpdateFromTransport(&transport, 48000.0),
              CDelayTimeSync::TempoChange::kChanged);
    EXPECT_EQ(sync.quarterNotesPerSample, 0.0);
    transport.tempo = 60.0;
    EXPECT_EQ(sync.UpdateFromTransport(&transport, 48000.0), CDelayTimeSync::TempoChange::kFirst);
}

TEST(DelayTimeSyncTest, GlidesCloseATenthEveryTenthOfASecond)
{
    for (const double rate : {32000.0, 48000.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        for (const bool snapping : {false, true})
        {
            CDelayTimeSync sync;
            sync.SetSampleRate(rate);
            // The glide starts at 0, and after a tenth of a second only a tenth of the distance is
            // left: 900 of 1000, whatever the sample rate.
            sync.targetDelay = 1000.0;
            for (int sample = 0; sample < static_cast<int>(rate * 0.1); ++sample)
                (void)(snapping ? sync.GlideSnapping() : sync.GlideFlushing());
            EXPECT_NEAR(sync.currentDelay, 900.0, 1e-6);
        }
    }
    CDelayTimeSync sync;
    sync.SetSampleRate(48000.0);
    sync.targetDelay = 10.0;
    sync.currentDelay = 10.009;
    // Within 0.009 of the target a single step lands on it exactly.
    EXPECT_EQ(sync.GlideSnapping(), 10.0);
    sync.targetDelay = 1e-320;
    sync.currentDelay = 0.0;
    // A subnormal delay has to come out as exactly zero.
    EXPECT_EQ(sync.GlideFlushing(), 0.0);
}

TEST(DelayTimeSyncTest, PushZerosAdvancesAndSilences)
{
    Core::TCircularBuffer<double> line(8);
    line.Clear();
    for (int sample = 1; sample <= 8; ++sample)
        line.Push(sample);
    // Eight pushes went once round the line, back to position 0. Three zeros now fill delays 0 to
    // 2, and the last value, 8, sits at delay 3.
    PushZeros(line, 3);
    EXPECT_EQ(line.GetPosition(), 3);
    EXPECT_EQ(line.GetDelayed(0), 0.0);
    EXPECT_EQ(line.GetDelayed(3), 8.0);
    // More zeros than the line holds: all samples are silenced, but the position still moves by
    // the full count, (3 + 21) & 7 = 0.
    PushZeros(line, 21);
    EXPECT_EQ(line.GetPosition(), (3 + 21) & 7);
    for (int delay = 0; delay < 8; ++delay)
        EXPECT_EQ(line.GetDelayed(delay), 0.0);
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
