// The multi-tap delay: taps by impulse, decay levels, spread, changes of "Repeats" while
// playing, the synced spacing, clones, and spill-over through the bypass manager.
#include "Mirren/Audio/DSP/Filters/MultiTapDelay.h"

#include "DelayTestSupport.h"
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "tests/Support/EffectChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace MultiTapDelayTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CTempoTransport;
using Mirren::Testing::Impulse;
using Mirren::Testing::Record;

// Parameter indices as SetParam and the parameter list take them. The order is the effect's own:
// an entry moved or inserted here would make the tests set other parameters without a compile
// error.
enum MultiTapDelayParam
{
    kRepeats,
    kDelay,
    kSyncNote,
    kDecay,
    kSpread,
    kMix,
    kSync,
    kGain,
    kSpillover,
};

// Returns the delay as a temporary, which is built directly in the caller's variable. The driver
// attached afterwards thus refers to the final object.
CMultiTapDelay MakeDelay(int channels = 1, int taps = 8, double maxDelayMs = 5000.0)
{
    return CMultiTapDelay({channels, taps, maxDelayMs});
}

// The non-zero samples of out as (index, value).
std::vector<std::pair<int, float>> Peaks(const std::vector<float>& out)
{
    std::vector<std::pair<int, float>> result;
    // The comparison with zero is exact, so even a tiny residue between the taps is listed and
    // makes the tests that expect a fixed list fail.
    for (int index = 0; index < static_cast<int>(out.size()); ++index)
        if (out[index] != 0.0f)
            result.emplace_back(index, out[index]);
    return result;
}

TEST(MultiTapDelayTest, DefaultsGiveHalfTheInputAndHalfOfItAfterHalfASecond)
{
    CMultiTapDelay delay = MakeDelay();
    CEffectTestDriver driver(delay);
    driver.Initialize();
    // Ten samples more than the half second of 24000, so that the repeat is still recorded.
    const auto peaks = Peaks(Record(driver, 24010, Impulse()));
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0], std::make_pair(0, 0.5f));
    EXPECT_EQ(peaks[1], std::make_pair(24000, 0.5f));
    // Eight taps of 5 s at 48000 samples per second need 1920000 samples. The length is the next
    // power of two, 2 to the 21st.
    EXPECT_EQ(delay.GetLineLength(), 2097152);
}

TEST(MultiTapDelayTest, FourRepeatsArriveEveryDelayAtFullLevel)
{
    CMultiTapDelay delay = MakeDelay();
    CEffectTestDriver driver(delay);
    driver.SetParam(kRepeats, 4.0);
    driver.SetParam(kDelay, 100.0);
    driver.SetParam(kMix, 100.0);
    driver.Initialize();
    // Runs past sample 24000, where a fifth repeat would sound, so the list also proves that the
    // repeats end after four. With the mix at 100 there is no direct impulse at 0 either.
    const auto peaks = Peaks(Record(driver, 25000, Impulse()));
    const std::vector<std::pair<int, float>> expected = {
        {4800, 1.0f}, {9600, 1.0f}, {14400, 1.0f}, {19200, 1.0f}};
    EXPECT_EQ(peaks, expected);
    // The tail counts the eight taps the delay was built with, not the four in use: 2 * 8 * 4800 =
    // 76800 samples.
    EXPECT_EQ(delay.GetTailLength(), 2 * 8 * 4800);
}

// At decay 100 tap number n of N, counted from 0, has the level 0.001 to the power n / N: for four
// taps 1, about 0.178, 0.032 and 0.0056. At -100 the levels rise instead, from 0.001 up to 0.178.
// The single tap at -50 is expected at 0.25075.
TEST(MultiTapDelayTest, DecayLevelsFallOrRiseAcrossTheTaps)
{
    const struct
    {
        double decay;
        int repeats;
        // Needs at least as many entries as there are repeats, as the loop below indexes it by
        // tap.
        std::vector<double> levels;
    } kCases[] = {
        {100.0, 4, {1.0, std::pow(0.001, 0.25), std::pow(0.001, 0.5), std::pow(0.001, 0.75)}},
        {-100.0, 4, {0.001, std::pow(0.001, 0.75), std::pow(0.001, 0.5), std::pow(0.001, 0.25)}},
        {0.0, 3, {1.0, 1.0, 1.0}},
        {-50.0, 1, {0.001 + 0.999 * 0.25}}, // a single tap with negative decay is attenuated
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.decay);
        CMultiTapDelay delay = MakeDelay();
        CEffectTestDriver driver(delay);
        driver.SetParam(kRepeats, c.repeats);
        driver.SetParam(kDelay, 1.0);
        driver.SetParam(kMix, 100.0);
        driver.SetParam(kDecay, c.decay);
        driver.Initialize();
        // At 1 ms the taps lie 48 samples apart, so the fourth sounds at 192, within the 256
        // recorded.
        const std::vector<float> out = Record(driver, 256, Impulse());
        for (int tap = 0; tap < c.repeats; ++tap)
        {
            EXPECT_NEAR(delay.GetTapGain(0, tap), c.levels[tap], 1e-12);
            EXPECT_FLOAT_EQ(out[48 * (tap + 1)], static_cast<float>(c.levels[tap]));
        }
    }
}

