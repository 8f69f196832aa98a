// The mixer's macro controls: a hosted plug-in's parameter follows its control along the
// parameter's own travel, and the entries that name nothing movable are passed over.
#include "PluginsFilters/NetMixerMacros.h"

#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "MacroTestPlugin.h"
#include "NetMixerTestSupport.h"
#include "PluginsFilters/NetMixerPlugin.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::DSP::CHostedPluginSlot;
using Mirren::Audio::PluginHost::CParamsMappingTable;
using Mirren::Testing::CEffectTestDriver;
using Testing::CMacroTestPluginValue;
using Testing::CMacroTestProcessor;
using Testing::TSharedValue;

constexpr int kNetMixerMacrosBlock = 128;
constexpr int kParamsMapProperty = 68;
// Strip 1's first two slots: the plug-in and an empty one.
constexpr int kPluginSlot = 0;
constexpr int kEmptySlot = 1;

void SetProperty(CEffectTestDriver& driver, int index,
                 Mirren::Audio::DSP::SharedCustomProperty* value)
{
    auto& next = driver.GetVariations().GetNextSet();
    next.GetCustomPropertiesValues().SetAt(index, value);
    next.GetDirty(Mirren::Audio::DSP::kInputKindCustomProperties).GetAt(index).SetDirty();
}

int Control(int row)
{
    return CNetMixer::kFirstControlParam + row;
}

class NetMixerMacrosTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver.Initialize(4, 4, kNetMixerMacrosBlock);
        SetProperty(driver, kPluginSlot, plugin.item.GetItem());
        driver.Process(kNetMixerMacrosBlock);
        ASSERT_EQ(mixer.GetSlotList()[kPluginSlot]->GetProcessor(), &Processor());
        ASSERT_FALSE(mixer.GetSlotList()[kEmptySlot]->HasPlugin());
    }

    CMacroTestProcessor& Processor() { return plugin->processor; }
    [[nodiscard]] double Received(int param) { return Processor().received[param]; }

    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin mixer;
    CEffectTestDriver driver{mixer};
    TSharedValue<CMacroTestPluginValue> plugin{new CMacroTestPluginValue()};
};

TEST_F(NetMixerMacrosTest, ParametersFollowTheirChangedControlsAlongTheirOwnTravel)
{
    auto* table = new CParamsMappingTable();
    TSharedValue<CParamsMappingTable> map(table);
    // One row more than there are controls: the last would sit on "Aux" if it were read.
    ASSERT_TRUE(table->SetRowsCount(CNetMixer::kMacroControlsCount + 1));
    ASSERT_TRUE(table->AddEntry(0, {kPluginSlot, CMacroTestProcessor::kDrive, 0.2, 0.8}));
    ASSERT_TRUE(table->AddEntry(0, {kPluginSlot, CMacroTestProcessor::kTilt, 1.0, 0.0}));
    const CParamsMappingTable::PluginParamIndex kPassedOver[] = {
        {kPluginSlot, CMacroTestProcessor::kHeld, 0.0, 1.0}, // while the user holds it
        {kEmptySlot, 0, 0.0, 1.0},
        {kPluginSlot, CMacroTestProcessor::kParamsCount, 0.0, 1.0},
        {CNetMixer::kEndpointSlotIndex, 0, 0.0, 1.0},
        {static_cast<int>(mixer.GetSlotList().size()), 0, 0.0, 1.0},
    };
    for (const CParamsMappingTable::PluginParamIndex& entry : kPassedOver)
        ASSERT_TRUE(table->AddEntry(1, entry));
    ASSERT_TRUE(table->AddEntry(CNetMixer::kMacroControlsCount, {kPluginSlot, 0, 0.0, 1.0}));
    SetProperty(driver, kParamsMapProperty, map.item.GetItem());
    Processor().params[CMacroTestProcessor::kHeld].BeginCapture();
    driver.SetParam(Control(0), 25.0);
    driver.SetParam(Control(1), 70.0);
    driver.Process(kNetMixerMacrosBlock);

    // Drive: position 0.2 + 0.25 x 0.6 = 0.35 on its square law; Tilt: 0.75 of -20 to 20.
    EXPECT_DOUBLE_EQ(Received(CMacroTestProcessor::kDrive), 10.0 * 0.35 * 0.35);
    EXPECT_DOUBLE_EQ(Received(CMacroTestProcessor::kTilt), 10.0);
    EXPECT_TRUE(std::isnan(Received(CMacroTestProcessor::kHeld)));
    EXPECT_EQ(Processor().setCalls, 2);

    // Once the gesture ends the next move of its control reaches it, and only its row moves.
    Processor().params[CMacroTestProcessor::kHeld].EndCapture();
    driver.SetParam(Control(1), 40.0);
    driver.SetParam(CNetMixer::kAuxParam, 1.0);
    driver.Process(kNetMixerMacrosBlock);
    EXPECT_DOUBLE_EQ(Received(CMacroTestProcessor::kHeld), 0.4);
    EXPECT_EQ(Processor().setCalls, 3);

    // A change carried inside the block moves it as well.
    driver.SetParam(Control(0), 100.0);
    driver.Process(kNetMixerMacrosBlock, true);
    EXPECT_DOUBLE_EQ(Received(CMacroTestProcessor::kDrive), 10.0 * 0.8 * 0.8);
    EXPECT_DOUBLE_EQ(Received(CMacroTestProcessor::kTilt), -20.0);
}

TEST_F(NetMixerMacrosTest, WithoutAMapTheControlsMoveNothing)
{
    driver.SetParam(Control(0), 60.0);
    driver.Process(kNetMixerMacrosBlock);
    EXPECT_EQ(Processor().setCalls, 0);
}

TEST(NetMixerMacroEntryTest, EntriesNamingNothingMovableAreSkipped)
{
    TSharedValue<CMacroTestPluginValue> plugin(new CMacroTestPluginValue());
    CHostedPluginSlot withPlugin;
    withPlugin.SetValue(*plugin.item.GetItem());
    CHostedPluginSlot empty;
    // A plug-in slot, an empty slot, and the null entry the endpoint leaves in the list.
    const std::vector<CHostedPluginSlot*> slots = {&withPlugin, &empty, nullptr};
    plugin->processor.params[CMacroTestProcessor::kHeld].BeginCapture();
    const struct
    {
        const char* name;
        CParamsMappingTable::PluginParamIndex entry;
        bool applied;
    } kCases[] = {
        {"plain", {0, CMacroTestProcessor::kTilt, 0.0, 1.0}, true},
        {"negative slot", {-1, CMacroTestProcessor::kTilt, 0.0, 1.0}, false},
        {"negative parameter", {0, -1, 0.0, 1.0}, false},
        {"slot beyond the list", {3, CMacroTestProcessor::kTilt, 0.0, 1.0}, false},
        {"parameter beyond the plug-in's", {0, CMacroTestProcessor::kParamsCount, 0.0, 1.0}, false},
        {"empty slot", {1, 0, 0.0, 1.0}, false},
        {"no slot at that entry", {2, 0, 0.0, 1.0}, false},
        {"captured parameter", {0, CMacroTestProcessor::kHeld, 0.0, 1.0}, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const int callsBefore = plugin->processor.setCalls;
        EXPECT_EQ(ApplyMacroEntry(slots, c.entry, 50.0), c.applied);
        EXPECT_EQ(plugin->processor.setCalls - callsBefore, c.applied ? 1 : 0);
    }
    EXPECT_DOUBLE_EQ(plugin->processor.received[CMacroTestProcessor::kTilt], 0.0);
}

} // namespace
} // namespace PluginsFilters
