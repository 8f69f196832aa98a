// The shared effect checks over the pitch shifter, the frequency shifter and the pitch bender:
// decay to exact silence, extreme settings for ten seconds at extreme rates, and ramps of the
// shift, position, mix and gain that stay within the steps of the signal they shift.
#include "Mirren/Audio/DSP/Filters/PitchBender.h"
#include "Mirren/Audio/DSP/Filters/SimpleFrequencyShifter.h"
#include "Mirren/Audio/DSP/Filters/SimplePitchShifter.h"
#include "tests/Support/EffectChecks.h"

#include <gtest/gtest.h>

#include <functional>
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

using CPitchEffectChecksSettings = std::vector<std::pair<int, double>>;

// Builds each filter through a factory, feeds it synthetic input block by block through a test
// driver, and judges the scan results. Two of the tests walk one shared table of cases, so a new
// corner added there gets both the silence check and the long run. The third keeps its own table,
// because each of its bounds has to be worked out for one particular ramp. A fresh filter and
// driver are made for each case, so no delay line or filter state carries over from one case to
// the next.
struct CPitchEffectChecksEffectCase
{
    const char* name;
    // Returns a raw pointer the caller owns; the tests put it straight into a unique_ptr.
    std::function<IFilter*()> make;
    // Pairs of parameter index and value, applied in the order listed. An empty list leaves the
    // filter at its defaults.
    CPitchEffectChecksSettings settings;
    // Kept last so that cases written without a rate fall back to the driver's own.
    double sampleRate = CEffectTestDriver::kSampleRate;
};

// Gives 35 cases: 3 with defaults, 24 from 3 modes x 2 shifts x 2 lookaheads for two effects, and
// 8 for the frequency shifter.
std::vector<CPitchEffectChecksEffectCase> PitchEffectChecksCorners()
{
    auto shifter = [] { return new CSimplePitchShifter(2); };
    auto frequency = [] { return new CSimpleFrequencyShifter(2); };
    auto bender = [] { return new CPitchBender(2); };
    std::vector<CPitchEffectChecksEffectCase> cases = {
        {"pitch shifter defaults", shifter, {}},
        {"frequency shifter defaults", frequency, {}},
        {"bender defaults", bender, {}},
    };
    // Shift, Lookahead, Spread, Mode, Antialias of the shifter; beyond its ±12 st on purpose.
    for (int mode = 0; mode <= 2; ++mode)
    {
        for (const double shift : {-24.0, 24.0})
        {
            for (const double lookahead : {5.0, 80.0})
            {
                // Antialias follows the lookahead instead of having a loop of its own: 5 runs with
                // it on, 80 with it off. Both states are met without doubling the number of cases.
                cases.push_back({"pitch shifter extreme",
                                 shifter,
                                 {{0, shift},
                                  {1, lookahead},
                                  {2, 100.0},
                                  {6, mode},
                                  {5, lookahead > 40.0 ? 0.0 : 1.0},
                                  {4, 1.0}}});
                // The two ends get opposite shifts: a shift of -24 sets index 1 to +24 and index 2
                // to -24.
                cases.push_back({"bender extreme",
                                 bender,
                                 {{0, 100.0}, {1, -shift}, {2, shift}, {4, lookahead}, {5, mode}}});
            }
        }
    }
    // At 4 kHz a shift of 2000 Hz is the whole Nyquist range, while at 192 kHz it is only about 1
    // % of the rate.
    for (const double rate : {4000.0, 192000.0})
    {
        for (const double shift : {-2000.0, 2000.0})
        {
            for (const double mode : {0.0, 1.0})
            {
                cases.push_back({"frequency shifter extreme",
                                 frequency,
                                 {{0, mode}, {1, shift}, {2, 100.0}, {4, 20.0}},
                                 rate});
            }
        }
    }
    return cases;
}

// Parameters go in before Initialize, so the corner values are already set when the filter starts
// at the case's rate.
void Prepare(CEffectTestDriver& driver, const CPitchEffectChecksEffectCase& c)
{
    for (const auto& [index, value] : c.settings)
        driver.SetParam(index, value);
    driver.Initialize(-1, -1, 512, -1, c.sampleRate);
}

TEST(PitchEffectChecksTest, SilenceDecaysToExactZeros)
{
    for (const CPitchEffectChecksEffectCase& c : PitchEffectChecksCorners())
    {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.sampleRate);
        std::unique_ptr<IFilter> filter(c.make());
        CEffectTestDriver driver(*filter);
        Prepare(driver, c);
        // The longest window and the slowest filters play out within about a second; at 4 kHz
        // the frequency shifter's high-pass, held at 0.499 of the rate, rings for about a minute.
        const auto loud = RunAndScan(driver, 94, 512, Mirren::Testing::CNoise());
        EXPECT_TRUE(loud.finite);
        EXPECT_FALSE(loud.subnormal);
        // At 4 kHz, 2000 blocks of 512 samples last 256 s, well past the minute of ringing. Only
        // the last block has to be exactly zero, so the tail may take any shape before it.
        const auto quiet = RunAndScan(driver, c.sampleRate < 5000.0 ? 2000 : 120, 512,
                                      [](int, int) { return 0.0f; });
        EXPECT_TRUE(quiet.finite);
        EXPECT_FALSE(quiet.subnormal);
        EXPECT_TRUE(quiet.lastBlockZero);
    }
}

