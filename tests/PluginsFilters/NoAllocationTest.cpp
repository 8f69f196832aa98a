// The mixer's filters run on the audio thread: passes, branches, delayed blocks and macro moves
// allocate nothing once the filter is initialised.
#include "tests/Support/AllocationCounter.h"

#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "MacroTestPlugin.h"
#include "PluginsFilters/CorvexLatencyFilter.h"
#include "PluginsFilters/MultiBusSummer.h"
#include "PluginsFilters/NetMixerMacros.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::DSP::CProcessContext;
using Mirren::Testing::CAllocationCounter;
using Mirren::Testing::CEffectTestDriver;

constexpr int kBlock = 256;

TEST(MixerFiltersNoAllocationTest, SummerPassesAllocateNothing)
{
    CMultiBusSummer summer({2, 3, 2, 1, true});
    CEffectTestDriver driver(summer);
    driver.Initialize(-1, -1, kBlock);
    driver.SetInputSignal([](int channel, int sample) { return 0.01f * (channel + sample); });
    CProcessContext marker;
    marker.samplesCount = -1;
    driver.Process(kBlock);
    CAllocationCounter counter;
    for (int pass = 0; pass < 4; ++pass)
    {
        summer.Process(marker);
        driver.SetParam(3 * 2 + 1, pass % 2);
        driver.Process(kBlock, pass % 2 == 0);
        (void)driver.ProcessSilence(kBlock);
        driver.Process(kBlock);
        (void)summer.ProcessSilence(marker);
    }
    EXPECT_EQ(counter.Stop(), 0);
}

TEST(MixerFiltersNoAllocationTest, LatencyFilterBlocksAllocateNothing)
{
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize(-1, -1, kBlock);
    filter.SetDelay(1500);
    driver.SetInputSignal([](int channel, int sample) { return 0.01f * (channel + sample); });
    driver.Process(kBlock);
    CAllocationCounter counter;
    for (int block = 0; block < 8; ++block)
        driver.Process(kBlock, block % 2 == 0);
    // Within the same line length the lines are kept.
    filter.SetDelay(1800);
    driver.Process(kBlock);
    // Across line lengths up to the longest delay and back, as the alignment may ask each block.
    for (const int32_t delay : {3000, filter.GetMaxDelay(), 0x7fffffff, 20000, 0, 1800})
    {
        filter.SetDelay(delay);
        driver.Process(kBlock);
    }
    EXPECT_EQ(counter.Stop(), 0);
}

TEST(MixerFiltersNoAllocationTest, MacroMovesAllocateNothing)
{
    using Testing::CMacroTestProcessor;
    Testing::TSharedValue<Testing::CMacroTestPluginValue> plugin(
        new Testing::CMacroTestPluginValue());
    Mirren::Audio::DSP::CHostedPluginSlot slot;
    slot.SetValue(*plugin.item.GetItem());
    const std::vector<Mirren::Audio::DSP::CHostedPluginSlot*> slots = {&slot};
    CAllocationCounter counter;
    for (int control = 0; control <= 100; control += 10)
    {
        (void)ApplyMacroEntry(slots, {0, CMacroTestProcessor::kDrive, 0.0, 1.0}, control);
        (void)ApplyMacroEntry(slots, {0, CMacroTestProcessor::kTilt, 1.0, 0.0}, control);
    }
    EXPECT_EQ(counter.Stop(), 0);
    EXPECT_EQ(plugin->processor.setCalls, 22);
}

} // namespace
} // namespace PluginsFilters
