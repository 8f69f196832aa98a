// The shared effect checks over both harmonizers, and their robustness: every range, key, shift
// and mode stays finite; silence decays to exact zeros; ramps of levels, pans and lookahead stay
// smooth; a narrower range while a tone plays and a minute of random input at every range keep
// every increment finite.
#include "Mirren/Audio/DSP/Filters/SimpleHarmonizer.h"
#include "Mirren/Audio/DSP/Filters/SimpleHarmonizerMultiMono.h"
#include "tests/Support/EffectChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using namespace Harmonizer;
using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CSine;
using Mirren::Testing::RunAndScan;

// Each call of make builds a fresh filter that the caller owns. The tests put it into a unique_ptr
// declared ahead of the driver, so the driver, which refers to the filter, is destroyed first.
struct CMaker
{
    const char* name;
    std::function<IFilter*()> make;
};

const CMaker kMakers[] = {
    {"harmonizer", [] { return new CSimpleHarmonizer(2); }},
    {"harmonizer MC", [] { return new CSimpleHarmonizerMultiMono(2); }},
};

// Every increment of either harmonizer's voices.
std::vector<double> Increments(IFilter& filter)
{
    // The plain harmonizer yields two values, the multi-mono one yields a value for each entry of
    // its two voice lists. A filter of another type gives an empty list, and a loop over that
    // checks nothing, so a new entry in kMakers needs a branch here.
    std::vector<double> result;
    if (auto* single = dynamic_cast<CSimpleHarmonizer*>(&filter))
    {
        result.push_back(single->GetVoice1().voice.increment);
        result.push_back(single->GetVoice2().voice.increment);
    }
    if (auto* multi = dynamic_cast<CSimpleHarmonizerMultiMono*>(&filter))
    {
        for (const auto& voice : multi->GetVoices1())
            result.push_back(voice.voice.increment);
        for (const auto& voice : multi->GetVoices2())
            result.push_back(voice.voice.increment);
    }
    return result;
}

// A tone of a random pitch and level, changed every tenth of a second, sometimes noise or
// silence instead: the same for every run.
class CRandomInput
{
public:
    // The value depends on channel and sample alone. The generator is seeded again for each
    // sample, so there is no state to reset and blocks can be asked for in any size or order.
    float operator()(int channel, int sample) const
    {
        const int segment = sample / 4800;
        // Channels 0 and 1 of segment 0 get seeds 1 and 2, and segment 1 goes on with 8 and 9. The
        // factor 7 keeps seeds apart for up to seven channels.
        std::minstd_rand generator(static_cast<uint32_t>(segment * 7 + channel + 1));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // All three numbers are drawn before the branches, in a fixed order, so that each sample
        // of a segment arrives at the same kind, level and pitch.
        const double kind = unit(generator);
        const double level = unit(generator);
        // Pitches spread evenly over octaves from 20 Hz up to 4000 Hz; a draw of 0.5 gives about
        // 283 Hz.
        const double frequency = 20.0 * std::pow(200.0, unit(generator));
        // About 15 % of the segments are silent, the next 20 % are noise and the rest are tones.
        if (kind < 0.15)
            return 0.0f;
        if (kind < 0.35)
            return static_cast<float>(level * Mirren::Testing::CNoise()(channel, sample));
        // The phase runs from sample 0 rather than from the start of the segment, so tones
        // generally begin with a jump, which is a harder input than a clean onset.
        return static_cast<float>(level *
                                  std::sin(2.0 * std::numbers::pi * frequency * sample / 48000.0));
    }
};

