// The rotator: rotor speed, acceleration and brake, the saved rotor position, the swept low-pass,
// reverse, warping, tempo sync, silence and the meters.
#include "Mirren/Audio/DSP/Filters/Rotator.h"

#include "DelayTestSupport.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/Runtime/NamedObjectsFactory.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Support/EffectChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace RotatorTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CTempoTransport;
using Mirren::Testing::Record;

// The values are the parameter indices given to SetParam and GetAt, so the order here has to match
// the rotator's own list. Inserting a name in the middle shifts all the later ones; kSpeed, for
// example, is 3.
enum RotatorParam
{
    kTremolo,
    kDoppler,
    kHighCut,
    // 0 selects the low rate and 1 the high rate.
    kSpeed,
    kBrake,
    kReverse,
    kWarping,
    // In turns per minute, while the rotator reports its speeds in turns per second: 60 here reads
    // back as 1.0.
    kLowRate,
    kHighRate,
    kSyncLowRate,
    kSyncHighRate,
    kAccel,
    kDecel,
    kLevel,
    kSpread,
    kDryWet,
    kSync,
    kDephase,
    kResetLFO,
};

// The sample counts in the tests assume 48000: a Record of 48000 samples is one second, and one
// full turn at the default speed.
constexpr double kRotatorRate = CEffectTestDriver::kSampleRate;

// A constant input of 1 makes the output equal to the rotator's momentary gain.
const auto kOnes = [](int, int) { return 1.0f; };

// Output values are published by the dispatch, so it has to come before the read; otherwise the
// meter could show an earlier state. Index 1 is the rotor angle in degrees.
double Meter(CRotator& rotator, int index)
{
    rotator.DispatchOutputUpdate();
    return rotator.GetSecondOutputParamsValues().GetAt(index);
}

// The angle as a fraction of a turn, from 0 up to 1, taken from the first channel's lfoA. Tests
// that care about the other channel or lfoB look at them directly.
double PhaseOf(const CRotator& rotator)
{
    return rotator.GetChannels().front().lfoA.GetNormalizedPhase(0.0);
}

// Only the tremolo left: DC through the rotator shows ((1 + v) / 2)^2 at 100 % tremolo.
void IsolateTremolo(CEffectTestDriver& driver, double tremolo = 100.0)
{
    // In the formula above, v runs from -1 to 1: v = 1 gives gain 1, v = 0 gives 0.25 and v = -1
    // gives 0.
    driver.SetParam(kTremolo, tremolo);
    driver.SetParam(kDoppler, 0.0);
    // The top of the range switches the low-pass off, as HighCutAtItsTopIsOff checks.
    driver.SetParam(kHighCut, 22000.0);
}

TEST(RotatorTest, DefaultsTurnOncePerSecond)
{
    CRotator rotator({2});
    CEffectTestDriver driver(rotator);
    driver.SetParam(kHighCut, 22000.0);
    driver.SetParam(kDoppler, 0.0);
    driver.Initialize();
    const std::vector<float> out = Record(driver, 48000, kOnes);
    EXPECT_DOUBLE_EQ(rotator.GetTargetSpeed(), 1.0);
    EXPECT_DOUBLE_EQ(rotator.GetCurrentSpeed(), 1.0);
    // Full level facing the listener, (1 − 0.2)² facing away, half a turn later.
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    EXPECT_NEAR(out[24000], 0.64f, 1e-4f);
    EXPECT_NEAR(*std::min_element(out.begin(), out.end()), 0.64f, 1e-4f);
    EXPECT_NEAR(out[47999], 1.0f, 1e-4f);

    // The Doppler delay sweeps from 0 to 1 ms; the tail is twice its depth.
    CRotator doppler({1});
    CEffectTestDriver dopplerDriver(doppler);
    dopplerDriver.Initialize();
    dopplerDriver.Process(16);
    // 1 ms at 48000 Hz is 48 samples.
    EXPECT_NEAR(doppler.GetDopplerDepth(), 48.0, 1e-3);
    EXPECT_EQ(doppler.GetTailLength(), 96);
}

