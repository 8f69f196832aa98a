// The plug-in's paths in each layout, computed in a temporary home: every path, the folders
// each layout creates, and the module (or its VST3 bundle) that holds or names the data folder.
#include "Mirren/Audio/Plugin/AudioPluginDllFilePaths.h"

#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginFilePaths.h"
#include "Mirren/Audio/Plugin/SharedExternalAudioPluginFilePaths.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/ModuleFileInfo.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace Mirren::Audio::Plugin
{
namespace
{

using Testing::CPluginTestHome;

// Also the maker the paths fall back on when the package names none or there is no package.
constexpr const char* kMaker = "Halvern Audio";
constexpr const char* kProduct = "Halvern's Corvex";
constexpr const char* kAudioPluginFilePathsBundleModule =
    "/opt/plugins/VX Corvex VST3.vst3/Contents/x86_64-linux/VX Corvex VST3.so";
// Inside a bundle the data folder is the bundle's own Resources folder, two levels up from the
// module's folder.
constexpr const char* kBundleData = "/opt/plugins/VX Corvex VST3.vst3/Contents/Resources";

// One row of a path table. The getter is a pointer to a member of the interface, so the same table
// form serves every layout class.
struct SPathCase
{
    const char* name;
    const char* (IAudioPluginDataPath::*getter)() const;
    std::string expected;
};

// Calls each getter through the interface, so the layout's own override answers. The checks are
// not fatal: one run lists every wrong path, each under its row's name.
void ExpectPaths(const IAudioPluginDataPath& paths, const std::vector<SPathCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string((paths.*c.getter)()), c.expected);
    }
}

bool IsFolder(const std::string& path)
{
    return System::DirectoryExists(path.c_str());
}

class AudioPluginFilePathsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }

    CPluginTestHome home;
};

// Two names are at work: the preferences folder is called after the module, the user folder after
// the product. Folder paths end in a slash, except the data folder's. The unique name joins maker,
// product and component with underscores, so an empty component leaves one at the end.
TEST_F(AudioPluginFilePathsTest, ProductModuleInBundleHasEveryPathOfItsLayout)
{
    const CPackageInfo package(kMaker, kProduct, "");
    const CAudioPluginDllFilePaths paths(&package, kAudioPluginFilePathsBundleModule);
    const std::string data = kBundleData;
    const std::string preferences = home.Config() + "/Halvern Audio/VX Corvex VST3";
    const std::string user = home.Documents() + "/Halvern Audio/Halvern's Corvex/";
    ExpectPaths(
        paths,
        {
            {"model", &IAudioPluginDataPath::GetModelFilePath, data + "/Model/model.model"},
            {"shared model", &IAudioPluginDataPath::GetSharedModelFilePath,
             data + "/Model/shared.model"},
            {"global model", &IAudioPluginDataPath::GetGlobalModelFilePath,
             data + "/Model/global.model"},
            {"manual", &IAudioPluginDataPath::GetManualFilePath, data + "/manual.pdf"},
            {"about", &IAudioPluginDataPath::GetAboutFilePath, data + "/About/about.xml"},
            {"default skin", &IAudioPluginDataPath::GetDefaultSkinFilePath,
             data + "/Skins/default.xml"},
            {"data", &IAudioPluginDataPath::GetDataFolderPath, data},
            {"presets", &IAudioPluginDataPath::GetPresetsFolderPath, data + "/Presets/"},
            {"skins", &IAudioPluginDataPath::GetSkinsFolderPath, data + "/Skins/"},
            {"legal", &IAudioPluginDataPath::GetLegalFolderPath, data + "/Legal/"},
            {"preferences file", &IAudioPluginDataPath::GetGlobalPreferencesFilePath,
             preferences + "/global.pref"},
            {"preferences", &IAudioPluginDataPath::GetPreferencesFolderPath, preferences + "/"},
            {"user", &IAudioPluginDataPath::GetUserFolderPath, user},
            {"user presets", &IAudioPluginDataPath::GetUserPresetsFolderPath, user + "Presets/"},
            {"user skins", &IAudioPluginDataPath::GetUserSkinsFolderPath, user + "Skins/"},
            {"unique name", &IAudioPluginDataPath::GetUniqueName,
             "Halvern Audio_Halvern's Corvex_"},
        });
    // What the paths promise to exist; the read-only data folder is never made.
    EXPECT_TRUE(IsFolder(preferences));
    // The test makes none of these folders itself; building the paths object did.
    EXPECT_TRUE(IsFolder(user + "Presets"));
    EXPECT_TRUE(IsFolder(user + "Skins"));
    EXPECT_FALSE(IsFolder(data));
}

