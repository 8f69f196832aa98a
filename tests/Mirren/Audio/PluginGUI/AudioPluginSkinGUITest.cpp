// The plug-in editor on the headless desktop: made by the registered creator, connected to a
// plug-in and reconnected to another, opened in a host window in the order the VST3 view uses,
// rescaled, driven from a worker thread, and told apart a preset load from a user's change.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/CustomActionType.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUICreator.h"
#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Window.h"

#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using Testing::CSkinGUIActionTypeLog;
using Testing::CSkinGUICounter;
using Testing::CSkinGUIHostWindow;
using Testing::CSkinGUITestActionFactory;

constexpr const char* kSkinGUIHostedTypes[] = {
    "load_plugin_action",
    "PluginHost::ShowPluginMenu",
    "PluginHost::LoadPluginPreset",
    "PluginHost::ListPluginParameters",
    "PluginHost::PluginParameterPositionToString",
    "PluginHost::PluginParameterStringToPosition",
    "PluginHost::TogglePluginParamLearn",
    "PluginHost::TogglePluginParamsAssign",
};

CSkinGUIActionTypeLog* skinGUITypeLog = nullptr;

template<int Index>
AppEngine::ICustomActionFactory* MakeSkinGUITestType(Core::ICapture* capture,
                                                     Core::ICommand* changeNotification)
{
    return new CSkinGUITestActionFactory(*skinGUITypeLog, kSkinGUIHostedTypes[Index], capture,
                                         changeNotification);
}

// Registers the eight hosted-slot types with makers that log into log, and removes them.
class CSkinGUIHostedTypesScope
{
public:
    explicit CSkinGUIHostedTypesScope(CSkinGUIActionTypeLog& log)
    {
        skinGUITypeLog = &log;
        Register<0, 1, 2, 3, 4, 5, 6, 7>();
    }
    ~CSkinGUIHostedTypesScope()
    {
        for (const char* type : kSkinGUIHostedTypes)
            SetHostedSlotActionType(type, nullptr);
        skinGUITypeLog = nullptr;
    }

private:
    template<int... Indexes>
    static void Register()
    {
        (SetHostedSlotActionType(kSkinGUIHostedTypes[Indexes], &MakeSkinGUITestType<Indexes>),
         ...);
    }
};

class AudioPluginSkinGUITest : public Testing::CSkinGUIFixture
{
};

TEST_F(AudioPluginSkinGUITest, TheRegisteredCreatorMakesASkinEditor)
{
    const std::unique_ptr<ICustomPluginGUI> made(CreateAudioPluginSkinGUI());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<CAudioPluginSkinGUI*>(made.get()), nullptr);
    // The owner of an IPluginGUI deletes it through that interface as well.
    const std::unique_ptr<IPluginGUI> asEditor(CreateAudioPluginSkinGUI());
    EXPECT_NE(asEditor, nullptr);
}

TEST_F(AudioPluginSkinGUITest, AFreshEditorConnectedToNothingRegistersNothing)
{
    CSkinGUIActionTypeLog log;
    const CSkinGUIHostedTypesScope types(log);
    gui.SetConnections(nullptr);

    EXPECT_TRUE(log.events.empty());
    for (const char* type : kSkinGUIHostedTypes)
        EXPECT_EQ(FindType(type), nullptr) << type;
    EXPECT_EQ(FindType("LoadPresetFile"), nullptr);
    EXPECT_STREQ(gui.GetSkinChoice().GetSkinFilePath().c_str(), "");
    EXPECT_EQ(gui.GetNativeHandle(), Platform::kNoWindow);
}