TEST(MultiTapDelayTest, FullSpreadAlternatesTapsAcrossChannels)
{
    CMultiTapDelay delay = MakeDelay(2);
    CEffectTestDriver driver(delay);
    driver.SetParam(kRepeats, 4.0);
    driver.SetParam(kDelay, 1.0);
    driver.SetParam(kMix, 100.0);
    driver.SetParam(kSpread, 100.0);
    driver.Initialize();
    driver.SetInputSignal(Impulse(true));
    driver.Process(256);
    // Taps 0 and 2 sound at samples 48 and 144 in channel 0 only, taps 1 and 3 at 96 and 192 in
    // channel 1 only. The comparison is exact: full spread leaves nothing of a tap in the other
    // channel.
    for (int tap = 0; tap < 4; ++tap)
    {
        SCOPED_TRACE(tap);
        EXPECT_EQ(driver.Output(0, 48 * (tap + 1)), tap % 2 == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(driver.Output(1, 48 * (tap + 1)), tap % 2 == 1 ? 1.0f : 0.0f);
    }
    // Mono keeps every tap: they all belong to channel 0.
    CMultiTapDelay mono = MakeDelay(1);
    CEffectTestDriver monoDriver(mono);
    monoDriver.SetParam(kRepeats, 4.0);
    monoDriver.SetParam(kSpread, 100.0);
    monoDriver.Initialize();
    // The gains are read without processing a block. Alternating as in stereo would silence taps 1
    // and 3 here.
    for (int tap = 0; tap < 4; ++tap)
        EXPECT_EQ(mono.GetTapGain(0, tap), 1.0);
}

// The line must keep the input beyond the taps in use: a tap that is switched on reads what was
// recorded before the change, so it sounds at once and not after its own delay.
TEST(MultiTapDelayTest, RepeatsChangedWhilePlaying)
{
    CMultiTapDelay delay = MakeDelay();
    CEffectTestDriver driver(delay);
    driver.SetParam(kRepeats, 1.0);
    driver.SetParam(kDelay, 1.0);
    driver.SetParam(kMix, 100.0);
    driver.Initialize();
    // An impulse every 16 samples, so every tap hears one at every step.
    const auto pulses = [](int, int sample) { return sample % 16 == 0 ? 1.0f : 0.0f; };
    (void)Record(driver, 512, pulses);
    driver.SetParam(kRepeats, 3.0);
    std::vector<float> out = Record(driver, 512, pulses);
    // At once: taps 2 and 3 add their pulses (48 and 96 back: on the 16-sample grid) from the
    // first sample on.
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    EXPECT_FLOAT_EQ(out[16], 3.0f);
    // Taps must also drop out at once: the sum falls from 3 to 1 on the first sample of the next
    // recording.
    driver.SetParam(kRepeats, 1.0);
    out = Record(driver, 512, pulses);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_EQ(delay.GetActiveTapsCount(), 1);
}

TEST(MultiTapDelayTest, OutOfRangeRepeatsStayWithinTheTaps)
{
    // Below, above and far beyond the range, and NaN, which passes ordinary range comparisons as
    // false and has no defined conversion to an integer. Each value also goes to the sync note,
    // another parameter that picks from a limited set.
    const double kValues[] = {0.0, -3.0, 9.0, 1e9, std::numeric_limits<double>::quiet_NaN()};
    for (const double value : kValues)
    {
        SCOPED_TRACE(value);
        CMultiTapDelay delay = MakeDelay(2, 8, 100.0);
        CEffectTestDriver driver(delay);
        driver.SetParam(kRepeats, value);
        driver.SetParam(kSyncNote, value);
        driver.Initialize();
        const std::vector<float> out = Record(driver, 2048, Mirren::Testing::CNoise());
        EXPECT_GE(delay.GetActiveTapsCount(), 1);
        EXPECT_LE(delay.GetActiveTapsCount(), 8);
        for (const float sample : out)
            ASSERT_TRUE(std::isfinite(sample));
    }
}

TEST(MultiTapDelayTest, SyncedSpacingIsLimitedToTheLongestDelay)
{
    CMultiTapDelay delay = MakeDelay(1, 8, 5000.0);
    CEffectTestDriver driver(delay);
    driver.SetParam(kSync, 1.0);
    driver.SetParam(kSyncNote, 21.0); // "2x": 8 quarter notes
    driver.Initialize();
    // Without a transport there is no tempo to derive a spacing from, so the target stays 0.
    EXPECT_EQ(delay.GetDelayTime().targetDelay, 0.0);
    CTempoTransport transport;
    transport.tempo = 120.0;
    // The context keeps a pointer, so the tempo changed further down reaches the next block
    // without being set again.
    driver.GetContext().transport = &transport;
    driver.Process(16);
    // Eight quarter notes at 120 BPM last 4 s, or 192000 samples, which is 0.8 of the longest
    // delay and so not limited.
    EXPECT_DOUBLE_EQ(delay.GetDelayTime().targetDelay, 5.0 * 48000.0 * 0.8);
    // The first tempo is taken at once: a glide from 0 would still be under way after 16 samples.
    EXPECT_EQ(delay.GetDelayTime().currentDelay, delay.GetDelayTime().targetDelay);
    transport.tempo = 20.0;
    driver.Process(16);
    // At 20 BPM the eight quarter notes would last 24 s, so the target stops at 5 s, or 240000
    // samples. Only the target is checked, not how far the current delay has come.
    EXPECT_DOUBLE_EQ(delay.GetDelayTime().targetDelay, 5.0 * 48000.0);
}

TEST(MultiTapDelayTest, CloneContinuesTheRepeats)
{
    CMultiTapDelay delay = MakeDelay();
    CEffectTestDriver driver(delay);
    driver.SetParam(kRepeats, 3.0);
    driver.SetParam(kDelay, 5.0);
    driver.Initialize();
    (void)Record(driver, 300, Mirren::Testing::CNoise());
    // Cloned before the source plays on, so both continue from the same sample. The clone is not
    // initialized by a driver here, as it has to bring the recorded line with it.
    std::unique_ptr<IFilter> clone(delay.Clone());
    const std::vector<float> original = Record(driver, 1000, [](int, int) { return 0.0f; });
    EXPECT_EQ(Mirren::Testing::ProcessSilentInput(*clone, 1, 1000), original);
    // Rules out that two silent outputs passed as equal. With taps 240 samples apart, sample 100
    // of the silence hears input sample 300 + 100 - 240 = 160, which is noise.
    EXPECT_NE(original[100], 0.0f);
}

TEST(MultiTapDelayTest, SpilloverKeepsTheRepeatsOfABypassedDelay)
{
    // Four taps at 20 ms: the last one sounds 80 ms after the input, which leaves a tail to carry
    // on after the bypass.
    const auto make = [] { return new CMultiTapDelay({1, 4, 50.0}); };
    const auto configure = [](CEffectTestDriver& driver, bool spillover)
    {
        driver.SetParam(kRepeats, 4.0);
        driver.SetParam(kDelay, 20.0);
        driver.SetParam(kSpillover, spillover ? 1.0 : 0.0);
    };
    for (const bool spillover : {true, false})
    {
        SCOPED_TRACE(spillover);
        const Mirren::Testing::CSpilloverRun run =
            Mirren::Testing::MeasureSpillover(make, configure, spillover);
        EXPECT_EQ(run.reportedSpillover, spillover);
        ASSERT_GT(run.tail, 0);
        // With spill-over the passed input carries the tail, without it the input alone.
        EXPECT_LE(run.largestError, 1e-6);
        // A run without any tail would meet the error limit without proving anything.
        EXPECT_GT(run.tailEnergy, 0.0);
        // It stops computing once the tail has passed, not before.
        if (spillover)
        {
            EXPECT_GE(run.computedBlocks, run.tail / Mirren::Testing::kSpilloverBlock);
            // The division rounds down, so the upper bound leaves room for a partly filled last
            // block and one more.
            EXPECT_LE(run.computedBlocks, run.tail / Mirren::Testing::kSpilloverBlock + 2);
        }
    }
}

TEST(MultiTapDelayTest, PresetsLeaveGainAndSpilloverAlone)
{
    CMultiTapDelay delay = MakeDelay();
    Containers::CNamedAttributes preset;
    // Marks the load as coming from a preset. The policy is asked about each parameter in this
    // context, and nothing is actually loaded.
    preset.SetValue("ApplicativeContext", "Preset");
    const DataModel::IDataModelPersistencyPolicy& policy =
        DataModel::CDataModelPersistencyPolicy::GetInstance();
    const IConstParamInfos& infos = delay.GetInputParamsInfo();
    // Stops the test if the parameter list no longer has the length of the enumeration above,
    // before its indices are used.
    ASSERT_EQ(infos.GetCount(), 9);
    // The upper limit of the repeats is the number of taps the delay was built with.
    EXPECT_EQ(infos.GetAt(kRepeats).GetMax(), 8.0);
    for (int index = 0; index < infos.GetCount(); ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(policy.CanLoad(&preset, &infos.GetAt(index)),
                  index != kGain && index != kSpillover);
    }
}

TEST(MultiTapDelayTest, SharedEffectChecks)
{
    {
        SCOPED_TRACE("silence decays to zeros");
        CMultiTapDelay delay = MakeDelay(2, 8, 100.0);
        CEffectTestDriver driver(delay);
        driver.SetParam(kRepeats, 8.0);
        driver.SetParam(kDelay, 100.0);
        driver.Initialize();
        // The last tap sounds 800 ms after the input: every block after that is exact silence.
        Mirren::Testing::ExpectSilenceDecaysToZero(driver, 80);
    }
    // A very slow and a very fast tempo with all eight taps in use. The transport is attached
    // after the initialization, so the first tempo arrives at a delay that is already set up.
    for (const double tempo : {20.0, 999.0})
    {
        SCOPED_TRACE(tempo);
        CMultiTapDelay delay = MakeDelay(2);
        CEffectTestDriver driver(delay);
        driver.SetParam(kRepeats, 8.0);
        driver.SetParam(kSync, 1.0);
        driver.SetParam(kSyncNote, 0.0);
        driver.SetParam(kDecay, -100.0);
        driver.Initialize();
        CTempoTransport transport;
        transport.tempo = tempo;
        driver.GetContext().transport = &transport;
        Mirren::Testing::ExpectFiniteForTenSeconds(driver);
    }
    {
        SCOPED_TRACE("ramps");
        CMultiTapDelay delay = MakeDelay(1, 4, 500.0);
        CEffectTestDriver driver(delay);
        driver.SetParam(kRepeats, 2.0);
        driver.SetParam(kDelay, 10.0);
        driver.Initialize();
        // Blocks of one period: the second run starts the sine again without a step.
        const Mirren::Testing::CSine sine;
        (void)Mirren::Testing::RunAndScan(driver, 20, 480, sine);
        // A long glide bends the pitch by as much as its speed: the spacing moves by a small
        // step here, so that the sine keeps nearly its own steps.
        driver.SetParam(kDelay, 20.0);
        // Delay, mix and decay change together, so the first ramped block has to carry all three.
        // The spacing goes from 480 to 960 samples.
        driver.SetParam(kMix, 100.0);
        driver.SetParam(kDecay, 100.0);
        // One step of a sine with a period of 480 samples is at most about 0.013 of its amplitude,
        // so the limit of six steps is about 0.08 of it. A parameter taken at once near a peak
        // could move the output by far more.
        const auto scan = Mirren::Testing::RunAndScan(driver, 40, 480, sine, true);
        EXPECT_TRUE(scan.finite);
        // Two taps of the sine whose pitch the glide bends: a few sine steps, not a jump.
        EXPECT_LT(scan.largestStep, 6.0 * sine.LargestStep());
    }
}

} // namespace
} // namespace MultiTapDelayTests
} // namespace Mirren::Audio::DSP::Filters
