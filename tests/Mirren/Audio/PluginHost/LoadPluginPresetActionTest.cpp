/*
 * Drives the action that loads a preset file into the plug-in of a skin's slot, using a plug-in
 * whose presets manager records each file it is asked to load. The fixture puts a plug-in in the
 * slot before anything is bound, and its Bind then ties an action to the slot and to the "path"
 * string. Tests change the string, swap the slot's value or report a preset change from a second
 * thread. Work which that thread causes waits in the skin's invoker until RunAll, so a test can
 * look at the string both before and after the GUI thread's turn.
 */
#include "Mirren/Audio/PluginHost/LoadPluginPresetAction.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"

#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"
#include "Mirren/CoreUtilities/Folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using SlotTesting::CSlotConnector;
using SlotTesting::CSlotSkin;
using SlotTesting::CSlotTestPlugin;
using SlotTesting::MakeSlotValue;

class CPresetActionTestPreset final : public Plugin::IPreset
{
public:
    [[nodiscard]] const char* GetName() const override { return "Preset"; }
    [[nodiscard]] bool Load() override { return true; }
};

// Records its loads; the current path is the test's, and ChangePreset reports a change from a
// thread of its own as a host's thread does.
class CPresetActionTestPresets final : public Plugin::IPresetsManager
{
public:
    using Presets = CoreUtilities::TDynamicCollection<CPresetActionTestPreset, Plugin::IPreset>;

    Containers::IVector<Plugin::IPreset>& GetFactoryPresets() override { return factory; }
    Containers::IFolder<int>& GetFactoryPresetsFolder() override { return factoryFolder; }
    Containers::IVector<Plugin::IPreset>& GetUserPresets() override { return user; }
    Containers::IFolder<int>& GetUserPresetsFolder() override { return userFolder; }
    void RefreshPresets() override {}
    Core::CCharString GetCurrentPresetName() const override { return "Preset"; }
    Core::CCharString GetCurrentPresetFilePath() const override
    {
        // ChangePreset writes the path from a thread of its own under this mutex. The returned
        // string is built while the guard is still held.
        const std::lock_guard<std::mutex> guard(mutex);
        return path.c_str();
    }
    int GetCurrentPresetIndex() const override { return -1; }
    void SelectPreviousPreset() override {}
    void SelectNextPreset() override {}
    Core::IEventProvider& GetPresetChangedEvent() override { return changed; }
    void SetCurrentPresetFilePath(const char* newPath) override { path = newPath; }
    bool SavePreset(const char*, const char*) override { return true; }
    bool LoadPresetFile(const char* file, const char*) override
    {
        // Keeps the name and reports success without touching the disk, so the paths in the tests
        // need not exist.
        loads.emplace_back(file);
        return true;
    }
    bool SaveDefaultPreset() override { return true; }
    bool LoadInitialState() override { return true; }
    void DeleteDefaultPreset() override {}

    // The thread is joined before returning, so by then each listener has been called and whatever
    // it queued is in the invoker. Tests can therefore read queue counts and strings right after
    // the call.
    void ChangePreset(const std::string& newPath)
    {
        std::thread host(
            [&]
            {
                {
                    const std::lock_guard<std::mutex> guard(mutex);
                    path = newPath;
                }
                // Notified after the inner block has let go of the mutex: a listener that asks for
                // the current path on this thread would otherwise lock the same non-recursive
                // mutex twice.
                changed.Notify();
            });
        host.join();
    }

    std::vector<std::string> loads;
    Core::CEventProvider changed;

private:
    mutable std::mutex mutex;
    std::string path;
    Presets factory;
    Presets user;
    CoreUtilities::Folder<int> factoryFolder;
    CoreUtilities::Folder<int> userFolder;
};

class CPresetActionTestPlugin final : public Plugin::IAudioPlugin
{
public:
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return nullptr;
    }
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override { return nullptr; }
    [[nodiscard]] Plugin::IPresetsManager* GetPresetsManager() override { return &presets; }
    CPresetActionTestPresets presets;
};