// Only the module's path decides the data folder, so no package is given. For A.B.so just ".so" is
// cut off, which gives "A.B data" and not "A data".
TEST_F(AudioPluginFilePathsTest, DataFolderIsNamedAfterTheBundleOrTheModule)
{
    const struct
    {
        const char* module;
        const char* dataFolder;
    } kCases[] = {
        {kAudioPluginFilePathsBundleModule, kBundleData},
        // A bundle carries its data; beside a plain module, only the text after the last dot of
        // its name is an extension.
        {"/p/A.B.vst3/Contents/x86_64-linux/A.B.so", "/p/A.B.vst3/Contents/Resources"},
        {"/p/A.B.so", "/p/A.B data"},
        // A bundle-like path without "Contents" is a plain module.
        {"/p/X.vst3/Other/x86_64-linux/X.so", "/p/X.vst3/Other/x86_64-linux/X data"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.module);
        const CAudioPluginDllFilePaths paths(nullptr, c.module);
        EXPECT_EQ(std::string(paths.GetDataFolderPath()), c.dataFolder);
    }
}

// Without a module path the constructor finds the running module itself. Both the data folder and
// the preferences folder then carry the program's name, and the maker is the default one because
// the package is null.
TEST_F(AudioPluginFilePathsTest, ThisModuleIsFoundInMemory)
{
    // The framework is linked into the test program, so the program is the module found.
    char self[PATH_MAX] = {};
    // readlink writes no terminating zero. The array starts zeroed and its last byte is held back,
    // so the text is always terminated. A failure gives -1 and stops the test.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    const std::string program = self;
    // The whole file name serves as the stem, which fits a program name without a dot; anything
    // after a last dot would be dropped as an extension.
    const std::string stem = program.substr(program.rfind('/') + 1);
    const std::string folder = program.substr(0, program.rfind('/'));

    const CAudioPluginDllFilePaths paths(nullptr);
    EXPECT_EQ(std::string(paths.GetDataFolderPath()), folder + "/" + stem + " data");
    EXPECT_EQ(std::string(paths.GetGlobalPreferencesFilePath()),
              home.Config() + "/Halvern Audio/" + stem + "/global.pref");
}

