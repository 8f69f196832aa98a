// The plug-in model inside the plug-in internals: made through the registered factory, loaded
// when the format adapter connects, its changes reaching the internals' state-changed event,
// its instance model saved and restored inside the plug-in state, and let go by the teardown.
#include "Mirren/Audio/PluginGUI/AudioPluginModel.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioPluginConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginFilePathsBase.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Serialization/EmptyDataObject.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"
#include "tests/Mirren/Audio/Plugin/TestCoreFilter.h"
#include "tests/Mirren/Audio/PluginGUI/PluginModelTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

namespace Mirren::Audio::Plugin::Testing
{
namespace
{

// A plug-in's folders: the data folder given (a fixture), preferences and user folders in the
// test's home.
class CModelFilePaths final : public CAudioPluginFilePathsBase
{
public:
    CModelFilePaths(const std::string& data, const std::string& preferences)
    {
        SetDataFolder(Core::CCharString(data.c_str()));
        SetPreferencesFolder(Core::CCharString(preferences.c_str()));
        SetUserFolder(Core::CCharString((preferences + "/user").c_str()), true);
        SetUniqueName("Halvern Audio", "Model Tests", "Core");
    }
};

// One plug-in instance over the test core, connected as a format adapter connects it.
class CModelPlugin
{
public:
    CModelPlugin(const std::string& data, const std::string& preferences)
        : config(data, preferences)
    {
        CAudioPluginInternalsParams params;
        params.core = new CTestCoreFilter();
        internals = std::make_unique<CAudioPluginInternalsBase>(params, config, "VST3");
        inputs = std::make_unique<CInputValues>(internals->GetInputParamsInfo());
        outputs = std::make_unique<COutputValues>(internals->GetOutputParamsInfo());
    }
    ~CModelPlugin() { internals->TearDown(); }

    void Connect() { internals->ConnectPluginObjects(inputs.get(), outputs.get(), nullptr, nullptr); }
    [[nodiscard]] IAudioPluginModel& Model() { return *internals->GetPluginModel(); }

    TAudioPluginConfig<CModelFilePaths> config;
    std::unique_ptr<CAudioPluginInternalsBase> internals;
    std::unique_ptr<CInputValues> inputs;
    std::unique_ptr<COutputValues> outputs;
};

class AudioPluginInternalsModelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }

    std::unique_ptr<CModelPlugin> MakeConnected(const char* fixture = "two")
    {
        auto plugin = std::make_unique<CModelPlugin>(PluginModelFixture(fixture), home / "prefs");
        plugin->Connect();
        return plugin;
    }

    CPluginTestHome home;
    CModelThread thread;
};

TEST_F(AudioPluginInternalsModelTest, ThePluginModelIsRegisteredInThisExecutable)
{
    EXPECT_NE(GetAudioPluginModelFactory(), nullptr);
}

TEST_F(AudioPluginInternalsModelTest, ConnectingLoadsTheModelsAndTheRecordAnswersThem)
{
    CModelPlugin plugin(PluginModelFixture("two"), home / "prefs");
    ASSERT_NE(plugin.internals->GetPluginModel(), nullptr);
    EXPECT_EQ(plugin.internals->GetStateModel(), plugin.internals->GetPluginModel());
    EXPECT_EQ(plugin.Model().GetModel(), nullptr);

    plugin.Connect();
    EXPECT_EQ(plugin.internals->GetGUIConnections().GetPluginModel(), &plugin.Model());
    EXPECT_NE(plugin.Model().GetModel(), nullptr);
    EXPECT_NE(plugin.Model().GetSharedModel(), nullptr);
    EXPECT_NE(plugin.Model().GetGlobalModel(), nullptr);

    plugin.internals->TearDown();
    EXPECT_EQ(plugin.Model().GetModel(), nullptr);
    EXPECT_EQ(plugin.Model().GetSharedModel(), nullptr);
    EXPECT_EQ(plugin.Model().GetGlobalModel(), nullptr);
    Core::CCharString path;
    dynamic_cast<CAudioPluginModel&>(plugin.Model()).GetModelPath(path);
    EXPECT_STREQ(path.c_str(), "");
}

TEST_F(AudioPluginInternalsModelTest, AnInstanceModelChangeFiresTheStateChangedEventOnce)
{
    auto plugin = MakeConnected();
    CCountingListener changes;
    plugin->internals->GetStateChangedEvent().AddListener(changes);
    ASSERT_TRUE(thread.SetValue(plugin->Model().GetModel(), "p", 0.5));
    EXPECT_EQ(changes.count, 1);
    plugin->internals->GetStateChangedEvent().RemoveListener(changes);
}

