// The tremolo: its gain law, the channels' phases, the "LFO" output, gain ramps and the lock of
// its oscillator to the host's beats.
#include "Mirren/Audio/DSP/Filters/SimpleTremolo.h"

#include "tests/Support/EffectChecks.h"
#include "tests/Support/EffectTestDriver.h"
#include "tests/Support/TempoTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <limits>
#include <vector>
#include <cmath>
#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{
namespace SimpleTremoloTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CTempoTransport;
using Mirren::Testing::PatternSignal;

// Parameter indexes for SetParam, in the tremolo's own order.
enum SimpleTremoloParam
{
    kDepth,
    kRate,
    kSyncRate,
    kSpread,
    kSync,
    kDephase,
    kGain,
};

constexpr double kSimpleTremoloSampleRate = CEffectTestDriver::kSampleRate;
// Table entries in one oscillator cycle, the unit of phase, increment and offset in the checks
// below. It is an integer, so fractions of it are taken with floating-point divisors.
constexpr int32_t kSimpleTremoloTable = 4096;

double SimpleTremoloLFOOutput(CSimpleTremolo& tremolo)
{
    // Without this dispatch the value read could be from before the last processed block.
    tremolo.DispatchOutputUpdate();
    return tremolo.GetSecondOutputParamsValues().GetAt(0);
}

// At zero depth the gain has to be exactly 1 wherever the oscillators stand. The full spread puts
// the two channels at different phases, so any remaining modulation would show.
TEST(SimpleTremoloTest, NoDepthAndNoGainIsTheInput)
{
    CSimpleTremolo tremolo;
    CEffectTestDriver driver(tremolo);
    driver.SetParam(kDepth, 0.0);
    driver.SetParam(kSpread, 100.0);
    driver.Initialize();
    driver.SetInputSignal(PatternSignal);
    driver.Process(200);
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < 200; ++sample)
            ASSERT_EQ(driver.Output(channel, sample), PatternSignal(channel, sample)) << sample;
}

TEST(SimpleTremoloTest, FullDepthReachesSilenceOncePerCycle)
{
    // 5 Hz at 48 kHz: a 9600-sample cycle, the sine table starting at 0 and falling to -1 at
    // three quarters of it.
    CSimpleTremolo tremolo(CSimpleTremolo::Config{1});
    CEffectTestDriver driver(tremolo);
    driver.SetParam(kDepth, 100.0);
    driver.SetParam(kRate, 5.0);
    driver.Initialize(-1, -1, 2400);
    driver.SetInputSignal([](int, int) { return 1.0f; });
    // Eight blocks of 2400 samples cover two full cycles.
    std::vector<float> gains;
    for (int block = 0; block < 8; ++block)
    {
        driver.Process(2400);
        for (int sample = 0; sample < 2400; ++sample)
            gains.push_back(driver.Output(0, sample));
    }
    // At full depth the checked points fit ((1 + s) / 2)^2 for a sine value s: 0.25 at s = 0, 0 at
    // s = -1 and 1 at s = 1.
    EXPECT_FLOAT_EQ(gains[0], 0.25f);
    // The troughs of the two cycles. Half a cycle, 4800 samples, before each of them lies the
    // peak, at 2400 and 12000.
    for (const int sample : {7200, 16800})
    {
        EXPECT_NEAR(gains[sample], 0.0f, 1e-6) << sample;
        EXPECT_NEAR(gains[sample - 4800], 1.0f, 1e-6) << sample;
    }
    // No other sample may go below the trough, which also rules out a gain that swings negative.
    EXPECT_FLOAT_EQ(*std::min_element(gains.begin(), gains.end()), gains[7200]);
}

