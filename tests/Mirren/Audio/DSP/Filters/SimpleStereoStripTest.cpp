/*
 * Checks how the stereo strip describes its parameters and which gains it applies to a left and
 * right pair. The first test reads names, ranges and texts without processing anything. The other
 * two set parameters through the effect driver, feed constant signals and compare single output
 * samples with values worked out by hand, first for steady settings and then for a ramp across one
 * block. Every case builds its own strip, so no state carries over between them.
 */
#include "Mirren/Audio/DSP/Filters/SimpleStereoStrip.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

// Used for SetParam and, in the same order, as the rows of the description table, so the strip's
// parameter order is pinned by both.
constexpr int kXtalk = 0;
constexpr int kSpread = 1;
constexpr int kLevel = 2;
constexpr int kPan = 3;

TEST(SimpleStereoStripTest, Descriptions)
{
    CSimpleStereoStrip strip;
    const struct
    {
        const char* name;
        double min;
        double max;
        double defaultValue;
        // A sample value and the text expected for it: 42.4 loses its decimals, and a positive pan
        // carries a plus sign.
        double shown;
        const char* text;
    } kCases[] = {
        {"Xtalk", 0.0, 100.0, 0.0, 42.4, "42"},
        {"Spread", 0.0, 200.0, 100.0, 150.0, "150"},
        {"Level", 0.0, 100.0, 100.0, 50.0, "50"},
        {"Pan", -100.0, 100.0, 0.0, 25.0, "+25"},
    };
    ASSERT_EQ(strip.GetInputParamsInfo().GetCount(), 4);
    for (int index = 0; index < 4; ++index)
    {
        const auto& c = kCases[index];
        SCOPED_TRACE(c.name);
        const DataModel::Objects::IConstParamInfo& info = strip.GetInputParamsInfo().GetAt(index);
        EXPECT_STREQ(info.GetName(), c.name);
        EXPECT_STREQ(info.GetUnit(), "%");
        EXPECT_EQ(info.GetMin(), c.min);
        EXPECT_EQ(info.GetMax(), c.max);
        EXPECT_EQ(info.GetDefault(), c.defaultValue);
        char* text = nullptr;
        // The converter allocates the text and hands it over, so it has to be released with
        // delete[] in each round.
        info.GetValueToText()->ValueToText(c.shown, &text);
        EXPECT_STREQ(text, c.text);
        delete[] text;
    }
    EXPECT_STREQ(strip.GetProductInfo()->GetName(), "Stereo Strip");
    EXPECT_STREQ(strip.GetProductInfo()->GetVersion(), "1.0");
    ASSERT_EQ(strip.GetProcessInfo()->GetIOConfigurations().GetCount(), 1);
    EXPECT_STREQ(strip.GetProcessInfo()->GetIOConfigurations().GetAt(0).GetName(), "Stereo");
}

// Crosstalk x mixes (1 - x) of a channel with x of the other. Spread runs from the mid signal
// alone at 0, through the unchanged image at 100, to the side signal alone at 200. Level counts
// squared, so 50 % is a gain of 0.25. Pan p scales left by (1 - p) / (1 + |p|) and right by (1 +
// p) / (1 + |p|): at -50 % that is 1.5 / 1.5 = 1 and 0.5 / 1.5 = 1/3.
TEST(SimpleStereoStripTest, ImageAndLevelLaws)
{
    const struct
    {
        const char* name;
        double xtalk;
        double spread;
        double level;
        double pan;
        float left;
        float right;
        double outLeft;
        double outRight;
    } kCases[] = {
        {"defaults", 0.0, 100.0, 100.0, 0.0, 0.3f, -0.6f, 0.3, -0.6},
        {"xtalk 100 swaps", 100.0, 100.0, 100.0, 0.0, 1.0f, 0.0f, 0.0, 1.0},
        {"xtalk 50 sums", 50.0, 100.0, 100.0, 0.0, 1.0f, 0.0f, 0.5, 0.5},
        {"spread 0 mono", 0.0, 0.0, 100.0, 0.0, 1.0f, 0.0f, 0.5, 0.5},
        {"spread 200 side", 0.0, 200.0, 100.0, 0.0, 1.0f, 0.0f, 0.5, -0.5},
        {"level 50", 0.0, 100.0, 50.0, 0.0, 1.0f, 1.0f, 0.25, 0.25},
        {"pan +100", 0.0, 100.0, 100.0, 100.0, 1.0f, 1.0f, 0.0, 1.0},
        {"pan -50", 0.0, 100.0, 100.0, -50.0, 1.0f, 1.0f, 1.0, 1.0 / 3.0},
        // b = 1 / (2 · 1.5): gains 1/6 and 1/2, on the side signal.
        {"pan +50 spread 200", 0.0, 200.0, 100.0, 50.0, 1.0f, 0.0f, 1.0 / 6.0, -0.5},
        {"level 0", 0.0, 100.0, 0.0, 0.0, 1.0f, -1.0f, 0.0, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSimpleStereoStrip strip;
        CEffectTestDriver driver(strip);
        driver.SetParam(kXtalk, c.xtalk);
        driver.SetParam(kSpread, c.spread);
        driver.SetParam(kLevel, c.level);
        driver.SetParam(kPan, c.pan);
        driver.Initialize();
        driver.SetInputSignal([&](int channel, int) { return channel == 0 ? c.left : c.right; });
        driver.Process(8);
        EXPECT_NEAR(driver.Output(0, 7), c.outLeft, 1e-7);
        EXPECT_NEAR(driver.Output(1, 7), c.outRight, 1e-7);
        if (c.outLeft == static_cast<double>(c.left) && c.outRight == static_cast<double>(c.right))
        {
            EXPECT_EQ(driver.Output(0, 7), c.left);
            EXPECT_EQ(driver.Output(1, 7), c.right);
        }
    }
}

TEST(SimpleStereoStripTest, RampEndsOnItsEndValues)
{
    constexpr int kBlock = 100;
    CSimpleStereoStrip strip;
    CEffectTestDriver driver(strip);
    // Initialised before the new values are set, so the ramp starts from the defaults, level 100 %
    // and pan 0.
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.SetParam(kLevel, 50.0);
    driver.SetParam(kPan, 50.0);
    driver.Process(kBlock, true);
    // Sample i: level 1 - i / 200 and pan i / 200.
    for (const int index : {0, 50, kBlock - 1})
    {
        const double level = 1.0 - index / 200.0;
        const double position = index / 200.0;
        // At sample 50 the level is 0.75 and the pan 0.25, so the gain is 0.5625 / 1.25 = 0.45,
        // the left output 0.3375 and the right 0.5625. Level and pan are interpolated, not the
        // finished gains, which would give other values between the ends.
        const double gain = level * level / (1.0 + position);
        EXPECT_NEAR(driver.Output(0, index), (1.0 - position) * gain, 1e-6) << index;
        EXPECT_NEAR(driver.Output(1, index), (1.0 + position) * gain, 1e-6) << index;
    }
    // The last ramp sample still lies one step short, at level 0.505. The next block has to use
    // the exact end values, with no rounding left over from the ramp, hence the strict comparison.
    driver.Process(8);
    EXPECT_EQ(driver.Output(0, 7), static_cast<float>(0.5 * 0.25 / 1.5));
    EXPECT_EQ(driver.Output(1, 7), static_cast<float>(1.5 * 0.25 / 1.5));
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
