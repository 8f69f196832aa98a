// The built-in effects package: its 41 entries created through the runtime factory, the ids they
// answer byte for byte, the once-only registration, the shared configuration of the two audio
// players, the default-skin rule for editors and creation from several threads.
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/PluginGUI.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginConfigHolder.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginFactoryBase.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginFilePaths.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginInternals.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUICreator.h"
#include "Mirren/DataModel/StringInfo.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/ChainTestSupport.h"
#include "tests/Mirren/Audio/Plugin/BuiltInPackage/PackageTestSupport.h"
#include "tests/Support/PluginGUIDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Testing
{
namespace
{

using Audio::Plugin::CAudioPluginFromCore;

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new CPackageTestEnvironment);

// Takes the entry number as the table and the other tests count it, from 1, so Entry(1) is
// kEntryCases[0]. There is no range check: 0 or a number above kEntriesCount would read outside
// the table.
const SEntryCase& Entry(int number)
{
    return kEntryCases[number - 1];
}

// Compares whole names, case included, and answers the first match. The pointer leads into the
// filter's own list of infos, so it must not be used after the plug-in around the filter is gone.
// Null means no such input, which the band check for "P4 Gain" relies on.
const DataModel::Objects::IConstParamInfo* FindInput(const Audio::DSP::IFilter& filter, const char* name)
{
    const auto& infos = filter.GetInputParamsInfo();
    for (int index = 0; index < infos.GetCount(); ++index)
        if (std::string(infos.GetAt(index).GetName()) == name)
            return &infos.GetAt(index);
    return nullptr;
}

// Walks the whole table and holds each plug-in against its row. A missing plug-in or product info
// ends the test at that row, since the next lines dereference it; a wrong name or configuration is
// reported and the walk goes on.
TEST(BuiltInPackageTest, EveryEntryCreatesAPluginAroundItsEffect)
{
    ASSERT_TRUE(RegisterPackage());
    for (const SEntryCase& entry : kEntryCases)
    {
        SCOPED_TRACE(testing::Message() << entry.number << " " << entry.displayName);
        const auto plugin = CreatePlugin(entry.classId);
        ASSERT_NE(plugin, nullptr);
        const auto& internals = plugin->GetInternals();
        EXPECT_STREQ(internals.GetFormatName(), "Builtin");
        EXPECT_STREQ(internals.GetPackageInfo().GetMakerName(), "Halvern Audio");
        EXPECT_STREQ(internals.GetPackageInfo().GetProductName(), kPackageName);
        EXPECT_STREQ(internals.GetPackageInfo().GetComponentName(), entry.displayName);
        ASSERT_NE(plugin->GetProductInfo(), nullptr);
        EXPECT_STREQ(plugin->GetProductInfo()->GetProductName(), entry.productName);
        const auto configurations = Configurations(GetCore(*plugin));
        // The row's maxChannels picks the expected list: the package limit stands for the square
        // configurations up to that limit, 0 for an effect that lists none, and any other value
        // for exactly one configuration, 2 in and 2 out.
        if (entry.maxChannels == kChannelLimit)
            EXPECT_EQ(configurations, SquareConfigurations(kChannelLimit));
        else if (entry.maxChannels == 0)
            EXPECT_TRUE(configurations.empty());
        else
            EXPECT_EQ(configurations, (std::vector<std::pair<int, int>>{{2, 2}}));
    }
}

// Arguments given at creation can't be read back, so they are checked by what they leave in the
// inputs' ranges, texts and names.
TEST(BuiltInPackageTest, CreationArgumentsReachTheEffects)
{
    ASSERT_TRUE(RegisterPackage());
    const auto echo = CreatePlugin(Entry(34).classId);
    const auto multiTap = CreatePlugin(Entry(36).classId);
    const auto gain = CreatePlugin(Entry(21).classId);
    const auto eq = CreatePlugin(Entry(12).classId);
    ASSERT_TRUE(echo && multiTap && gain && eq);

    ASSERT_NE(FindInput(GetCore(*echo), "Delay"), nullptr);
    EXPECT_EQ(FindInput(GetCore(*echo), "Delay")->GetMax(), 8000.0);
    ASSERT_NE(FindInput(GetCore(*multiTap), "Repeats"), nullptr);
    EXPECT_EQ(FindInput(GetCore(*multiTap), "Repeats")->GetMax(), 8.0);
    // The same input name has another maximum here, 5000 against the echo's 8000, so the limit
    // belongs to the entry and not to the name.
    EXPECT_EQ(FindInput(GetCore(*multiTap), "Delay")->GetMax(), 5000.0);
    const auto* gainInfo = FindInput(GetCore(*gain), "Gain");
    ASSERT_NE(gainInfo, nullptr);
    EXPECT_EQ(gainInfo->GetMin(), -40.0);
    EXPECT_EQ(gainInfo->GetMax(), 40.0);
    EXPECT_EQ(Text(*gainInfo, 3.14), "+3.1");
    // Three bands found and a fourth missing fix the count at exactly three; the first half alone
    // would also pass with more bands.
    for (const char* band : {"P1 Gain", "P2 Gain", "P3 Gain"})
        EXPECT_NE(FindInput(GetCore(*eq), band), nullptr) << band;
    EXPECT_EQ(FindInput(GetCore(*eq), "P4 Gain"), nullptr);
}

// Stored slots and hosts name the ids byte for byte: "480f" stays lower case and the class id
// upper case, and a factory answers its own class only.
TEST(BuiltInPackageTest, IdsAreComparedByteForByte)
{
    ASSERT_TRUE(RegisterPackage());
    const char* const chorus = Entry(1).classId;
    const std::string upperInterface = "{E900AD5C-B0A3-480F-A963-328411029EE6}";
    const std::string lowerInterface = "{e900ad5c-b0a3-480f-a963-328411029ee6}";
    // Only letters change here. The class id has to hold at least one upper-case letter, or the
    // lowered copy would equal the real id and the refusals below would fail.
    std::string lowerClass = chorus;
    std::transform(lowerClass.begin(), lowerClass.end(), lowerClass.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(Runtime::CreateObject(chorus, upperInterface.c_str()), nullptr);
    EXPECT_EQ(Runtime::CreateObject(chorus, lowerInterface.c_str()), nullptr);
    EXPECT_EQ(Runtime::CreateObject(lowerClass.c_str(), Runtime::kAudioPluginFactoryInterfaceId),
              nullptr);

    // Asking the factory directly leaves out the registry's lookup, which could have refused the
    // ids above by itself. From here on it is the factory's own comparison that answers, for a
    // neighbour's valid class id and for null in either place as well.
    Runtime::IObjectFactory* factory =
        Runtime::GetObjectFactory(chorus, Runtime::kAudioPluginFactoryInterfaceId);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->CreateObject(Entry(2).classId, Runtime::kAudioPluginFactoryInterfaceId),
              nullptr);
    EXPECT_EQ(factory->CreateObject(lowerClass.c_str(), Runtime::kAudioPluginFactoryInterfaceId),
              nullptr);
    EXPECT_EQ(factory->CreateObject(chorus, lowerInterface.c_str()), nullptr);
    EXPECT_EQ(factory->CreateObject(chorus, nullptr), nullptr);
    EXPECT_EQ(factory->CreateObject(nullptr, Runtime::kAudioPluginFactoryInterfaceId), nullptr);
}

TEST(BuiltInPackageTest, SecondRegistrationChangesNothing)
{
    // The answer is kept rather than asserted, because the test is about the second call repeating
    // it, whatever it was.
    const bool first = RegisterPackage();
    std::vector<Runtime::IObjectFactory*> factories;
    for (const SEntryCase& entry : kEntryCases)
        factories.push_back(
            Runtime::GetObjectFactory(entry.classId, Runtime::kAudioPluginFactoryInterfaceId));

    // Both arguments differ from the first registration, so a call that took effect would show: as
    // other factory pointers, as "Another Product" in the package info, or as configurations that
    // stop at 2 channels.
    EXPECT_EQ(Runtime::RegisterBuiltInPackage("Another Product", 2), first);
    for (int index = 0; index < kEntriesCount; ++index)
        EXPECT_EQ(Runtime::GetObjectFactory(kEntryCases[index].classId,
                                            Runtime::kAudioPluginFactoryInterfaceId),
                  factories[static_cast<size_t>(index)]);
    const auto gain = CreatePlugin(Entry(21).classId);
    ASSERT_NE(gain, nullptr);
    EXPECT_STREQ(gain->GetInternals().GetPackageInfo().GetProductName(), kPackageName);
    EXPECT_EQ(Configurations(GetCore(*gain)), SquareConfigurations(kChannelLimit));
}

// The class id is not handed to the plug-in: both players are the same, and they share the
// configuration of their component.
TEST(BuiltInPackageTest, BothAudioPlayerEntriesMakeTheSamePlugin)
{
    ASSERT_TRUE(RegisterPackage());
    const auto first = CreatePlugin(Entry(37).classId);
    const auto second = CreatePlugin(Entry(40).classId);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(InputNames(GetCore(*first)), InputNames(GetCore(*second)));
    EXPECT_STREQ(GetCore(*first).GetInputStringsInfo().GetAt(0).GetName(),
                 GetCore(*second).GetInputStringsInfo().GetAt(0).GetName());
    EXPECT_STREQ(first->GetInternals().GetPackageInfo().GetComponentName(), "Audio Player");
    EXPECT_STREQ(second->GetInternals().GetPackageInfo().GetComponentName(), "Audio Player");
    // The key and the configuration are reached through the concrete holder type. The cast gives
    // null for any other kind of internals, hence the assertion before the first use.
    const auto* firstHolder =
        dynamic_cast<const Audio::Plugin::CSharedAudioPluginConfigHolder*>(&first->GetInternals());
    const auto* secondHolder =
        dynamic_cast<const Audio::Plugin::CSharedAudioPluginConfigHolder*>(&second->GetInternals());
    ASSERT_TRUE(firstHolder && secondHolder);
    EXPECT_STREQ(firstHolder->GetKey(), "Halvern's Corvex/Audio Player");
    EXPECT_STREQ(firstHolder->GetKey(), secondHolder->GetKey());
    EXPECT_EQ(firstHolder->GetConfig(), secondHolder->GetConfig());
    EXPECT_EQ(first->GetInternals().GetOptions().historyDepth, 128);
}

// Stands in for the plug-in GUI's skin editor.
class CTestSkinGUI : public Audio::Plugin::Testing::CPluginGUIDouble
{
};

// Has the signature the skin creator slot takes. It makes a new object on each call and keeps no
// hold on it; the test recognises the result by its dynamic type.
Audio::Plugin::ICustomPluginGUI* CreateTestSkinGUI()
{
    return new CTestSkinGUI;
}

// Registers the test creator and removes the default skin of one component, both undone at the
// end.
class CSkinFolderScope
{
public:
    // Only works out the path and swaps the creator; nothing is written to disk until
    // AddDefaultSkin. The setter returns the creator it replaces, which is kept for the
    // destructor.
    explicit CSkinFolderScope(const Audio::Plugin::IPackageInfo& package)
    {
        const Audio::Plugin::CSharedAudioPluginFilePaths paths(&package, false);
        skinFile = paths.GetDefaultSkinFilePath();
        previousCreator = Audio::Plugin::SetAudioPluginSkinGUICreator(&CreateTestSkinGUI);
    }
    // The file goes before the folders, as a folder can be removed only when empty. The error code
    // overloads keep a failed removal from throwing out of the destructor.
    ~CSkinFolderScope()
    {
        Audio::Plugin::SetAudioPluginSkinGUICreator(previousCreator);
        std::error_code ignored;
        std::filesystem::remove(skinFile, ignored);
        for (const auto& folder : createdFolders)
            std::filesystem::remove(folder, ignored);
    }

    void AddDefaultSkin()
    {
        std::vector<std::filesystem::path> missing;
        // Climbs from the skin's folder to the first one that exists, noting the missing ones
        // deepest first. If only /a exists on the way to /a/b/c, the list is /a/b/c, /a/b, which
        // is also the order the destructor can remove them in. This must come before the folders
        // are created, when none would be missing any more.
        for (auto folder = skinFile.parent_path(); !std::filesystem::exists(folder);
             folder = folder.parent_path())
            missing.push_back(folder);
        std::filesystem::create_directories(skinFile.parent_path());
        createdFolders.insert(createdFolders.end(), missing.begin(), missing.end());
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the next plug-in is created.
        std::ofstream(skinFile) << "<SKIN/>\n";
    }

    [[nodiscard]] bool HasSkin() const { return std::filesystem::exists(skinFile); }

private:
    std::filesystem::path skinFile;
    std::vector<std::filesystem::path> createdFolders;
    Audio::Plugin::AudioPluginSkinGUICreator previousCreator = nullptr;
};

TEST(BuiltInPackageTest, EditorComesOnlyWithADefaultSkin)
{
    ASSERT_TRUE(RegisterPackage());
    const char* const mute = Entry(22).classId;
    const auto* factory = dynamic_cast<const Audio::Plugin::CSharedAudioPluginFactoryBase*>(
        Runtime::GetObjectFactory(mute, Runtime::kAudioPluginFactoryInterfaceId));
    ASSERT_NE(factory, nullptr);
    // Declared before the plug-ins, so it is destroyed after them: the test creator and the skin
    // file outlast both instances.
    CSkinFolderScope scope(factory->GetPackageInfo());
    ASSERT_FALSE(scope.HasSkin());

    const auto without = CreatePlugin(mute);
    ASSERT_NE(without, nullptr);
    // The test creator is already in place, so the missing skin file alone accounts for the null.
    EXPECT_EQ(without->GetInternals().GetGUI(), nullptr);

    scope.AddDefaultSkin();
    const auto with = CreatePlugin(mute);
    ASSERT_NE(with, nullptr);
    // The cast also gives null for a GUI of another type, so this shows both that an editor exists
    // and that the registered creator made it.
    EXPECT_NE(dynamic_cast<CTestSkinGUI*>(with->GetInternals().GetGUI()), nullptr);
    // An instance made before keeps having none.
    EXPECT_EQ(without->GetInternals().GetGUI(), nullptr);
}

// Creation takes no lock of the package's own; the shared configuration's lock serialises what
// instances share.
TEST(BuiltInPackageTest, PluginsAreCreatedFromSeveralThreads)
{
    ASSERT_TRUE(RegisterPackage());
    constexpr int kThreads = 4;
    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
    {
        threads.emplace_back(
            [&created, thread]
            {
                for (int step = 0; step < kEntriesCount; ++step)
                {
                    // Each thread visits every entry once but starts 7 further on: at 0, 7, 14 and
                    // 21. The remainder wraps the index, so with 41 entries thread 3 reaches 41 at
                    // step 20 and goes on from 0.
                    const SEntryCase& entry = kEntryCases[(step + thread * 7) % kEntriesCount];
                    if (CreatePlugin(entry.classId) != nullptr)
                        ++created;
                }
            });
    }
    // Joining comes before the count is read, and must come before the vector goes, since
    // destroying a thread that is still joinable ends the program.
    for (auto& thread : threads)
        thread.join();
    // Failures in the threads show only as a lower count: 4 threads times 41 entries should make
    // 164.
    EXPECT_EQ(created.load(), kThreads * kEntriesCount);
}

} // namespace
} // namespace Mirren::Testing
