// "Load VST..." over Debian's dragonfly reverb: the file dialog (scripted) gives the module's
// ".so", the slot's own metadata finds "so_file_loader" by the extension, and the slot takes the
// reverb with its assignments, bypass, custom name and colour reset; choosing the module the slot
// already holds changes nothing. The preset dialogs open at the last preset file while it exists,
// else at the plug-in's default preset folder.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"
#include "Mirren/Audio/DSP/Filters/RegisteredLoaderFactory.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/PluginReferenceInterfaces.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginLoaders.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"

#include "Platform/DialogProvider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Mirren::Audio::VSTHost
{
namespace
{

// Sends an installed reverb module through the slot's load and preset commands, with scripted
// answers in place of the file dialogs, and reads the outcome from the skin's objects. The first
// test lets LoadVSTPlugin pick and load the module, then runs it again over the filled slot. The
// second puts a value into the slot directly, so the recorded requests come from the preset
// commands alone, and compares them by position with a table. The order of the calls is therefore
// part of that test. Both tests skip when the module can't be read.
constexpr const char* kDialogReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";

// The value is asked for the interface by class id before the static cast, so a slot value that
// doesn't answer to that id gives null. The tests check for null and ask again after a load, which
// may have put another value into the slot.
const PluginHost::CAudioPluginPropertyValue*
DialogLoadedSlotValue(const PluginHost::SlotTesting::CSlotSkin& skin)
{
    return static_cast<const PluginHost::CAudioPluginPropertyValue*>(
        skin.slot->GetValue().GetInterface(PluginHost::CAudioPluginPropertyValue::kClassId));
}

TEST(VSTSlotLoadDialogTest, TheChosenModuleLoadsThroughItsExtensionsLoaderAndAgainChangesNothing)
{
    if (::access(kDialogReverbPath, R_OK) != 0)
        GTEST_SKIP() << kDialogReverbPath << " is not installed (dragonfly-reverb-vst)";
    PluginHost::SlotTesting::CSlotSkin skin;
    {
        // This local ends with the block, before the first dialog opens, so SetMetadata has to
        // take over what the later search for a loader needs.
        DataModel::Objects::CMTSharedMetadata metadata;
        // The loader as the plug-ins chain's slots offer it.
        DSP::Filters::AddRegisteredLoaderFactory(
            metadata, DSP::Filters::CPluginsChainFilter::kSOLoaderName,
            DSP::Filters::CPluginsChainFilter::kSOLoaderClassId);
        skin.slot->GetWritableInfo().SetMetadata(&metadata);
    }
    // The objects start away from what a load should leave: custom name "Old Hall", bypass 1,
    // colours 0.9 with a default of 0.25, loaded 0. One that the load doesn't touch fails its
    // check below.
    auto* const name = skin.AddString("name");
    auto* const custom = skin.AddString("custom", "Old Hall");
    auto* const bypass = skin.AddParam("bypass", 1.0);
    std::vector<DataModel::Objects::CCaptureParam*> colors;
    for (const char* id : {"color.r", "color.g", "color.b"})
    {
        colors.push_back(skin.AddParam(id, 0.9));
        colors.back()->GetWritableInfo().SetDefault(0.25);
    }
    auto* const loaded = skin.AddParam("loaded", 0.0);
    std::vector<Platform::CFileRequest> requests;
    // The same path answers both dialogs of this test, which makes the second choice the module
    // already in the slot.
    skin.RecordFileDialogs(requests, [] { return std::string(kDialogReverbPath); });
    // No widget: the reverb's own editor is not opened on the headless desktop.
    bool bound = false;
    // The colour is bound by the prefix "color" alone, which stands for the three parameters
    // color.r, color.g and color.b added above.
    auto action = skin.MakeAction({{"plugin_property_id", "slot"},
                                   {"plugin_name_string_id", "name"},
                                   {"plugin_custom_name_string_id", "custom"},
                                   {"plugin_bypass_param_id", "bypass"},
                                   {"plugin_color_id", "color"},
                                   {"plugin_loaded_param_id", "loaded"}},
                                  &bound, false);
    ASSERT_TRUE(bound);

    action->LoadVSTPlugin();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].title, "Open VST (64-bit)");
    EXPECT_EQ(requests[0].filters,
              (std::vector<std::pair<std::string, std::string>>{{"VST Plug-In", "*.so"}}));
    const PluginHost::CAudioPluginPropertyValue* const value = DialogLoadedSlotValue(skin);
    ASSERT_NE(value, nullptr);
    EXPECT_NE(skin.slot->GetValue().GetInterface(PluginHost::kVSTSlotValueClassId), nullptr)
        << "the \".so\" went to the VST2 loader";
    ASSERT_NE(value->GetPluginReference(), nullptr);
    EXPECT_TRUE(action->IsLoaded());
    Core::CCharString pluginName;
    value->GetPluginName(pluginName);
    // Checked before the comparison, which two empty names would pass as well.
    EXPECT_FALSE(pluginName.IsEmpty());
    EXPECT_EQ(std::string(name->GetValue()), pluginName.c_str());
    EXPECT_EQ(std::string(custom->GetValue()), "");
    EXPECT_EQ(bypass->GetValue(), 0.0);
    for (const auto* color : colors)
        EXPECT_EQ(color->GetValue(), 0.25) << "the colours are back at their defaults";
    EXPECT_EQ(loaded->GetValue(), 1.0);
    EXPECT_TRUE(skin.boxes.empty());

    // The address serves as the identity of the loaded plug-in. The custom name is set again as a
    // marker: the first load emptied it, so a second real load would empty "Kept" too.
    const auto* const held = value->GetPluginReference().get();
    custom->SetValue("Kept");
    action->LoadVSTPlugin();
    // The dialog does open a second time; the module is recognised as the held one after the
    // choice, not before it.
    EXPECT_EQ(requests.size(), 2U);
    ASSERT_NE(DialogLoadedSlotValue(skin), nullptr);
    EXPECT_EQ(DialogLoadedSlotValue(skin)->GetPluginReference().get(), held)
        << "the module the slot holds is not loaded again";
    EXPECT_EQ(std::string(custom->GetValue()), "Kept");
    EXPECT_TRUE(skin.boxes.empty());
}