// The types of the first plug-in are gone before those of the second come, every one of the
// nine once; the first plug-in's model no longer reaches the skin.
TEST_F(AudioPluginSkinGUITest, ReconnectingWithdrawsEverythingOfTheFirstPlugin)
{
    CSkinGUIActionTypeLog log;
    const CSkinGUIHostedTypesScope types(log);
    gui.SetConnections(&plugin->connections);
    ASSERT_EQ(log.made, 8);
    ASSERT_NE(FindType("LoadPresetFile"), nullptr);
    EXPECT_STREQ(gui.GetSkinChoice().GetSkinFilePath().c_str(), plugin->paths.defaultSkin.c_str());

    auto second = MakePlugin("second");
    log.events.clear();
    gui.SetConnections(&second->connections);

    ASSERT_EQ(log.events.size(), 16U);
    for (std::size_t index = 0; index < 8; ++index)
    {
        EXPECT_EQ(log.events[index].rfind("deleted ", 0), 0U) << log.events[index];
        EXPECT_EQ(log.events[index + 8].rfind("made ", 0), 0U) << log.events[index + 8];
    }
    for (const char* type : kSkinGUIHostedTypes)
    {
        AppEngine::CCustomActionType* const found = FindType(type);
        ASSERT_NE(found, nullptr) << type;
        auto* const factory = dynamic_cast<CSkinGUITestActionFactory*>(found->GetFactory());
        ASSERT_NE(factory, nullptr) << type;
        EXPECT_GT(factory->number, 8) << type;
        EXPECT_EQ(factory->capture, &gui.GetGUISkinWidget().GetSkinData());
        EXPECT_EQ(factory->changeNotification, &gui.GetChangeNotificationCommand());
        // Registered once: a second registration of the name is refused.
        EXPECT_FALSE(gui.RegisterCustomActionFactory(type, nullptr, false)) << type;
    }
    EXPECT_FALSE(gui.RegisterCustomActionFactory("LoadPresetFile", nullptr, false));
    EXPECT_STREQ(gui.GetSkinChoice().GetSkinFilePath().c_str(), second->paths.defaultSkin.c_str());

    const int32_t counted = gui.GetGUISkinWidget().GetChangeCount();
    plugin->model.otherChanges.Notify();
    EXPECT_EQ(gui.GetGUISkinWidget().GetChangeCount(), counted);
    second->model.otherChanges.Notify();
    EXPECT_EQ(gui.GetGUISkinWidget().GetChangeCount(), counted + 1);

    // Without presets manager there is no preset file action.
    second->connections.presetsManager = nullptr;
    gui.SetConnections(&second->connections);
    EXPECT_EQ(FindType("LoadPresetFile"), nullptr);
    gui.SetConnections(nullptr);
}

// The view's order: a size asked before attaching opens the editor in a hidden window of the
// view's own; the attach moves it into the host's window and shows it; removal closes it. The
// skin is built once, and each build asks for one resize.
TEST_F(AudioPluginSkinGUITest, TheVST3ViewsCallingOrderBuildsTheSkinOnce)
{
    gui.SetConnections(&plugin->connections);
    EXPECT_FALSE(gui.Open(Platform::kNoWindow));
    EXPECT_EQ(gui.GetNativeHandle(), Platform::kNoWindow);

    CSkinGUIHostWindow hidden;
    ASSERT_TRUE(hidden.Create(Platform::kNoWindow));
    ASSERT_EQ(gui.GetNativeHandle(), Platform::kNoWindow);
    ASSERT_TRUE(gui.Open(hidden.GetNativeHandle()));
    Platform::Headless::Pump();
    const Platform::WindowHandle editor = gui.GetNativeHandle();
    ASSERT_NE(editor, Platform::kNoWindow);
    EXPECT_EQ(GUI::GetParentOfChild(editor), hidden.GetNativeHandle());
    EXPECT_EQ(resizes.count, 1);
    EXPECT_TRUE(gui.GetGUISkinWidget().IsLoaded(plugin->paths.defaultSkin.c_str(), 1.0));
    EXPECT_EQ(plugin->history.updates, 1);
    // Bound to what the skin names of the plug-in, and to nothing else.
    ASSERT_NE(FindParam("dsp.input1"), nullptr);
    EXPECT_EQ(FindParam("dsp.input2"), nullptr);
    ASSERT_NE(FindParam("gain"), nullptr);

    ASSERT_TRUE(gui.Open(host.GetNativeHandle()));
    gui.SetVisible(true);
    Platform::Headless::Pump();
    EXPECT_EQ(gui.GetNativeHandle(), editor);
    EXPECT_EQ(GUI::GetParentOfChild(editor), host.GetNativeHandle());
    EXPECT_EQ(resizes.count, 1);
    EXPECT_TRUE(Platform::IsWindowVisible(editor));
    const Core::C2DRectangle area = gui.GetWindowRectangle();
    EXPECT_EQ(area.width, 120);
    EXPECT_EQ(area.height, 80);

    gui.Close();
    EXPECT_EQ(gui.GetNativeHandle(), Platform::kNoWindow);
    EXPECT_EQ(gui.GetWindowRectangle().width, 0);
    // The skin stays loaded for the next opening.
    EXPECT_TRUE(gui.GetGUISkinWidget().IsLoaded(plugin->paths.defaultSkin.c_str(), 1.0));
    EXPECT_TRUE(boxes.empty());
    hidden.Destroy();
}

