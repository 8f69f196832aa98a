// "Load VST3..." over the tests' bundle: the file dialog (scripted) gives the bundle folder, its
// ".vst3" extension finds "vst3_file_loader" in the slot's metadata, the module's class is chosen
// in the shell list, and the slot takes that plug-in.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"
#include "Mirren/Audio/DSP/Filters/RegisteredLoaderFactory.h"
#include "Mirren/Audio/PluginHost/LoadAudioPluginAction.h"
#include "Mirren/Audio/PluginHost/PluginReferenceInterfaces.h"
#include "Mirren/Audio/PluginHost/PluginSlotDialogs.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginLoaders.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginPropertyValue.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "tests/Mirren/Audio/PluginHost/LoadActionTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/RecordedBundle.h"

#include "Platform/DialogProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Mirren::Audio::VST3Host::Testing
{
namespace
{

// Answers the shell list with the entry named wanted; records the lists shown.
class CBundleChoiceDialogs : public PluginHost::IPluginSlotDialogs
{
public:
    explicit CBundleChoiceDialogs(std::string wanted) : wanted(std::move(wanted))
    {
        previous = PluginHost::SetPluginSlotDialogs(this);
    }
    CBundleChoiceDialogs(const CBundleChoiceDialogs&) = delete;
    CBundleChoiceDialogs& operator=(const CBundleChoiceDialogs&) = delete;
    ~CBundleChoiceDialogs() override { PluginHost::SetPluginSlotDialogs(previous); }

    [[nodiscard]] int ChooseItem(GUI::IWindow* /*owner*/, const char* /*title*/,
                                 const char* /*prompt*/,
                                 const std::vector<Core::CCharString>& items,
                                 int /*selected*/) override
    {
        ++lists;
        for (size_t index = 0; index < items.size(); ++index)
            if (wanted == items[index].c_str())
                return static_cast<int>(index);
        return -1;
    }
    void ShowError(GUI::IWindow* /*owner*/, const char* /*title*/, const char* text) override
    {
        errors.emplace_back(text);
    }

    int lists = 0;
    std::vector<std::string> errors;

private:
    std::string wanted;
    PluginHost::IPluginSlotDialogs* previous = nullptr;
};

// The chain's slots make the loader by its registered class, under the loader's own name.
static_assert(std::string_view(DSP::Filters::CPluginsChainFilter::kVST3LoaderClassId) ==
              CVST3PluginPropertyLoader::kClassId);
static_assert(std::string_view(DSP::Filters::CPluginsChainFilter::kVST3LoaderName) ==
              CVST3PluginPropertyLoader::kLoaderName);

TEST(VST3SlotLoadDialogTest, TheChosenBundleFolderLoadsThroughTheVST3Loader)
{
    CVST3PluginPropertyValue expected;
    ASSERT_TRUE(expected.LoadPluginFromPath(BundlePath(kMainBundle).c_str(), ClassId(kSingle)));
    Core::CCharString pluginName;
    expected.GetPluginName(pluginName);
    ASSERT_FALSE(pluginName.IsEmpty());
    CBundleChoiceDialogs choices(pluginName.c_str());

    PluginHost::SlotTesting::CSlotSkin skin;
    {
        DataModel::Objects::CMTSharedMetadata metadata;
        // The loader as the plug-ins chain's slots offer it.
        DSP::Filters::AddRegisteredLoaderFactory(
            metadata, DSP::Filters::CPluginsChainFilter::kVST3LoaderName,
            DSP::Filters::CPluginsChainFilter::kVST3LoaderClassId);
        skin.slot->GetWritableInfo().SetMetadata(&metadata);
    }
    auto* const name = skin.AddString("name");
    auto* const loaded = skin.AddParam("loaded", 0.0);
    std::vector<Platform::CFileRequest> requests;
    skin.RecordFileDialogs(requests, [] { return BundlePath(kMainBundle); });
    // No widget: the bundle's view is not opened on the headless desktop.
    bool bound = false;
    auto action = skin.MakeAction({{"plugin_property_id", "slot"},
                                   {"plugin_name_string_id", "name"},
                                   {"plugin_loaded_param_id", "loaded"}},
                                  &bound, false);
    ASSERT_TRUE(bound);

    action->LoadVST3Plugin();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].title, "Open VST3 (64-bit)");
    EXPECT_EQ(requests[0].filters,
              (std::vector<std::pair<std::string, std::string>>{{"VST3 Plug-In", "*.vst3"}}));
    EXPECT_EQ(choices.lists, 1) << "the bundle lists several classes";
    EXPECT_TRUE(choices.errors.empty());
    EXPECT_NE(skin.slot->GetValue().GetInterface(PluginHost::kVST3SlotValueClassId), nullptr)
        << "the bundle folder went to the VST3 loader";
    EXPECT_TRUE(skin.slot->GetValue().IsEqual(expected)) << "the chosen class is in the slot";
    EXPECT_TRUE(action->IsLoaded());
    EXPECT_EQ(std::string(name->GetValue()), pluginName.c_str());
    EXPECT_EQ(loaded->GetValue(), 1.0);
    EXPECT_TRUE(skin.boxes.empty());
}

} // namespace
} // namespace Mirren::Audio::VST3Host::Testing