TEST(RotatorTest, AccelerationClosesNineTenthsPerAccelTime)
{
    CRotator rotator({1});
    CEffectTestDriver driver(rotator);
    driver.SetParam(kAccel, 1.0);
    driver.SetParam(kDecel, 0.5);
    driver.Initialize();
    // The rotor already turns at the low rate when the speed switches, so the ramp starts from 60
    // turns per minute.
    driver.Process(64);
    driver.SetParam(kSpeed, 1.0);
    (void)Record(driver, 48000, kOnes);
    // After one "Accel" time a tenth of the gap is left: 300 - 0.1 × (300 - 60) = 276. The factor
    // 60 converts turns per second to turns per minute.
    EXPECT_NEAR(rotator.GetCurrentSpeed() * 60.0, 276.0, 1e-6);
    // Down again, a tenth of the gap left after "Decel".
    driver.SetParam(kSpeed, 0.0);
    // Measured from the speed actually reached, 4.6 turns per second, not from the high rate. The
    // gap of 3.6 shrinks to 0.36 in the 24000 samples of the 0.5 s "Decel".
    const double gap = rotator.GetCurrentSpeed() - 1.0;
    (void)Record(driver, 24000, kOnes);
    EXPECT_NEAR(rotator.GetCurrentSpeed() - 1.0, 0.1 * gap, 1e-6);
}

TEST(RotatorTest, BrakeStopsAtTheAngleAndTheStateKeepsIt)
{
    CRotator rotator({2});
    CEffectTestDriver driver(rotator);
    driver.Initialize();
    (void)Record(driver, 12345, kOnes);
    // Copies the running position into the state object. Without this call, made again after
    // braking, Serialize would write what the state held before.
    rotator.UpdateInternalState();
    Serialization::CMemDataObject turning;
    ASSERT_TRUE(rotator.GetInternalState()->Serialize(turning));
    double stored = 0.0;
    ASSERT_TRUE(turning.ReadDouble("position", stored));
    // -1 stands for no position: a turning rotor has no place worth restoring.
    EXPECT_EQ(stored, -1.0);

    driver.SetParam(kBrake, 1.0);
    // One sample is enough for the brake to act. The phase read next is then compared exactly
    // after 4800 more samples, so the brake has to stop the rotor at once instead of slowing it by
    // "Decel".
    driver.Process(1);
    const double braked = PhaseOf(rotator);
    (void)Record(driver, 4800, kOnes);
    EXPECT_EQ(PhaseOf(rotator), braked);
    EXPECT_EQ(rotator.GetCurrentSpeed(), 0.0);
    rotator.UpdateInternalState();
    Serialization::CMemDataObject saved;
    ASSERT_TRUE(rotator.GetInternalState()->Serialize(saved));

    // Loaded into a fresh rotator, the place applies once its brake is on.
    CRotator restored({2});
    CEffectTestDriver restoredDriver(restored);
    restoredDriver.Initialize();
    ASSERT_TRUE(restored.GetInternalState()->DeSerialize(saved));
    // DeSerialize fills the state object; this call passes it on to the rotator.
    restored.ApplyInternalState();
    restoredDriver.Process(16);
    // Still turning and just 16 samples into its run, the restored rotor is far from the saved
    // angle of about 0.257 of a turn. The position waits for the brake.
    EXPECT_NE(PhaseOf(restored), braked);
    restoredDriver.SetParam(kBrake, 1.0);
    restoredDriver.Process(16);
    EXPECT_NEAR(PhaseOf(restored), braked, 1e-9);
    // The second channel's lfoB is checked too, so a restore that reached just the first channel
    // or lfoA would fail.
    EXPECT_NEAR(restored.GetChannels()[1].lfoB.GetNormalizedPhase(0.0), braked, 1e-9);
    EXPECT_NEAR(Meter(restored, 1), Meter(rotator, 1), 1e-6);
}

