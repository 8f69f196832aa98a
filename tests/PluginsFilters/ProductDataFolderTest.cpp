// The data folder the product's bundle carries in "Contents/Resources": the files the editor and
// the presets manager look for, the fonts its skin loads, the licence of every library the module
// links, the manual as a reader copies it out (and the README beside it) naming every control as
// the editor does; and its factory presets, each listed in its folder's place, setting what its
// name promises on the product's own parameters and leaving who the instance is and where it
// sends as they were.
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
#include "tests/PluginsFilters/HostCommandTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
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
          "About/about.xml", "Legal/README.txt", "Legal/libcairo2.txt", "Legal/libglib2.0-0.txt",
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

// The module in the bundle, and the libraries every program links, whose licences go without
// saying: the C library and the compiler's runtime, its C++ library and, in a sanitizer build
// (never shipped), the sanitizers' libraries.
const fs::path kProductModule =
    fs::path(CORVEX_PRODUCT_BUNDLE) / "Contents" / "x86_64-linux" / "VX Corvex VST3.so";
const std::set<std::string> kSystemRuntimePackages = {
    "libc6", "libstdc++6", "libgcc-s1", "libtsan2", "libasan8", "libubsan1", "liblsan0"};

// Whether every program the command line names is on the path.
bool HasPrograms(const std::vector<std::string>& programs)
{
    for (const std::string& program : programs)
        if (Testing::RunShell("command -v " + program + " >/dev/null 2>&1") != 0)
            return false;
    return true;
}

// The text with every run of white space made one space, as a reader sees a paragraph that the
// PDF breaks into lines.
std::string JoinLines(const std::string& text)
{
    std::string joined;
    for (const char c : text)
    {
        const bool isSpace = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
        if (!isSpace)
            joined += c;
        else if (!joined.empty() && joined.back() != ' ')
            joined += ' ';
    }
    return joined;
}

// The output of the command line, one entry per line; fails the test when it does not exit 0.
std::vector<std::string> RunForLines(const std::string& command, const std::string& outputPath)
{
    std::vector<std::string> lines;
    const int status = Testing::RunCommand(command, outputPath, outputPath + ".errors");
    EXPECT_EQ(status, 0) << command << "\n" << Testing::ReadText(outputPath + ".errors");
    std::istringstream text(Testing::ReadText(outputPath));
    std::string line;
    while (std::getline(text, line))
        lines.push_back(line);
    return lines;
}

