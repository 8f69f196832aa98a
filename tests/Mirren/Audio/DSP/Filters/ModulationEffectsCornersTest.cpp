// The shared effect checks over the chorus, flanger, phaser, sweep filter and wah: decay to
// exact silence below full feedback, extreme settings for ten seconds on 1 to 8 channels and at
// 44.1 and 32 kHz, and ramps that stay bounded where a jump would not.
#include "Mirren/Audio/DSP/Filters/SimpleAutoFilter.h"
#include "Mirren/Audio/DSP/Filters/SimpleChorus.h"
#include "Mirren/Audio/DSP/Filters/SimpleFlanger.h"
#include "Mirren/Audio/DSP/Filters/SimplePhaser.h"
#include "Mirren/Audio/DSP/Filters/TovinWah.h"
#include "tests/Mirren/Audio/DSP/Filters/ModulationTestSupport.h"
#include "tests/Support/EffectChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CSine;
using Mirren::Testing::RunAndScan;

using CModulationEffectsCornersSettings = std::vector<std::pair<int, double>>;

// One effect with its settings, sample rate and time to fall silent. The last two members have
// defaults, so most cases leave them out.
struct CCorner
{
    const char* name;
    std::function<IFilter*()> make;
    CModulationEffectsCornersSettings settings;
    // Initialization is positional, so a case that sets silentBlocks has to give the sample rate
    // too, even when it is the default one.
    double sampleRate = CEffectTestDriver::kSampleRate;
    // Blocks of 512 that silence may take to reach exact zeros; 0 for a setting that rings on.
    int silentBlocks = 8;
};

// The factories return a function instead of a filter, so a case can be listed without building
// anything and each test makes its own object. The channel count is captured by value because the
// function runs after the factory has returned.
std::function<IFilter*()> Chorus(int32_t channels)
{
    return [channels] { return new CSimpleChorus(CSimpleChorus::Config{channels}); };
}
std::function<IFilter*()> Flanger(int32_t channels)
{
    return [channels] { return new CSimpleFlanger(CSimpleFlanger::Config{channels}); };
}
std::function<IFilter*()> Phaser(int32_t channels)
{
    return [channels] { return new CSimplePhaser(CSimplePhaser::Config{channels}); };
}
std::function<IFilter*()> Sweep(int32_t channels)
{
    return [channels] { return new CSimpleAutoFilter(CSimpleAutoFilter::Config{channels}); };
}
// The wah takes its channel count directly, where the other four take a Config.
std::function<IFilter*()> Wah(int32_t channels)
{
    return [channels] { return new CTovinWah(channels); };
}