class LoadPluginPresetActionTest : public ::testing::Test
{
protected:
    LoadPluginPresetActionTest()
    {
        path = skin.AddString("path");
        plugin = Load();
    }
    // Puts a new plug-in in the slot but leaves the member "plugin" as it is, so a test can hold
    // the old and the new one side by side.
    std::shared_ptr<CPresetActionTestPlugin> Load()
    {
        auto next = std::make_shared<CPresetActionTestPlugin>();
        skin.SetSlot(*MakeSlotValue(next, "Effect"));
        return next;
    }
    std::unique_ptr<CLoadPluginPresetAction>
    Bind(std::vector<std::pair<std::string, std::string>> attributes, bool* bound = nullptr)
    {
        Containers::CNamedAttributes named;
        named.SetValue("plugin_property_id", "slot");
        named.SetValue("preset_path_string_id", "path");
        // Given attributes come after the two defaults and replace those of the same name, which
        // lets a test point the action at wrong or missing objects.
        for (const auto& [name, value] : attributes)
            named.SetValue(name.c_str(), value.c_str());
        auto action = std::make_unique<CLoadPluginPresetAction>(named);
        // The connector lives only as long as this call, so the action may keep the objects it
        // finds through it but not the connector itself.
        CSlotConnector connector(skin.model, skin.invoker, nullptr);
        (void)action->SwapStoredPointer(&skin.log);
        // The log is attached around Bind alone, so the messages a test reads come from binding
        // and not from a later Execute.
        const bool result = action->Bind(&connector);
        (void)action->SwapStoredPointer(nullptr);
        if (bound != nullptr)
            *bound = result;
        return action;
    }

    CSlotSkin skin;
    DataModel::Objects::CCaptureString* path = nullptr;
    std::shared_ptr<CPresetActionTestPlugin> plugin;
};

// One action goes through four states. Only the first one loads, so the count of loads has to stay
// at 1 afterwards.
TEST_F(LoadPluginPresetActionTest, RunningLoadsTheFileTheStringNames)
{
    const auto action = Bind({});
    path->SetValue("/presets/Warm.preset");
    action->Execute();
    EXPECT_EQ(plugin->presets.loads, std::vector<std::string>{"/presets/Warm.preset"});

    path->SetValue("");
    action->Execute();
    EXPECT_EQ(plugin->presets.loads.size(), 1u) << "empty string";

    // A usable path is set first, so the empty slot is the only reason left for not loading.
    path->SetValue("/presets/Cold.preset");
    skin.SetSlot(*MakeSlotValue(nullptr, ""));
    action->Execute();
    // The plug-in has left the slot but the fixture keeps it alive, so its count also shows that
    // the action did not hold on to the earlier plug-in.
    EXPECT_EQ(plugin->presets.loads.size(), 1u) << "empty slot";

    // A plug-in without presets manager, as the hosted VST2 and VST3 plug-ins are.
    skin.SetSlot(*MakeSlotValue(std::make_shared<CSlotTestPlugin>(1, false, false), "Other"));
    action->Execute();
    EXPECT_EQ(plugin->presets.loads.size(), 1u);
    EXPECT_STREQ(path->GetValue(), "/presets/Cold.preset");
}

// With "1", binding turns "typed" into /presets/current.preset. The string is then set back, stays
// "typed" after the change is reported and becomes /presets/1.preset in RunAll. With a text that
// does not sync, "typed" survives each of these steps.
TEST_F(LoadPluginPresetActionTest, SyncPathKeepsTheStringOnThePresetInUse)
{
    const std::vector<std::pair<const char*, bool>> cases = {
        {"1", true}, {"true", true}, {"false", false}, {"yes", false}, {"", false}};
    for (const auto& [text, syncs] : cases)
    {
        plugin->presets.SetCurrentPresetFilePath("/presets/current.preset");
        // Differs from both preset paths, so a write that should not happen is seen.
        path->SetValue("typed");
        const auto action = Bind({{"sync_path", text}});
        EXPECT_EQ(action->IsSyncingPath(), syncs) << text;
        EXPECT_STREQ(path->GetValue(), syncs ? "/presets/current.preset" : "typed") << text;
        path->SetValue("typed");
        plugin->presets.ChangePreset(std::string("/presets/") + text + ".preset");
        EXPECT_STREQ(path->GetValue(), "typed") << "nothing written on the plug-in's thread";
        skin.invoker.RunAll();
        EXPECT_STREQ(path->GetValue(),
                     syncs ? (std::string("/presets/") + text + ".preset").c_str() : "typed")
            << text;
        // Running still loads the file the string names.
        action->Execute();
        // Without syncing this is "typed": the action passes on the string's text whatever it
        // looks like.
        EXPECT_EQ(plugin->presets.loads.back(), path->GetValue()) << text;
    }
}

