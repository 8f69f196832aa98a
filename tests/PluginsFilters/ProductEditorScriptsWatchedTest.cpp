// The product's editor on the headless desktop running a skin's scripts, while blocks run on an
// audio thread of their own: every 10 ms a timer's trigger script moves strip 1's gain through
// the plug-in's own parameter and a canvas paints the count of its runs. Under the real-time
// watch (its own test command runs this strict) every block is a watched span: the script
// engines' threads (the run-time limit's watchdog), their memory and the JIT's code pages take
// nothing from the audio thread. Without the watch the scripts' moves still reach the processor.
#include "tests/Support/RealTimeWatchTestSupport.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/PluginGUI.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/TimerSerializer.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"

#include "ProductEditorTestSupport.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace PluginsFilters
{
namespace
{

namespace Plugin = Mirren::Audio::Plugin;

constexpr int kWatchedBlock = 64;
constexpr double kWatchedRate = 48000.0;
// The trigger's runs while blocks play, about a second of the editor's time: odd, so that the
// gain ends away from its default.
constexpr int kScriptRuns = 101;
constexpr const char* kMovedParam = "IN1 Gain";

// The skin: a timer of one grid step whose trigger counts its runs and sets the gain parameter
// (index gainIndex among the plug-in's inputs) to 0.5 on odd runs and 1 on even ones, and a canvas
// that paints with the count.
std::string MovingSkin(int gainIndex)
{
    const std::string gain = "dsp.input" + std::to_string(gainIndex);
    return "<SKIN width='60' height='20' background_color='#000000'><MODEL>"
           "<PARAM id='runs' max='1000000'/>"
           "<TIMER id='tick' refresh_time_ms='" +
           std::to_string(Mirren::System::CTimerSerializer::kGridMs) +
           "'/><SCRIPT script='void step() { runs += 1; " + gain +
           " = int(runs) % 2 == 0 ? 1.0 : 0.5; }' requires='runs;" + gain +
           "'/><ACTION_TRIGGER event_id='tick.elapsed' script='step();'/></MODEL>"
           "<CANVAS width='60' height='20' requires='runs'"
           " render_script='Mn::Graphics::Context@ c = Mn::Graphics::GetCurrentContext();"
           " double shade = int(runs) % 2; c.source.SetRGB(0, 0, shade);"
           " c.path.Rectangle(0, 0, 60, 20); c.FillPath(); c.path.Clear();'/></SKIN>";
}

// The index of the entry of list whose description, as describe gives it, is named name; -1
// when there is none.
template<class List, class Describe>
int FindParam(const List& list, Describe describe, const char* name)
{
    for (int index = 0; index < list.GetCount(); ++index)
    {
        if (std::string(describe(list.GetAt(index)).GetName()) == name)
            return index;
    }
    return -1;
}

// The host's window, as the view opens the editor in.
Platform::WindowHandle MakeWatchedHostWindow()
{
    Platform::CWindowClass holder;
    holder.procedure = &Platform::DefWindowProc;
    holder.module = Platform::GetThisModule();
    holder.name = "::_Corvex_WatchedEditorHost_";
    static_cast<void>(Platform::RegisterClass(holder));
    return Platform::CreateWindowEx(
        0, holder.name, "", Platform::Style::Popup | Platform::Style::Visible, 0, 0, 200, 100,
        Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr);
}

class ProductEditorScriptsWatchedTest : public ::testing::Test
{
protected:
    ProductEditorScriptsWatchedTest() : config(home / "data", home / "user")
    {
        Platform::Headless::Reset();
    }
    ~ProductEditorScriptsWatchedTest() override
    {
        if (gui != nullptr)
            gui->Close();
        plugin.reset();
        if (host != Platform::kNoWindow)
            Platform::DestroyWindow(host);
        Platform::Headless::Reset();
    }

    // The product over its mixer with the skin editor; its default skin is read when the editor
    // opens.
    void MakePlugin()
    {
        const Plugin::CAudioPluginInternalsParams params = Testing::MakeProductEditorParams();
        ASSERT_NE(params.gui, nullptr);
        plugin = std::make_unique<Plugin::CAudioPluginFromCore>(
            new Plugin::CAudioPluginInternalsBase(params, config, "VST3"), true);
        gui = plugin->GetInternals().GetGUI();
        editor = dynamic_cast<Plugin::CAudioPluginSkinGUI*>(gui);
        ASSERT_NE(editor, nullptr);
    }

    // Writes skin as the default skin and opens the editor in a host's window, as a view does.
    void OpenEditor(const std::string& skin)
    {
        std::filesystem::create_directories(home / "data/Skins");
        std::ofstream(home / "data/Skins/default.xml") << skin;
        host = MakeWatchedHostWindow();
        ASSERT_TRUE(gui->Open(host));
        gui->SetVisible(true);
        Platform::Headless::Pump();
    }

    Plugin::Testing::CPluginTestHome home;
    Plugin::TAudioPluginConfig<Plugin::Testing::CTestFilePaths> config;
    std::unique_ptr<Plugin::CAudioPluginFromCore> plugin;
    Plugin::IPluginGUI* gui = nullptr;
    Plugin::CAudioPluginSkinGUI* editor = nullptr;
    Platform::WindowHandle host = Platform::kNoWindow;
};

TEST_F(ProductEditorScriptsWatchedTest, ScriptsMovingAParameterLeaveTheBlocksAlone)
{
    ASSERT_NO_FATAL_FAILURE(MakePlugin());
    const int gainIndex = FindParam(
        plugin->GetInternals().GetInputParamsInfo(),
        [](const auto& info) -> const auto& { return info; }, kMovedParam);
    ASSERT_GE(gainIndex, 0);
    Plugin::IAudioProcessor& processor = *plugin->GetAudioProcessor();
    const int processorGain = FindParam(
        *processor.GetParameters(),
        [](const auto& param) -> const auto& { return param.GetInfo(); }, kMovedParam);
    ASSERT_GE(processorGain, 0);
    Mirren::Audio::DSP::CFilterInitConfig setup;
    setup.applyDefaults = true;
    setup.maxBlockSize = kWatchedBlock;
    plugin->InitializeProcessing(kWatchedRate, setup);
    Mirren::Testing::CPluginBlockStreams streams(*plugin, kWatchedBlock);
    ASSERT_NO_FATAL_FAILURE(OpenEditor(MovingSkin(gainIndex)));

    const bool isWatched = Mirren::Testing::IsRealTimeWatchLoaded();
    if (isWatched)
        Corvex::RTWatch::Reset();
    std::atomic<bool> isPlaying{true};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            while (isPlaying.load())
            {
                {
                    const Corvex::RTWatch::CWatchedSpan span;
                    processor.Process(streams.context);
                }
                blocks.fetch_add(1);
                blocks.notify_one();
            }
        });
    // The editor's time, one grid step of its timers at a time, each after a further block, so
    // that the scripts run while the blocks play.
    for (int run = 0; run < kScriptRuns; ++run)
    {
        blocks.wait(blocks.load());
        Platform::Headless::AdvanceClock(Mirren::System::CTimerSerializer::kGridMs);
        Platform::Headless::Pump();
    }
    isPlaying.store(false);
    audio.join();

    // Every grid step ran the trigger once; the last run's gain reached the processor.
    EXPECT_GT(blocks.load(), 0);
    const auto* const runs =
        editor->GetGUISkinWidget()
            .GetSkinData()
            .GetSkinModel()
            ->GetObjects()
            .GetTypedObject<Mirren::AppEngine::ISkinModel::Param>("runs", false);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(runs->GetValue(), kScriptRuns);
    EXPECT_EQ(processor.GetParameters()->GetAt(processorGain).GetValue(), 0.5);
    if (isWatched)
        Mirren::Testing::ExpectNothingRecorded();
}

} // namespace
} // namespace PluginsFilters