TEST(RotatorTest, StateRefusesPositionsOutsideACycle)
{
    // Accepted positions run from 0 up to but not including 1, as 1.0 is the same angle as 0. NaN
    // is listed because it fails every ordered comparison and can slip through a range test
    // written the wrong way round.
    const double kBad[] = {1.0, 1.5, -0.5, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
    for (const double value : kBad)
    {
        SCOPED_TRACE(value);
        CRotatorState state;
        // A valid position beforehand shows that a refused stream clears the state to -1 instead
        // of leaving the old value.
        state.SetPosition(0.25);
        Serialization::CMemDataObject stream;
        ASSERT_TRUE(stream.WriteDouble("position", value));
        EXPECT_FALSE(state.DeSerialize(stream));
        EXPECT_EQ(state.GetPosition(), -1.0);
    }
    // Both streams lack the position. In a complete one that is an error and clears the state; in
    // an incremental one it means unchanged, so loading succeeds and 0.25 stays.
    const struct
    {
        const char* name;
        bool incremental;
        bool result;
        double position;
    } kMissing[] = {{"complete stream", false, false, -1.0}, {"incremental stream", true, true, 0.25}};
    for (const auto& c : kMissing)
    {
        SCOPED_TRACE(c.name);
        CRotatorState state;
        state.SetPosition(0.25);
        Serialization::CIncrementalMemDataObject stream(nullptr, c.incremental, nullptr);
        EXPECT_EQ(state.DeSerialize(stream), c.result);
        EXPECT_EQ(state.GetPosition(), c.position);
    }
    // What a turning rotor saves loads back as no position.
    CRotatorState state;
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(stream.WriteDouble("position", -1.0));
    // -1 lies outside a cycle but is accepted, since it is the marker written for a turning rotor.
    EXPECT_TRUE(state.DeSerialize(stream));
    EXPECT_EQ(state.GetPosition(), -1.0);
}

TEST(RotatorTest, HighCutAtItsTopIsOff)
{
    const CRotator described({1});
    const auto& info = described.GetInputParamsInfo().GetAt(kHighCut);
    char* text = nullptr;
    info.GetValueToText()->ValueToText(22000.0, &text);
    EXPECT_EQ(std::string(text), "--");
    delete[] text;
    // 5000 Hz is the control case: it shows that the comparison below does notice a working
    // filter.
    for (const double highCut : {22000.0, 5000.0})
    {
        SCOPED_TRACE(highCut);
        CRotator rotator({1});
        CEffectTestDriver driver(rotator);
        driver.SetParam(kTremolo, 0.0);
        driver.SetParam(kDoppler, 0.0);
        driver.SetParam(kHighCut, highCut);
        driver.Initialize();
        // The noise is a function of channel and sample, so the input can be computed again for
        // the comparison instead of being stored.
        const Mirren::Testing::CNoise noise;
        const std::vector<float> out = Record(driver, 4800, noise);
        bool isSame = true;
        for (int sample = 0; sample < 4800; ++sample)
            isSame = isSame && out[sample] == noise(0, sample);
        // Equality is exact, bit for bit in value, so with the filter off and tremolo and Doppler
        // at 0 the path may not add even a rounding error.
        EXPECT_EQ(isSame, highCut == 22000.0);
    }
}

TEST(RotatorTest, SweptCutoffStaysStableBelow44kHz)
{
    // At 22050 and 32000 Hz the 20000 Hz cutoff lies above Nyquist (11025 and 16000 Hz); at 44100
    // Hz it lies just below 22050 Hz.
    for (const double rate : {22050.0, 32000.0, 44100.0})
    {
        SCOPED_TRACE(rate);
        CRotator rotator({1});
        CEffectTestDriver driver(rotator);
        driver.SetParam(kHighCut, 20000.0);
        // 1200 turns per minute are 20 per second, so the cutoff is swept fast during the one
        // second recorded.
        driver.SetParam(kHighRate, 1200.0);
        driver.SetParam(kSpeed, 1.0);
        driver.Initialize(-1, -1, 512, -1, rate);
        const std::vector<float> out = Record(driver, static_cast<int>(rate), Mirren::Testing::CNoise());
        // The bound also catches NaN, because NaN < 4.0 is false.
        for (const float sample : out)
            ASSERT_LT(std::fabs(sample), 4.0f);
    }
}

TEST(RotatorTest, ReverseThroughItsSlopeTurnsTheAngleBack)
{
    const CRotator described({1});
    const auto& info = described.GetInputParamsInfo().GetAt(kReverse);
    EXPECT_EQ(DataModel::ReadMetadataNumber(info.GetMetadata(), "max_slope"), 2.0);

    CRotator rotator({2});
    CEffectTestDriver driver(rotator);
    driver.Initialize();
    (void)Record(driver, 4800, kOnes);
    // Degrees turned in 480 samples. std::remainder folds the difference into -180 to 180, so
    // passing the zero mark does no harm: from 358 to 1.6 the raw difference is -356.4 and the
    // result 3.6.
    const auto angleStep = [&]
    {
        const double before = Meter(rotator, 1);
        driver.Process(480);
        return std::remainder(Meter(rotator, 1) - before, 360.0);
    };
    // 480 samples are 0.01 s, and one turn per second covers 3.6 degrees in that time. After the
    // reversal the same size with the other sign shows that the speed itself is unchanged.
    EXPECT_NEAR(angleStep(), 3.6, 1e-3);
    // What the runtime hands over: at most 2 per second, 0 to 1 across half a second.
    for (int block = 1; block <= 50; ++block)
    {
        driver.SetParam(kReverse, block / 50.0);
        driver.Process(480, true);
    }
    EXPECT_NEAR(angleStep(), -3.6, 1e-3);
}

TEST(RotatorTest, WarpingNarrowsOrWidensTheDip)
{
    const struct
    {
        double warping;
        double highShare; // of a cycle with the rotor near +1
    } kCases[] = {{100.0, 0.6}, {0.0, 0.2}, {-100.0, 0.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.warping);
        CRotator rotator({1});
        CEffectTestDriver driver(rotator);
        IsolateTremolo(driver);
        driver.SetParam(kWarping, c.warping);
        driver.Initialize();
        const std::vector<float> out = Record(driver, 48000, kOnes);
        int high = 0;
        int low = 0;
        for (const float sample : out)
        {
            // With the tremolo isolated, a gain above 0.9 needs v above about 0.897, and a gain
            // below 0.01 needs v below -0.8.
            high += sample > 0.9f ? 1 : 0;
            low += sample < 0.01f ? 1 : 0;
        }
        const double highShare = high / 48000.0;
        EXPECT_NEAR(highShare, c.highShare, 0.1);
        // A plain sine spends about a fifth of its cycle below -0.8, so more than half shows that
        // negative warping really widens the dip.
        if (c.warping < 0.0)
        {
            EXPECT_GT(low / 48000.0, 0.5);
        }
    }
}

TEST(RotatorTest, FullSpreadSetsTwoRotorsHalfACycleApart)
{
    for (const double reverse : {0.0, 1.0})
    {
        SCOPED_TRACE(reverse);
        CRotator rotator({2});
        CEffectTestDriver driver(rotator);
        driver.SetParam(kSpread, 100.0);
        driver.SetParam(kReverse, reverse);
        driver.Initialize();
        driver.Process(16);
        const auto& channels = rotator.GetChannels();
        // Offsets are counted in points of the LFO's cycle, so fractions of a turn have to be
        // multiplied by its size.
        const double points = channels[0].lfoA.GetSize();
        // Centred on "Dephase": a quarter cycle either side, in mirrored order when reversed.
        const double first = reverse == 0.0 ? 0.25 : -0.25;
        // One channel at a quarter and the other at minus a quarter are half a cycle apart.
        // Reversing swaps the two signs and keeps the distance.
        EXPECT_DOUBLE_EQ(channels[0].lfoA.offset, first * points);
        EXPECT_DOUBLE_EQ(channels[1].lfoA.offset, -first * points);
    }
}

TEST(RotatorTest, SyncedRateFollowsTheTempo)
{
    CRotator rotator({1});
    CEffectTestDriver driver(rotator);
    driver.SetParam(kSync, 1.0);
    driver.Initialize();
    CTempoTransport transport;
    // The context keeps a plain pointer, so the transport has to stay alive through the Process
    // calls that follow.
    driver.GetContext().transport = &transport;
    driver.Process(64);
    // The free-running default would give 1.0, so this value shows that the tempo has taken over
    // from the low rate.
    EXPECT_DOUBLE_EQ(rotator.GetTargetSpeed(), 2.0);
    // Out-of-range divisions stay within the table.
    for (const double division : {-4.0, 40.0, std::numeric_limits<double>::quiet_NaN()})
    {
        // "Speed" is still at its low setting, so this is the division in use. NaN matters because
        // converting it to an integer index is undefined in C++.
        driver.SetParam(kSyncLowRate, division);
        driver.Process(64);
        EXPECT_TRUE(std::isfinite(rotator.GetTargetSpeed()));
    }
}

TEST(RotatorTest, SilentBlocksAreZeroWhileTheRotorsTurn)
{
    CRotator rotator({2});
    CEffectTestDriver driver(rotator);
    driver.Initialize();
    (void)Record(driver, 1000, kOnes);
    const double before = PhaseOf(rotator);
    EXPECT_TRUE(driver.ProcessSilence(4800));
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < 4800; ++sample)
            ASSERT_EQ(driver.Output(channel, sample), 0.0f);
    // 4800 samples at one turn per second are a tenth of a turn, and fmod handles passing a full
    // turn. The rotors have to keep advancing in silence, so that sound coming back meets the
    // angle it would have had.
    EXPECT_NEAR(PhaseOf(rotator), std::fmod(before + 0.1, 1.0), 1e-9);
}

