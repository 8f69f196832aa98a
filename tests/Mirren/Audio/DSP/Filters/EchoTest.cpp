// The echo: impulse responses, the tempo-synced and gliding delay, the tail, clones, and the
// spill-over switch through the bypass manager and an aggregate.
#include "Mirren/Audio/DSP/Filters/Echo.h"

#include "DelayTestSupport.h"
#include "Mirren/Audio/DSP/FilterChain.h"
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
namespace EchoTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CTempoTransport;
using Mirren::Testing::Impulse;
using Mirren::Testing::Record;

// Positions of the echo's parameters in its input list: SetParam takes them, and the preset test
// compares them with indices into GetInputParamsInfo. The order must follow that list, from kDelay
// at 0 to kSpillover at 6.
enum Param
{
    kDelay,
    kSyncNote,
    kFeedback,
    kMix,
    kSync,
    kGain,
    kSpillover,
};

// Turns seconds into samples for the expected delays. The sample counts written out in these tests
// suppose 48 kHz, where 1 ms is 48 samples.
constexpr double kEchoRate = CEffectTestDriver::kSampleRate;

// The longest delay sizes the line when the echo is initialised, so tests that need only short
// delays pass a small one. The echo is built directly in the caller's variable, without a copy or
// move.
CEcho MakeEcho(int channels = 1, double maxDelayMs = 8000.0)
{
    return CEcho({channels, maxDelayMs});
}

// The input differs for each channel and sample, so swapped channels or a shift by one sample
// would show. The 64 samples end before any echo arrives, which leaves only the direct signal at
// half level.
TEST(EchoTest, DefaultsGiveHalfTheInputAndNoTail)
{
    CEcho echo = MakeEcho(2);
    CEffectTestDriver driver(echo);
    driver.Initialize();
    ASSERT_EQ(driver.GetOutputsCount(), 2);
    driver.SetInputSignal([](int channel, int sample) { return 0.01f * (sample + 1) * (channel + 1); });
    driver.Process(64);
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < 64; ++sample)
            EXPECT_FLOAT_EQ(driver.Output(channel, sample), 0.005f * (sample + 1) * (channel + 1));
    EXPECT_EQ(echo.GetTailLength(), 0);
}

// The line needs the delay in samples plus one, rounded up to a power of two: 1 ms is 48 samples,
// so 49 are requested and 64 held.
TEST(EchoTest, LineHoldsTheLongestDelay)
{
    const struct
    {
        double maxDelayMs;
        int32_t length;
    } kCases[] = {
        {0.0, 2},         // a request of 1 becomes 2
        {8000.0, 524288}, // 384001 samples at 48 kHz
        {1.0, 64},        // 49
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.maxDelayMs);
        CEcho echo = MakeEcho(1, c.maxDelayMs);
        CEffectTestDriver driver(echo);
        driver.Initialize();
        EXPECT_EQ(echo.GetLineLength(), c.length);
    }
}

// The set 100 ms are 4800 samples, and the comb adds one. The first echo has already passed the
// feedback once: 0.5 at sample 4801, 0.25 at 9602, 0.125 at 14403 and 0.0625 at 19204, which the
// ten extra samples let the run reach. At full mix the impulse itself, at sample 0, is not heard.
// The tail follows the longest delay of 8 s, not the set one, and its divisor ln 2 is −ln of the
// feedback 0.5.
TEST(EchoTest, FeedbackRepeatsEveryDelayPlusOneSample)
{
    CEcho echo = MakeEcho();
    CEffectTestDriver driver(echo);
    driver.SetParam(kFeedback, 50.0);
    driver.SetParam(kMix, 100.0);
    driver.SetParam(kDelay, 100.0);
    driver.Initialize();
    const std::vector<float> out = Record(driver, 4 * 4801 + 10, Impulse());
    for (int sample = 0; sample < static_cast<int>(out.size()); ++sample)
    {
        const float expected = sample > 0 && sample % 4801 == 0
                                   ? static_cast<float>(std::pow(0.5, sample / 4801))
                                   : 0.0f;
        ASSERT_FLOAT_EQ(out[sample], expected) << sample;
    }
    // The tail is the longest delay's: 384000 × 4.5 / ln 2 samples.
    EXPECT_EQ(echo.GetTailLength(), static_cast<int32_t>(0.5 + 384000.0 * 4.5 / std::log(2.0)));
}

