// "Load VST..." over Debian's dragonfly reverb: the file dialog (scripted) gives the module's
// ".so", the slot's own metadata finds "so_file_loader" by the extension, and the slot takes the
// reverb with its assignments, bypass, custom name and colour reset; choosing the module the slot
// already holds changes nothing.
#include "Mirren/Audio/PluginHost/AudioPlugin.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/PluginReferenceInterfaces.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginLoaders.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"

#include "Platform/DialogProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Mirren::Audio::VSTHost
{
namespace
{

constexpr const char* kDialogReverbPath = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";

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
        DataModel::Objects::CMTSharedMetadata metadata;
        AddVSTPluginLoader(metadata);
        skin.slot->GetWritableInfo().SetMetadata(&metadata);
    }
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
    skin.AnswerFileDialogs(
        [&](const Platform::CFileRequest& request)
        {
            requests.push_back(request);
            Platform::CFileAnswer answer;
            answer.path = kDialogReverbPath;
            return answer;
        });
    // No widget: the reverb's own editor is not opened on the headless desktop.
    bool bound = false;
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
    EXPECT_FALSE(pluginName.IsEmpty());
    EXPECT_EQ(std::string(name->GetValue()), pluginName.c_str());
    EXPECT_EQ(std::string(custom->GetValue()), "");
    EXPECT_EQ(bypass->GetValue(), 0.0);
    for (const auto* color : colors)
        EXPECT_EQ(color->GetValue(), 0.25) << "the colours are back at their defaults";
    EXPECT_EQ(loaded->GetValue(), 1.0);
    EXPECT_TRUE(skin.boxes.empty());

    const auto* const held = value->GetPluginReference().get();
    custom->SetValue("Kept");
    action->LoadVSTPlugin();
    EXPECT_EQ(requests.size(), 2U);
    ASSERT_NE(DialogLoadedSlotValue(skin), nullptr);
    EXPECT_EQ(DialogLoadedSlotValue(skin)->GetPluginReference().get(), held)
        << "the module the slot holds is not loaded again";
    EXPECT_EQ(std::string(custom->GetValue()), "Kept");
    EXPECT_TRUE(skin.boxes.empty());
}

} // namespace
} // namespace Mirren::Audio::VSTHost