// Full spread moves two channels to -1024 and 1024, and dephase subtracts its share of a cycle
// from each channel, but only with Sync on. In the last case spread 50 % gives -512 and 512 and
// dephase 50 % takes off 2048, which leaves -2560 and -1536.
TEST(SimpleTremoloTest, SpreadAndDephaseSetTheOffsets)
{
    const struct
    {
        const char* name;
        int channels;
        double spread;
        double sync;
        double dephase;
        double first;
        double second;
    } kCases[] = {
        {"stereo spread 100 %", 2, 100.0, 0.0, 0.0, -kSimpleTremoloTable / 4.0,
         kSimpleTremoloTable / 4.0},
        {"dephase without sync does nothing", 2, 0.0, 0.0, 25.0, 0.0, 0.0},
        {"dephase with sync moves every channel back", 2, 0.0, 1.0, 25.0,
         -kSimpleTremoloTable / 4.0, -kSimpleTremoloTable / 4.0},
        {"both", 2, 50.0, 1.0, 50.0, -kSimpleTremoloTable * 0.625, -kSimpleTremoloTable * 0.375},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSimpleTremolo tremolo;
        CEffectTestDriver driver(tremolo);
        driver.SetParam(kSpread, c.spread);
        driver.SetParam(kSync, c.sync);
        driver.SetParam(kDephase, c.dephase);
        driver.Initialize();
        ASSERT_EQ(tremolo.GetOscillators().size(), 2u);
        EXPECT_DOUBLE_EQ(tremolo.GetOscillators()[0].offset, c.first);
        EXPECT_DOUBLE_EQ(tremolo.GetOscillators()[1].offset, c.second);
    }
}

TEST(SimpleTremoloTest, LFOOutputFollowsTheFirstOscillator)
{
    CSimpleTremolo tremolo(CSimpleTremolo::Config{1});
    CEffectTestDriver driver(tremolo);
    driver.SetParam(kRate, 5.0);
    driver.Initialize(-1, -1, 2400);
    EXPECT_NEAR(SimpleTremoloLFOOutput(tremolo), 50.0, 1e-6); // the sine's zero
    driver.Process(2400);                        // a quarter cycle: the peak
    EXPECT_NEAR(SimpleTremoloLFOOutput(tremolo), 100.0, 1e-4);
    // Dephase shows only with Sync on.
    driver.SetParam(kDephase, 25.0);
    // One sample is processed so that the new parameter is taken up. If dephase did apply here, a
    // quarter cycle back from the peak would be the sine's zero and the output would read 50.
    driver.Process(1);
    EXPECT_NEAR(SimpleTremoloLFOOutput(tremolo), 100.0, 1e-2);

    CSimpleTremolo empty(CSimpleTremolo::Config{1});
    CEffectTestDriver emptyDriver(empty);
    emptyDriver.Initialize(0, 0);
    ASSERT_TRUE(empty.GetOscillators().empty());
    EXPECT_EQ(SimpleTremoloLFOOutput(empty), 50.0);
}

// The ramp is linear in dB, so neighbouring samples have a constant ratio: 20 dB over 64 samples
// is a factor of 10^(1/64), about 1.0366. A ramp linear in amplitude would start with larger
// ratios and end with smaller ones.
TEST(SimpleTremoloTest, GainRampMultipliesByAConstantFactor)
{
    constexpr int kBlock = 64;
    CSimpleTremolo tremolo(CSimpleTremolo::Config{1});
    CEffectTestDriver driver(tremolo);
    driver.SetParam(kDepth, 0.0);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 0.5f; });
    driver.Process(kBlock);
    driver.SetParam(kGain, 20.0);
    driver.Process(kBlock, true);
    const double factor = std::pow(10.0, 1.0 / kBlock);
    for (int sample = 1; sample < kBlock; ++sample)
        EXPECT_NEAR(driver.Output(0, sample) / driver.Output(0, sample - 1), factor, 1e-5);
    // The ramp's first sample still has the old gain, and its last stays one step short of the new
    // one. The full factor of 10 is therefore only checked in the following block.
    EXPECT_EQ(driver.Output(0, 0), 0.5f);
    driver.Process(4);
    EXPECT_EQ(driver.Output(0, 3), static_cast<float>(0.5 * std::pow(10.0, 20.0 / 20.0)));
}

