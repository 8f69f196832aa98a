// The compressor chain: the compressor's controls, then the make-up gain stage under the prefix
// "Makeup ".
#include "Mirren/Audio/Plugin/BuiltInPackage/CompressorWithMakeUp.h"

#include "tests/Mirren/Audio/Plugin/BuiltInPackage/ChainTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::Testing
{
namespace
{

constexpr int kThreshold = 0;
constexpr int kRatio = 1;
constexpr int kMakeupGain = 4;

TEST(CompressorWithMakeUpTest, PublishesTheCompressorThenTheMakeupStage)
{
    CCompressorWithMakeUp compressor(8);
    EXPECT_EQ(InputNames(compressor),
              (std::vector<std::string>{"Threshold", "Ratio", "Attack", "Release",
                                        "Makeup Gain"}));
    const auto& makeup = compressor.GetInputParamsInfo().GetAt(kMakeupGain);
    EXPECT_EQ(makeup.GetMin(), 0.0);
    EXPECT_EQ(makeup.GetMax(), 40.0);
    EXPECT_EQ(makeup.GetDefault(), 0.0);
    EXPECT_STREQ(makeup.GetUnit(), "dB");
    EXPECT_EQ(Text(makeup, 12.34), "+12.3");
    EXPECT_EQ(CurveNames(compressor),
              (std::vector<std::string>{"Makeup Frequency Response (Gain)",
                                        "Makeup Frequency Response (Phase)"}));
    EXPECT_EQ(compressor.GetOutputParamsInfo().GetCount(), 0);
    EXPECT_STREQ(compressor.GetProductInfo()->GetProductName(), "Compressor");
    EXPECT_EQ(Configurations(compressor), SquareConfigurations(8));
}

// Below the threshold the compressor leaves the level alone and the make-up gain is all there
// is; the value is passed on as set.
TEST(CompressorWithMakeUpTest, MakeupGainRaisesTheLevel)
{
    CCompressorWithMakeUp compressor(2);
    CEffectTestDriver driver(compressor);
    driver.SetParam(kMakeupGain, 12.0);
    driver.SetParam(kThreshold, 0.0);
    driver.SetParam(kRatio, 1.0);
    driver.Initialize(1, 1, kBlockSize, 0);
    driver.SetInputSignal([](int, int) { return 0.01f; });
    for (int block = 0; block < 8; ++block)
        driver.Process(kBlockSize);
    EXPECT_NEAR(driver.Output(0, kBlockSize - 1), 0.01 * std::pow(10.0, 12.0 / 20.0), 1e-4);
}

TEST(CompressorWithMakeUpTest, CloneProcessesLikeItsSource)
{
    CCompressorWithMakeUp compressor(8);
    const SCloneRuns runs =
        RunSourceAndClone(compressor, {{kThreshold, -30.0}, {kMakeupGain, 6.0}});
    ASSERT_TRUE(runs.isCloned);
    EXPECT_EQ(runs.clone, runs.original);
}

} // namespace
} // namespace Mirren::Testing