TEST(PitchEffectChecksTest, CornersStayFiniteForTenSeconds)
{
    for (const CPitchEffectChecksEffectCase& c : PitchEffectChecksCorners())
    {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.sampleRate);
        std::unique_ptr<IFilter> filter(c.make());
        CEffectTestDriver driver(*filter);
        Prepare(driver, c);
        // Counted at the driver's rate, so a case with its own rate gets the same number of
        // blocks, not the same time.
        const int blocks = static_cast<int>(10.0 * CEffectTestDriver::kSampleRate) / 512;
        const auto noise = RunAndScan(driver, blocks, 512, Mirren::Testing::CNoise());
        EXPECT_TRUE(noise.finite);
        EXPECT_FALSE(noise.subnormal);
        // Runs on without a reset, so the step meets whatever state the noise left behind.
        const auto step = RunAndScan(driver, blocks, 512, Mirren::Testing::FullScaleStep);
        EXPECT_TRUE(step.finite);
        EXPECT_FALSE(step.subnormal);
    }
}

TEST(PitchEffectChecksTest, RampsStayWithinTheStepsOfTheShiftedSignal)
{
    constexpr int kBlock = 256;
    // The frequency shifter's ratios below depend on these 100 Hz: +500 Hz gives 600 / 100 = 6,
    // and +300 Hz gives 4. Change them together.
    const CSine sine{100.0, 0.5};
    // For the pitch effects the ratio is 2^(semitones / 12): 12 gives 2, 24 gives 4, and 7 gives
    // about 1.498, rounded up to 1.5.
    const struct
    {
        const char* name;
        std::function<IFilter*()> make;
        CPitchEffectChecksSettings start;
        int param;
        double end;
        // The highest pitch ratio and gain reached during the ramp.
        double maxRatio;
        // Linear, not in dB: +20 dB is 10^(20 / 20) = 10.
        double maxGain;
    } kCases[] = {
        {"shifter shift -12 to +12",
         [] { return new CSimplePitchShifter(1); },
         {{0, -12.0}},
         0,
         12.0,
         2.0,
         1.0},
        {"shifter mix 0 to 100 %",
         [] { return new CSimplePitchShifter(1); },
         {{0, 7.0}, {3, 0.0}},
         3,
         100.0,
         1.5,
         1.0},
        {"shifter gain -20 to +20 dB",
         [] { return new CSimplePitchShifter(1); },
         {{0, 7.0}, {7, -20.0}},
         7,
         20.0,
         1.5,
         10.0},
        {"frequency shifter shift -500 to +500 Hz",
         [] { return new CSimpleFrequencyShifter(1); },
         {{1, -500.0}},
         1,
         500.0,
         6.0,
         1.0},
        {"frequency shifter mix 0 to 100 %",
         [] { return new CSimpleFrequencyShifter(1); },
         {{1, 300.0}, {3, 0.0}},
         3,
         100.0,
         4.0,
         1.0},
        {"frequency shifter gain -20 to +20 dB",
         [] { return new CSimpleFrequencyShifter(1); },
         {{1, 300.0}, {4, -20.0}},
         4,
         20.0,
         4.0,
         10.0},
        {"bender position 0 to 100 %",
         [] { return new CPitchBender(1); },
         {{1, -24.0}, {2, 24.0}},
         0,
         100.0,
         4.0,
         1.0},
        {"bender mix 0 to 100 %",
         [] { return new CPitchBender(1); },
         {{2, 12.0}, {0, 100.0}, {3, 0.0}},
         3,
         100.0,
         2.0,
         1.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IFilter> filter(c.make());
        CEffectTestDriver driver(*filter);
        for (const auto& [index, value] : c.start)
            driver.SetParam(index, value);
        driver.Initialize(-1, -1, kBlock);
        // Lets the start settings settle for 40 blocks, 10240 samples, and keeps the last output
        // as the reference for the jump into the next block.
        const double before = RunAndScan(driver, 40, kBlock, sine).lastOutput;
        driver.SetParam(c.param, c.end);
        // Sample numbers start at 0 again in this call, so the sine is moved on by the 10240
        // samples already played. Without that the input itself could jump, and the step would be
        // blamed on the ramp.
        const auto scan = RunAndScan(
            driver, 1, kBlock, [&sine](int ch, int s) { return sine(ch, s + 40 * kBlock); }, true,
            before);
        EXPECT_TRUE(scan.finite);
        // The shifted sine's own steps, with room for the crossfades between the taps.
        EXPECT_LE(scan.largestStep, sine.LargestStep() * c.maxRatio * c.maxGain * 2.0);
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
