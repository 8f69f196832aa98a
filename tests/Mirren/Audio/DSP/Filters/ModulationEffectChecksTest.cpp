// The shared effect checks over the level and the tremolo: decay to exact silence, extreme
// settings for ten seconds, and ramps that change smoothly where a jump would not.
#include "Mirren/Audio/DSP/Filters/Level.h"
#include "Mirren/Audio/DSP/Filters/SimpleTremolo.h"
#include "tests/Mirren/Audio/DSP/Filters/ModulationTestSupport.h"
#include "tests/Support/EffectChecks.h"

#include <gtest/gtest.h>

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

using CSettings = std::vector<std::pair<int, double>>;

// One effect with its settings. The function in make returns a new object that the caller owns,
// and settings holds pairs of parameter index and value, passed to SetParam in order.
struct CEffectCase
{
    const char* name;
    std::function<IFilter*()> make;
    CSettings settings;
};

std::vector<CEffectCase> Corners()
{
    auto level = [] { return new CLevel(2); };
    auto tremolo = [] { return new CSimpleTremolo(); };
    // Every ordered comparison with NaN is false, so a range check written as plain comparisons
    // can let it through. That makes it a case of its own beside the huge values.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both the silence test and the ten-second test walk this list, so a case added here has to
    // satisfy both.
    return {
        {"level 0", level, {{0, 0.0}}},
        {"level 100", level, {{0, 100.0}}},
        {"tremolo defaults", tremolo, {}},
        {"tremolo fastest and deepest", tremolo, {{0, 100.0}, {1, 20.0}, {3, 100.0}, {6, 20.0}}},
        {"tremolo stopped", tremolo, {{0, 100.0}, {1, 0.0}, {6, -20.0}}},
        {"tremolo synced without tempo", tremolo, {{4, 1.0}, {5, 100.0}, {2, 0.0}}},
        {"tremolo sync rate out of range", tremolo, {{4, 1.0}, {2, nan}}},
        {"tremolo sync rate beyond the end", tremolo, {{4, 1.0}, {2, 99.0}}},
        {"tremolo values beyond their ranges",
         tremolo,
         {{1, 1e300}, {3, nan}, {5, -1e300}, {4, 1.0}}},
    };
}

TEST(ModulationEffectChecksTest, SilenceDecaysToExactZeros)
{
    for (const CEffectCase& c : Corners())
    {
        SCOPED_TRACE(c.name);
        // A new filter per case keeps the state of one corner from reaching the next.
        std::unique_ptr<IFilter> filter(c.make());
        CEffectTestDriver driver(*filter);
        for (const auto& [index, value] : c.settings)
            driver.SetParam(index, value);
        driver.Initialize(-1, -1, 512);
        Mirren::Testing::ExpectSilenceDecaysToZero(driver, 2);
    }
}

TEST(ModulationEffectChecksTest, CornersStayFiniteForTenSeconds)
{
    for (const CEffectCase& c : Corners())
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IFilter> filter(c.make());
        CEffectTestDriver driver(*filter);
        for (const auto& [index, value] : c.settings)
            driver.SetParam(index, value);
        // Initialize comes after the settings, so the run starts at the corner itself and not on
        // the way to it.
        driver.Initialize(-1, -1, 512);
        Mirren::Testing::ExpectFiniteForTenSeconds(driver);
    }
}

TEST(ModulationEffectChecksTest, RampedChangeIsSmoothAndAJumpIsNot)
{
    constexpr int kBlock = 256;
    const CSine sine{100.0, 0.5};
    // The last two numbers of a case are the largest gain reached and the largest gain change per
    // sample. A squared level rising over 256 samples changes by at most 1 - (255 / 256)^2, just
    // under 2 / 256. From -20 to +20 dB the gain grows by 100^(1 / 256), about 1.018 per sample,
    // so near a gain of 10 it moves by less than 0.182.
    const Mirren::Testing::CRampCase kCases[] = {
        {"level 0 to 100", [] { return new CLevel(1); }, {{0, 0.0}}, 0, 100.0, 1.0, 2.0 / kBlock},
        {"tremolo gain -20 to +20 dB",
         [] { return new CSimpleTremolo(CSimpleTremolo::Config{1}); },
         {{0, 0.0}, {6, -20.0}},
         6,
         20.0,
         10.0,
         10.0 * (std::pow(100.0, 1.0 / kBlock) - 1.0)},
        {"tremolo depth 0 to 100 %",
         [] { return new CSimpleTremolo(CSimpleTremolo::Config{1}); },
         {{0, 0.0}, {1, 0.0}},
         0,
         100.0,
         1.0,
         2.0 / kBlock},
    };
    const std::vector<Mirren::Testing::CRampSteps> steps =
        Mirren::Testing::MeasureRampSteps(kCases, kBlock, sine);
    // The loop below pairs results and cases by index, so their counts must agree.
    ASSERT_EQ(steps.size(), std::size(kCases));
    for (size_t index = 0; index < steps.size(); ++index)
    {
        SCOPED_TRACE(kCases[index].name);
        // The factor 1.001 leaves room for rounding. The jump has to exceed the same bound, which
        // shows that the bound is tight enough to tell a ramp from a jump.
        EXPECT_LE(steps[index].ramped, steps[index].bound * 1.001);
        EXPECT_GT(steps[index].jumped, steps[index].bound);
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
