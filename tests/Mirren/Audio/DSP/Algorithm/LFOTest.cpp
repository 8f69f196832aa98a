// The wavetable oscillator and its tempo lock: table sizes and shapes, the wrapping read, the
// phase bookkeeping, the note divisions and the transport's tempo and song position.
#include "Mirren/Audio/DSP/Algorithm/LFO.h"
#include "Mirren/Audio/DSP/Algorithm/LFOTempoSync.h"
#include "tests/Support/TempoTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

using Mirren::Testing::CTempoTransport;

// Samples per second. At 2 beats per second and one cycle per quarter note, a cycle is 24000
// samples, the unit behind the offsets below.
constexpr double kLFORate = 48000.0;
constexpr double kQuarter = 1.0; // "1/4"

TEST(LFOTest, SizesRoundUpToPowersOfTwo)
{
    // A positive request becomes the smallest power of two that holds it, and at least 2: 1 gives
    // 2, 4097 gives 8192. Zero and negative requests give an oscillator without a table.
    const struct
    {
        int32_t requested;
        int32_t size;
    } kCases[] = {{4096, 4096}, {1, 2}, {3, 4}, {4097, 8192}, {0, 0}, {-5, 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.requested);
        CLFO lfo(c.requested);
        EXPECT_EQ(lfo.GetSize(), c.size);
        // With a power-of-two size, size - 1 has all the lower bits set and can wrap an index with
        // a single AND. The empty table must report 0 here, not -1.
        EXPECT_EQ(lfo.GetMask(), c.size > 0 ? c.size - 1 : 0);
        EXPECT_EQ(lfo.increment, 0.0);
        EXPECT_EQ(lfo.offset, 0.0);
        EXPECT_EQ(lfo.phase, 0.0);
        for (int32_t index = 0; index < c.size; ++index)
            ASSERT_EQ(lfo.GetPoints()[index], 0.0f);
    }
}

TEST(LFOTest, ShapesAtTheirKeyPoints)
{
    constexpr int32_t n = 4096;
    CLFO sine(n);
    sine.FillSine(-1.0f, 1.0f);
    CLFO unipolar(n);
    unipolar.FillSine(0.0f, 1.0f);
    CLFO triangle(n);
    triangle.FillTriangle();
    CLFO ramp(n);
    ramp.FillFunction([](double phase) { return phase; });
    // A quarter cycle is 1024 points, so the triangle climbs 1/1024 per point: it peaks at 1024,
    // bottoms at 3072 and ends one step short of 0 at 4095. The unipolar sine starts at the middle
    // of its range, 0.5.
    const struct
    {
        const CLFO& lfo;
        int32_t index;
        float expected;
    } kCases[] = {
        {sine, 0, 0.0f},        {sine, n / 4, 1.0f},     {sine, 3 * n / 4, -1.0f},
        {unipolar, 0, 0.5f},    {triangle, 0, 0.0f},     {triangle, 1024, 1.0f},
        {triangle, 2048, 0.0f}, {triangle, 3072, -1.0f}, {triangle, 4095, -1.0f / 1024},
        {ramp, 0, 0.0f},        {ramp, n / 2, 0.5f},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_NEAR(c.lfo.GetPoints()[c.index], c.expected, 1e-6);
    }
    // Fills of a missing table and with no function do nothing.
    CLFO empty(0);
    empty.FillSine(-1.0f, 1.0f);
    empty.FillTriangle();
    ramp.FillFunction(nullptr);
    // The ramp filled earlier must survive the null function, so its midpoint is still there.
    EXPECT_EQ(ramp.GetPoints()[n / 2], 0.5f);
    EXPECT_EQ(empty.ValueAt(3.0), 0.0);
}

TEST(LFOTest, ReadWrapsAndInterpolates)
{
    constexpr int32_t n = 8;
    CLFO lfo(n);
    // The squared phase gives each segment its own slope and a jump at the wrap, so a read from
    // the wrong segment shows. Here p[1] is 1/64 and p[7] is 49/64.
    lfo.FillFunction([](double phase) { return phase * phase; });
    const float* p = lfo.GetPoints();
    EXPECT_EQ(lfo.ValueAt(n + 0.5), lfo.ValueAt(0.5));
    EXPECT_FLOAT_EQ(lfo.ValueAt(0.5), (p[0] + p[1]) * 0.5f);
    // Below 0 the read extrapolates on the segment from point 0 to point 1.
    EXPECT_FLOAT_EQ(lfo.ValueAt(-0.25), p[0] - 0.25f * (p[1] - p[0]));
    // The last segment runs into point 0 again.
    EXPECT_FLOAT_EQ(lfo.ValueAt(n - 0.5), (p[n - 1] + p[0]) * 0.5f);
    // The position is cut towards zero: -1.5 becomes index -1 with fraction -0.5, and -1 wraps to
    // 7. The read therefore extrapolates backwards from p[7] along the closing segment, giving
    // 73.5/64.
    EXPECT_FLOAT_EQ(lfo.ValueAt(-1.5), p[n - 1] - 0.5f * (p[0] - p[n - 1]));
}