// Circular distance, in samples, between the oscillator's synchronised position and the host's
// position within the cycle.
double PhaseError(const CSimpleTremolo& tremolo, const CTempoTransport& transport, double length)
{
    const double beatsPerSecond = transport.tempo / 60.0;
    // Beats turned into samples and wrapped to one cycle: at 120 BPM a quarter note is 24000
    // samples, so 7.3 of them are 175200 samples, or 7200 into the cycle.
    const double host =
        std::fmod(transport.quarterNotes * kSimpleTremoloSampleRate / beatsPerSecond, length);
    // The oscillator's own position does not include the correction towards the host, so the
    // smoothed offset has to be added.
    const double own = tremolo.GetOscillators()[0].GetSamplesIntoCycle(0.0) +
                       tremolo.GetTempoSync().smoothedOffset;
    // fmod keeps the sign of its argument, so a cycle is added and the result wrapped again to
    // reach 0 up to length. An own position of 100 against a host at 23900 gives -23800, then 200.
    // The smaller of that and the rest of the cycle is the distance.
    const double error = std::fmod(std::fmod(own - host, length) + length, length);
    return std::min(error, length - error);
}

TEST(SimpleTremoloTest, SyncedTremoloLocksToTheHostBeats)
{
    constexpr int kBlock = 256;
    constexpr double kLength = 24000.0; // 120 BPM, "1/4": 2 Hz
    CSimpleTremolo tremolo(CSimpleTremolo::Config{1});
    CEffectTestDriver driver(tremolo);
    driver.SetParam(kSync, 1.0);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });
    CTempoTransport transport;
    transport.quarterNotes = 7.3;
    driver.GetContext().transport = &transport;
    // The factor 2.0 is beats per second at 120 BPM. It has to agree with the transport's tempo,
    // or the host position would drift against it.
    const double quarterNotesPerBlock = kBlock * 2.0 / kSimpleTremoloSampleRate;

    auto run = [&](int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            // The transport moves on after the block, so once run returns it stands at the start
            // of the next block, where the oscillator stands too. PhaseError relies on this.
            driver.Process(kBlock);
            transport.quarterNotes += quarterNotesPerBlock;
        }
    };
    // 200 blocks are a little over a second, time for the smoothed offset to reach its target.
    run(200);
    EXPECT_DOUBLE_EQ(tremolo.GetOscillators()[0].increment,
                     kSimpleTremoloTable * 2.0 / kSimpleTremoloSampleRate);
    EXPECT_LT(PhaseError(tremolo, transport, kLength), 1.0);

    // A relocation by 0.9 of a cycle is taken back the short way: -0.1 of a cycle.
    const double before = tremolo.GetTempoSync().targetOffset;
    transport.quarterNotes += 0.9; // one quarter note is one cycle
    // The target moves within the first block after the jump, by 2400 samples and not 21600. The
    // smoothed offset only follows gradually, which is why another 200 blocks run before the phase
    // is compared.
    run(1);
    EXPECT_NEAR(std::fabs(tremolo.GetTempoSync().targetOffset - before), 0.1 * kLength, 1.0);
    run(200);
    EXPECT_LT(PhaseError(tremolo, transport, kLength), 1.0);

    // Without a transport it runs on freely from where it is.
    driver.GetContext().transport = nullptr;
    const double offset = tremolo.GetTempoSync().smoothedOffset;
    const double phase = tremolo.GetOscillators()[0].phase;
    // Three blocks advance the phase by 768 * 4096 * 2 / 48000, about 131 table entries, at the
    // increment last set by the sync. The offset must hold its value, since falling back to zero
    // would make the tremolo jump.
    run(3);
    EXPECT_NEAR(tremolo.GetTempoSync().smoothedOffset, offset, 1e-6);
    EXPECT_NEAR(tremolo.GetOscillators()[0].phase,
                std::fmod(phase + 3 * kBlock * kSimpleTremoloTable * 2.0 / kSimpleTremoloSampleRate,
                          kSimpleTremoloTable),
                1e-6);
}

