// The plug-in internals as a format adapter builds them: "Bypass" before the core's parameters,
// the MIDI settings sized for both, the format's program change channel, the default preset
// mode, one shared message-loop thread for all instances, and a teardown that runs once.
#include "Mirren/Audio/Plugin/SharedAudioPluginInternals.h"

#include "Mirren/Audio/DSP/OutputDataSync.h"
#include "Mirren/Audio/Plugin/AudioPluginInternals.h"

#include "Mirren/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Mirren/Audio/Plugin/AudioPluginStaticSettings.h"
#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/Plugin/SharedMessageLoopThread.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/Plugin/TestCoreFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace Mirren::Audio::Plugin
{
namespace
{

using Testing::CPluginTestHome;
using Testing::CTestCoreFilter;

// Each test gets a fresh fixture object, so the folder, the package and the counter start anew.
// The instances are locals of the test bodies and die before these members, which matters because
// they are given the addresses of package and destroyed.
class AudioPluginInternalsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }

    // Builds one instance the way an adapter would. The core passes to the instance, which
    // destroys it, so a caller that supplies its own must neither delete it nor use it for a
    // second call. With no core given, a new one that reports to the destroyed counter is made.
    std::unique_ptr<CSharedAudioPluginInternals>
    Make(const char* format = "VST3", CTestCoreFilter* core = nullptr, int32_t presetMode = 2)
    {
        CAudioPluginInternalsParams params;
        params.core = core != nullptr ? core : new CTestCoreFilter(&destroyed);
        params.packageInfo = &package;
        params.options.defaultPresetMode = presetMode;
        return std::make_unique<CSharedAudioPluginInternals>(params, format, kSharedConfigNoCreate);
    }

    CPluginTestHome home;
    const CPackageInfo package{"Halvern Audio", "Internals Tests", "Core"};
    // Raised by each test core when it is destroyed. A value of 1 after an instance is gone shows
    // that its core was neither leaked nor deleted twice.
    std::atomic<int> destroyed{0};
};

TEST_F(AudioPluginInternalsTest, BypassComesFirstThenTheCoreParameters)
{
    const auto internals = Make();
    const auto& inputs = internals->GetInputParamsInfo();
    // One for "Bypass" plus the two of the core, "Gain" and "Mute". The count is asserted because
    // the GetAt calls below depend on it.
    ASSERT_EQ(inputs.GetCount(), 3);
    const auto& bypass = inputs.GetAt(0);
    EXPECT_STREQ(bypass.GetName(), "Bypass");
    EXPECT_EQ(bypass.GetType(), DataModel::Objects::kParamTypeBoolean);
    EXPECT_EQ(bypass.GetMin(), 0.0);
    EXPECT_EQ(bypass.GetMax(), 1.0);
    EXPECT_EQ(bypass.GetDefault(), 0.0);
    // Kept when presets load: it carries the "locked" metadata.
    EXPECT_NE(bypass.GetMetadata(), nullptr);
    EXPECT_STREQ(inputs.GetAt(1).GetName(), "Gain");
    EXPECT_STREQ(inputs.GetAt(2).GetName(), "Mute");
    ASSERT_EQ(internals->GetOutputParamsInfo().GetCount(), 1);
    EXPECT_STREQ(internals->GetOutputParamsInfo().GetAt(0).GetName(), "Level");

    EXPECT_STREQ(internals->GetMIDIControllerInfo().GetName(), "MIDIController");
    EXPECT_NE(internals->GetMIDIControllerInfo().GetMetadata(), nullptr);
    // Three settings match the three inputs, "Bypass" included, and one matches the output
    // "Level". The private output "Blocks" gets no MIDI setting.
    EXPECT_EQ(internals->GetMIDIController().GetInputSettings().GetCount(), 3);
    EXPECT_EQ(internals->GetMIDIController().GetOutputSettings().GetCount(), 1);
    ASSERT_EQ(internals->GetPrivateOutputParamsCount(), 1);
    EXPECT_STREQ(internals->GetPrivateOutputParam(0).GetInfo().GetName(), "Blocks");
    EXPECT_STREQ(internals->GetFormatName(), "VST3");
    EXPECT_STREQ(internals->GetPackageInfo().GetProductName(), "Internals Tests");
    EXPECT_EQ(internals->GetInputStrings().GetCount(), 1);
    EXPECT_EQ(internals->GetOutputStrings().GetCount(), 1);
}