TEST(LFOTest, PhaseBookkeeping)
{
    CLFO lfo(4096);
    lfo.increment = 4096.0 * 2.0 / kLFORate; // 2 Hz: 24000 samples per cycle
    lfo.SetPosition(30000);
    // 30000 samples are 5120 table points, 1024 past the end of the table; SetPosition leaves them
    // unwrapped.
    EXPECT_NEAR(lfo.phase, 30000 * lfo.increment, 1e-9); // not reduced
    // 30000 less one cycle of 24000 is 6000. The argument counts samples beyond the current phase,
    // so 1000 gives 7000.
    EXPECT_NEAR(lfo.GetSamplesIntoCycle(0), 6000.0, 1e-6);
    EXPECT_NEAR(lfo.GetSamplesIntoCycle(1000), 7000.0, 1e-6);
    EXPECT_NEAR(lfo.GetNormalizedPhase(0), 0.25, 1e-12);
    // Wrapping takes one table length off 5120 and leaves 1024, the same quarter cycle that the
    // normalized phase reported.
    lfo.WrapPhase();
    EXPECT_NEAR(lfo.phase, 1024.0, 1e-9);
    lfo.SetNormalizedPhase(0.5);
    EXPECT_EQ(lfo.phase, 2048.0);

    // With a zero increment a cycle has no finite length in samples, so the answer is defined as
    // 0. The missing table below is handled the same way.
    CLFO stopped(4096);
    stopped.phase = 100.0;
    EXPECT_EQ(stopped.GetSamplesIntoCycle(10), 0.0);
    EXPECT_EQ(CLFO(0).GetNormalizedPhase(10), 0.0);
}

TEST(LFOTest, AdvanceMatchesProcessedSamples)
{
    for (const int32_t samples : {1, 511, 24000, 100000})
    {
        SCOPED_TRACE(samples);
        CLFO skipped(4096);
        // This is 0.2816 points per sample, so 100000 samples run through almost seven tables:
        // 700.25 + 28160 = 28860.25, which wraps to 188.25.
        skipped.increment = 4096.0 * 3.3 / kLFORate;
        skipped.phase = 700.25;
        CLFO processed(skipped);
        skipped.Advance(samples);
        for (int32_t s = 0; s < samples; ++s)
            processed.phase += processed.increment;
        processed.WrapPhase();
        // The tolerance covers the rounding that builds up over as many as 100000 single
        // additions.
        EXPECT_NEAR(skipped.phase, processed.phase, 1e-6);
        EXPECT_GE(skipped.phase, 0.0);
        EXPECT_LT(skipped.phase, 4096.0);
    }
}

TEST(LFOTest, CopyOwnsItsTable)
{
    CLFO source(16);
    source.FillTriangle();
    source.increment = 0.5;
    source.offset = 2.0;
    source.phase = 3.0;
    CLFO copy(source);
    // Flattening the source after the copy exposes a shared table: the copy must still hold the
    // triangle's peak at point 4, a quarter of 16.
    source.FillSine(0.0f, 0.0f);
    EXPECT_EQ(copy.GetSize(), 16);
    EXPECT_EQ(copy.GetPoints()[4], 1.0f);
    EXPECT_EQ(copy.increment, 0.5);
    EXPECT_EQ(copy.offset, 2.0);
    EXPECT_EQ(copy.phase, 3.0);
}

