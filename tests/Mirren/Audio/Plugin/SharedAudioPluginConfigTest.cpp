// Shared configurations: one per component key, counted by its holders, loaded once, released
// with the last holder, also when instances come and go on several threads; and the module's
// own configuration, shared by every instance whatever package it names.
#include "Mirren/Audio/Plugin/SharedAudioPluginConfigHolder.h"

#include "Mirren/Audio/Plugin/AudioPluginConfig.h"
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "Mirren/System/FileSystem.h"

#include "tests/Mirren/Audio/Plugin/ParamInfoList.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using Testing::CParamInfoList;
using Testing::CPluginTestHome;

// The second and third strings of the player package joined by a slash; the first one is not part
// of the key.
constexpr const char* kKey = "Halvern's Corvex/Audio Player";

// The ASSERT macros return from the function they stand in, so it has to return void, and a
// failure here ends this helper but not the test that called it.
void WriteRefreshRate(const IAudioPluginStaticSettings& config, double rate)
{
    const std::string path = config.GetFilePaths().GetGlobalPreferencesFilePath();
    ASSERT_FALSE(path.empty());
    // The folder has to exist before the document can be saved into it.
    ASSERT_TRUE(System::CreateDirectoryPath(config.GetFilePaths().GetPreferencesFolderPath()));
    Serialization::CXmlDataObject document("GlobalSettings");
    ASSERT_TRUE(document.WriteInt32("version", 4));
    ASSERT_TRUE(document.WriteDouble("outputRefreshRate", rate));
    ASSERT_TRUE(document.SaveFile(path.c_str()));
}

// The home is built with the fixture, before any holder in a test body, so the configurations find
// their paths in the temporary folder. Holders are locals of the tests and are gone before the
// home is removed.
class SharedAudioPluginConfigTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so nothing is written when the
    // temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }

    CPluginTestHome home;
    const CPackageInfo player{"Halvern Audio", "Halvern's Corvex", "Audio Player"};
    const CParamInfoList inputs{2};
    const CParamInfoList outputs{1};
};

TEST_F(SharedAudioPluginConfigTest, InstancesOfOneComponentShareOneConfiguration)
{
    auto first = std::make_unique<CSharedAudioPluginConfigHolder>(&player, 0);
    EXPECT_STREQ(first->GetKey(), kKey);
    // Use counts belong to the process and not to a holder, so this 1 also relies on earlier tests
    // having released every holder of the key.
    EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUseCount(kKey), 1);
    {
        // Another flag does not make another configuration for the same key.
        const CSharedAudioPluginConfigHolder second(&player, kSharedConfigExternal);
        EXPECT_EQ(second.GetConfig(), first->GetConfig());
        EXPECT_EQ(&second.GetConfig()->GetFilePaths(), &first->GetConfig()->GetFilePaths());
        EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUseCount(kKey), 2);
    }
    EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUseCount(kKey), 1);
    EXPECT_STREQ(first->GetConfig()->GetFilePaths().GetUniqueName(),
                 "Halvern Audio_BuiltInComponents_Audio Player");

    // Only the third string differs from the player's, which is enough for another key and so
    // another configuration.
    const CPackageInfo other("Halvern Audio", "Halvern's Corvex", "Tuner");
    const CSharedAudioPluginConfigHolder tuner(&other, 0);
    EXPECT_NE(tuner.GetConfig(), first->GetConfig());

    // Marks the configuration in memory. If it outlived its last holder, the third holder below
    // would read 77 instead of the default 50.
    first->GetConfig()->GetDefaultSettings().SetOutputRefreshRate(77.0);
    first.reset();
    EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUseCount(kKey), 0);
    // The last holder took the configuration with it: a new one starts from the defaults.
    const CSharedAudioPluginConfigHolder third(&player, 0);
    EXPECT_EQ(third.GetConfig()->GetDefaultSettings().GetOutputRefreshRate(), 50.0);
}

TEST_F(SharedAudioPluginConfigTest, FlagsOfTheFirstHolderChooseTheLayout)
{
    const std::string components = home.Documents() + "/Halvern Audio/Halvern's Corvex/Components";
    const struct
    {
        int flags;
        const char* uniqueName;
        // The last row shows that the no-create flag does not hold back the user folders when it
        // is combined with the external one.
        bool makesUserFolders;
    } kCases[] = {
        {0, "Halvern Audio_BuiltInComponents_Audio Player", true},
        {kSharedConfigNoCreate, "Halvern Audio_BuiltInComponents_Audio Player", false},
        {kSharedConfigExternal, "Halvern Audio_Audio Player_", true},
        {kSharedConfigExternal | kSharedConfigNoCreate, "Halvern Audio_Audio Player_", true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.flags);
        // Folders made by the previous row would otherwise still be there and fail the row that
        // expects none.
        std::filesystem::remove_all(home.Documents());
        // All rows use the same key, so the holder must go at the end of each pass. If one stayed
        // alive, the next row would get its configuration and the new flags would have no effect.
        const CSharedAudioPluginConfigHolder holder(&player, c.flags);
        const IAudioPluginDataPath& paths = holder.GetConfig()->GetFilePaths();
        EXPECT_STREQ(paths.GetUniqueName(), c.uniqueName);
        EXPECT_EQ(System::DirectoryExists(paths.GetUserPresetsFolderPath()), c.makesUserFolders);
    }
}