// Two tests share this list. The ten-second test runs all of it; the silence test passes over the
// cases whose silentBlocks is 0.
std::vector<CCorner> ModulationEffectsCornersCorners()
{
    // A limit written with comparisons does not stop NaN, since ordered comparisons with it are
    // false. Values such as 1e300 cover the other danger, overflow when a setting is converted to
    // float or to an integer.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Parameter indices as each effect's table lists them.
    std::vector<CCorner> corners = {
        {"chorus deepest and fastest, triangle, 8 channels",
         Chorus(8),
         {{0, 30.0}, {1, 100.0}, {2, 20.0}, {4, 1.0}, {5, 100.0}, {6, 100.0}}},
        {"chorus synced without tempo, mono, 44.1 kHz",
         Chorus(1),
         {{7, 1.0}, {8, 100.0}, {1, 100.0}},
         44100.0},
        {"chorus values beyond their ranges",
         Chorus(2),
         {{0, 1e300}, {1, nan}, {2, -1e300}, {3, nan}, {4, 7.0}, {7, 1.0}}},
        {"flanger feedback 90 %, deepest and fastest, 8 channels",
         Flanger(8),
         {{5, 90.0}, {0, 10.0}, {1, 100.0}, {2, 20.0}, {4, 100.0}},
         CEffectTestDriver::kSampleRate,
         2000},
        {"flanger full feedback, 32 kHz",
         Flanger(2),
         {{5, 100.0}, {1, 100.0}, {2, 20.0}},
         32000.0,
         0},
        {"flanger values beyond their ranges",
         Flanger(1),
         {{0, -1e300}, {1, 1e300}, {3, 99.0}, {6, 1.0}}},
        {"phaser 32 stages, feedback 90 %, 8 channels",
         Phaser(8),
         {{0, 100.0}, {5, 90.0}, {2, 20.0}, {4, 100.0}},
         CEffectTestDriver::kSampleRate,
         1000},
        {"phaser full depth and feedback, 44.1 kHz",
         Phaser(2),
         {{0, 100.0}, {1, 100.0}, {5, 100.0}, {2, 20.0}},
         44100.0,
         0},
        {"phaser stage counts beyond the chain", Phaser(2), {{0, -40.0}, {3, nan}, {7, 1.0}}},
        {"wah envelope at full sensitivity and depth, 8 channels",
         Wah(8),
         {{3, 1.0}, {4, 100.0}, {5, 100.0}, {0, 20.0}, {6, 0.1}}},
        {"wah highest ends at 32 kHz",
         Wah(2),
         {{8, 22000.0}, {12, 22000.0}, {10, 40.0}, {14, -40.0}, {2, 50.0}},
         32000.0,
         2000},
        {"wah highest ends at 44.1 kHz",
         Wah(2),
         {{8, 22000.0}, {12, 22000.0}, {14, 40.0}},
         44100.0,
         2000},
        {"wah values beyond their ranges", Wah(1), {{16, 9.0}, {18, nan}, {3, 1.0}, {20, 1.0}}},
    };
    // Swing and depth are both signed, so the four combinations of their ends are added, from 100
    // and 100 to -100 and -100.
    for (const double swing : {100.0, -100.0})
        for (const double depth : {100.0, -100.0})
            corners.push_back({"wah oscillator with swing and depth at their ends",
                               Wah(2),
                               {{3, 1.0}, {16, 1.0}, {17, 10.0}, {19, swing}, {4, depth}}});
    // Types 0 to 3 are run at the same extreme settings, so each has to stay stable at full
    // resonance on 8 channels.
    for (int type = 0; type < 4; ++type)
        corners.push_back({"sweep at full resonance and depth, 8 channels",
                           Sweep(8),
                           {{0, type}, {1, 10000.0}, {2, 100.0}, {3, 100.0}, {4, 20.0}}});
    // Type 17 lies past the four types added above and tests how an index outside the list is
    // handled, on one channel and at a lower rate.
    corners.push_back(
        {"sweep type beyond the list, 32 kHz", Sweep(1), {{0, 17.0}, {3, 100.0}}, 32000.0});
    return corners;
}

// Makes the filter of a case and a driver around it, ready to process. The filter is the return
// value, the driver's ownership goes to the last parameter, and driverOut is a plain pointer to
// that same driver. Returning the unique_ptr moves just the pointer, so the filter the driver was
// built on stays at its address. The caller must hold both results for as long as it processes.
std::unique_ptr<IFilter> Build(const CCorner& c, CEffectTestDriver*& driverOut,
                               std::unique_ptr<CEffectTestDriver>& driver)
{
    std::unique_ptr<IFilter> filter(c.make());
    driver = std::make_unique<CEffectTestDriver>(*filter);
    // The settings go in before Initialize, so the first block already runs at the corner, at the
    // sample rate of the case.
    for (const auto& [index, value] : c.settings)
        driver->SetParam(index, value);
    driver->Initialize(-1, -1, 512, -1, c.sampleRate);
    driverOut = driver.get();
    return filter;
}

