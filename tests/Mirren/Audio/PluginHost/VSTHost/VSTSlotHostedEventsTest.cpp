// A VST2 effect in a slot that automates a parameter from inside its blocks: on the audio thread
// the slot's mapping link and change notifier only mark what happened (no allocation, no lock
// wait, watched by the real-time watch when it is loaded), and the slot's tick on the GUI thread
// delivers it: the mapped control follows within one gesture, and the change and its commit
// reach the GUI once.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/MappedParameter.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"
#include "tests/Support/RealTimeWatchTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Mirren::Audio::VSTHost
{
namespace
{

constexpr int kWatchedBlocks = 200;

// Counts the gestures begun and ended on one control.
class CHostedEventsGestureCount final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

class VSTSlotHostedEventsTest : public testing::Test
{
protected:
    VSTSlotHostedEventsTest()
    {
        PluginHost::CParamsMappingTable table;
        EXPECT_TRUE(table.SetRowsCount(1));
        EXPECT_TRUE(table.AddTarget(0, 0, 0));
        auto* const mappingProperty = new DataModel::Objects::CCaptureCustomProperty();
        mappingProperty->SetValue(table);
        EXPECT_TRUE(skin.model.AddProperty("mapping", mappingProperty, nullptr, true));
        control->GetBeginCaptureEvent().AddListener(controlBegins);
        control->GetEndCaptureEvent().AddListener(controlEnds);
    }
    ~VSTSlotHostedEventsTest() override
    {
        control->GetBeginCaptureEvent().RemoveListener(controlBegins);
        control->GetEndCaptureEvent().RemoveListener(controlEnds);
    }

    std::unique_ptr<PluginHost::CLoadAudioPluginAction> MakeAction(bool withWidget = true)
    {
        return skin.MakeAction({{"plugin_property_id", "slot"},
                                {"plugin_param_mapping_index", "0"},
                                {"param_mapping_property_id", "mapping"},
                                {"mapping_parameters_ids", "macro"}},
                               nullptr, withWidget);
    }
    // Loads the module's effect, automating its first parameter in gestures from its blocks,
    // into the action's slot, mapped to the control; null when that failed.
    Plugin::IAudioProcessor* LoadAutomatingEffect(PluginHost::CLoadAudioPluginAction& action)
    {
        module.record->script.automateIndex = 0;
        module.record->script.automatesInGesture = true;
        EXPECT_TRUE(value.LoadPluginFromPath(module.path.c_str(), 0));
        action.SetSlotValue(value);
        EXPECT_TRUE(action.IsLoaded());
        EXPECT_EQ(action.GetMapping().GetMappedParameters().size(), 1U);
        Plugin::IAudioProcessor* const processor =
            value.GetPluginReference() != nullptr ? value.GetPluginReference()->GetAudioProcessor()
                                                  : nullptr;
        if (processor != nullptr)
            processor->Initialize(48000.0, DSP::CFilterInitConfig{});
        return processor;
    }
    void Tick() { skin.harness.AdvanceClock(PluginHost::CLoadAudioPluginAction::kHostedTickMs); }

    Testing::CTestEffectModule module;
    CVSTPluginPropertyValue value;
    PluginHost::SlotTesting::CSlotSkin skin;
    DataModel::Objects::CCaptureParam* control = skin.AddParam("macro", 0.0);
    CHostedEventsGestureCount controlBegins;
    CHostedEventsGestureCount controlEnds;
};

TEST_F(VSTSlotHostedEventsTest, AutomationInsideBlocksIsOnlyMarkedThenTheTickDeliversIt)
{
    auto action = MakeAction();
    Plugin::IAudioProcessor* const processor = LoadAutomatingEffect(*action);
    ASSERT_NE(processor, nullptr);
    Testing::CTestBlock block(2, 2, 32);
    const size_t queuedBefore = skin.invoker.GetQueuedCount();

    Mirren::Testing::RunWatchedBlocksOnAnotherThread(kWatchedBlocks,
                                                     [&] { processor->Process(block.context); });
    EXPECT_EQ(module.record->processCalls, kWatchedBlocks);
    EXPECT_EQ(skin.invoker.GetQueuedCount(), queuedBefore) << "nothing posted from the blocks";
    EXPECT_EQ(controlBegins.count, 0) << "nothing ran on the audio thread";
    EXPECT_EQ(skin.change.runs, 0);

    Tick();
    skin.invoker.RunAll();
    EXPECT_EQ(controlBegins.count, 1) << "the blocks' gestures reach the control as one";
    EXPECT_EQ(controlEnds.count, 1);
    EXPECT_FALSE(control->IsCaptured());
    EXPECT_EQ(skin.change.runs, 2) << "the change, then the commit of the gestures";
    EXPECT_EQ(skin.change.lockedRuns, 1) << "the commit runs under the GUI lock";
    EXPECT_EQ(skin.change.foreignRuns, 0);

    Tick();
    EXPECT_EQ(controlBegins.count, 1) << "a tick with nothing marked delivers nothing";
    EXPECT_EQ(skin.change.runs, 2);
    processor->StopProcessing();
}

// In a skin without a widget (and without timers), the slot's tick runs on a thread of its own
// that hands each turn to the GUI thread's invoker: the blocks still only mark.
TEST_F(VSTSlotHostedEventsTest, WithoutAWidgetTheBlocksOnlyMarkAndTheSlotsOwnTickDelivers)
{
    auto action = MakeAction(false);
    Plugin::IAudioProcessor* const processor = LoadAutomatingEffect(*action);
    ASSERT_NE(processor, nullptr);
    Testing::CTestBlock block(2, 2, 32);

    std::thread::id audioThread;
    Mirren::Testing::RunWatchedBlocksOnAnotherThread(kWatchedBlocks,
                                                     [&]
                                                     {
                                                         audioThread = std::this_thread::get_id();
                                                         processor->Process(block.context);
                                                     });
    EXPECT_EQ(module.record->processCalls, kWatchedBlocks);
    EXPECT_EQ(skin.invoker.CountPostsFrom(audioThread), 0U) << "nothing posted from the blocks";
    EXPECT_EQ(controlBegins.count, 0) << "nothing ran on the audio thread";
    EXPECT_EQ(skin.change.runs, 0);

    // The tick's turns arrive every 100 ms; a few seconds bound a loaded machine.
    for (int turn = 0; turn < 50 && skin.change.runs < 2; ++turn)
        (void)skin.invoker.WaitAndRunAll(std::chrono::milliseconds(100));
    EXPECT_EQ(controlBegins.count, 1) << "the blocks' gestures reach the control as one";
    EXPECT_EQ(controlEnds.count, 1);
    EXPECT_FALSE(control->IsCaptured());
    EXPECT_EQ(skin.change.runs, 2) << "the change, then the commit of the gestures";
    EXPECT_EQ(skin.change.foreignRuns, 0);
    processor->StopProcessing();
}

} // namespace
} // namespace Mirren::Audio::VSTHost