TEST_F(AudioPluginInternalsModelTest, TheInstanceModelTravelsInThePluginStatesModelEntry)
{
    auto plugin = MakeConnected();
    ASSERT_TRUE(thread.SetValue(plugin->Model().GetModel(), "p", 0.5));
    Serialization::CXmlDataObject state("State");
    ASSERT_TRUE(plugin->internals->Serialize(state));
    char* text = nullptr;
    state.ToText(text);
    const std::string written = text;
    delete[] text;
    EXPECT_NE(written.find("<model><model><state"), std::string::npos) << written;

    CCountingListener enabledChanges;
    plugin->Model().GetEnabledChangedEvent().AddListener(enabledChanges);
    ASSERT_TRUE(thread.SetValue(plugin->Model().GetModel(), "p", 0.9));
    EXPECT_TRUE(plugin->internals->DeSerialize(state));
    EXPECT_EQ(thread.GetValue(plugin->Model().GetModel(), "p"), 0.5);
    // Disabled while the reader ran, enabled again after it.
    EXPECT_EQ(enabledChanges.count, 2);
    EXPECT_TRUE(plugin->Model().IsEnabled());
    plugin->Model().GetEnabledChangedEvent().RemoveListener(enabledChanges);

    Serialization::CEmptyDataObject incremental(nullptr, true);
    EXPECT_TRUE(plugin->internals->DeSerialize(incremental));
    EXPECT_EQ(thread.GetValue(plugin->Model().GetModel(), "p"), 0.5);
    Serialization::CXmlDataObject complete("State");
    EXPECT_TRUE(plugin->internals->DeSerialize(complete));
    EXPECT_EQ(thread.GetValue(plugin->Model().GetModel(), "p"), 0.25);
}

TEST_F(AudioPluginInternalsModelTest, AStateCaptureOnTheModelThreadCompletes)
{
    auto plugin = MakeConnected();
    Serialization::CXmlDataObject state("State");
    bool isWritten = false;
    thread.Run([&] { isWritten = plugin->internals->Serialize(state); });
    EXPECT_TRUE(isWritten);
}

// Changes the instance model's "p" at every tick, as a model timer does, on the model thread.
class CTogglingTimer final : public Core::ICommand
{
public:
    explicit CTogglingTimer(AppEngine::ISkinModel& model) : model(model) {}
    void Execute() override
    {
        auto* param = model.GetObjects().GetTypedObject<AppEngine::ISkinModel::Param>("p", false);
        if (param == nullptr)
            return;
        isHigh = !isHigh;
        param->SetValue(isHigh ? 0.75 : 0.5);
        ++ticks;
    }
    std::atomic<int> ticks{0};

private:
    AppEngine::ISkinModel& model;
    bool isHigh = false;
};

// Run in a child that an alarm ends on a deadlock.
TEST_F(AudioPluginInternalsModelTest, AStateLoadWhileAModelTimerChangesAValueEnds)
{
    // A deadlock cannot be undone in-process: the child is ended by an alarm and the test fails.
    constexpr unsigned kDeadlockAlarmSeconds = 30;
    constexpr int kLoads = 200;
    constexpr int kTimerPeriodMs = 1;
    // The state reader waits for the model thread while that thread's timer changes the model
    // and notifies the internals: both must keep going.
    const auto loadStates = [this]() -> int {
        auto plugin = MakeConnected();
        if (plugin->Model().GetModel() == nullptr)
            return 2;
        Serialization::CXmlDataObject state("State");
        if (!plugin->internals->Serialize(state))
            return 3;
        CTogglingTimer timer(*plugin->Model().GetModel());
        thread.Loop().AddTimer(kTimerPeriodMs, &timer);
        for (int load = 0; load < kLoads; ++load)
            static_cast<void>(plugin->internals->DeSerialize(state));
        thread.Loop().RemoveTimer(&timer, false);
        return timer.ticks.load() > 0 ? 0 : 4;
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(kDeadlockAlarmSeconds);
            std::_Exit(loadStates());
        },
        testing::ExitedWithCode(EXIT_SUCCESS), "");
}

TEST_F(AudioPluginInternalsModelTest, WithoutUsableModelFilesThePluginKeepsItsState)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlockSamples = 64;
    for (const char* fixture : {"parse-error", "wrong-root", "no-such-folder"})
    {
        SCOPED_TRACE(fixture);
        auto plugin = MakeConnected(fixture);
        EXPECT_EQ(plugin->Model().GetModel(), nullptr);
        Serialization::CXmlDataObject state("State");
        EXPECT_TRUE(plugin->internals->Serialize(state));
        EXPECT_TRUE(plugin->internals->DeSerialize(state));
        // The processing set-up and a block go on as without a model.
        DSP::CFilterInitConfig setup;
        setup.maxBlockSize = kBlockSamples;
        plugin->internals->InitializeProcessing(kRate, setup);
        ASSERT_TRUE(plugin->internals->BeginProcessBlock());
        static_cast<void>(plugin->internals->PrepareInputs(kBlockSamples));
        plugin->internals->EndProcessBlock(kBlockSamples);
        EXPECT_EQ(plugin->internals->GetSkippedBlocksCount(), 0);
    }
}

} // namespace
} // namespace Mirren::Audio::Plugin::Testing