TEST_F(AudioPluginInternalsTest, CoreWithoutParametersLeavesOnlyBypass)
{
    // The third argument takes the parameters away from the core. The MIDI input settings shrink
    // with them, from three to the single one for "Bypass".
    const auto internals = Make("VST3", new CTestCoreFilter(&destroyed, true, false));
    ASSERT_EQ(internals->GetInputParamsInfo().GetCount(), 1);
    EXPECT_STREQ(internals->GetInputParamsInfo().GetAt(0).GetName(), "Bypass");
    EXPECT_EQ(internals->GetMIDIController().GetInputSettings().GetCount(), 1);
}

TEST_F(AudioPluginInternalsTest, ProgramChangeChannelFollowsTheGlobalSettingsExceptSelfBuiltin)
{
    // Keeps the shared configuration, and with it the global channel, across the instances.
    const CSharedAudioPluginConfigHolder holder(&package, kSharedConfigNoCreate);
    holder.GetConfig()->GetDefaultSettings().SetProgramChangeChannel(5);
    EXPECT_EQ(Make("VST3")->GetMIDIProgramChangeChannel(), 5);
    // The format name decides here: the global channel is still 5, yet this instance reports -1.
    EXPECT_EQ(Make("SelfBuiltin")->GetMIDIProgramChangeChannel(), -1);
    // A null format name is accepted and follows the global channel like any other format.
    EXPECT_EQ(Make(nullptr)->GetMIDIProgramChangeChannel(), 5);
}

TEST_F(AudioPluginInternalsTest, DefaultPresetModeWithoutFactoryPresets)
{
    // No preset is named "Default" in an empty data folder: deciding gives the flat layout.
    EXPECT_EQ(Make("VST3", nullptr, 2)->GetOptions().defaultPresetMode, 0);
    // Only 2 asks for a decision. 1 and 0 are explicit choices and come back unchanged, so the 0
    // expected below is the caller's own value, not a decided one.
    EXPECT_EQ(Make("VST3", nullptr, 1)->GetOptions().defaultPresetMode, 1);
    EXPECT_EQ(Make("VST3", nullptr, 0)->GetOptions().defaultPresetMode, 0);
}

TEST_F(AudioPluginInternalsTest, AllInstancesShareOneMessageLoopThread)
{
    // An instance holds the thread once, and its plug-in model, where the process has one, once
    // more: the count moves by the same step with every instance made or gone.
    ASSERT_EQ(CSharedMessageLoopThread::GetUseCount(), 0);
    auto first = Make();
    // Measured instead of written as a constant, since the step depends on the process. With a
    // step of 2, the counts in this test run 0, 2, 4, 2, 0, 2.
    const int perInstance = CSharedMessageLoopThread::GetUseCount();
    ASSERT_GE(perInstance, 1);
    auto second = Make();
    EXPECT_EQ(CSharedMessageLoopThread::GetUseCount(), 2 * perInstance);
    ASSERT_NE(first->GetMessageLoop(), nullptr);
    EXPECT_EQ(first->GetMessageLoop(), second->GetMessageLoop());
    // Dropping the first instance must not end the thread under the second; only the last release
    // brings the count to 0.
    first.reset();
    EXPECT_EQ(CSharedMessageLoopThread::GetUseCount(), perInstance);
    second.reset();
    EXPECT_EQ(CSharedMessageLoopThread::GetUseCount(), 0);
    // After the count has fallen to 0, a new instance must be able to bring the thread back.
    const auto third = Make();
    EXPECT_EQ(CSharedMessageLoopThread::GetUseCount(), perInstance);
    EXPECT_NE(third->GetMessageLoop(), nullptr);
}

TEST_F(AudioPluginInternalsTest, HousekeepingTimerOnlyForCoresWithPublishedInputs)
{
    EXPECT_TRUE(Make()->HasHousekeepingTimer());
    EXPECT_FALSE(Make("VST3", new CTestCoreFilter(&destroyed, false))->HasHousekeepingTimer());
}

TEST_F(AudioPluginInternalsTest, TeardownRunsOnceAndDestroysTheCore)
{
    auto internals = Make();
    ASSERT_NE(internals->GetCore(), nullptr);
    internals->TearDown();
    EXPECT_TRUE(internals->IsTornDown());
    EXPECT_EQ(internals->GetCore(), nullptr);
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_FALSE(internals->HasHousekeepingTimer());
    // The outputs stay readable; updating them with no core does nothing.
    EXPECT_TRUE(internals->UpdateOutputs(false));
    EXPECT_FALSE(internals->DispatchOutputUpdate());
    // A repeated teardown and then the destructor both find the work already done. The counter
    // staying at 1 proves that the core is not deleted again.
    internals->TearDown();
    internals.reset();
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(CSharedMessageLoopThread::GetUseCount(), 0);
}

