// The main road: a plug-in built over a test core with its editor from the registered creator;
// the format adapter's connection hands the editor the plug-in's objects, the editor opens in the
// host's window on the headless desktop and shows the data folder's default skin, bound both
// ways to the plug-in's parameter, and its state travels inside the plug-in's state.
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioPluginConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUICreator.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"
#include "tests/Mirren/Audio/Plugin/TestCoreFilter.h"
#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace Mirren::Audio::Plugin
{
namespace
{

// The skin's own "level" drives the plug-in's first parameter, as the host sees it (0 to 1).
constexpr char kRoadSkin[] =
    "<SKIN width='100' height='60'><MODEL><PARAM id='level' max='1' persistent='true'/>"
    "<PARAM_LINK from='level' to='dsp.input0'/></MODEL></SKIN>";

class AudioPluginSkinGUIRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        Platform::Headless::Reset();
        Platform::Headless::SetUnscriptedReporter(
            [](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
        const std::string skin = home / "data/Skins/default.xml";
        std::filesystem::create_directories(std::filesystem::path(skin).parent_path());
        std::ofstream(skin) << kRoadSkin;
        config = std::make_unique<TAudioPluginConfig<Testing::CTestFilePaths>>(home / "data",
                                                                               home / "user");
        CAudioPluginInternalsParams params;
        params.core = new Testing::CTestCoreFilter();
        params.gui = CreateAudioPluginSkinGUI();
        internals = std::make_unique<CAudioPluginInternalsBase>(params, *config, "VST3");
        inputs = std::make_unique<Testing::CInputValues>(internals->GetInputParamsInfo());
        outputs = std::make_unique<Testing::COutputValues>(internals->GetOutputParamsInfo());
        internals->ConnectPluginObjects(inputs.get(), outputs.get(), nullptr, nullptr);
        editor = dynamic_cast<CAudioPluginSkinGUI*>(internals->GetGUI());
        ASSERT_NE(editor, nullptr);
        host.SetSize({300, 200});
        ASSERT_TRUE(host.Create(Platform::kNoWindow));
    }
    void TearDown() override
    {
        if (internals != nullptr)
            internals->TearDown();
        internals.reset();
        host.Destroy();
        Platform::Headless::Reset();
    }

    AppEngine::ISkinModel::Param* FindParam(const char* id)
    {
        return editor->GetGUISkinWidget()
            .GetSkinData()
            .GetSkinModel()
            ->GetObjects()
            .GetTypedObject<AppEngine::ISkinModel::Param>(id, false);
    }
    // Time enough for the skin's timers to pass values on.
    static void LetTimersRun()
    {
        for (int tick = 0; tick < 4; ++tick)
        {
            Platform::Headless::AdvanceClock(60);
            Platform::Headless::Pump();
        }
    }

    Testing::CPluginTestHome home;
    std::unique_ptr<TAudioPluginConfig<Testing::CTestFilePaths>> config;
    std::unique_ptr<CAudioPluginInternalsBase> internals;
    std::unique_ptr<Testing::CInputValues> inputs;
    std::unique_ptr<Testing::COutputValues> outputs;
    Testing::CSkinGUIHostWindow host;
    CAudioPluginSkinGUI* editor = nullptr;
};

TEST_F(AudioPluginSkinGUIRoadTest, TheEditorShowsTheDefaultSkinBoundToThePlugin)
{
    const CGUIConnections& connections = editor->GetConnections();
    EXPECT_NE(connections.GetPresetsManager(), nullptr);
    EXPECT_NE(connections.GetHistoryManager(), nullptr);
    EXPECT_NE(connections.GetMIDIController(), nullptr);
    EXPECT_NE(connections.GetDefaultSettings(), nullptr);

    ASSERT_TRUE(editor->Open(host.GetNativeHandle()));
    editor->SetVisible(true);
    Platform::Headless::Pump();
    ASSERT_NE(editor->GetNativeHandle(), Platform::kNoWindow);
    const std::string skin = home / "data/Skins/default.xml";
    EXPECT_TRUE(editor->GetGUISkinWidget().IsLoaded(skin.c_str(), 1.0));
    AppEngine::ISkinModel::Param* const level = FindParam("level");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(FindParam("dsp.input0"), nullptr);
    EXPECT_EQ(FindParam("dsp.input1"), nullptr);

    // The user turns the skin's control: the plug-in's parameter follows.
    AppEngine::CGUISkinData& skinData = editor->GetGUISkinWidget().GetSkinData();
    skinData.BeginCapture();
    level->SetValue(0.75);
    skinData.EndCapture();
    LetTimersRun();
    EXPECT_DOUBLE_EQ(inputs->Param(0).GetValue(), 0.75);
    EXPECT_TRUE(editor->IsPresetModified());

    // The host moves the parameter: the skin shows it.
    inputs->Param(0).SetValue(0.5);
    LetTimersRun();
    EXPECT_DOUBLE_EQ(FindParam("dsp.input0")->GetValue(), 0.5);
}

// The editor's zoom and its skin's values are part of the plug-in's state.
TEST_F(AudioPluginSkinGUIRoadTest, TheEditorsStateTravelsInThePluginsState)
{
    ASSERT_TRUE(editor->Open(host.GetNativeHandle()));
    Platform::Headless::Pump();
    const std::string skin = home / "data/Skins/default.xml";
    editor->GetSkinChoice().SetZoomPercent(150.0);
    Platform::Headless::Pump();
    ASSERT_TRUE(editor->GetGUISkinWidget().IsLoaded(skin.c_str(), 1.5));
    AppEngine::ISkinModel::Param* level = FindParam("level");
    ASSERT_NE(level, nullptr);
    level->SetValue(0.25);
    Serialization::CXmlDataObject state("State");
    ASSERT_TRUE(internals->Serialize(state));

    editor->GetSkinChoice().SetZoomPercent(100.0);
    Platform::Headless::Pump();
    level = FindParam("level");
    ASSERT_NE(level, nullptr);
    level->SetValue(1.75);
    ASSERT_TRUE(internals->DeSerialize(state));
    Platform::Headless::Pump();
    EXPECT_TRUE(editor->GetGUISkinWidget().IsLoaded(skin.c_str(), 1.5));
    level = FindParam("level");
    ASSERT_NE(level, nullptr);
    EXPECT_DOUBLE_EQ(level->GetValue(), 0.25);
}

} // namespace
} // namespace Mirren::Audio::Plugin
