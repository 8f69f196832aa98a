// The current preset as the editor's skins see it: its name and paths, and the enabled state of
// "SaveCurrentPreset", follow the presets manager on the timer tick after it reports a change.
#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"

#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Platform/Headless/Desktop.h"

#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"
#include "tests/Mirren/DataModel/SkinModelDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Mirren::Audio::Plugin
{
namespace
{

// Drives a skin GUI on a doubled plug-in: the test alters the presets double, notifies, lets a
// timer tick pass and reads the skin model's objects. The two preset folders set here are what the
// relative path is worked out against.
class PluginSkinEditorPresetValuesTest : public Testing::CSkinGUIFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, since the folders below are built from the plug-in's data path as
        // it stands afterwards.
        CSkinGUIFixture::SetUp();
        plugin->paths.presets = plugin->paths.data + "/Presets";
        // The user folder is a sibling of the data folder, not inside it: data at "/x/data" gives
        // "/x/user/Presets". A user preset thus never lies under the factory folder
        // "/x/data/Presets".
        plugin->paths.userPresets =
            (std::filesystem::path(plugin->paths.data).parent_path() / "user" / "Presets").string();
    }
    // The presets manager's current preset changed: the editor reads it on the next tick.
    void ChangePreset(const std::string& name, const std::string& path)
    {
        plugin->presets.name = name;
        plugin->presets.path = path;
        // Notified only after both fields are set, so a listener that reads at once could not see
        // a new name with an old path.
        plugin->presets.changed.Notify();
    }
    static void Tick()
    {
        // The clock moves before the pump, so that the timer is already due when the pending work
        // is run.
        Platform::Headless::AdvanceClock(250);
        Platform::Headless::Pump();
    }
};

TEST_F(PluginSkinEditorPresetValuesTest, TheCurrentPresetValuesFollowThePresetsManager)
{
    const std::string user = plugin->paths.userPresets + "/Mine.preset";
    const std::string factory = plugin->paths.presets + "/Warm.preset";
    // Set before the connection and the opening, so the first row of the table is met without any
    // notification.
    plugin->presets.name = "Mine";
    plugin->presets.path = user;
    gui.SetConnections(&plugin->connections);
    ASSERT_TRUE(OpenInHost());
    const DataModel::Testing::CExposureDouble exposure(
        {"current_preset.name", "current_preset.path", "current_preset.absolute_path",
         "SaveCurrentPreset", "SaveCurrentPreset.enabled"});
    gui.GetEditorActions()->PublishValues(Model(), exposure);
    gui.GetEditorActions()->PublishActions(Model(), exposure);
    auto& objects = Model().GetObjects();
    auto* const name =
        objects.GetTypedObject<AppEngine::ISkinModel::ConstString>("current_preset.name", false);
    auto* const path =
        objects.GetTypedObject<AppEngine::ISkinModel::String>("current_preset.path", false);
    auto* const absolutePath = objects.GetTypedObject<AppEngine::ISkinModel::String>(
        "current_preset.absolute_path", false);
    auto* const saveEnabled = objects.GetTypedObject<AppEngine::ISkinModel::ConstParam>(
        "SaveCurrentPreset.enabled", false);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(path, nullptr);
    ASSERT_NE(absolutePath, nullptr);
    ASSERT_NE(saveEnabled, nullptr);
    // The counters start after the values were published, so that setting up the objects does not
    // count as a change.
    Testing::CSkinGUICounter nameChanges;
    Testing::CSkinGUICounter saveChanges;
    name->GetValueChangedEvent().AddListener(nameChanges);
    saveEnabled->GetValueChangedEvent().AddListener(saveChanges);

    struct Step
    {
        const char* what;
        std::string name;
        std::string path;
        const char* relative;
        const char* save;
        // Both counts are running totals since the listeners were added, not changes per step.
        int nameChanges;
        int saveChanges;
    };
    // Save is enabled for a preset in the user folder alone. From "Warm" to "Init" it stays
    // disabled, so its total stays at 1 while the name's goes from 1 to 2: an unchanged state
    // announces nothing.
    const Step steps[] = {
        {"a user preset at first", "Mine", user, "Mine.preset", "enabled", 0, 0},
        {"a factory preset", "Warm", factory, "Warm.preset", "disabled", 1, 1},
        {"a preset without file", "Init", "", "", "disabled", 2, 1},
        {"the user preset again", "Mine", user, "Mine.preset", "enabled", 3, 2},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // The first row checks the state at opening, so nothing is changed or ticked for it; steps
        // decays to the address of that row.
        if (&step != steps)
        {
            const int namesBefore = nameChanges.count;
            ChangePreset(step.name, step.path);
            // Read on the tick, not inside the presets manager's notification.
            EXPECT_EQ(nameChanges.count, namesBefore);
            Tick();
        }
        EXPECT_STREQ(name->GetValue(), step.name.c_str());
        EXPECT_STREQ(absolutePath->GetValue(), step.path.c_str());
        EXPECT_STREQ(path->GetValue(), step.relative);
        // The text is an array that the caller must free; the temporary owner lives until the
        // comparison is done.
        EXPECT_STREQ(std::unique_ptr<const char[]>(saveEnabled->GetValueAsText()).get(), step.save);
        EXPECT_EQ(nameChanges.count, step.nameChanges);
        EXPECT_EQ(saveChanges.count, step.saveChanges);
    }
    // The counters are locals while the model belongs to the fixture, so they must be taken off
    // before they go out of scope.
    name->GetValueChangedEvent().RemoveListener(nameChanges);
    saveEnabled->GetValueChangedEvent().RemoveListener(saveChanges);
}

} // namespace
} // namespace Mirren::Audio::Plugin