TEST(RotatorTest, ResetLFORestartsTheRotorsEachTimeItFires)
{
    CRotator rotator({1});
    CEffectTestDriver driver(rotator);
    driver.Initialize();
    // The second pass writes 0 after 100, so a falling value has to restart the rotors just as a
    // rising one does.
    for (const double trigger : {100.0, 0.0})
    {
        (void)Record(driver, 1000, kOnes);
        // Makes sure the rotor has left its start, about 0.021 of a turn after 1000 samples;
        // otherwise the reset would prove nothing.
        EXPECT_GT(PhaseOf(rotator), 0.0);
        driver.SetParam(kResetLFO, trigger);
        driver.Process(1);
        // The restart takes effect before the block's single sample, which then moves the phase on
        // by one step.
        EXPECT_NEAR(PhaseOf(rotator), 1.0 / 48000.0, 1e-12);
    }
}

TEST(RotatorTest, CloneContinuesTheRotation)
{
    CRotator rotator({1});
    CEffectTestDriver driver(rotator);
    driver.Initialize();
    (void)Record(driver, 777, Mirren::Testing::CNoise());
    // Taken before the original runs on, so both continue from sample 777. The noise has filled
    // the delay by then, so the clone needs the signal history as well as the rotor phase to match
    // exactly.
    std::unique_ptr<IFilter> clone(rotator.Clone());
    const std::vector<float> original = Record(driver, 1000, [](int, int) { return 0.0f; });
    EXPECT_EQ(Mirren::Testing::ProcessSilentInput(*clone, 1, 1000), original);
}

