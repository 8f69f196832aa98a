// The data folder the product's bundle carries in "Contents/Resources": the files the editor and
// the presets manager look for, the fonts its skin loads, the libraries' licences, the manual;
// and its factory presets, each listed in its folder's place, setting what its name promises on
// the product's own parameters and leaving who the instance is and where it sends as they were.
#include "Mirren/AppEngine/GUISkinAboutDialog.h"
#include "Mirren/Audio/Plugin/AudioPluginConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/StateContext.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ProductInfo.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Desktop.h"
#include "PluginsFilters/ProductPlugin.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace
{

namespace Plugin = Mirren::Audio::Plugin;
namespace fs = std::filesystem;

const fs::path kDataFolder = fs::path(CORVEX_PRODUCT_BUNDLE) / "Contents" / "Resources";

std::string ReadStart(const fs::path& path, size_t count)
{
    std::ifstream file(path, std::ios::binary);
    std::string start(count, '\0');
    file.read(start.data(), static_cast<std::streamsize>(count));
    start.resize(static_cast<size_t>(file.gcount()));
    return start;
}

TEST(ProductDataFolderTest, TheBundleCarriesWhatTheEditorAndThePresetsLookFor)
{
    for (const char* file :
         {"Skins/default.xml", "Skins/fonts/DejaVuSans.ttf", "Skins/fonts/DejaVuSans-Bold.ttf",
          "About/about.xml", "Legal/README.txt", "Legal/libcairo2.txt",
          "Legal/fonts-dejavu-core.txt", "Legal/juce-modules-source-data.txt"})
    {
        SCOPED_TRACE(file);
        EXPECT_TRUE(fs::is_regular_file(kDataFolder / file));
        EXPECT_GT(fs::file_size(kDataFolder / file), 0u);
    }
    // The user manual, made from its text by groff.
    EXPECT_EQ(ReadStart(kDataFolder / "manual.pdf", 5), "%PDF-");
    // The tools that make the data stay in the repository.
    EXPECT_FALSE(fs::exists(kDataFolder / "tools"));
}

// The About box of the product's menu, from the bundle's page, on the headless desktop (where any
// report box it opened would fail the test); its picture is left in the build folder for a look.
TEST(ProductDataFolderTest, TheAboutBoxShowsItsPage)
{
    Platform::Headless::Reset();
    {
        Mirren::AppEngine::CGUISkinAboutDialog dialog((kDataFolder / "About/about.xml").c_str(),
                                                      1.0);
        dialog.SetProductInfo(Mirren::DataModel::Objects::CProductInfo(
            "Halvern Audio", "VX Corvex", "1.2", "Copyright Halvern Audio", ""));
        dialog.SetSkinVariable("SKIN_NAME", "Default");
        dialog.SetSkinVariable("SKIN_AUTHOR", "Halvern Audio");
        dialog.SetSkinVariable("SKIN_ENGINE_VERSION", "1.0");
        ASSERT_TRUE(dialog.Create(Platform::kNoWindow));
        EXPECT_TRUE(dialog.GetSkinWidget().IsLoaded());
        Platform::Headless::Pump();
        cairo_surface_t* const picture = Platform::Headless::Capture(dialog.GetNativeHandle());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(cairo_image_surface_get_width(picture), 440);
        EXPECT_EQ(cairo_image_surface_get_height(picture), 250);
        Platform::Headless::WritePng(
            picture, (std::string(CORVEX_BUILD_DIR) + "/product-about-box.png").c_str());
        cairo_surface_destroy(picture);
    }
    Platform::Headless::Reset();
}

// The product's internals over the bundle's data folder, with a user folder of the test's own.
class ProductFactoryPresetsTest : public ::testing::Test
{
protected:
    ProductFactoryPresetsTest() : config(kDataFolder.string(), home / "user")
    {
        Plugin::CAudioPluginInternalsParams params;
        params.core = CreateCoreFilter();
        internals = std::make_unique<Plugin::CAudioPluginInternalsBase>(params, config, "VST3");
        inputs = std::make_unique<Plugin::Testing::CInputValues>(internals->GetInputParamsInfo());
        outputs =
            std::make_unique<Plugin::Testing::COutputValues>(internals->GetOutputParamsInfo());
        internals->ConnectParamValues(inputs.get(), outputs.get());
    }
    ~ProductFactoryPresetsTest() override { internals->TearDown(); }

    // The value of the input parameter named name; fails the test when there is none.
    double ValueOf(const std::string& name) const
    {
        const auto& infos = internals->GetInputParamsInfo();
        for (int index = 0; index < infos.GetCount(); ++index)
        {
            if (name == infos.GetAt(index).GetName())
                return inputs->GetAt(index).GetValue();
        }
        ADD_FAILURE() << "no parameter named \"" << name << "\"";
        return -1.0;
    }

    // The indexes of the input strings named name.
    std::vector<int> StringsNamed(const char* name) const
    {
        std::vector<int> indexes;
        auto& strings = internals->GetInputStrings();
        for (int index = 0; index < strings.GetCount(); ++index)
        {
            if (std::string(strings.GetFactory(index).GetInfo().GetName()) == name)
                indexes.push_back(index);
        }
        return indexes;
    }
    std::string StringAt(int index) const
    {
        const std::unique_ptr<const char[]> text(
            internals->GetInputStrings().GetFactory(index).CreateValue());
        return text != nullptr ? text.get() : "";
    }

    Plugin::Testing::CPluginTestHome home;
    Plugin::TAudioPluginConfig<Plugin::Testing::CTestFilePaths> config;
    std::unique_ptr<Plugin::CAudioPluginInternalsBase> internals;
    std::unique_ptr<Plugin::Testing::CInputValues> inputs;
    std::unique_ptr<Plugin::Testing::COutputValues> outputs;
};

struct CFactoryPresetCase
{
    const char* name;
    std::vector<std::pair<const char*, double>> values;
};

TEST_F(ProductFactoryPresetsTest, EachPresetSetsWhatItsNameSays)
{
    // Folder by folder in name order; scope 1 is "Local Machine", 2 "Network"; compression 1
    // is lossless. A receiving bus keeps 8,192 samples in store, which hold on a busy computer.
    const std::vector<CFactoryPresetCase> cases = {
        {"Mix of Four Tracks",
         {{"Busses", 5},
          {"IN1->Others", 0},
          {"B1 Scope", 1},
          {"B1 Receive ", 1},
          {"B2 Scope", 1},
          {"B2 Receive ", 1},
          {"B3 Receive ", 1},
          {"B4 Receive ", 1},
          {"B4 Rcv Port ", 8040},
          {"B1 Rcv Buffer", 8192},
          {"B2 Rcv Buffer", 8192},
          {"B3 Rcv Buffer", 8192},
          {"B4 Rcv Buffer", 8192},
          {"B1 Send", 0},
          {"B1->Master", 1}}},
        {"Track 1 to the Mix",
         {{"Busses", 2},
          {"IN1->Me", 0},
          {"IN1->Others", 1},
          {"B1 Scope", 1},
          {"B1 Send", 1},
          {"B1 Send Port", 8010}}},
        {"Track 2 to the Mix", {{"B1 Send", 1}, {"B1 Send Port", 8020}}},
        {"Track 3 to the Mix", {{"B1 Send", 1}, {"B1 Send Port", 8030}}},
        {"Track 4 to the Mix", {{"B1 Send", 1}, {"B1 Send Port", 8040}, {"B1 Receive ", 0}}},
        {"Receive from Another Computer",
         {{"Busses", 2},
          {"B1 Scope", 2},
          {"B1 Receive ", 1},
          {"B1 Rcv Port ", 8010},
          {"B1 Rcv Buffer", 8192},
          {"B1 Send", 0},
          {"IN1->Others", 0},
          {"B1->Master", 1}}},
        {"Send to Another Computer",
         {{"Busses", 2},
          {"B1 Scope", 2},
          {"B1 Send", 1},
          {"B1 Send Port", 8010},
          {"B1 Compression", 1},
          {"B1 Receive ", 0},
          {"IN1->Me", 1},
          {"IN1->Others", 1}}},
    };
    auto& presets = internals->GetPresets().GetFactoryPresets();
    ASSERT_EQ(presets.GetCount(), static_cast<int>(cases.size()));
    for (int index = 0; index < presets.GetCount(); ++index)
    {
        const CFactoryPresetCase& c = cases[static_cast<size_t>(index)];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(presets.GetAt(index).GetName(), c.name);
        ASSERT_TRUE(presets.GetAt(index).Load());
        for (const auto& [param, value] : c.values)
            EXPECT_EQ(ValueOf(param), value) << param;
    }
}

// Who the instance is and where it sends survive every factory preset, which carries neither and
// names itself as its file does. A preset of the user's that carries them keeps them out too,
// unless the user unlocks them.
TEST_F(ProductFactoryPresetsTest, PresetsKeepTheNicknameAndTheHostNames)
{
    const std::vector<int> nickname = StringsNamed("Nickname");
    const std::vector<int> hosts = StringsNamed("Hostname");
    ASSERT_EQ(nickname.size(), 1u);
    ASSERT_EQ(hosts.size(), 7u);
    auto& strings = internals->GetInputStrings();
    // The texts typed into the boxes: the nickname, then bus 1's to bus 7's host names.
    std::vector<std::pair<int, std::string>> typed = {{nickname[0], "Stage Left"}};
    for (size_t bus = 0; bus < hosts.size(); ++bus)
        typed.emplace_back(hosts[bus], "studio-" + std::to_string(bus + 1) + ".local");
    for (const auto& [index, text] : typed)
        strings.GetFactory(index).SetValue(text.c_str());

    auto& presets = internals->GetPresets().GetFactoryPresets();
    ASSERT_GT(presets.GetCount(), 0);
    for (int index = 0; index < presets.GetCount(); ++index)
    {
        const std::string name = presets.GetAt(index).GetName();
        SCOPED_TRACE(name);
        ASSERT_TRUE(presets.GetAt(index).Load());
        for (const auto& [string, text] : typed)
            EXPECT_EQ(StringAt(string), text);
    }
    for (const auto& entry : fs::recursive_directory_iterator(kDataFolder / "Presets"))
    {
        if (entry.path().extension() != ".preset")
            continue;
        SCOPED_TRACE(entry.path().string());
        const std::string text = ReadStart(entry.path(), 1u << 20);
        EXPECT_NE(text.find("progName=\"" + entry.path().stem().string() + "\""),
                  std::string::npos);
        EXPECT_EQ(text.find("YOUR NAME"), std::string::npos);
    }

    // A preset saved with other texts in the boxes.
    const std::string preset = home / "mixer.preset";
    strings.GetFactory(nickname[0]).SetValue("Mixer");
    strings.GetFactory(hosts[0]).SetValue("mixer.local");
    ASSERT_TRUE(internals->GetPresets().SavePreset(preset.c_str(), Plugin::kContextPreset));
    for (const bool isLocked : {true, false})
    {
        SCOPED_TRACE(isLocked ? "locked" : "unlocked by the user");
        for (const int string : {nickname[0], hosts[0]})
        {
            const auto lock = Mirren::DataModel::GetLockedEntry(
                strings.GetFactory(string).GetInfo().GetMetadata());
            ASSERT_NE(lock, nullptr);
            lock->SetValue(isLocked ? 1.0 : 0.0);
        }
        strings.GetFactory(nickname[0]).SetValue("Stage Left");
        strings.GetFactory(hosts[0]).SetValue("studio-1.local");
        ASSERT_TRUE(internals->GetPresets().LoadPresetFile(preset.c_str(), Plugin::kContextPreset));
        EXPECT_EQ(StringAt(nickname[0]), isLocked ? "Stage Left" : "Mixer");
        EXPECT_EQ(StringAt(hosts[0]), isLocked ? "studio-1.local" : "mixer.local");
    }
}

} // namespace
} // namespace PluginsFilters