// Skipped silence still has to move the oscillator, here by about 63 table entries in 200 samples.
// Otherwise the modulation would resume late by the length of every pause.
TEST(SimpleTremoloTest, SilenceAdvancesLikeProcessing)
{
    CSimpleTremolo processed(CSimpleTremolo::Config{1});
    CEffectTestDriver processedDriver(processed);
    processedDriver.SetParam(kRate, 3.7);
    processedDriver.Initialize();
    processedDriver.Process(200);

    CSimpleTremolo skipped(CSimpleTremolo::Config{1});
    CEffectTestDriver skippedDriver(skipped);
    skippedDriver.SetParam(kRate, 3.7);
    skippedDriver.Initialize();
    (void)skippedDriver.ProcessSilence(200);
    EXPECT_NEAR(skipped.GetOscillators()[0].phase, processed.GetOscillators()[0].phase, 1e-9);
}

TEST(SimpleTremoloTest, CloneRunsBitForBitLikeItsSource)
{
    CSimpleTremolo source;
    CEffectTestDriver driver(source);
    driver.SetParam(kDepth, 80.0);
    driver.SetParam(kRate, 7.3);
    driver.SetParam(kSpread, 60.0);
    driver.Initialize();
    driver.SetInputSignal(PatternSignal);
    driver.Process(300);
    // Clone returns an object that the caller owns. It is declared ahead of the driver that refers
    // to it, so it is also destroyed after that driver.
    std::unique_ptr<IFilter> clone(source.Clone());
    CEffectTestDriver cloneDriver(*clone);
    // The owner's initialisation sends its values and resets: the same for both.
    cloneDriver.SetParam(kDepth, 80.0);
    cloneDriver.SetParam(kRate, 7.3);
    cloneDriver.SetParam(kSpread, 60.0);
    cloneDriver.Initialize();
    // The source is already 300 samples in, while the clone has just been initialised. Both have
    // to start from a reset state for their outputs to be comparable.
    source.Reset();
    cloneDriver.SetInputSignal(PatternSignal);
    driver.Process(500);
    cloneDriver.Process(500);
    // Compared as bit patterns, because an ordinary float comparison would accept 0 and -0 as
    // equal.
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < 500; ++sample)
            ASSERT_EQ(std::bit_cast<uint32_t>(driver.Output(channel, sample)),
                      std::bit_cast<uint32_t>(cloneDriver.Output(channel, sample)))
                << sample;
}

// The sync rate takes part in choosing the cycle length, so NaN, negative, oversized and huge
// values are tried with Sync on and a host position present. What they turn into is left open;
// only finite audio and a finite "LFO" value are required.
TEST(SimpleTremoloTest, OutOfRangeValuesStayFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double syncRate : {nan, -3.0, 40.0, 1e300})
    {
        SCOPED_TRACE(syncRate);
        CSimpleTremolo tremolo(CSimpleTremolo::Config{1});
        CEffectTestDriver driver(tremolo);
        driver.SetParam(kSync, 1.0);
        driver.SetParam(kSyncRate, syncRate);
        driver.Initialize();
        driver.SetInputSignal([](int, int) { return 1.0f; });
        CTempoTransport transport;
        transport.quarterNotes = 3.0;
        driver.GetContext().transport = &transport;
        driver.Process(256);
        for (int sample = 0; sample < 256; ++sample)
            ASSERT_TRUE(std::isfinite(driver.Output(0, sample)));
        EXPECT_TRUE(std::isfinite(SimpleTremoloLFOOutput(tremolo)));
    }
}

} // namespace
} // namespace SimpleTremoloTests
} // namespace Mirren::Audio::DSP::Filters