// Without loss in the loop there is no finite tail, and -1 stands for that. A delay of 1 ms is 48
// samples plus the comb's one, and 49 × 979 = 47971 is the last echo inside the 48000 samples.
TEST(EchoTest, FullFeedbackNeverDecays)
{
    CEcho echo = MakeEcho(1, 10.0);
    CEffectTestDriver driver(echo);
    driver.SetParam(kFeedback, 100.0);
    driver.SetParam(kMix, 100.0);
    driver.SetParam(kDelay, 1.0);
    driver.Initialize();
    EXPECT_EQ(echo.GetTailLength(), -1);
    const std::vector<float> out = Record(driver, 48000, Impulse());
    // Echoes every 49 samples, all at full level, after a second as at first.
    EXPECT_FLOAT_EQ(out[49], 1.0f);
    EXPECT_FLOAT_EQ(out[49 * 979], 1.0f);
}

// The extra sample of the comb keeps the loop from reading what it is just writing, so even a
// delay of 0 repeats from sample 1 on. Powers of one half are exact in float, which allows the
// exact comparison.
TEST(EchoTest, ZeroDelayEchoesOneSampleLater)
{
    CEcho echo = MakeEcho();
    CEffectTestDriver driver(echo);
    driver.SetParam(kFeedback, 50.0);
    driver.SetParam(kMix, 100.0);
    driver.SetParam(kDelay, 0.0);
    driver.Initialize();
    const std::vector<float> out = Record(driver, 4, Impulse());
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.5f, 0.25f, 0.125f}));
}

// The clone must take over the contents of the line and the position in it, and must have a line
// of its own, since the original runs on before the clone does.
TEST(EchoTest, CloneContinuesTheEchoes)
{
    CEcho echo = MakeEcho();
    CEffectTestDriver driver(echo);
    driver.SetParam(kFeedback, 50.0);
    driver.SetParam(kMix, 100.0);
    driver.SetParam(kDelay, 10.0);
    driver.Initialize();
    (void)Record(driver, 300, Impulse());
    // Taken at sample 300, while the impulse is in the line but not yet heard: echoes come every
    // 481 samples. The second one, at 962, is therefore at index 662 of the continued output, with
    // level 0.25.
    std::unique_ptr<IFilter> clone(echo.Clone());
    const std::vector<float> original = Record(driver, 1000, [](int, int) { return 0.0f; });
    const std::vector<float> copied = Mirren::Testing::ProcessSilentInput(*clone, 1, 1000);
    EXPECT_EQ(copied, original);
    EXPECT_FLOAT_EQ(original[481 * 2 - 300], 0.25f);
}