TEST(LFOTempoSyncTest, DivisionTable)
{
    // Cycles per quarter note, from fastest to slowest; index 13 is one cycle per quarter. The
    // last value stands twice.
    const double expected[] = {24,    16,       12,      32.0 / 3, 8,       6,       16.0 / 3,
                               4,     3,        8.0 / 3, 2,        1.5,     4.0 / 3, 1,
                               0.75,  2.0 / 3,  0.5,     0.375,    1.0 / 3, 0.25,    1.0 / 6,
                               0.125, 1.0 / 12, 0.0625,  0.0625};
    // This has to hold before the loop, which indexes the expected values by the length of the
    // real table.
    ASSERT_EQ(std::size(expected), kLFOSyncRates.size());
    for (size_t index = 0; index < kLFOSyncRates.size(); ++index)
        EXPECT_EQ(kLFOSyncRates[index], expected[index]) << index;
    EXPECT_EQ(kLFOSyncRates[3], 10.666666666666666);
}

TEST(LFOTempoSyncTest, SyncRateValuesStayInsideTheTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The index rounds to the nearest entry while the cycles interpolate: 13.5 gives index 14, but
    // 0.875, midway between 1 and 0.75. Values are held to 0..23, one short of the last entry, and
    // NaN counts as 0. The limit must come before the conversion to an integer, which is undefined
    // for NaN or 1e300.
    const struct
    {
        double value;
        int32_t index;
        double cycles;
    } kCases[] = {
        {13.0, 13, 1.0}, {23.0, 23, 0.0625},  {13.5, 14, 0.875},  {-4.0, 0, 24.0},
        {nan, 0, 24.0},  {1e300, 23, 0.0625}, {24.0, 23, 0.0625}, {0.4, 0, 24.0 - 0.4 * 8},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(LFOSyncRateIndex(c.value), c.index);
        EXPECT_NEAR(LFOSyncCyclesPerQuarterNote(c.value), c.cycles, 1e-12);
    }
}

TEST(LFOTempoSyncTest, TempoBecomesBeatsPerSecond)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The rate is tempo / 60 * 4 / denominator, so 120 over eighths gives 1. A denominator of zero
    // or less counts as 4; a tempo that is not finite and positive gives 0.
    const struct
    {
        double tempo;
        int32_t denominator;
        double beatsPerSecond;
    } kCases[] = {
        {120.0, 4, 2.0}, {120.0, 8, 1.0}, {120.0, 0, 2.0},  {120.0, -8, 2.0},
        {nan, 4, 0.0},   {inf, 4, 0.0},   {-120.0, 4, 0.0}, {0.0, 4, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.tempo);
        SCOPED_TRACE(c.denominator);
        CTempoTransport transport;
        transport.tempo = c.tempo;
        transport.denominator = c.denominator;
        transport.quarterNotes = 1.25;
        CLFOTempoSync sync;
        sync.SetSampleRate(kLFORate);
        // The return value tells whether the rate changed. A new object starts at 0, so an
        // unusable tempo reports no change.
        EXPECT_EQ(sync.UpdateFromTransport(kLFORate, 0.0, &transport, kQuarter),
                  c.beatsPerSecond != 0.0);
        EXPECT_EQ(sync.beatsPerSecond, c.beatsPerSecond);
        // A rate of 0 leaves no cycle length to divide by, yet the host position of 1.25 must not
        // turn the offsets into NaN or infinity.
        EXPECT_TRUE(std::isfinite(sync.targetOffset));
        EXPECT_TRUE(std::isfinite(sync.smoothedOffset));
    }
}

TEST(LFOTempoSyncTest, TargetIsHostPositionMinusOscillatorPosition)
{
    CTempoTransport transport;
    transport.quarterNotes = 10.25; // 2 beats/s: 246000 samples, 6000 into a 24000 cycle
    CLFOTempoSync sync;
    sync.SetSampleRate(kLFORate);
    EXPECT_TRUE(sync.UpdateFromTransport(kLFORate, 1000.0, &transport, kQuarter));
    EXPECT_EQ(sync.beatsPerSecond, 2.0);
    EXPECT_NEAR(sync.targetOffset, 5000.0, 1e-6);
    // The same tempo again is no change, even though the position was evaluated.
    EXPECT_FALSE(sync.UpdateFromTransport(kLFORate, 1000.0, &transport, kQuarter));

    // A stopped host, or a position that is not finite, keeps the target.
    transport.quarterNotes = 10.5;
    // If it were followed, 10.5 would move the target to 11000: 12000 samples into the cycle less
    // the oscillator's 1000.
    transport.playing = false;
    (void)sync.UpdateFromTransport(kLFORate, 1000.0, &transport, kQuarter);
    EXPECT_NEAR(sync.targetOffset, 5000.0, 1e-6);
    transport.playing = true;
    transport.quarterNotes = std::numeric_limits<double>::quiet_NaN();
    (void)sync.UpdateFromTransport(kLFORate, 1000.0, &transport, kQuarter);
    EXPECT_NEAR(sync.targetOffset, 5000.0, 1e-6);

    // Without a transport nothing changes.
    EXPECT_FALSE(sync.UpdateFromTransport(kLFORate, 0.0, nullptr, kQuarter));
    EXPECT_NEAR(sync.targetOffset, 5000.0, 1e-6);
}

