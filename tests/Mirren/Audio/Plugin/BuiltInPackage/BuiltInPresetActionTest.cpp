// The load-preset action over a real built-in effect in the slot: its presets manager reads the
// file the skin string names, and with "sync_path" the string follows the effect's current preset
// when its presets change on another thread, as a host's thread changes them.
#include "Mirren/Audio/PluginHost/LoadPluginPresetAction.h"

#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/PluginHost/BuiltInPluginPropertyValue.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Mirren::Testing
{
namespace
{

using Audio::PluginHost::CBuiltInPluginPropertyValue;
using Audio::PluginHost::CLoadPluginPresetAction;
using Audio::PluginHost::SlotTesting::CSlotConnector;
using Audio::PluginHost::SlotTesting::CSlotSkin;

// Echo: its parameter 1 (0 is "Bypass") is the one the presets carry.
const char* const kPresetActionEchoId = kEntryCases[33].classId;
constexpr int kPresetActionEchoParam = 1;

// A folder of preset files of the test's own, removed with the object.
class CPresetActionFolder
{
public:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    CPresetActionFolder()
        : folder(std::filesystem::temp_directory_path() /
                 ("corvex-preset-action-" + std::to_string(::getpid())))
    {
        // An earlier process with the same id may have left files here, so they go before the
        // folder is made anew.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~CPresetActionFolder() { std::filesystem::remove_all(folder); }
    // A copy would share the path, and the first of the two to be destroyed would delete the files
    // under the other.
    CPresetActionFolder(const CPresetActionFolder&) = delete;
    CPresetActionFolder& operator=(const CPresetActionFolder&) = delete;

    [[nodiscard]] std::string operator/(const char* name) const { return (folder / name).string(); }

private:
    std::filesystem::path folder;
};

class BuiltInPresetActionTest : public ::testing::Test
{
protected:
    // The package has to be registered before an echo can be created from its class id, and the
    // "path" string has to be in the skin before Bind names it.
    void SetUp() override
    {
        ASSERT_TRUE(RegisterPackage());
        path = skin.AddString("path");
        LoadEcho();
    }

    // A new echo in the slot.
    void LoadEcho()
    {
        CBuiltInPluginPropertyValue value;
        ASSERT_TRUE(value.LoadBuiltIn(kPresetActionEchoId));
        // The fixture shares ownership of the effect, so a test can still read its parameters
        // after the slot was emptied or given another echo.
        plugin = value.GetPluginReference();
        skin.SetSlot(value);
    }
    [[nodiscard]] Audio::Plugin::IPresetsManager& Presets() const
    {
        return *plugin->GetPresetsManager();
    }
    [[nodiscard]] double Param() const
    {
        return plugin->GetAudioProcessor()->GetParameters()->GetAt(kPresetActionEchoParam).GetValue();
    }
    // The parameter at fraction of its range.
    void SetParam(double fraction) const
    {
        const auto& info =
            plugin->GetAudioProcessor()->GetParameters()->GetAt(kPresetActionEchoParam).GetInfo();
        plugin->GetAudioProcessor()->SetInputParamValue(
            kPresetActionEchoParam, info.GetMin() + fraction * (info.GetMax() - info.GetMin()));
    }
    // A preset file holding the parameter at fraction of its range.
    std::string SavePresetAt(double fraction, const char* name)
    {
        // The parameter stays at this value after the save, and callers rely on that: they read
        // Param() right afterwards to learn what the file holds.
        SetParam(fraction);
        const std::string file = folder / name;
        EXPECT_TRUE(Presets().SavePreset(file.c_str(), nullptr)) << file;
        return file;
    }
    // Loads the file as a host's thread does.
    void LoadOnAnotherThread(const std::string& file)
    {
        std::thread host([&] { EXPECT_TRUE(Presets().LoadPresetFile(file.c_str(), nullptr)); });
        // Joining at once keeps the captured references valid and means that whatever the load
        // queued is already in the invoker when the caller looks.
        host.join();
    }
    std::unique_ptr<CLoadPluginPresetAction> Bind(const char* syncPath)
    {
        Containers::CNamedAttributes named;
        // The action finds the slot and the string by these names, the ones the skin uses;
        // sync_path goes in as raw text so that a test can try different spellings.
        named.SetValue("plugin_property_id", "slot");
        named.SetValue("preset_path_string_id", "path");
        named.SetValue("sync_path", syncPath);
        auto action = std::make_unique<CLoadPluginPresetAction>(named);
        // The connector ends with this method while the action lives on in the caller, so it
        // serves for the binding alone.
        CSlotConnector connector(skin.model, skin.invoker, nullptr);
        EXPECT_TRUE(action->Bind(&connector));
        return action;
    }

    CPresetActionFolder folder;
    CSlotSkin skin;
    // A plain pointer to the string made by the skin, which is declared earlier and so is
    // destroyed after it.
    DataModel::Objects::CCaptureString* path = nullptr;
    std::shared_ptr<Audio::Plugin::IAudioPlugin> plugin;
};

TEST_F(BuiltInPresetActionTest, RunningLoadsTheFileTheStringNamesIntoTheEffect)
{
    ASSERT_NE(plugin->GetPresetsManager(), nullptr) << "a built-in effect has its presets";
    const std::string low = SavePresetAt(0.2, "low.preset");
    const double lowValue = Param();
    const std::string high = SavePresetAt(0.8, "high.preset");
    const double highValue = Param();
    ASSERT_NE(lowValue, highValue);
    // Without syncing, the test alone writes the string, and what the action loads depends on
    // nothing else.
    const auto action = Bind("false");

    // The parameter still stands at 0.8 of its range from the second save, so reaching the low
    // value proves that the file was read.
    path->SetValue(low.c_str());
    action->Execute();
    EXPECT_DOUBLE_EQ(Param(), lowValue);
    EXPECT_EQ(std::string(Presets().GetCurrentPresetFilePath().c_str()), low);

    path->SetValue("");
    // Halfway between the two presets, 0.2 and 0.8, so a load of either file would show as a
    // change.
    SetParam(0.5);
    const double untouched = Param();
    action->Execute();
    EXPECT_DOUBLE_EQ(Param(), untouched) << "an empty string loads nothing";

    // A file that is not there changes nothing either.
    path->SetValue((folder / "missing.preset").c_str());
    action->Execute();
    EXPECT_DOUBLE_EQ(Param(), untouched);

    path->SetValue(high.c_str());
    const std::shared_ptr<Audio::Plugin::IAudioPlugin> echo = plugin;
    // The string names a file that exists, which leaves the empty slot as the reason for nothing
    // being loaded; Param() still reads the echo through the fixture's own reference.
    skin.SetSlot(CBuiltInPluginPropertyValue());
    action->Execute();
    EXPECT_DOUBLE_EQ(Param(), untouched) << "an empty slot loads nothing";
}

TEST_F(BuiltInPresetActionTest, SyncPathFollowsPresetsLoadedOnAnotherThread)
{
    const std::string first = SavePresetAt(0.3, "first.preset");
    const std::string second = SavePresetAt(0.6, "second.preset");
    // Each pair is the attribute text and whether it turns syncing on: "1" and "true" do, "false"
    // and an empty text do not.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"1", true}, {"true", true}, {"false", false}, {"", false}};
    for (const auto& [text, syncs] : cases)
    {
        // The round before ended on the second preset, so the first is made current again, and the
        // queue is drained before the new action is bound.
        LoadOnAnotherThread(first);
        skin.invoker.RunAll();
        // A marker no preset path equals: a syncing Bind replaces it with the current preset's
        // path at once, and the others leave it.
        path->SetValue("typed");
        const auto action = Bind(text);
        EXPECT_EQ(std::string(path->GetValue()), syncs ? first : "typed") << text;

        path->SetValue("typed");
        LoadOnAnotherThread(second);
        EXPECT_STREQ(path->GetValue(), "typed") << "nothing written on the host's thread";
        // The load has only queued the update; the string is written when the queue runs on the
        // test's own thread.
        skin.invoker.RunAll();
        EXPECT_EQ(std::string(path->GetValue()), syncs ? second : "typed") << text;
        // The manager's own current path moves to the second preset whether or not the string
        // follows it.
        EXPECT_EQ(std::string(Presets().GetCurrentPresetFilePath().c_str()), second);
    }
}

TEST_F(BuiltInPresetActionTest, ANewEffectInTheSlotTakesTheListener)
{
    const std::string file = SavePresetAt(0.4, "moved.preset");
    const auto action = Bind("1");
    // Keeps the replaced echo alive, so its presets can still be changed once it has left the
    // slot.
    const std::shared_ptr<Audio::Plugin::IAudioPlugin> old = plugin;
    LoadEcho();
    ASSERT_NE(old, plugin);
    // Empties the queue of what the slot change may have put there, so the count checked below
    // speaks for the old echo's load alone.
    skin.invoker.RunAll();
    path->SetValue("typed");

    // LoadOnAnotherThread goes through the fixture's current plug-in, which is the new echo by
    // now, so the old one is loaded directly.
    std::thread host([&] { EXPECT_TRUE(old->GetPresetsManager()->LoadPresetFile(file.c_str(), nullptr)); });
    host.join();
    EXPECT_EQ(skin.invoker.GetQueuedCount(), 0u) << "the replaced effect is not followed";

    LoadOnAnotherThread(file);
    skin.invoker.RunAll();
    EXPECT_EQ(std::string(path->GetValue()), file);

    // A queued sync of an action deleted before it runs writes nothing.
    path->SetValue("kept");
    // Binding with sync writes the current preset's path into the string, which is why the marker
    // is set again on the next line.
    auto late = Bind("1");
    path->SetValue("kept");
    LoadOnAnotherThread(file);
    late.reset();
    // The first action follows the same echo and would overwrite the marker too, so it is unbound
    // before the queue runs.
    action->Unbind();
    skin.invoker.RunAll();
    EXPECT_STREQ(path->GetValue(), "kept");
}

} // namespace
} // namespace Mirren::Testing
