// The load-preset action over a VST3 slot holding our test module: a hosted VST3 plug-in has no
// presets manager of the framework's, so running the action and syncing the path do nothing.
#include "Mirren/Audio/PluginHost/LoadPluginPresetAction.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginPropertyValue.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/RecordedBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace Mirren::Audio::VST3Host::Testing
{
namespace
{

// The plug-in loads and has parameters, so the action has a real target; what it lacks is a
// presets manager. Parameter, path and command queue are each compared with their state before the
// run.
TEST(VST3PresetActionTest, AVST3SlotOfOurTestModuleLoadsNothing)
{
    PluginHost::SlotTesting::CSlotSkin skin;
    // The process ID keeps test processes running at the same time from sharing the file.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("corvex-vst3-preset-action-" + std::to_string(::getpid()) +
                               ".preset"))
                                 .string();
    std::ofstream(file) << "<Preset/>";
    auto* const path = skin.AddString("path", file.c_str());
    CVST3PluginPropertyValue value;
    ASSERT_TRUE(value.LoadPluginFromPath(CORVEX_TEST_VST3_BUNDLE,
                                         FindFirstAudioClass(CORVEX_TEST_VST3_BUNDLE)));
    const std::shared_ptr<Plugin::IAudioPlugin> plugin = value.GetPluginReference();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetPresetsManager(), nullptr);
    Plugin::IAudioProcessor* const processor = plugin->GetAudioProcessor();
    ASSERT_GT(processor->GetParameters()->GetCount(), 0);
    processor->SetInputParamValue(0, 0.3);
    // Read back instead of assuming 0.3, so the later comparison holds whatever the plug-in makes
    // of the value.
    const double before = processor->GetParameters()->GetAt(0).GetValue();
    skin.SetSlot(value);

    Containers::CNamedAttributes named;
    named.SetValue("plugin_property_id", "slot");
    named.SetValue("preset_path_string_id", "path");
    // Asks the action to write the current preset's path into the string; with none to name, the
    // string has to keep the file given above.
    named.SetValue("sync_path", "1");
    PluginHost::CLoadPluginPresetAction action(named);
    PluginHost::SlotTesting::CSlotConnector connector(skin.model, skin.invoker, nullptr);
    ASSERT_TRUE(action.Bind(&connector));
    EXPECT_EQ(std::string(path->GetValue()), file) << "no current preset to sync from";

    action.Execute();
    EXPECT_DOUBLE_EQ(processor->GetParameters()->GetAt(0).GetValue(), before);
    EXPECT_EQ(std::string(path->GetValue()), file);
    EXPECT_EQ(skin.invoker.GetQueuedCount(), 0u);
    // The connector is declared after the action and so destroyed first; the action has to let go
    // of it while it still exists.
    action.Unbind();
    std::filesystem::remove(file);
}

} // namespace
} // namespace Mirren::Audio::VST3Host::Testing