// A new echo for each note and tempo makes each case the first tempo that echo sees, which is what
// lets the delay jump instead of glide.
TEST(EchoTest, SyncedDelayIsTheNoteLengthAtTheTempo)
{
    const struct
    {
        double tempo;
        int32_t denominator;
    } kTempos[] = {{120.0, 4}, {120.0, 8}, {60.0, 4}, {50.0, 4}, {20.0, 4}, {187.5, 4},
                   {999.0, 4}};
    // The longest 8 s line at 48 kHz rounds up to 524288 samples; the comb reads one beyond the
    // delay.
    constexpr double kHeldSamples = 524288.0 - 2.0;
    for (const auto& t : kTempos)
    {
        for (int note = 0; note <= Algorithm::kDelaySyncLastSelectable; ++note)
        {
            SCOPED_TRACE(testing::Message() << t.tempo << "/" << t.denominator << " note " << note);
            CEcho echo = MakeEcho();
            CEffectTestDriver driver(echo);
            driver.SetParam(kSync, 1.0);
            driver.SetParam(kSyncNote, note);
            driver.Initialize();
            CTempoTransport transport;
            transport.tempo = t.tempo;
            transport.denominator = t.denominator;
            // The context keeps a plain pointer, so the transport has to live as long as blocks
            // are processed with it.
            driver.GetContext().transport = &transport;
            driver.Process(16);
            // The tempo counts beats of the denominator's note here, scaled by denominator / 4:
            // 120 with 4 gives 0.5 s, 120 with 8 gives 1 s. At 20 with 4 a quarter note lasts 3 s,
            // so the last note, eight quarters, would need 1152000 samples and is held at 524286.
            const double beat = 60.0 / t.tempo * t.denominator / 4.0;
            const double expected =
                std::min(Algorithm::kDelaySyncQuarterNotes[note] * beat * kEchoRate, kHeldSamples);
            EXPECT_NEAR(echo.GetDelayTime().targetDelay, expected, 1e-6 * expected);
            // The first tempo jumps: no glide.
            EXPECT_EQ(echo.GetDelayTime().currentDelay, echo.GetDelayTime().targetDelay);
        }
    }
    // The reference points: a quarter note at 120 beats per minute.
    CEcho echo = MakeEcho();
    CEffectTestDriver driver(echo);
    driver.SetParam(kSync, 1.0);
    driver.Initialize();
    // Left at its defaults, the transport yields 60 / 120 = 0.5 s for the echo's default note, or
    // 24000 samples. Changing the denominator to 8 doubles that.
    CTempoTransport transport;
    driver.GetContext().transport = &transport;
    driver.Process(16);
    EXPECT_DOUBLE_EQ(echo.GetDelayTime().targetDelay, 24000.0);
    transport.denominator = 8;
    driver.Process(16);
    EXPECT_DOUBLE_EQ(echo.GetDelayTime().targetDelay, 48000.0);
}

TEST(EchoTest, SyncedDelayBeyondTheLongestDelayIsHeard)
{
    // "2x" at 50 beats per minute: 9.6 s, beyond the 8 s of "Delay" but within the line.
    CEcho echo = MakeEcho();
    CEffectTestDriver driver(echo);
    driver.SetParam(kSync, 1.0);
    driver.SetParam(kSyncNote, Algorithm::kDelaySyncLastSelectable);
    driver.SetParam(kFeedback, 50.0);
    driver.SetParam(kMix, 100.0);
    driver.Initialize();
    CTempoTransport transport;
    transport.tempo = 50.0;
    driver.GetContext().transport = &transport;
    // One sample is enough to take the tempo. The impulse recorded next then meets a delay that
    // has already jumped to 460800 samples, and its echo comes one sample after that.
    driver.Process(1);
    constexpr int kEchoAt = 9600 * 48 + 1;
    const std::vector<float> out = Record(driver, kEchoAt + 2, Impulse());
    for (int sample = 0; sample < kEchoAt; ++sample)
        ASSERT_EQ(out[static_cast<size_t>(sample)], 0.0f) << sample;
    EXPECT_FLOAT_EQ(out[kEchoAt], 0.5f);
    // The tail follows the synced delay, not the shorter longest "Delay".
    EXPECT_EQ(echo.GetTailLength(), static_cast<int32_t>(0.5 + 460800.0 * 4.5 / std::log(2.0)));
}

