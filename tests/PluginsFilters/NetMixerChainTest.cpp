// The product mixer's chain: which strips run, and where the host's input goes.
#include "PluginsFilters/NetMixerPlugin.h"

#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "NetMixerTestSupport.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace PluginsFilters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Testing::kSilentDb;
using Testing::MeterPeakDb;

constexpr int kNetMixerChainBlock = 256;
float Signal(int channel, int sample)
{
    return channel < 2 ? 0.5f * std::sin(0.05f * static_cast<float>(sample)) : 0.0f;
}

TEST(NetMixerChainTest, DefaultsRunStripOneIntoTheSelfStripAndTheMaster)
{
    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
    CEffectTestDriver driver(mixer);
    driver.Initialize(4, 4, kNetMixerChainBlock);
    driver.SetInputSignal(&Signal);
    for (int block = 0; block < 4; ++block)
        driver.Process(kNetMixerChainBlock);

    // "Inputs" 1 runs strip 1 alone; "Busses" 2 the Self strip and network bus 1.
    EXPECT_EQ(mixer.GetStripGroup()->GetActiveBranchCount(), 1);
    EXPECT_EQ(mixer.GetBusGroup()->GetActiveBranchCount(), 2);
    EXPECT_EQ(mixer.GetActiveBussesCount(), 1);
    // Every strip listens to channels 1 and 2 by default, but only the first one runs.
    EXPECT_NEAR(MeterPeakDb(mixer, 0), 20.0 * std::log10(0.5), 0.1);
    for (int strip = 1; strip < CNetMixer::kStripsCount; ++strip)
        EXPECT_EQ(MeterPeakDb(mixer, strip), kSilentDb) << strip;
    EXPECT_NEAR(MeterPeakDb(mixer, CNetMixer::kSelfChain), 20.0 * std::log10(0.5), 0.1);
    // Unity all the way: strip 1 reaches the master unchanged, and the aux stays silent.
    for (int sample = 0; sample < kNetMixerChainBlock; ++sample)
    {
        ASSERT_NEAR(driver.Output(0, sample), Signal(0, sample), 1e-5f) << sample;
        ASSERT_NEAR(driver.Output(1, sample), Signal(1, sample), 1e-5f) << sample;
        ASSERT_EQ(driver.Output(2, sample), 0.0f) << sample;
        ASSERT_EQ(driver.Output(3, sample), 0.0f) << sample;
    }
}

TEST(NetMixerChainTest, TheAuxBranchFollowsItsSwitchAndItsRoutes)
{
    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
    CEffectTestDriver driver(mixer);
    driver.Initialize(4, 4, kNetMixerChainBlock);
    driver.SetInputSignal(&Signal);
    driver.SetParam(CNetMixer::kAuxParam, 1.0);
    driver.SetParam(CNetMixer::kFirstBusRouteParam + 1, 1.0); // the Self branch to aux
    driver.SetParam(CNetMixer::kFirstBusRouteParam, 0.0);     // and no longer to master
    for (int block = 0; block < 4; ++block)
        driver.Process(kNetMixerChainBlock);
    for (int sample = 0; sample < kNetMixerChainBlock; ++sample)
    {
        ASSERT_EQ(driver.Output(0, sample), 0.0f) << sample;
        ASSERT_NEAR(driver.Output(2, sample), Signal(0, sample), 1e-5f) << sample;
    }
}

} // namespace
} // namespace PluginsFilters