TEST(RotatorTest, SharedEffectChecks)
{
    const struct
    {
        double rpm;
        double doppler;
        double tempo;
        double rate;
    } kExtremes[] = {{1200.0, 200.0, 999.0, 48000.0},
                     {1200.0, 200.0, 20.0, 48000.0},
                     {0.0, 200.0, 120.0, 32000.0}};
    for (const auto& c : kExtremes)
    {
        SCOPED_TRACE(c.tempo);
        CRotator rotator({2});
        CEffectTestDriver driver(rotator);
        // Both rates get the same value, so the result doesn't depend on which one "Speed"
        // selects.
        driver.SetParam(kHighRate, c.rpm);
        driver.SetParam(kLowRate, c.rpm);
        driver.SetParam(kDoppler, c.doppler);
        driver.SetParam(kHighCut, 20.0);
        // The cases with tempo 999 and 20 run synced, so the tempo sets their speed. The 120 case
        // runs free at 0 turns per minute, which covers a rotor at rest with full Doppler.
        driver.SetParam(kSync, c.tempo == 120.0 ? 0.0 : 1.0);
        driver.SetParam(kSyncLowRate, 0.0);
        driver.Initialize(-1, -1, 512, -1, c.rate);
        CTempoTransport transport;
        transport.tempo = c.tempo;
        driver.GetContext().transport = &transport;
        Mirren::Testing::ExpectFiniteForTenSeconds(driver);
    }
    {
        SCOPED_TRACE("silence is exact zeros");
        CRotator rotator({2});
        CEffectTestDriver driver(rotator);
        driver.Initialize();
        Mirren::Testing::ExpectSilenceDecaysToZero(driver, 4);
    }
    {
        SCOPED_TRACE("ramps");
        CRotator rotator({1});
        CEffectTestDriver driver(rotator);
        driver.Initialize();
        // Blocks of one period: the second run starts the sine again without a step.
        const Mirren::Testing::CSine sine;
        (void)Mirren::Testing::RunAndScan(driver, 20, 480, sine);
        // Four settings jump together on a running rotor with no block between them, so the scan
        // sees their combined effect. Any of them applied without smoothing would show up as a
        // large step.
        driver.SetParam(kSpeed, 1.0);
        driver.SetParam(kDryWet, 50.0);
        driver.SetParam(kDoppler, 200.0);
        driver.SetParam(kHighCut, 1000.0);
        const auto scan = Mirren::Testing::RunAndScan(driver, 40, 480, sine, true);
        EXPECT_TRUE(scan.finite);
        // The rotor at five turns a second bends the pitch by its Doppler sweep: a few of the
        // sine's own steps, where a jump of level or mix would step by tenths.
        EXPECT_LT(scan.largestStep, 3.0 * sine.LargestStep());
    }
}

} // namespace
} // namespace RotatorTests
} // namespace Mirren::Audio::DSP::Filters