// The listener has to move with the slot's value and go away with Unbind.
TEST_F(LoadPluginPresetActionTest, ANewPluginTakesTheListener)
{
    const auto action = Bind({{"sync_path", "1"}});
    const auto old = plugin;
    const auto next = Load();
    old->presets.ChangePreset("/old.preset");
    // A count of zero means that the old plug-in is no longer listened to at all, not just that
    // its change is ignored later. It also shows that taking over the new plug-in queued nothing.
    EXPECT_EQ(skin.invoker.GetQueuedCount(), 0u);
    next->presets.ChangePreset("/new.preset");
    skin.invoker.RunAll();
    EXPECT_STREQ(path->GetValue(), "/new.preset");

    action->Unbind();
    next->presets.ChangePreset("/after.preset");
    EXPECT_EQ(skin.invoker.GetQueuedCount(), 0u);
}

TEST_F(LoadPluginPresetActionTest, ASyncQueuedWhenTheActionGoesDoesNothing)
{
    auto action = Bind({{"sync_path", "true"}});
    path->SetValue("kept");
    plugin->presets.ChangePreset("/late.preset");
    // Stops the test if nothing is queued, as the check after RunAll would then pass without
    // having tried anything.
    ASSERT_EQ(skin.invoker.GetQueuedCount(), 1u);
    action.reset();
    skin.invoker.RunAll();
    EXPECT_STREQ(path->GetValue(), "kept");

    // This bind writes the path of that moment, /late.preset, over "kept". The change to
    // /again.preset is still queued when Unbind comes, so /late.preset has to be what remains.
    auto rebound = Bind({{"sync_path", "true"}});
    plugin->presets.ChangePreset("/again.preset");
    rebound->Unbind();
    skin.invoker.RunAll();
    EXPECT_STREQ(path->GetValue(), "/late.preset") << "only the bind's own first sync wrote";
}

// A failed lookup does not end the bind: "path" exists but is a string and not a slot property,
// "gone" does not exist, and both are reported in that order.
TEST_F(LoadPluginPresetActionTest, BindReportsWhatIsMissing)
{
    bool bound = true;
    const auto action = Bind({{"plugin_property_id", "path"}, {"preset_path_string_id", "gone"}},
                             &bound);
    EXPECT_FALSE(bound);
    EXPECT_EQ(skin.Logged(),
              (std::vector<std::string>{"path: Unknown object identifier (wrong object type).",
                                        "gone: Unknown identifier (object does not exist)."}));
    // Bound is false from the bind above, so a true can only come from this one.
    const auto good = Bind({}, &bound);
    EXPECT_TRUE(bound);
}

TEST_F(LoadPluginPresetActionTest, TheEditorsOfferTheAction)
{
    bool found = false;
    for (const Plugin::CHostedSlotActionType& type : Plugin::GetHostedSlotActionTypes())
    {
        if (std::string(type.typeName) != "PluginHost::LoadPluginPreset")
            continue;
        found = true;
        // The maker hands over a new factory, which is owned here, as is the action it creates.
        // Both of the maker's arguments may be null for this action type.
        const std::unique_ptr<AppEngine::ICustomActionFactory> factory(type.maker(nullptr, nullptr));
        ASSERT_NE(factory, nullptr);
        Containers::CNamedAttributes none;
        const std::unique_ptr<AppEngine::ICustomAction> action(factory->CreateAction(none));
        // Checks the concrete class, since a matching type name alone does not prove that the
        // entry makes this action.
        EXPECT_NE(dynamic_cast<CLoadPluginPresetAction*>(action.get()), nullptr);
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace Mirren::Audio::PluginHost