TEST(ModulationEffectsCornersTest, SilenceDecaysToExactZeros)
{
    for (const CCorner& c : ModulationEffectsCornersCorners())
    {
        // A loop at full feedback has no loss to make it fade, so no number of blocks would do.
        // Those cases are still covered by the ten-second test.
        if (c.silentBlocks == 0)
            continue;
        SCOPED_TRACE(c.name);
        std::unique_ptr<CEffectTestDriver> owner;
        CEffectTestDriver* driver = nullptr;
        std::unique_ptr<IFilter> filter = Build(c, driver, owner);
        // After a second of noise, silence decays to exact zeros; nothing is ever subnormal.
        const auto loud = RunAndScan(*driver, 94, 512, Mirren::Testing::CNoise());
        // The noise run of 94 blocks is 48128 samples, just over a second at 48 kHz, which fills
        // delay lines and filter states before the input stops.
        EXPECT_TRUE(loud.finite);
        EXPECT_FALSE(loud.subnormal);
        // The default of 8 blocks is 4096 samples. Feedback needs far more: if a loop keeps 0.9 of
        // its level per pass, falling by a factor of 1e38 takes about 830 passes, which is why the
        // flanger at 90 % is given 2000 blocks.
        const auto quiet =
            RunAndScan(*driver, c.silentBlocks, 512, [](int, int) { return 0.0f; });
        EXPECT_TRUE(quiet.finite);
        // A decaying tail passes through the subnormal range unless it is cut to zero first, and
        // arithmetic on subnormals can be very slow.
        EXPECT_FALSE(quiet.subnormal);
        // Just the last block has to be exactly zero; the blocks before it may still carry the
        // tail.
        EXPECT_TRUE(quiet.lastBlockZero);
    }
}

TEST(ModulationEffectsCornersTest, CornersStayFiniteForTenSeconds)
{
    for (const CCorner& c : ModulationEffectsCornersCorners())
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CEffectTestDriver> owner;
        CEffectTestDriver* driver = nullptr;
        std::unique_ptr<IFilter> filter = Build(c, driver, owner);
        // The division drops a partial block: at 48 kHz, 480000 / 512 gives 937 blocks. The count
        // uses the driver's default rate and not the rate of the case, so each case processes the
        // same number of samples.
        const int blocks = static_cast<int>(10.0 * CEffectTestDriver::kSampleRate) / 512;
        const auto noise = RunAndScan(*driver, blocks, 512, Mirren::Testing::CNoise());
        EXPECT_TRUE(noise.finite);
        EXPECT_FALSE(noise.subnormal);
        // The step runs on the same driver without a new Initialize, so it meets delay lines and
        // filter states still loaded with noise.
        const auto step = RunAndScan(*driver, blocks, 512, Mirren::Testing::FullScaleStep);
        EXPECT_TRUE(step.finite);
        EXPECT_FALSE(step.subnormal);
    }
}

TEST(ModulationEffectsCornersTest, RampedChangeIsSmoothAndAJumpIsNot)
{
    // This is both the length of the ramp and the divisor in the bounds below, so they stay
    // matched if it changes.
    constexpr int kBlock = 256;
    const CSine sine{100.0, 0.5};
    // A gain from -20 to +20 dB moves by a constant factor per sample.
    const double gainStep = 10.0 * (std::pow(100.0, 1.0 / kBlock) - 1.0);
    // "Position" between a flat bell at 0 dB and one at +12 dB.
    const double hiGain = std::pow(10.0, 12.0 / 20.0);
    // The last two numbers of a case are the largest gain on the way and the largest gain change
    // per sample. In the chorus mix the dry part can fall by 1 / 256 while the wet part rises by 1
    // / 256, hence 2 / 256. The flanger's figures are halved, and the sweep's are raised by half a
    // percent. The wah goes from 0 to 12 dB, a gain of about 3.98, so its step is at most 3.98 *
    // (3.98^(1 / 256) - 1), about 0.0215.
    const Mirren::Testing::CRampCase kCases[] = {
        {"chorus dry-wet 0 to 100 %",
         Chorus(1),
         {{0, 10.0}, {1, 0.0}, {6, 0.0}},
         6,
         100.0,
         1.0,
         2.0 / kBlock},
        {"chorus gain -20 to +20 dB", Chorus(1), {{1, 0.0}, {9, -20.0}}, 9, 20.0, 10.0, gainStep},
        {"flanger gain -20 to +20 dB",
         Flanger(1),
         {{1, 0.0}, {8, -20.0}},
         8,
         20.0,
         5.0,
         gainStep * 0.5},
        {"phaser gain -20 to +20 dB", Phaser(1), {{1, 0.0}, {9, -20.0}}, 9, 20.0, 10.0, gainStep},
        {"sweep gain -20 to +20 dB",
         Sweep(1),
         {{2, 0.0}, {3, 0.0}, {9, -20.0}},
         9,
         20.0,
         10.05,
         gainStep * 1.005},
        {"wah position 0 to 100 %",
         Wah(1),
         {{2, 0.0}, {15, 12.0}},
         2,
         100.0,
         hiGain,
         hiGain * (std::pow(hiGain, 1.0 / kBlock) - 1.0)},
        {"wah output gain -20 to +20 dB", Wah(1), {{1, -20.0}}, 1, 20.0, 10.0, gainStep},
    };
    const std::vector<Mirren::Testing::CRampSteps> steps =
        Mirren::Testing::MeasureRampSteps(kCases, kBlock, sine);
    // Results are matched to cases by index, so a different count must end the test before the
    // loop.
    ASSERT_EQ(steps.size(), std::size(kCases));
    for (size_t index = 0; index < steps.size(); ++index)
    {
        SCOPED_TRACE(kCases[index].name);
        EXPECT_LE(steps[index].ramped, steps[index].bound * 1.001);
        // A jump that stayed within the bound would mean the check above could pass without any
        // ramp at all.
        EXPECT_GT(steps[index].jumped, steps[index].bound);
    }
}

