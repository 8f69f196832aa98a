// The wave shaper chain: the shaper's controls, a low-pass stage switched by its slope, and the
// output level.
#include "Mirren/Audio/Plugin/BuiltInPackage/WaveShaperWithFilter.h"

#include "Mirren/Audio/DSP/AggregateFilterItem.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/Filters/ButterworthLowPassFilter.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/ChainTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::Testing
{
namespace
{

// Checks the wave shaper chain by running it directly, without a plug-in around it. The tests
// cover its published inputs, the switching of its low-pass stage by the slope, the sound of that
// stage and the behaviour of a clone. RunChain plays a fixed signal through a new chain, so two
// runs differ only in their settings and can be compared sample by sample. The constants below are
// positions in the chain's own input list, starting at 0 with "Shape" and with no "Bypass" in
// front.
constexpr int kDrive = 3;
constexpr int kSlope = 5;
constexpr int kCutoff = 6;
// Position of the low-pass stage among the chain's items, which is a different numbering from the
// parameter indices above. Reordering the stages means changing this number.
constexpr int kLowPassStage = 1;
constexpr int kWaveShaperWithFilterBlocks = 8;

// Shows whether the chain's low-pass stage is switched off.
class CObservedWaveShaper : public CWaveShaperWithFilter
{
public:
    using CWaveShaperWithFilter::CWaveShaperWithFilter;

    // Reads the stage's state from its bypass manager instead of judging by the sound, which at a
    // high cutoff could hardly tell an active stage from one switched off.
    [[nodiscard]] bool IsFilterStageBypassed()
    {
        return GetItem(kLowPassStage).bypassManager->IsBypassed();
    }
};

// A slow sine plus a weaker, faster one, which gives the low-pass filter something to remove. The
// sum stays within 0.9 of zero. The channel shifts only the slow sine, so channels differ from
// each other.
[[nodiscard]] float Signal(int channel, int sample)
{
    return static_cast<float>(0.7 * std::sin(0.05 * sample + channel) +
                              0.2 * std::sin(1.9 * sample));
}

// kWaveShaperWithFilterBlocks blocks of Signal on one channel through a new chain with settings.
std::vector<float> RunChain(const ParamSettings& settings)
{
    CWaveShaperWithFilter chain(1);
    CEffectTestDriver driver(chain);
    // The settings are applied before Initialize, the same order as for the filter used alone
    // further down.
    for (const auto& [index, value] : settings)
        driver.SetParam(index, value);
    driver.Initialize(1, 1, kBlockSize, 0);
    std::vector<float> output;
    for (int block = 0; block < kWaveShaperWithFilterBlocks; ++block)
    {
        // The block's offset makes the signal continuous. Restarting at sample 0 in each block
        // would add a jump at every block boundary.
        driver.SetInputSignal([block](int channel, int sample)
                              { return Signal(channel, block * kBlockSize + sample); });
        driver.Process(kBlockSize);
        for (int sample = 0; sample < kBlockSize; ++sample)
            output.push_back(driver.Output(0, sample));
    }
    return output;
}

// The name list also fixes the order that kDrive, kSlope and kCutoff rely on, so a moved input
// shows up here first.
TEST(WaveShaperWithFilterTest, PublishesEightInputsAndNoLowPassCurve)
{
    CWaveShaperWithFilter chain(8);
    EXPECT_EQ(InputNames(chain),
              (std::vector<std::string>{"Shape", "Softness", "Rectify", "Drive", "Mix",
                                        "Filter Slope", "Filter Cutoff", "Out Level"}));
    const auto& slope = chain.GetInputParamsInfo().GetAt(kSlope);
    EXPECT_EQ(slope.GetMin(), 0.0);
    EXPECT_EQ(slope.GetMax(), 4.0);
    EXPECT_EQ(slope.GetDefault(), 0.0);
    EXPECT_STREQ(slope.GetUnit(), "dB/oct");
    const auto& cutoff = chain.GetInputParamsInfo().GetAt(kCutoff);
    EXPECT_EQ(cutoff.GetMin(), 20.0);
    EXPECT_EQ(cutoff.GetMax(), 22000.0);
    EXPECT_EQ(cutoff.GetDefault(), 22000.0);
    EXPECT_STREQ(cutoff.GetUnit(), "Hz");
    for (const std::string& name : CurveNames(chain))
        EXPECT_EQ(name.find("Frequency Response"), std::string::npos) << name;
    EXPECT_STREQ(chain.GetProductInfo()->GetProductName(), "Wave Shaper");
    EXPECT_EQ(Configurations(chain), SquareConfigurations(8));
}

// Uses one chain throughout, which shows that the stage can be switched on and then off again. A
// block is processed after each change and before each check, so the state is read once the chain
// has run with the new slope.
TEST(WaveShaperWithFilterTest, SlopeSwitchesTheFilterStage)
{
    CObservedWaveShaper chain(2);
    CEffectTestDriver driver(chain);
    driver.Initialize(2, 2, kBlockSize, 1);
    driver.Process(kBlockSize);
    EXPECT_TRUE(chain.IsFilterStageBypassed());
    driver.SetParam(kSlope, 1.0);
    driver.Process(kBlockSize);
    EXPECT_FALSE(chain.IsFilterStageBypassed());
    driver.SetParam(kSlope, 0.0);
    driver.Process(kBlockSize);
    EXPECT_TRUE(chain.IsFilterStageBypassed());
}

// The low-pass stage is linear and the level a constant factor, so the chain with the stage on
// equals the chain with it off followed by the same low-pass filter alone at the cutoff set.
TEST(WaveShaperWithFilterTest, ActiveStageFiltersAtTheCurrentCutoff)
{
    // Both runs share the drive, so their shaped signals are equal and any difference comes from
    // the low-pass stage.
    const std::vector<float> unfiltered = RunChain({{kDrive, 8.0}});
    const std::vector<float> filtered = RunChain({{kDrive, 8.0}, {kSlope, 1.0}, {kCutoff, 800.0}});

    Audio::DSP::Filters::CButterworthLowPassFilter::Create create;
    create.channelsCount = 1;
    // Equal to the highest slope the chain publishes, 4.
    create.maxOrder = 4;
    Audio::DSP::Filters::CButterworthLowPassFilter lowPass(create);
    CEffectTestDriver driver(lowPass);
    // Parameter 0 takes the cutoff and parameter 1 the slope, with the same values that the
    // filtered run was given.
    driver.SetParam(0, 800.0);
    driver.SetParam(1, 1.0);
    driver.Initialize(1, 1, kBlockSize, 0);
    double largestDifference = 0.0;
    double largestOutput = 0.0;
    for (int block = 0; block < kWaveShaperWithFilterBlocks; ++block)
    {
        // The chain's unfiltered output is the input here, read at the same block offset with
        // which RunChain stored it.
        driver.SetInputSignal([&unfiltered, block](int, int sample)
                              { return unfiltered[block * kBlockSize + sample]; });
        driver.Process(kBlockSize);
        for (int sample = 0; sample < kBlockSize; ++sample)
        {
            const double expected = driver.Output(0, sample);
            largestOutput = std::max(largestOutput, std::abs(expected));
            largestDifference = std::max(
                largestDifference, std::abs(expected - filtered[block * kBlockSize + sample]));
        }
    }
    // Guards the next check: two silent outputs would also have no difference.
    EXPECT_GT(largestOutput, 0.1);
    EXPECT_LT(largestDifference, 1e-5);
    // The stage did something: the filtered signal is not the unfiltered one.
    double change = 0.0;
    for (size_t n = 0; n < filtered.size(); ++n)
        change = std::max(change, static_cast<double>(std::abs(filtered[n] - unfiltered[n])));
    EXPECT_GT(change, 0.05);
}

// The settings are moved away from their defaults, so a clone that started from default values
// would sound different. The outputs must be equal bit for bit in value, with no tolerance, and
// are compared only once a clone is known to exist.
TEST(WaveShaperWithFilterTest, CloneProcessesLikeItsSource)
{
    CWaveShaperWithFilter chain(8);
    const SCloneRuns runs =
        RunSourceAndClone(chain, {{kDrive, 6.0}, {kSlope, 2.0}, {kCutoff, 3000.0}});
    ASSERT_TRUE(runs.isCloned);
    EXPECT_EQ(runs.clone, runs.original);
}

} // namespace
} // namespace Mirren::Testing