// Until a tempo is known a synced delay is 0, so the echo rings at a period of one sample. When
// the tempo arrives, the delay must jump: gliding up from 0 would still read the samples just
// written.
TEST(EchoTest, SyncWithoutTempoEchoesAtOnceUntilTheFirstTempoClearsTheLine)
{
    CEcho echo = MakeEcho();
    CEffectTestDriver driver(echo);
    driver.SetParam(kSync, 1.0);
    driver.SetParam(kFeedback, 99.0);
    driver.SetParam(kMix, 100.0);
    driver.Initialize();
    EXPECT_EQ(echo.GetDelayTime().targetDelay, 0.0);
    std::vector<float> out = Record(driver, 3, Impulse());
    EXPECT_FLOAT_EQ(out[1], 0.99f);

    CTempoTransport transport;
    driver.GetContext().transport = &transport;
    out = Record(driver, 512, [](int, int) { return 0.0f; });
    // The ringing line was cleared and the delay jumped to the quarter note.
    EXPECT_EQ(out, std::vector<float>(512, 0.0f));
    EXPECT_EQ(echo.GetDelayTime().currentDelay, 24000.0);
}

// Both echoes hear copies of the same noise, so any influence of the tempo would show as a
// difference. The delay stays at 2 ms, or 96 samples, until sync is switched on.
TEST(EchoTest, TempoWithSyncOffIsStoredButInaudible)
{
    CEcho plain = MakeEcho();
    CEcho withTempo = MakeEcho();
    CEffectTestDriver plainDriver(plain);
    CEffectTestDriver tempoDriver(withTempo);
    for (CEffectTestDriver* driver : {&plainDriver, &tempoDriver})
    {
        driver->SetParam(kFeedback, 50.0);
        driver->SetParam(kDelay, 2.0);
        driver->Initialize();
    }
    CTempoTransport transport;
    tempoDriver.GetContext().transport = &transport;
    const auto noise = Mirren::Testing::CNoise();
    EXPECT_EQ(Record(plainDriver, 2000, noise), Record(tempoDriver, 2000, noise));
    EXPECT_EQ(withTempo.GetDelayTime().targetDelay, 96.0);
    // Switching sync on uses the stored tempo at once.
    tempoDriver.SetParam(kSync, 1.0);
    tempoDriver.Process(1);
    EXPECT_DOUBLE_EQ(withTempo.GetDelayTime().targetDelay, 24000.0);
}

// The distance to the target shrinks by a constant factor per sample. From 4800 to 24000 there are
// 19200 samples to go, and after 75 blocks of 64, exactly 4800 samples or 0.1 s, 1920 are left.
TEST(EchoTest, DelayChangeGlidesATenthLeftAfterATenthOfASecond)
{
    CEcho echo = MakeEcho();
    CEffectTestDriver driver(echo);
    driver.SetParam(kDelay, 100.0);
    driver.Initialize();
    driver.Process(64);
    driver.SetParam(kDelay, 500.0);
    for (int block = 0; block < 4800 / 64; ++block)
        driver.Process(64);
    const double left = echo.GetDelayTime().targetDelay - echo.GetDelayTime().currentDelay;
    EXPECT_NEAR(left, 0.1 * (24000.0 - 4800.0), 1e-6 * 24000.0);
}

// 6144000 samples × 4.5 / 0.01005 is about 2.75 billion, above 2147483647. The limit has to be
// applied before the conversion, because converting a double outside the int32 range is undefined.
TEST(EchoTest, TailSaturatesAtHighRates)
{
    CEcho echo = MakeEcho();
    CEffectTestDriver driver(echo);
    driver.SetParam(kFeedback, 99.0);
    driver.Initialize(-1, -1, 256, -1, 768000.0);
    // 8 s at 768 kHz over −ln 0.99 is beyond the int32 range.
    EXPECT_EQ(echo.GetTailLength(), std::numeric_limits<int32_t>::max());
}