TEST(VSTSlotLoadDialogTest, PresetDialogsOpenAtTheLastFileWhileItExistsElseAtTheDefaultFolder)
{
    if (::access(kDialogReverbPath, R_OK) != 0)
        GTEST_SKIP() << kDialogReverbPath << " is not installed (dragonfly-reverb-vst)";
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("h189-slot-presets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string preset = (folder / "Room.fxp").string();
    PluginHost::SlotTesting::CSlotSkin skin;
    auto action = skin.MakeAction({{"plugin_property_id", "slot"}}, nullptr, false);
    CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPluginFromPath(kDialogReverbPath, 0));
    action->SetSlotValue(value);
    ASSERT_TRUE(action->IsLoaded());
    const auto* const slotValue = DialogLoadedSlotValue(skin);
    ASSERT_NE(slotValue, nullptr);
    // A loader that doesn't implement the file types interface gives null here, and the test stops
    // before asking for the folder.
    const auto* const types = dynamic_cast<const PluginHost::IPresetFileTypes*>(
        slotValue->GetPluginReference()->GetPresetFileLoader());
    ASSERT_NE(types, nullptr);
    const std::string defaultFolder = types->GetDefaultFolder();
    // The comparison below needs a real folder: with an empty one its prefix would be "/", which
    // matches any absolute path, the saved preset's included.
    ASSERT_FALSE(defaultFolder.empty());

    std::vector<Platform::CFileRequest> requests;
    std::string answer;
    // The answer is captured by reference, so assigning the string between the calls scripts the
    // next dialog. An empty string stands for a cancelled one.
    skin.RecordFileDialogs(requests, [&answer] { return answer; });
    action->LoadPresetFile(); // cancelled: no last path yet
    action->SavePresetFile(); // cancelled
    answer = preset;
    action->SavePresetFile();
    ASSERT_TRUE(std::filesystem::is_regular_file(preset));
    answer.clear();
    action->LoadPresetFile();
    // The remembered path now names a file that is gone, which sends the last dialog back to the
    // default folder.
    std::filesystem::remove(preset);
    action->LoadPresetFile();

    ASSERT_EQ(requests.size(), 5U);
    // The dialog shows a folder either as its initial folder or as the folder itself in its file
    // field.
    const auto opensAtTheDefaultFolder = [&](const Platform::CFileRequest& request)
    {
        // rfind from position 0 can match at the start alone, so this is a prefix test. The added
        // slash keeps a sibling folder out: "/a/b" matches "/a/b/x.fxp" but not "/a/bc/x.fxp".
        return request.initialFolder == defaultFolder ||
               request.fileName.rfind(defaultFolder + "/", 0) == 0;
    };
    struct SPresetDialogCase
    {
        bool isSave;
        bool atDefaultFolder;
    };
    // One row for each call above, in order: load and save, both cancelled; the save that writes
    // the file; the load while it exists; the load after its removal. The third row still expects
    // the default folder, because its dialog opened before any preset path was known.
    const SPresetDialogCase cases[] = {{false, true}, {true, true}, {true, true}, {false, false},
                                       {false, true}};
    for (size_t index = 0; index < requests.size(); ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(requests[index].isSave, cases[index].isSave);
        EXPECT_EQ(opensAtTheDefaultFolder(requests[index]), cases[index].atDefaultFolder)
            << requests[index].initialFolder << " | " << requests[index].fileName;
    }
    EXPECT_EQ(requests[3].fileName, preset) << "the last preset file, while it exists";
    action.reset();
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Mirren::Audio::VSTHost