TEST(ModulationEffectsCornersTest, RampedDelayAndFrequencyStayBounded)
{
    // The average delay glides and the swept frequency follows its ramp: the output moves no
    // faster than a sine whose time base the glide stretches by at most a factor of two.
    constexpr int kBlock = 256;
    const CSine sine{100.0, 0.5};
    // Each case names the settings to start from, the one parameter to move, its end value and the
    // largest output step allowed. The two chorus cases set the mix at index 6 to 100 %, so an
    // unchanged dry signal cannot hide a break in the delayed one.
    const struct
    {
        const char* name;
        std::function<IFilter*()> make;
        CModulationEffectsCornersSettings start;
        int param;
        double end;
        double bound;
    } kCases[] = {
        {"chorus delay 10 to 20 ms",
         Chorus(1),
         {{0, 10.0}, {1, 0.0}, {6, 100.0}},
         0,
         20.0,
         2.0 * sine.LargestStep()},
        {"chorus depth 0 to 100 %",
         Chorus(1),
         {{0, 10.0}, {1, 0.0}, {6, 100.0}, {2, 2.0}},
         1,
         100.0,
         2.0 * sine.LargestStep()},
        {"flanger delay 1 to 10 ms",
         Flanger(1),
         {{0, 1.0}, {1, 0.0}, {5, 50.0}},
         0,
         10.0,
         2.0 * sine.LargestStep()},
        {"sweep frequency 200 to 5000 Hz",
         Sweep(1),
         {{1, 200.0}, {2, 0.0}, {3, 0.0}},
         1,
         5000.0,
         1.5 * sine.LargestStep()},
        {"wah high frequency 2200 to 8000 Hz",
         Wah(1),
         {{2, 100.0}, {14, 6.0}},
         12,
         8000.0,
         2.0 * sine.LargestStep()},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IFilter> filter(c.make());
        CEffectTestDriver driver(*filter);
        for (const auto& [index, value] : c.start)
            driver.SetParam(index, value);
        driver.Initialize(-1, -1, kBlock);
        // Forty blocks, 10240 samples, let the effect settle at its starting values. The last
        // output is kept so that the step across the block boundary can be measured too.
        const double before = RunAndScan(driver, 40, kBlock, sine).lastOutput;
        // The parameter changes between two blocks, so the whole move falls within the single
        // block scanned next.
        driver.SetParam(c.param, c.end);
        // The sample index is moved on by 40 * 256 = 10240 so that the sine continues where the
        // first run stopped. Starting again from index 0 could put a jump into the input itself
        // and break the bound without any fault in the effect. The true asks for a ramped change,
        // as in the other Process calls.
        const auto scan = RunAndScan(
            driver, 1, kBlock, [&sine](int ch, int s) { return sine(ch, s + 40 * kBlock); }, true,
            before);
        EXPECT_TRUE(scan.finite);
        // The bound is a multiple of the sine's own largest step, so it limits how fast the output
        // may move and says nothing about its exact shape.
        EXPECT_LE(scan.largestStep, c.bound);
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