// Every caption and button label of the default skin's pages, as the bundle carries them: the
// names of the controls as the editor shows them.
std::set<std::string> SkinControlNames()
{
    const std::regex named(R"re((?:caption|label|CAPTION value)="([^"$]+)")re");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(kDataFolder / "Skins" / "default"))
    {
        const std::string skin = Testing::ReadText(entry.path().string());
        for (auto match = std::sregex_iterator(skin.begin(), skin.end(), named);
             match != std::sregex_iterator(); ++match)
        {
            names.insert(std::regex_replace((*match)[1].str(), std::regex("&amp;"), "&"));
        }
    }
    EXPECT_GT(names.size(), 50u);
    return names;
}

// The README, which a musician reads first, names every control as the editor shows it.
TEST(ProductDataFolderTest, TheReadmeNamesEveryControlAsTheEditorDoes)
{
    const std::string readme =
        JoinLines(Testing::ReadText(std::string(CORVEX_SOURCE_DIR) + "/README.md"));
    ASSERT_FALSE(readme.empty());
    for (const std::string& name : SkinControlNames())
        EXPECT_NE(readme.find(name), std::string::npos) << "the README does not name " << name;
}

// Every library the product's module links by name is one of a Debian package whose copyright
// and licence statement is in "Legal", but the system's C and C++ runtime.
TEST(ProductDataFolderTest, TheLegalFolderHoldsTheLicenceOfEveryLibraryTheModuleLinks)
{
    if (!HasPrograms({"readelf", "ldd", "dpkg"}))
        GTEST_SKIP() << "readelf, ldd or dpkg is missing";
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const std::string module = Testing::Quote(kProductModule.string());

    // The libraries the module names ("Shared library: [libcairo.so.2]").
    std::vector<std::string> needed;
    for (const std::string& line : RunForLines("readelf -d " + module, home / "readelf.txt"))
    {
        const size_t open = line.find("(NEEDED)") != std::string::npos ? line.find('[') : line.npos;
        if (open != std::string::npos && line.find(']', open) != std::string::npos)
            needed.push_back(line.substr(open + 1, line.find(']', open) - open - 1));
    }
    // Where the loader finds each ("libcairo.so.2 => /lib/x86_64-linux-gnu/libcairo.so.2 (...)").
    std::map<std::string, std::string> found;
    for (const std::string& line : RunForLines("ldd " + module, home / "ldd.txt"))
    {
        std::istringstream words(line);
        std::string name;
        std::string arrow;
        std::string path;
        if (words >> name >> arrow >> path && arrow == "=>" && path.front() == '/')
            found[name] = path;
    }
    // The package of each file, as dpkg lists the path the loader gives or its real path
    // ("libcairo2:amd64: /usr/lib/x86_64-linux-gnu/libcairo.so.2").
    std::string paths;
    for (const auto& [name, path] : found)
        paths += " " + Testing::Quote(path) + " " + Testing::Quote(fs::canonical(path).string());
    std::map<std::string, std::string> packageOf;
    const std::string owners = home / "dpkg.txt";
    static_cast<void>(Testing::RunCommand("dpkg -S" + paths, owners, owners + ".errors"));
    std::istringstream ownerLines(Testing::ReadText(owners));
    std::string line;
    while (std::getline(ownerLines, line))
    {
        const size_t colon = line.find(':');
        const size_t pathStart = line.find(": /");
        if (colon != std::string::npos && pathStart != std::string::npos)
            packageOf[line.substr(pathStart + 2)] = line.substr(0, colon);
    }

    // cairo, GLib's object library and the rest, besides the runtime.
    EXPECT_GT(needed.size(), 10u);
    for (const std::string& library : needed)
    {
        SCOPED_TRACE(library);
        if (library.rfind("ld-linux", 0) == 0)
            continue;
        ASSERT_EQ(found.count(library), 1u) << "the loader does not find it";
        const std::string path = found[library];
        std::string package = packageOf[path];
        if (package.empty())
            package = packageOf[fs::canonical(path).string()];
        ASSERT_FALSE(package.empty()) << "no Debian package holds " << path;
        if (kSystemRuntimePackages.count(package) == 0)
        {
            EXPECT_TRUE(fs::is_regular_file(kDataFolder / "Legal" / (package + ".txt")))
                << "Legal has no licence of " << package;
        }
    }
    EXPECT_NE(
        Testing::ReadText((kDataFolder / "Legal" / "README.txt").string()).find("libglib2.0-0.txt"),
        std::string::npos);
}

// The user manual as a reader copies it out of the PDF (pdftotext): the paths it gives work as
// typed, it covers what a musician meets from recording to troubleshooting, it names every
// caption and button of the editor as the editor shows it, and it shows pictures of the editor.
TEST(ProductDataFolderTest, TheManualCoversWhatAMusicianMeets)
{
    if (!HasPrograms({"pdftotext", "pdfimages"}))
        GTEST_SKIP() << "pdftotext or pdfimages (poppler-utils) is missing";
    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    const std::string manual = Testing::Quote((kDataFolder / "manual.pdf").string());
    const std::string textPath = home / "manual.txt";
    const std::string log = home / "pdftotext.log";
    ASSERT_EQ(
        Testing::RunCommand("pdftotext -enc UTF-8 " + manual + " " + Testing::Quote(textPath), log),
        0)
        << Testing::ReadText(log);
    const std::string text = JoinLines(Testing::ReadText(textPath));
    ASSERT_FALSE(text.empty());

    // Typed as they are copied: an ASCII tilde and apostrophe, not the typesetter's look-alikes.
    for (const char* path : {"~/.vst3", "~/Documents/Halvern Audio/Halvern's Corvex/Presets",
                             "~/Documents/Halvern Audio/Halvern's Corvex/Recordings"})
    {
        EXPECT_NE(text.find(path), std::string::npos) << path;
    }
    // The topics, each under its own heading, and the faults a route shows.
    for (const char* topic :
         {"Recording", "Routing between two computers", "Through a home router: UPNP",
          "Clocks, timing and latency", "SEND CLOCK", "MASTER CLOCK", "LATENCY COMP",
          "Timing of a strip: LIVE or SYNCED", "Compression", "Drop-outs and buffers",
          "What each read-out means", "Troubleshooting", "[HOST NOT FOUND]", "[PORT IN USE]",
          "[NO HOST]", "[RECEIVER BUSY]", "Clicks, gaps and a DROPS count that rises",
          "samples (SMP)", "Global Settings"})
    {
        EXPECT_NE(text.find(topic), std::string::npos) << topic;
    }

    for (const std::string& name : SkinControlNames())
        EXPECT_NE(text.find(name), std::string::npos) << "the manual does not name " << name;

    // The pictures of the editor: its pages, the NETWORK page at both ends of a route.
    const std::string images = home / "images.txt";
    ASSERT_EQ(Testing::RunCommand("pdfimages -list " + manual, images), 0)
        << Testing::ReadText(images);
    std::istringstream imageLines(Testing::ReadText(images));
    std::string line;
    int pictures = 0;
    while (std::getline(imageLines, line))
        pictures += line.find(" image ") != std::string::npos ? 1 : 0;
    EXPECT_GE(pictures, 6);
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
          {"B1 Receive", 1},
          {"B2 Scope", 1},
          {"B2 Receive", 1},
          {"B3 Receive", 1},
          {"B4 Receive", 1},
          {"B4 Rcv Port", 8040},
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
        {"Track 4 to the Mix", {{"B1 Send", 1}, {"B1 Send Port", 8040}, {"B1 Receive", 0}}},
        {"Receive from Another Computer",
         {{"Busses", 2},
          {"B1 Scope", 2},
          {"B1 Receive", 1},
          {"B1 Rcv Port", 8010},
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
          {"B1 Receive", 0},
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
        // The macros keep the names the MACROS page and the host's list show.
        const auto& infos = internals->GetInputParamsInfo();
        for (int param = 0; param < infos.GetCount(); ++param)
        {
            const std::string name = infos.GetAt(param).GetName();
            if (name.rfind("Macro ", 0) == 0)
            {
                EXPECT_STREQ(
                    Mirren::DataModel::ReadDisplayName(inputs->GetAt(param).GetInfo()).c_str(),
                    name.c_str());
            }
        }
    }
}

// A MIDI program change's number picks the preset as the README and the manual tell: in bank 0
// the factory presets in the order of the menu, from 0; in bank 1 the user's presets in name
// order; a number past a bank's last preset loads nothing.
TEST_F(ProductFactoryPresetsTest, ProgramNumbersPickThePresetsInBankOrder)
{
    const char* const kFactory[] = {"Mix of Four Tracks",      "Track 1 to the Mix",
                                    "Track 2 to the Mix",      "Track 3 to the Mix",
                                    "Track 4 to the Mix",      "Receive from Another Computer",
                                    "Send to Another Computer"};
    const std::filesystem::path user(config.GetFilePaths().GetUserPresetsFolderPath());
    std::filesystem::create_directories(user);
    const std::filesystem::path source =
        kDataFolder / "Presets" / "One Computer" / "Mix of Four Tracks.preset";
    for (const char* name : {"Zither", "Alto"})
        std::filesystem::copy_file(source, user / (std::string(name) + ".preset"));
    auto& presets = internals->GetPresets();
    presets.RefreshPresets();
    for (int program = 0; program < 7; ++program)
    {
        SCOPED_TRACE(program);
        ASSERT_TRUE(presets.SelectPresetInBank(0, program));
        EXPECT_STREQ(presets.GetCurrentPresetName().c_str(), kFactory[program]);
    }
    EXPECT_FALSE(presets.SelectPresetInBank(0, 7));
    ASSERT_TRUE(presets.SelectPresetInBank(1, 0));
    EXPECT_STREQ(presets.GetCurrentPresetName().c_str(), "Alto");
    ASSERT_TRUE(presets.SelectPresetInBank(1, 1));
    EXPECT_STREQ(presets.GetCurrentPresetName().c_str(), "Zither");
    EXPECT_FALSE(presets.SelectPresetInBank(1, 2));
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