TEST_F(AudioPluginSkinGUITest, ScaleChangesReloadOnceOnTheGUIThread)
{
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    ASSERT_EQ(resizes.count, 1);

    EXPECT_TRUE(gui.SetScaleFactor(1.0));
    Platform::Headless::Pump();
    EXPECT_EQ(resizes.count, 1);
    EXPECT_FALSE(gui.GetSkinChoice().IsReloadPending());

    EXPECT_TRUE(gui.SetScaleFactor(1.5));
    EXPECT_TRUE(gui.SetScaleFactor(2.0));
    EXPECT_TRUE(gui.GetSkinChoice().IsReloadPending());
    EXPECT_TRUE(gui.GetGUISkinWidget().IsLoaded(plugin->paths.defaultSkin.c_str(), 1.0));
    Platform::Headless::Pump();
    EXPECT_EQ(resizes.count, 2);
    EXPECT_TRUE(gui.GetGUISkinWidget().IsLoaded(plugin->paths.defaultSkin.c_str(), 2.0));
    EXPECT_FALSE(gui.GetSkinChoice().IsReloadPending());

    // A reload still waiting when the window closes is dropped with it.
    EXPECT_TRUE(gui.SetScaleFactor(1.0));
    gui.Close();
    EXPECT_FALSE(gui.GetSkinChoice().IsReloadPending());
    Platform::Headless::Pump();
    EXPECT_TRUE(gui.GetGUISkinWidget().IsLoaded(plugin->paths.defaultSkin.c_str(), 2.0));
    EXPECT_TRUE(boxes.empty());
}

// Calls from another thread while the window exists return at once; their work runs on the
// GUI thread, in the order of the calls.
TEST_F(AudioPluginSkinGUITest, WorkerCallsActLaterOnTheGUIThreadInCallOrder)
{
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    AppEngine::ISkinModel::Param* const gain = FindParam("gain");
    ASSERT_NE(gain, nullptr);
    gain->SetValue(7.0);
    Serialization::CMemDataObject saved;
    ASSERT_TRUE(gui.Serialize(saved));
    gain->SetValue(2.0);

    std::thread worker([this, &saved] {
        gui.DeactivateModel();
        EXPECT_TRUE(gui.DeSerialize(saved));
        gui.ReactivateModel();
    });
    worker.join();
    EXPECT_TRUE(Model().IsEnabled());
    EXPECT_EQ(gain->GetValue(), 2.0);

    Platform::Headless::Pump();
    EXPECT_EQ(gain->GetValue(), 7.0);
    // Reactivated after the deactivation: the model is on again.
    EXPECT_TRUE(Model().IsEnabled());

    std::thread second([this] { gui.DeactivateModel(); });
    second.join();
    EXPECT_TRUE(Model().IsEnabled());
    Platform::Headless::Pump();
    EXPECT_FALSE(Model().IsEnabled());
    gui.ReactivateModel();
    EXPECT_TRUE(Model().IsEnabled());
}

// A preset loaded through the editor is not a user's change, whatever it changed; the first
// change of the user's own marks the preset modified, once.
TEST_F(AudioPluginSkinGUITest, APresetLoadIsNotAUsersChange)
{
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    AppEngine::ISkinModel::Param* const gain = FindParam("gain");
    ASSERT_NE(gain, nullptr);
    CSkinGUICounter modified;
    gui.GetModifiedEvent().AddListener(modified);
    CSkinGUICounter changed;
    gui.GetGUIChangedEvent()->AddListener(changed);
    plugin->presets.onLoad = [gain] { gain->SetValue(4.0); };

    EXPECT_TRUE(gui.LoadPresetFile("/presets/a.preset", "Preset"));
    Platform::Headless::Pump();
    EXPECT_EQ(plugin->presets.loads, std::vector<std::string>{"/presets/a.preset|Preset"});
    EXPECT_FALSE(gui.IsPresetModified());
    EXPECT_EQ(modified.count, 0);
    EXPECT_GT(changed.count, 0);

    AppEngine::CGUISkinData& skin = gui.GetGUISkinWidget().GetSkinData();
    for (const double value : {5.0, 6.0})
    {
        skin.BeginCapture();
        gain->SetValue(value);
        skin.EndCapture();
        Platform::Headless::Pump();
    }
    EXPECT_TRUE(gui.IsPresetModified());
    EXPECT_EQ(modified.count, 1);

    // The next load starts clean again.
    EXPECT_TRUE(gui.LoadPresetFile("/presets/b.preset", nullptr));
    EXPECT_FALSE(gui.IsPresetModified());
    EXPECT_EQ(modified.count, 2);
    gui.GetGUIChangedEvent()->RemoveListener(changed);
    gui.GetModifiedEvent().RemoveListener(modified);
}

TEST_F(AudioPluginSkinGUITest, APresetLoadWithoutPresetsManagerDoesNothing)
{
    plugin->connections.presetsManager = nullptr;
    gui.SetConnections(&plugin->connections);
    EXPECT_FALSE(gui.LoadPresetFile("/presets/a.preset", "Preset"));
    EXPECT_TRUE(plugin->presets.loads.empty());
}

} // namespace
} // namespace Mirren::Audio::Plugin