TEST(LFOTempoSyncTest, JumpGoesTheShortWay)
{
    CTempoTransport transport;
    CLFOTempoSync sync;
    transport.quarterNotes = 0.0;
    (void)sync.UpdateFromTransport(kLFORate, 0.0, &transport, kQuarter);
    ASSERT_EQ(sync.targetOffset, 0.0);
    // Host 23000 samples into a 24000-sample cycle against a target of 0: -1000, not 23000.
    transport.quarterNotes = 23000.0 / 24000.0;
    (void)sync.UpdateFromTransport(kLFORate, 0.0, &transport, kQuarter);
    // 23000 and -1000 lie one whole cycle apart and mean the same alignment; the nearer one leaves
    // the smoother less distance to cover.
    EXPECT_NEAR(sync.targetOffset, -1000.0, 1e-6);
}

TEST(LFOTempoSyncTest, TempoChangeScalesAndWrapsTheOffsetOnce)
{
    CTempoTransport transport;
    // A stopped host leaves the target alone, so the changes below come from the tempo.
    transport.playing = false;
    CLFOTempoSync sync;
    (void)sync.UpdateFromTransport(kLFORate, 0.0, &transport, kQuarter);
    sync.smoothedOffset = 20000.0;
    transport.tempo = 240.0; // 4 beats/s: the cycle is 12000 samples
    EXPECT_TRUE(sync.UpdateFromTransport(kLFORate, 0.0, &transport, kQuarter));
    // The offset is in samples and keeps its share of the cycle: 20000 of 24000 becomes 10000 of
    // 12000.
    EXPECT_NEAR(sync.smoothedOffset, std::fmod(10000.0, 12000.0), 1e-9);
    sync.smoothedOffset = 20000.0;
    EXPECT_FALSE(sync.UpdateFromTransport(kLFORate, 0.0, &transport, kQuarter));
    // Without a tempo change the offset is not wrapped, although 20000 exceeds the 12000-sample
    // cycle.
    EXPECT_EQ(sync.smoothedOffset, 20000.0);

    sync.smoothedOffset = 5000.0;
    transport.tempo = 120.0; // back to 2: the offset doubles, then wraps into 24000
    EXPECT_TRUE(sync.UpdateFromTransport(kLFORate, 0.0, &transport, kQuarter));
    EXPECT_NEAR(sync.smoothedOffset, 10000.0, 1e-9);
    sync.smoothedOffset = 15000.0;
    transport.tempo = 60.0; // 1 beat/s: 30000, within the 48000 cycle
    EXPECT_TRUE(sync.UpdateFromTransport(kLFORate, 0.0, &transport, kQuarter));
    EXPECT_NEAR(sync.smoothedOffset, 30000.0, 1e-9);
}

TEST(LFOTempoSyncTest, SmootherClosesNinetyPercentInTenMilliseconds)
{
    CLFOTempoSync sync;
    sync.SetSampleRate(kLFORate);
    sync.targetOffset = 1000.0;
    // 480 steps are 10 ms at this rate. Each step leaves about 0.9952 of the distance, the 480th
    // root of 0.1, so 100 of the 1000 remain.
    for (int s = 0; s < 480; ++s)
        sync.Smooth();
    EXPECT_NEAR(sync.smoothedOffset, 900.0, 1e-6);
    // A vanishing offset is flushed to exactly 0.
    sync.targetOffset = 0.0;
    // This is below the smallest normal double, about 2.2e-308, so it is a subnormal.
    sync.smoothedOffset = 1e-310;
    sync.Smooth();
    EXPECT_EQ(sync.smoothedOffset, 0.0);
    sync.ResetOffsets();
    EXPECT_EQ(sync.targetOffset, 0.0);
    // The reset clears offsets but must keep the coefficient that SetSampleRate derived, or
    // smoothing would need a new set-up.
    EXPECT_NE(sync.smoothingCoefficient, 0.0);
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