TEST(HarmonizerChecksTest, EveryRangeKeyShiftAndModeStaysFinite)
{
    for (const CMaker& maker : kMakers)
    {
        for (int range = 0; range <= 3; ++range)
        {
            for (int mode = 0; mode <= 2; ++mode)
            {
                for (const double shift : {-7.0, 7.0})
                {
                    SCOPED_TRACE(testing::Message() << maker.name << " range " << range << " mode "
                                                    << mode << " shift " << shift);
                    std::unique_ptr<IFilter> filter(maker.make());
                    CEffectTestDriver driver(*filter);
                    driver.SetParam(kRangeParam, range);
                    driver.SetParam(kModeParam, mode);
                    // The formula spreads the keys over the range and mode pairs: range 0 takes 0,
                    // 5 and 10, range 1 takes 3, 8 and 1, and the twelve pairs together meet each
                    // of the twelve keys once.
                    driver.SetParam(kKeyParam, (range * 3 + mode * 5) % 12);
                    driver.SetParam(kVoice2Param, 1.0);
                    driver.SetParam(kVoice1ShiftParam, shift);
                    // The second voice moves the opposite way, so each case runs an upward and a
                    // downward shift together.
                    driver.SetParam(kVoice2ShiftParam, -shift);
                    driver.SetParam(kLookaheadParam, mode == 1 ? 5.0 : 80.0);
                    driver.Initialize(-1, -1, 512);
                    // 94 blocks of 512 are 48128 samples, just over a second at 48000 Hz.
                    const auto noise = RunAndScan(driver, 94, 512, Mirren::Testing::CNoise());
                    EXPECT_TRUE(noise.finite);
                    EXPECT_FALSE(noise.subnormal);
                    // The step follows on the same filter, so the voices meet it with the noise
                    // still behind them.
                    const auto step = RunAndScan(driver, 94, 512, Mirren::Testing::FullScaleStep);
                    EXPECT_TRUE(step.finite);
                    EXPECT_FALSE(step.subnormal);
                }
            }
        }
    }
}

TEST(HarmonizerChecksTest, EveryKeyAndShiftStaysFinite)
{
    for (const CMaker& maker : kMakers)
    {
        for (int key = 0; key < 12; ++key)
        {
            for (const double shift : {-7.0, -1.0, 3.0, 7.0})
            {
                SCOPED_TRACE(testing::Message()
                             << maker.name << " key " << key << " shift " << shift);
                std::unique_ptr<IFilter> filter(maker.make());
                CEffectTestDriver driver(*filter);
                driver.SetParam(kKeyParam, key);
                driver.SetParam(kVoice2Param, 1.0);
                driver.SetParam(kVoice1ShiftParam, shift);
                driver.SetParam(kVoice2ShiftParam, -shift);
                driver.Initialize(-1, -1, 512);
                // 47 blocks are about half a second, long enough to cross several
                // tenth-of-a-second segments and so several changes of pitch, noise or silence.
                const auto scan = RunAndScan(driver, 47, 512, CRandomInput());
                EXPECT_TRUE(scan.finite);
                EXPECT_FALSE(scan.subnormal);
                // The stored increments are examined as well, because a scan of the output alone
                // does not show the state a voice takes into its next block.
                for (const double increment : Increments(*filter))
                    EXPECT_TRUE(std::isfinite(increment));
            }
        }
    }
}

TEST(HarmonizerChecksTest, SilenceDecaysToExactZeros)
{
    for (const CMaker& maker : kMakers)
    {
        for (const double antialias : {0.0, 1.0})
        {
            SCOPED_TRACE(testing::Message() << maker.name << " antialias " << antialias);
            std::unique_ptr<IFilter> filter(maker.make());
            CEffectTestDriver driver(*filter);
            driver.SetParam(kVoice2Param, 1.0);
            driver.SetParam(kVoice2ShiftParam, 4.0);
            driver.SetParam(kAntialiasParam, antialias);
            driver.SetParam(kLookaheadParam, 80.0);
            driver.Initialize(-1, -1, 512);
            const auto loud = RunAndScan(driver, 94, 512, Mirren::Testing::CNoise());
            EXPECT_TRUE(loud.finite);
            EXPECT_FALSE(loud.subnormal);
            // 60 blocks are 30720 samples, 640 ms, against a lookahead of 80 ms or 3840 samples.
            // Only the last block has to be exactly zero; the blocks before it may still decay,
            // but without passing through subnormal values.
            const auto quiet = RunAndScan(driver, 60, 512, [](int, int) { return 0.0f; });
            EXPECT_TRUE(quiet.finite);
            EXPECT_FALSE(quiet.subnormal);
            EXPECT_TRUE(quiet.lastBlockZero);
        }
    }
}

