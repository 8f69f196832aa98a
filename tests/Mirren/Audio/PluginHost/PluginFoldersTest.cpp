// The default plug-in folders from a temporary home and from VST_PATH, and the stored form of
// module paths.
#include "Mirren/Audio/PluginHost/PluginFolders.h"
#include "Mirren/Audio/PluginHost/StoredPluginPath.h"
#include "Mirren/System/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace Mirren::Audio::PluginHost
{
namespace
{

// Sets an environment variable for the test's life, giving back its former value.
class CScopedPluginVariable
{
public:
    CScopedPluginVariable(const char* name, const char* value) : name(name)
    {
        // The old value is copied before the variable is changed, since the pointer from getenv
        // may no longer be valid after setenv or unsetenv.
        const char* old = std::getenv(name);
        hadValue = old != nullptr;
        if (hadValue)
            previous = old;
        // A null value removes the variable for the scope, which is not the same as setting it to
        // an empty string.
        if (value == nullptr)
            unsetenv(name);
        else
            setenv(name, value, 1);
    }
    // A copy would restore the variable a second time, possibly in the middle of another scope.
    CScopedPluginVariable(const CScopedPluginVariable&) = delete;
    CScopedPluginVariable& operator=(const CScopedPluginVariable&) = delete;
    ~CScopedPluginVariable()
    {
        if (hadValue)
            setenv(name.c_str(), previous.c_str(), 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::string name;
    std::string previous;
    // Tells a variable that was unset from one that was set but empty; previous is empty in both
    // cases.
    bool hadValue = false;
};

class PluginFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvex-home-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    // The system folders that exist here, in their order, each followed by ';'.
    static std::string ExistingSystemFolders()
    {
        // The separator goes in front of each folder, as in ";/usr/lib/vst;/usr/lib/lxvst", so the
        // result can be appended straight to a home folder.
        std::string list;
        for (const char* folder : {"/usr/local/lib/vst", "/usr/local/lib/lxvst", "/usr/lib/vst",
                                   "/usr/lib/lxvst"})
        {
            if (std::filesystem::is_directory(folder))
                list += std::string(";") + folder;
        }
        return list;
    }

    std::string home;
};

TEST_F(PluginFoldersTest, TheHomeFoldersThatExistComeFirst)
{
    CScopedPluginVariable homeVariable("HOME", home.c_str());
    CScopedPluginVariable vstPath("VST_PATH", nullptr);
    std::string systemFolders = ExistingSystemFolders();
    // With no home folder in the list the leading ';' has to go. The empty case is kept apart
    // because substr(1) throws on an empty string.
    EXPECT_EQ(std::string(BuildDefaultVSTFolder().c_str()),
              systemFolders.empty() ? "" : systemFolders.substr(1));

    std::filesystem::create_directories(home + "/.lxvst");
    EXPECT_EQ(std::string(BuildDefaultVSTFolder().c_str()), home + "/.lxvst" + systemFolders);
    // Made after .lxvst yet expected before it: the order is fixed, not that of creation.
    std::filesystem::create_directories(home + "/.vst");
    EXPECT_EQ(std::string(BuildDefaultVSTFolder().c_str()),
              home + "/.vst;" + home + "/.lxvst" + systemFolders);

    // Unlike the VST folders, this one is named even though it does not exist, and asking for it
    // must not create it.
    EXPECT_EQ(std::string(BuildDefaultVST3Folder().c_str()), home + "/.vst3");
    EXPECT_FALSE(System::FileExists((home + "/.vst3").c_str()));
}

TEST_F(PluginFoldersTest, VSTPathReplacesTheDefaultFolders)
{
    CScopedPluginVariable homeVariable("HOME", home.c_str());
    // This folder exists, so its absence from the result shows that VST_PATH replaces the defaults
    // instead of adding to them.
    std::filesystem::create_directories(home + "/.vst");
    // The colon between entries becomes a semicolon, while the space inside the second path is
    // kept.
    CScopedPluginVariable vstPath("VST_PATH", "/opt/a:/opt/b c");
    EXPECT_STREQ(BuildDefaultVSTFolder().c_str(), "/opt/a;/opt/b c");
}

// A leading slash survives, and a name without an extension comes back unchanged.
TEST(StoredPluginPathTest, TheStoredFormHasNoExtensionAndForwardSlashes)
{
    const struct
    {
        const char* path;
        const char* stored;
    } cases[] = {
        {"Vendor/Delay.so", "Vendor/Delay"},
        {"Vendor\\Sub\\Delay.so", "Vendor/Sub/Delay"},
        {"/opt/Plugins/Delay.so", "/opt/Plugins/Delay"},
        {"Reverb.vst3", "Reverb"},
        {"NoExtension", "NoExtension"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FormatStoredPluginPath(Core::CCharString(c.path)).c_str(), c.stored)
            << c.path;
}

} // namespace
} // namespace Mirren::Audio::PluginHost