// Each value serves first as the note, then as the delay in ms. At tempo 20 a quarter note is
// 144000 samples, far more than the line holds, so the limit matters for ordinary notes too. A NaN
// target would fail the comparisons, as NaN compares false with everything.
TEST(EchoTest, OutOfRangeValuesStayInsideTheLine)
{
    const double kValues[] = {-5.0, 23.0, 99.0, 1e12, std::numeric_limits<double>::quiet_NaN()};
    for (const double value : kValues)
    {
        SCOPED_TRACE(value);
        CEcho echo = MakeEcho(1, 100.0);
        CEffectTestDriver driver(echo);
        driver.SetParam(kSync, 1.0);
        driver.SetParam(kSyncNote, value);
        driver.SetParam(kFeedback, 50.0);
        driver.Initialize();
        CTempoTransport transport;
        transport.tempo = 20.0;
        driver.GetContext().transport = &transport;
        (void)Record(driver, 1000, Mirren::Testing::CNoise());
        EXPECT_GE(echo.GetDelayTime().targetDelay, 0.0);
        // A synced delay goes on to what the 8192 samples of the line hold.
        EXPECT_LE(echo.GetDelayTime().targetDelay, 8190.0);
        // The same echo goes on, with its line full of noise. Unsynced, the limit is the longest
        // delay itself, 100 ms or 4800 samples, not the room of the line.
        driver.SetParam(kSync, 0.0);
        driver.SetParam(kDelay, value);
        const std::vector<float> out = Record(driver, 1000, Mirren::Testing::CNoise());
        EXPECT_LE(echo.GetDelayTime().targetDelay, 4800.0);
        for (const float sample : out)
            ASSERT_TRUE(std::isfinite(sample));
    }
}

// The tail for the longest delay of 200 ms is 9600 × 4.5 / ln 2, or 62324 samples, which is 243
// whole blocks of 256. The bypassed echo must compute 243 to 245 blocks, and the run of 247 is
// long enough to see it stop.
TEST(EchoTest, SpilloverKeepsTheEchoesOfABypassedEcho)
{
    const auto make = [] { return new CEcho({1, 200.0}); };
    const auto configure = [](CEffectTestDriver& driver, bool spillover)
    {
        driver.SetParam(kDelay, 20.0);
        driver.SetParam(kFeedback, 50.0);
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
        // Makes sure the reference really rang; with a silent tail the error limit would hold
        // whether or not the echoes were kept.
        EXPECT_GT(run.tailEnergy, 0.0);
        // It stops computing once the tail has passed, not before.
        if (spillover)
        {
            EXPECT_GE(run.computedBlocks, run.tail / Mirren::Testing::kSpilloverBlock);
            EXPECT_LE(run.computedBlocks, run.tail / Mirren::Testing::kSpilloverBlock + 2);
        }
    }
}