// An empty product name is replaced by the module's name in the user folder, but stays empty in
// the unique name: "Maker", "" and "Tool" give "Maker__Tool". The component becomes one more
// folder level.
TEST_F(AudioPluginFilePathsTest, WithoutProductNameTheUserFolderIsNamedAfterTheModule)
{
    const struct
    {
        const char* label;
        const char* maker;
        const char* component;
        std::string userFolder;
        std::string uniqueName;
    } kCases[] = {
        {"empty names", "", "", home.Documents() + "/Halvern Audio/VX Corvex VST3/",
         "Halvern Audio__"},
        {"component", "Maker", "Tool", home.Documents() + "/Maker/VX Corvex VST3/Tool/",
         "Maker__Tool"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        const CPackageInfo package(c.maker, "", c.component);
        const CAudioPluginDllFilePaths paths(&package, kAudioPluginFilePathsBundleModule);
        EXPECT_EQ(std::string(paths.GetUserFolderPath()), c.userFolder);
        EXPECT_TRUE(IsFolder(c.userFolder + "Skins"));
        EXPECT_EQ(std::string(paths.GetUniqueName()), c.uniqueName);
    }
    // A null package gives the same unique name as a package of empty names.
    const CAudioPluginDllFilePaths withoutPackage(nullptr, kAudioPluginFilePathsBundleModule);
    EXPECT_EQ(std::string(withoutPackage.GetUniqueName()), "Halvern Audio__");
}

// A component's folders lie under "Components" inside those of the host product, both for the data
// and for the user. Its unique name leaves the product out and has a fixed middle part instead.
TEST_F(AudioPluginFilePathsTest, ComponentLivesInsideTheModuleAndTheProductFolders)
{
    const CPackageInfo package(kMaker, kProduct, "Audio Player");
    // "Resources" really comes twice: the bundle's data folder already ends in it, and the
    // component layout adds its own below.
    const std::string data = std::string(kBundleData) + "/Resources/Components/Audio Player";
    const std::string user = home.Documents() + "/Halvern Audio/Halvern's Corvex/Components/"
                                                "Audio Player/";
    const std::string preferences =
        home.Config() + "/Halvern Audio/VX Corvex VST3/Components/Audio Player/";

    // The flag asks for the component's user folders to be created.
    const CSharedAudioPluginFilePaths paths(&package, true, kAudioPluginFilePathsBundleModule);
    ExpectPaths(
        paths,
        {
            {"data", &IAudioPluginDataPath::GetDataFolderPath, data},
            {"default skin", &IAudioPluginDataPath::GetDefaultSkinFilePath,
             data + "/Skins/default.xml"},
            {"presets", &IAudioPluginDataPath::GetPresetsFolderPath, data + "/Presets/"},
            {"model", &IAudioPluginDataPath::GetModelFilePath, data + "/Model/model.model"},
            {"user", &IAudioPluginDataPath::GetUserFolderPath, user},
            {"user presets", &IAudioPluginDataPath::GetUserPresetsFolderPath, user + "Presets/"},
            {"user skins", &IAudioPluginDataPath::GetUserSkinsFolderPath, user + "Skins/"},
            {"preferences", &IAudioPluginDataPath::GetPreferencesFolderPath, preferences},
            {"preferences file", &IAudioPluginDataPath::GetGlobalPreferencesFilePath,
             preferences + "global.pref"},
            {"unique name", &IAudioPluginDataPath::GetUniqueName,
             "Halvern Audio_BuiltInComponents_Audio Player"},
        });
    EXPECT_TRUE(IsFolder(user + "Presets"));
    EXPECT_TRUE(IsFolder(user + "Skins"));
    // The component's preferences levels are left to whoever saves there.
    EXPECT_TRUE(IsFolder(home.Config() + "/Halvern Audio/VX Corvex VST3"));
    // Whoever saves a component's preferences must first make this folder; the path alone does not
    // promise it.
    EXPECT_FALSE(IsFolder(preferences));
}

// The variant without creation still gives full paths. The product folder exists all the same,
// because the product's layout underneath makes it, but nothing below "Components" does.
TEST_F(AudioPluginFilePathsTest, ComponentWithoutCreationMakesOnlyTheProductLevels)
{
    const CPackageInfo package(kMaker, kProduct, "Audio Player");
    const CSharedAudioPluginFilePathsNoCreate paths(&package, kAudioPluginFilePathsBundleModule);
    const std::string product = home.Documents() + "/Halvern Audio/Halvern's Corvex";
    EXPECT_EQ(std::string(paths.GetUserSkinsFolderPath()),
              product + "/Components/Audio Player/Skins/");
    EXPECT_TRUE(IsFolder(product));
    EXPECT_FALSE(IsFolder(product + "/Components"));
}

// An external component's user folder sits directly under the maker, with no product level, while
// its data stays inside the module as for a built-in one. The user folder is made either way; the
// flag decides only about the folders within it.
TEST_F(AudioPluginFilePathsTest, ExternalComponentHasItsUserFolderUnderTheMaker)
{
    const CPackageInfo package(kMaker, kProduct, "Audio Player");
    // False must come first: both rounds share one home, and the Presets folder made by the true
    // round would still be there to fail the other's check.
    for (const bool create : {false, true})
    {
        SCOPED_TRACE(create);
        const CSharedExternalAudioPluginFilePaths paths(&package, create,
                                                        kAudioPluginFilePathsBundleModule);
        const std::string user = home.Documents() + "/Halvern Audio/Audio Player/";
        EXPECT_EQ(std::string(paths.GetUserFolderPath()), user);
        EXPECT_EQ(std::string(paths.GetUserPresetsFolderPath()), user + "Presets/");
        EXPECT_EQ(std::string(paths.GetUniqueName()), "Halvern Audio_Audio Player_");
        EXPECT_EQ(std::string(paths.GetDataFolderPath()),
                  std::string(kBundleData) + "/Resources/Components/Audio Player");
        EXPECT_TRUE(IsFolder(user));
        EXPECT_EQ(IsFolder(user + "Presets"), create);
        // The shared layout underneath never made the product's component folders.
        EXPECT_FALSE(IsFolder(home.Documents() + "/Halvern Audio/Halvern's Corvex/Components"));
    }
}

// When no user folder can be made, each path below it is an empty string, not null and not a
// fragment, so callers can test for the empty text.
TEST_F(AudioPluginFilePathsTest, UnavailableUserFoldersGiveEmptyPaths)
{
    // A file where the folders should be: neither can be created.
    const std::string blocker = home / "blocker";
    System::Testing::MakeFile(blocker);
    // Both variables must be changed before the paths objects are built, since the paths are
    // worked out in the constructors.
    home.Environment().Set("XDG_DOCUMENTS_DIR", (blocker + "/docs").c_str());
    home.Environment().Set("XDG_CONFIG_HOME", (blocker + "/config").c_str());

    const CPackageInfo package(kMaker, kProduct, "Audio Player");
    const CAudioPluginDllFilePaths dll(&package, kAudioPluginFilePathsBundleModule);
    const CSharedAudioPluginFilePaths shared(&package, true, kAudioPluginFilePathsBundleModule);
    // The casts give both list elements one type; with two different pointer types the loop would
    // not compile.
    for (const IAudioPluginDataPath* paths : {static_cast<const IAudioPluginDataPath*>(&dll),
                                              static_cast<const IAudioPluginDataPath*>(&shared)})
    {
        EXPECT_STREQ(paths->GetUserFolderPath(), "");
        EXPECT_STREQ(paths->GetUserPresetsFolderPath(), "");
        EXPECT_STREQ(paths->GetUserSkinsFolderPath(), "");
        // Never a bare "global.pref" relative to the host's working folder.
        EXPECT_STREQ(paths->GetGlobalPreferencesFilePath(), "");
        EXPECT_STREQ(paths->GetPreferencesFolderPath(), "");
        // The data folder comes from the module's path alone, so it is still known without any
        // user folder.
        EXPECT_STRNE(paths->GetDataFolderPath(), "");
    }
}

} // namespace
} // namespace Mirren::Audio::Plugin