TEST(HarmonizerChecksTest, RampsOfLevelsPansAndLookaheadStaySmooth)
{
    constexpr int kBlock = 256;
    const CSine sine{100.0, 0.5};
    const struct
    {
        int param;
        double from;
        double to;
    } kCases[] = {
        {kDryLevelParam, 0.0, 100.0},  {kVoice1LevelParam, 0.0, 100.0},
        {kDryPanParam, -100.0, 100.0}, {kVoice1PanParam, 100.0, -100.0},
        {kLookaheadParam, 80.0, 5.0},  {kLookaheadParam, 5.0, 80.0},
    };
    for (const CMaker& maker : kMakers)
    {
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(testing::Message()
                         << maker.name << " " << c.param << ": " << c.from << " -> " << c.to);
            std::unique_ptr<IFilter> filter(maker.make());
            CEffectTestDriver driver(*filter);
            driver.SetParam(c.param, c.from);
            driver.Initialize(-1, -1, kBlock);
            // Forty blocks at the old value let the effect settle, and the last output is kept for
            // the comparison across the block border.
            const double before = RunAndScan(driver, 40, kBlock, sine).lastOutput;
            driver.SetParam(c.param, c.to);
            // The sine is moved on by the 40 blocks already played, so the tone continues without
            // a jump of its own. With the earlier output handed over, the step into the ramped
            // block is measured too.
            const auto scan = RunAndScan(
                driver, 1, kBlock, [&sine](int ch, int s) { return sine(ch, s + 40 * kBlock); },
                true, before);
            EXPECT_TRUE(scan.finite);
            // Levels and pans: the dry signal and a voice at unity, and a gain that moves by at
            // most 2 over the block. A window that changes by 75 ms within a block sweeps the
            // taps through the history, a glide rather than a click: its steps stay well below
            // the amplitude.
            const double bound =
                c.param == kLookaheadParam
                    ? sine.amplitude * 0.5
                    : sine.LargestStep() * 4.0 + sine.amplitude * 2.0 * 2.0 / kBlock;
            // The share of the moving gain is 0.5 × 2 × 2 / 256, about 0.008, on top of four of
            // the sine's own steps. The lookahead cases are allowed 0.25.
            EXPECT_LE(scan.largestStep, bound);
        }
    }
}

TEST(HarmonizerChecksTest, NarrowerRangeWhileATonePlaysKeepsIncrementsFinite)
{
    for (const CMaker& maker : kMakers)
    {
        SCOPED_TRACE(maker.name);
        std::unique_ptr<IFilter> filter(maker.make());
        CEffectTestDriver driver(*filter);
        driver.SetParam(kRangeParam, 3.0);
        driver.SetParam(kVoice1ShiftParam, 3.0);
        driver.Initialize();
        const CSine tone{35.0, 0.5};
        (void)RunAndScan(driver, 100, 480, tone);
        // The range changes on the running filter, with no Initialize in between, so the voices
        // have to carry state gathered under range 3 into range 0. The offset of 48000 samples is
        // the 100 blocks of 480 already played.
        driver.SetParam(kRangeParam, 0.0);
        const auto scan =
            RunAndScan(driver, 100, 480, [&tone](int ch, int s) { return tone(ch, s + 48000); });
        EXPECT_TRUE(scan.finite);
        for (const double increment : Increments(*filter))
            EXPECT_TRUE(std::isfinite(increment));
    }
}

TEST(HarmonizerChecksTest, AMinuteOfRandomInputAtEveryRange)
{
    for (const CMaker& maker : kMakers)
    {
        for (int range = 0; range <= 3; ++range)
        {
            SCOPED_TRACE(testing::Message() << maker.name << " range " << range);
            std::unique_ptr<IFilter> filter(maker.make());
            CEffectTestDriver driver(*filter);
            driver.SetParam(kRangeParam, range);
            driver.SetParam(kVoice2Param, 1.0);
            driver.SetParam(kVoice1ShiftParam, 5.0);
            driver.SetParam(kVoice2ShiftParam, -3.0);
            driver.SetParam(kAntialiasParam, 0.0);
            driver.SetParam(kModeParam, 0.0);
            driver.Initialize(-1, -1, 1024);
            // The division is whole: 2812 blocks, or 2879488 samples, a few milliseconds short of
            // the minute.
            const auto scan = RunAndScan(driver, 48000 * 60 / 1024, 1024, CRandomInput());
            EXPECT_TRUE(scan.finite);
            EXPECT_FALSE(scan.subnormal);
            for (const double increment : Increments(*filter))
            {
                EXPECT_TRUE(std::isfinite(increment));
                // Both limits fit 1 - r for a factor r between 0.5 and 2: r = 2 gives -1 and r =
                // 0.5 gives 0.5. Being finite is not enough here; a value that slowly drifts out
                // of this span also fails.
                EXPECT_GE(increment, 1.0 - 2.0);
                EXPECT_LE(increment, 0.5);
            }
        }
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