// The switch has two states, so 0.6 counts as on and 0.4 as off. After a block that ramps the
// value, the value at the end of the ramp decides.
TEST(EchoTest, SpilloverSwitchIsTakenAsItStands)
{
    const struct
    {
        double value;
        bool ramp;
        bool on;
    } kCases[] = {{1.0, false, true}, {0.6, false, true}, {0.4, false, false},
                  {1.0, true, true},  {0.0, true, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        CEcho echo = MakeEcho();
        CEffectTestDriver driver(echo);
        driver.Initialize();
        driver.SetParam(kSpillover, c.value);
        driver.Process(32, c.ramp);
        EXPECT_EQ(echo.HasBypassSpillover(), c.on);
    }
}

// The first member keeps its default, so the chain's answer depends on the second alone. That one
// gets its switch through the driver and is initialised before it joins the chain.
TEST(EchoTest, ChainAnswersSpilloverWhenAMemberDoes)
{
    for (const bool spillover : {true, false})
    {
        auto* echo = new CEcho({1, 100.0});
        CEffectTestDriver driver(*echo);
        driver.SetParam(kSpillover, spillover ? 1.0 : 0.0);
        driver.Initialize();
        CFilterChain chain(2);
        chain.AddFilter(new CEcho({1, 100.0}));
        chain.AddFilter(echo);
        EXPECT_EQ(chain.HasBypassSpillover(), spillover);
    }
}

// Saving a preset may write every parameter, but loading one must not touch the gain or the
// spill-over switch, so these two survive a change of preset.
TEST(EchoTest, PresetsLeaveGainAndSpilloverAlone)
{
    CEcho echo = MakeEcho();
    Containers::CNamedAttributes preset;
    preset.SetValue("ApplicativeContext", "Preset");
    const DataModel::IDataModelPersistencyPolicy& policy =
        DataModel::CDataModelPersistencyPolicy::GetInstance();
    const IConstParamInfos& infos = echo.GetInputParamsInfo();
    // Ties the enum above to the echo's real list: a parameter added or removed stops the test
    // here, before the indices are compared.
    ASSERT_EQ(infos.GetCount(), 7);
    for (int index = 0; index < infos.GetCount(); ++index)
    {
        SCOPED_TRACE(index);
        const bool locked = index == kGain || index == kSpillover;
        EXPECT_EQ(policy.CanLoad(&preset, &infos.GetAt(index)), !locked);
        EXPECT_TRUE(policy.CanSave(&preset, &infos.GetAt(index)));
    }
}

TEST(EchoTest, SharedEffectChecks)
{
    {
        SCOPED_TRACE("silence decays to zeros");
        CEcho echo = MakeEcho(2, 100.0);
        CEffectTestDriver driver(echo);
        // 0.9 to the power n drops below the smallest float, about 1.4e-45, after some 980
        // repeats, or 2.4 million samples. The count passed below is 11250, which in blocks of 512
        // is 5.76 million samples.
        driver.SetParam(kFeedback, 90.0);
        driver.SetParam(kDelay, 50.0);
        driver.Initialize();
        // 90 % feedback falls below the float range within 3000 repeats of 2401 samples.
        Mirren::Testing::ExpectSilenceDecaysToZero(driver, 1200 * 48000 / 512 / 10);
    }
    // Full feedback never lets a bad value fade, so it would still be there at the end. A tempo of
    // 0 would make 60 / tempo infinite if it were used as it is.
    const struct
    {
        double feedback;
        double tempo;
    } kExtremes[] = {{100.0, 20.0}, {100.0, 999.0}, {0.0, 999.0}, {100.0, 0.0}};
    for (const auto& c : kExtremes)
    {
        SCOPED_TRACE(c.tempo);
        CEcho echo = MakeEcho(2, 8000.0);
        CEffectTestDriver driver(echo);
        driver.SetParam(kFeedback, c.feedback);
        driver.SetParam(kSync, 1.0);
        driver.SetParam(kSyncNote, 0.0);
        driver.Initialize();
        CTempoTransport transport;
        transport.tempo = c.tempo;
        driver.GetContext().transport = &transport;
        Mirren::Testing::ExpectFiniteForTenSeconds(driver);
    }
    {
        SCOPED_TRACE("ramps");
        CEcho echo = MakeEcho(1, 1000.0);
        CEffectTestDriver driver(echo);
        // The first 20 blocks, 9600 samples, fill the line with echoes at 10 ms before anything
        // changes.
        driver.SetParam(kFeedback, 50.0);
        driver.SetParam(kDelay, 10.0);
        driver.Initialize();
        // Blocks of one period: the second run starts the sine again without a step.
        const Mirren::Testing::CSine sine;
        (void)Mirren::Testing::RunAndScan(driver, 20, 480, sine);
        // Delay, mix and gain change together, before the same block. The 40 blocks scanned are
        // 19200 samples or 0.4 s, in which the glide covers all but a ten-thousandth of its way
        // from 10 to 900 ms.
        driver.SetParam(kDelay, 900.0);
        driver.SetParam(kMix, 0.0);
        driver.SetParam(kGain, 6.0);
        const auto scan = Mirren::Testing::RunAndScan(driver, 40, 480, sine, true);
        EXPECT_TRUE(scan.finite);
        // Gain up to 2 on the signal and its echo, whose pitch the glide bends: a few sine steps,
        // where a jump of delay or mix would step by tenths.
        EXPECT_LT(scan.largestStep, 6.0 * sine.LargestStep());
    }
}

} // namespace
} // namespace EchoTests
} // namespace Mirren::Audio::DSP::Filters