TEST_F(AudioPluginInternalsTest, DestructionWithoutAdapterTeardownRunsItOnce)
{
    auto internals = Make();
    internals->GetInputStrings().GetAt(0).SetValue("held");
    internals.reset();
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(CSharedMessageLoopThread::GetUseCount(), 0);
    // The key joins the product name and the third package field with a slash. No use may remain
    // once the only instance is gone.
    EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUseCount("Internals Tests/Core"), 0);
}

TEST_F(AudioPluginInternalsTest, GlobalSettingChangesReachFollowingInstancesOnly)
{
    const auto following = Make();
    const auto own = Make();
    // Setting this to false detaches the instance from the global MIDI settings, so the change
    // made below through the other instance must not reach it.
    own->SetMIDIInputDefault(false);
    CAudioPluginDefaultSettings& defaults = following->GetStaticSettings().GetDefaultSettings();
    // Must be off at the start, or the check after switching it on would prove nothing.
    ASSERT_FALSE(following->GetMIDIController().IsMIDIOutForInputParamsEnabled());
    defaults.SetMidiOutForInputParamsEnabled(true);
    EXPECT_TRUE(following->GetMIDIController().IsMIDIOutForInputParamsEnabled());
    EXPECT_FALSE(own->GetMIDIController().IsMIDIOutForInputParamsEnabled());
    // The core has no clock of its own: the internals' clock takes the new rate.
    defaults.SetOutputRefreshRate(25.0);
    EXPECT_EQ(following->GetOutputDataSync().GetRefreshRate(), 25.0);
    // Detaching covers the MIDI settings only: the refresh rate reaches this instance as well.
    EXPECT_EQ(own->GetOutputDataSync().GetRefreshRate(), 25.0);
}

TEST_F(AudioPluginInternalsTest, ModuleInstancesShareTheModuleConfiguration)
{
    const CPackageInfo other{"Other Maker", "Other Product", ""};
    CAudioPluginInternalsParams params;
    params.core = new CTestCoreFilter(&destroyed);
    params.packageInfo = &package;
    CAudioPluginInternals first(params, "VST3");
    // The first instance has taken the previous core, so the reused params need a new one before
    // the second is built.
    params.core = new CTestCoreFilter(&destroyed);
    params.packageInfo = &other;
    CAudioPluginInternals second(params, "SelfBuiltin");
    // The static settings are one object even though package and format differ, while the package
    // info stays with each instance.
    EXPECT_EQ(&first.GetStaticSettings(), &second.GetStaticSettings());
    EXPECT_STREQ(second.GetPackageInfo().GetProductName(), "Other Product");
}

TEST_F(AudioPluginInternalsTest, CpuMeterMeasuresOnlyWhenEnabledAndConnected)
{
    struct SCase
    {
        bool isEnabled;
        bool isConnected;
        bool isMeasured;
    };
    // Measuring needs both conditions, so each is switched off once by itself before the case with
    // both on.
    for (const SCase test :
         {SCase{false, true, false}, SCase{true, false, false}, SCase{true, true, true}})
    {
        CAudioPluginInternalsParams params;
        params.core = new CTestCoreFilter(&destroyed);
        params.packageInfo = &package;
        params.options.cpuMeterEnabled = test.isEnabled;
        CSharedAudioPluginInternals internals(params, "VST3", kSharedConfigNoCreate);
        // Set before the timing starts, so the whole block runs in the state of the case.
        internals.SetConnected(test.isConnected);
        internals.BeginProcessTiming();
        // A block of 10 ms that takes at least 2 ms of real time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        while (std::chrono::steady_clock::now() < end)
        {
        }
        // 480 samples at 48000 Hz last 10 ms, so 2 ms of work gives a load of at least 2 / 10 =
        // 0.2. A slow machine only raises the figure, which keeps the lower bound valid.
        internals.EndProcessTiming(480, 48000.0);
        EXPECT_EQ(internals.GetCpuPeak() >= 0.2, test.isMeasured)
            << test.isEnabled << test.isConnected << " peak " << internals.GetCpuPeak();
        // In the cases without measuring, the load must not rise above zero at all, a stricter
        // check than the peak's 0.2.
        EXPECT_EQ(internals.GetCpuLoad() > 0.0, test.isMeasured);
    }
}

TEST_F(AudioPluginInternalsTest, SharedInstancesShareTheConfiguration)
{
    const auto first = Make();
    const auto second = Make();
    EXPECT_EQ(&first->GetStaticSettings(), &second->GetStaticSettings());
    // Each instance counts as one use of the configuration under this key.
    EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUseCount("Internals Tests/Core"), 2);
}

} // namespace
} // namespace Mirren::Audio::Plugin