TEST_F(SharedAudioPluginConfigTest, SettingsAreLoadedOnceForAllInstances)
{
    const CSharedAudioPluginConfigHolder first(&player, 0);
    IAudioPluginStaticSettings& config = *first.GetConfig();
    WriteRefreshRate(config, 30.0);
    config.LoadDefaultSettings(inputs, outputs);
    // 30 differs from the default of 50, which shows that the file was read.
    EXPECT_EQ(config.GetDefaultSettings().GetOutputRefreshRate(), 30.0);

    // A second instance finds them loaded: the file is not read again.
    WriteRefreshRate(config, 20.0);
    const CSharedAudioPluginConfigHolder second(&player, 0);
    // Even a different number of inputs, 9 instead of 2, does not cause another load; a second
    // read would bring 20.
    second.GetConfig()->LoadDefaultSettings(CParamInfoList(9), outputs);
    EXPECT_EQ(config.GetDefaultSettings().GetOutputRefreshRate(), 30.0);
}

TEST_F(SharedAudioPluginConfigTest, InstancesComingAndGoingOnThreadsShareAndRelease)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 200;
    // Holds the key for the whole test. Without it the count could drop to 0 between rounds, and a
    // rebuilt configuration could have another address than the one compared against.
    const auto anchor = std::make_unique<CSharedAudioPluginConfigHolder>(&player, 0);
    IAudioPluginStaticSettings* const shared = anchor->GetConfig();
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The thread number is captured by value because the loop goes on changing it; the rest
        // can be captured by reference since the threads are joined before those locals end.
        threads.emplace_back(
            [&, t]
            {
                // Six threads on two names make three threads per key, so these configurations are
                // sometimes shared and sometimes released.
                const CPackageInfo own("Halvern Audio", "Halvern's Corvex",
                                       ("Thread " + std::to_string(t % 2)).c_str());
                for (int round = 0; round < kRounds; ++round)
                {
                    const CSharedAudioPluginConfigHolder same(&player, 0);
                    if (same.GetConfig() != shared)
                        ++mismatches;
                    // Keys that come and go: built and destroyed while others use theirs.
                    const CSharedAudioPluginConfigHolder passing(&own, kSharedConfigNoCreate);
                    passing.GetConfig()->LoadDefaultSettings(inputs, outputs);
                }
            });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    // Only the anchor is left after 1200 short-lived holders of this key, 200 from each of the 6
    // threads.
    EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUseCount(kKey), 1);
    EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUseCount("Halvern's Corvex/Thread 0"), 0);
    EXPECT_EQ(CSharedAudioPluginConfigHolder::GetUseCount("Halvern's Corvex/Thread 1"), 0);
}

TEST_F(SharedAudioPluginConfigTest, ConcurrentFirstLoadsReadTheFileOnce)
{
    const CSharedAudioPluginConfigHolder holder(&player, 0);
    IAudioPluginStaticSettings& config = *holder.GetConfig();
    WriteRefreshRate(config, 40.0);
    std::vector<std::thread> threads;
    std::atomic<int> wrongRates{0};
    for (int t = 0; t < 4; ++t)
    {
        // Whichever thread loads first, the others may return only once the settings are in place;
        // one that returned early would see the default 50 instead of 40.
        threads.emplace_back(
            [&]
            {
                config.LoadDefaultSettings(inputs, outputs);
                // Nobody goes on before the settings are there.
                if (config.GetDefaultSettings().GetOutputRefreshRate() != 40.0)
                    ++wrongRates;
            });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrongRates.load(), 0);
}

TEST_F(SharedAudioPluginConfigTest, ModuleConfigurationIsSharedByEveryInstance)
{
    // Made once per process, here in the temporary home (its folders go with it).
    const CPackageInfo first("Maker One", "Product One", "");
    const CPackageInfo second("Maker Two", "Product Two", "");
    IAudioPluginStaticSettings& config = GetDllAudioPluginConfig(&first);
    EXPECT_EQ(&GetDllAudioPluginConfig(&second), &config);
    // No package is needed to get the configuration once it has been made.
    EXPECT_EQ(&GetDllAudioPluginConfig(nullptr), &config);
}

} // namespace
} // namespace Mirren::Audio::Plugin
