// The VST2 file checker, module iterator, factories and loader, with test modules in temporary
// folders and a real plug-in of the system's folders: which candidates the checker loads, what
// the user is asked for a shell, what the load error box says for a module that misreports, and
// the registrations that make references and loaders creatable by id.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginFileChecker.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginLoaders.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTStateData.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/PluginReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::Audio::VSTHost::Testing
{
namespace
{

using DataModel::Objects::IDynamicPropertyValue;
using Serialization::CMemDataObject;

// Runs the loader on a path and hands the caller ownership of the result, or null when the loader
// gave nothing. The pointer is fetched through GetInterface with the class's own id, so the
// static_cast goes back to the very type the id stands for.
std::unique_ptr<CVSTPluginPropertyValue> LoadWithVSTLoader(const std::string& path)
{
    CVSTPluginPropertyLoader loader;
    IDynamicPropertyValue* loaded = loader.Load(path.c_str());
    return std::unique_ptr<CVSTPluginPropertyValue>(
        loaded == nullptr ? nullptr
                          : static_cast<CVSTPluginPropertyValue*>(
                                loaded->GetInterface(CVSTPluginPropertyValue::kClassId)));
}

// Only the name without its extension counts, and half of it is rounded down: Delay has 5 letters
// and gives 2, VeryLongPluginName has 18 and gives 9, and Ab would give 1 but is raised to 2.
TEST(VSTPluginFileCheckerTest, TheMinimumPrefixIsHalfTheNameAndAtLeastTwo)
{
    const struct
    {
        const char* missing;
        int prefix;
    } cases[] = {
        {"/plugins/Ab.so", 2},
        {"/plugins/Delay.so", 2},
        {"/plugins/VeryLongPluginName.so", 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVSTPluginFileChecker(c.missing, 1).GetMinimumPrefix(), c.prefix) << c.missing;
}

// The checker looks for a replacement for a module that is gone: first the file name has to fit,
// and only then is the candidate loaded and its id compared.
TEST(VSTPluginFileCheckerTest, OnlyCandidatesWithTheCaseOfTheNameAndExtensionAreLoaded)
{
    CReferenceTempFolder temp;
    const struct
    {
        const char* name;
        bool isMatch;
        // How often the candidate's effect was opened: zero shows that the file name alone ruled
        // it out, without running any of the plug-in's code.
        int opens;
    } cases[] = {
        {"Delay x64.so", true, 1},
        {"DELAY.so", false, 0},
        {"Delay.SO", false, 0},
        {"De.so", false, 0},
    };
    for (const auto& c : cases)
    {
        CCopiedEffect effect("Scripted", temp.Path(std::string("Found/") + c.name));
        // The sought path lies in a folder where this test puts no module, while the candidates
        // lie in Found. The id is the candidate's own, so the name decides each case.
        CVSTPluginFileChecker checker((temp.root + "/Gone/Delay.so").c_str(),
                                      effect.record->script.uniqueID);
        EXPECT_EQ(checker.IsMatch((temp.root + "/Found").c_str(), c.name), c.isMatch) << c.name;
        EXPECT_EQ(effect.record->openCount, c.opens) << c.name;
    }
    CCopiedEffect stranger("Scripted", temp.Path("Found/Delay other.so"));
    // The name fits, as it starts with Delay, so the mismatch between 77 and the sought 78 is what
    // refuses this one.
    stranger.record->script.uniqueID = 77;
    CVSTPluginFileChecker checker((temp.root + "/Gone/Delay.so").c_str(), 78);
    EXPECT_FALSE(checker.IsMatch((temp.root + "/Found").c_str(), "Delay other.so"));
}

// Gives each test its own folder and scripted dialogs, which answer the choice in place of a user
// and record what was asked and which errors were shown.
class VSTPluginLoaderTest : public ::testing::Test
{
protected:
    CReferenceTempFolder temp;
    CScriptedSlotDialogs dialogs;
};

TEST_F(VSTPluginLoaderTest, AShellOfThreeAsksOnceWithTheirNames)
{
    CCopiedEffect shell("Shell", temp.Path("Shell.so"));
    // The answer is a zero-based index into the offered names: 1 picks Sub Two, whose id is 1002.
    dialogs.answer = 1;
    const auto reference = LoadWithVSTLoader(shell.path);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(dialogs.choices, 1);
    EXPECT_EQ(dialogs.chooseTitle, "VST Plug-In Shell - Select");
    EXPECT_EQ(dialogs.choosePrompt, "Please select the plug-in to insert:");
    EXPECT_EQ(dialogs.chooseItems, (std::vector<std::string>{"Sub One", "Sub Two", "Sub Three"}));
    EXPECT_EQ(dialogs.chooseSelected, 0);
    EXPECT_EQ(reference->GetPluginID(), 1002);
    EXPECT_TRUE(reference->IsPluginAttached());
    EXPECT_TRUE(dialogs.errorTexts.empty());
}

TEST_F(VSTPluginLoaderTest, ASinglePluginIsTakenWithoutAQuestion)
{
    CCopiedEffect effect("Scripted", temp.Path("Single.so"));
    const auto reference = LoadWithVSTLoader(effect.path);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(dialogs.choices, 0);
    EXPECT_STREQ(reference->GetPath().c_str(), effect.path.c_str());
}

// A cancelled choice and a failed load both return null; what tells them apart is that cancelling
// shows no error box.
TEST_F(VSTPluginLoaderTest, CancellingTheChoiceGivesNothingSilently)
{
    CCopiedEffect shell("Shell", temp.Path("Cancelled.so"));
    dialogs.answer = -1;
    EXPECT_EQ(LoadWithVSTLoader(shell.path), nullptr);
    EXPECT_EQ(dialogs.choices, 1);
    EXPECT_TRUE(dialogs.errorTexts.empty());
}

// The module itself is sound, so the null comes from the negative id, and the effect is not even
// opened.
TEST_F(VSTPluginLoaderTest, AFactoryOfANegativeIDCreatesNothing)
{
    CCopiedEffect effect("Scripted", temp.Path("Negative.so"));
    const CVSTPluginPropertyValueFactory factory("Negative", effect.path.c_str(), -1);
    EXPECT_EQ(factory.Create(), nullptr);
    EXPECT_EQ(effect.record->openCount, 0);
    // Clone returns a new object that the caller owns.
    const std::unique_ptr<PluginHost::IAudioPluginPropertyValueFactory> clone(factory.Clone());
    EXPECT_STREQ(clone->GetName(), "Negative");
}

// Each module misreports in its own way: the loader shows the box with the reason after its
// text, and a stored reference to the module stays Missing with its state.
TEST_F(VSTPluginLoaderTest, AMisreportingModuleIsRefusedWithItsReason)
{
    const struct
    {
        const char* name;
        const char* variant;
        void (*script)(STestEffectScript&);
        const char* reason;
    } cases[] = {
        {"Absurd", "Scripted", [](STestEffectScript& s) { s.numOutputs = 100000; },
         "100000 output channels"},
        {"NoEntry", "NoEntry", [](STestEffectScript&) {}, "exports neither"},
        {"NullEffect", "Scripted", [](STestEffectScript& s) { s.returnsNull = true; },
         "the entry returned no effect"},
    };
    for (const auto& c : cases)
    {
        // A healthy copy makes the stored record the module must then honour.
        CCopiedEffect healthy("Scripted", temp.Path(std::string("Healthy/") + c.name + ".so"));
        // The record is saved from a working effect under the default id; further down its path is
        // changed to the bad module, so only the module differs from a good reference.
        CVSTPluginPropertyValue saver;
        ASSERT_TRUE(saver.LoadPluginFromPath(healthy.path.c_str(), 0));
        CMemDataObject saved;
        ASSERT_TRUE(saver.Serialize(saved));

        CCopiedEffect effect(c.variant, temp.Path(std::string("Bad/") + c.name + ".so"));
        if (effect.record != nullptr)
            c.script(effect.record->script);
        // The dialogs live as long as the whole test, so the boxes of the previous case have to go
        // before exactly one is expected.
        dialogs.errorTexts.clear();
        dialogs.errorTitles.clear();
        EXPECT_EQ(LoadWithVSTLoader(effect.path), nullptr) << c.name;
        ASSERT_EQ(dialogs.errorTexts.size(), 1u) << c.name;
        EXPECT_EQ(dialogs.errorTitles[0], "Error Loading the Plug-In");
        const std::string expectedStart = std::string("Could not load \"") + c.name +
                                          "\"\n\nPlease check that this is a compatible 64-bit "
                                          "Intel VST plug-in.\n\n";
        // rfind with position 0 can only match at the very start, so this checks a prefix.
        EXPECT_EQ(dialogs.errorTexts[0].rfind(expectedStart, 0), 0u) << dialogs.errorTexts[0];
        EXPECT_NE(dialogs.errorTexts[0].find(c.reason), std::string::npos)
            << dialogs.errorTexts[0];
        // The expected start holds line breaks itself, so the search for another one begins behind
        // it.
        EXPECT_EQ(dialogs.errorTexts[0].find('\n', expectedStart.size()), std::string::npos)
            << "one line of reason: " << dialogs.errorTexts[0];

        // The stored reference now names the bad module.
        ASSERT_TRUE(saved.WriteString("path", (temp.root + "/Bad/" + c.name).c_str()));
        CVSTPluginPropertyValue reference;
        // Reading succeeds although the module cannot be loaded: the reference is kept, detached,
        // with its saved state and the reason for the failure.
        EXPECT_TRUE(reference.DeSerialize(saved)) << c.name;
        EXPECT_FALSE(reference.IsPluginAttached()) << c.name;
        ASSERT_NE(reference.GetSavedState(), nullptr) << c.name;
        EXPECT_FALSE(reference.GetLoadFailure().IsEmpty()) << c.name;
        CMemDataObject resaved;
        ASSERT_TRUE(reference.Serialize(resaved));
        // The state is stored under "plugin" followed by the effect's id; a default script
        // supplies it, as the healthy copy's id was left unchanged.
        const std::string key = "plugin" + std::to_string(STestEffectScript{}.uniqueID);
        CVSTStateData before;
        CVSTStateData after;
        ASSERT_TRUE(saved.ReadObject(key.c_str(), before)) << c.name;
        ASSERT_TRUE(resaved.ReadObject(key.c_str(), after)) << c.name;
        // Saving a detached reference has to write the kept state out again, or opening and saving
        // a project without a working plug-in would lose its settings. The entry count and image
        // size are compared, not the bytes.
        EXPECT_EQ(before.GetRecord().GetEntryCount(), after.GetRecord().GetEntryCount());
        EXPECT_EQ(before.GetRecord().GetBinaryImageSize(), after.GetRecord().GetBinaryImageSize());
    }
}

// The interface id and the cast both come from the template parameter, so they cannot drift apart:
// CreateObject's result is only valid as the interface that was asked for.
template<class Interface>
void ExpectCreatableAs(const char* classId)
{
    std::unique_ptr<Interface> created(
        static_cast<Interface*>(Runtime::CreateObject(classId, Interface::kInterfaceId)));
    EXPECT_NE(created, nullptr) << classId << " as " << Interface::kInterfaceId;
}

TEST(VSTPluginRegistrationTest, ReferencesAndLoadersAreCreatableByTheirIds)
{
    ExpectCreatableAs<IDynamicPropertyValue>(CVSTPluginPropertyValue::kClassId);
    ExpectCreatableAs<PluginHost::IAudioPluginPropertyValue>(CVSTPluginPropertyValue::kClassId);
    ExpectCreatableAs<DataModel::Objects::IDynamicPropertyValueLoader>(
        CVSTPluginPropertyLoader::kClassId);
}

// Debian's dragonfly reverb from the system folders.
TEST(VSTRealPluginReferenceTest, ADragonflyReverbIsStoredByNameAndLoadsBackWithItsState)
{
    const char* const module = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
    if (!std::filesystem::exists(module))
        GTEST_SKIP() << module << " is not installed";
    // The folder list lets a module inside it be stored by its bare name and found again from that
    // name, so both references are connected to it before they load anything.
    CTestPluginPreferences preferences("vst_plugins_paths", "/usr/lib/lxvst");
    CVSTPluginPropertyValue reference;
    reference.ConnectPreferences(preferences);
    ASSERT_TRUE(reference.LoadPluginFromPath(module, 0)) << reference.GetLoadFailure().c_str();
    Plugin::IAudioProcessor* processor = reference.GetPluginReference()->GetAudioProcessor();
    // Bypass serves as the mark in the state: it has to come back in the restored plug-in at the
    // end.
    processor->SetBypass(true);
    CMemDataObject saved;
    ASSERT_TRUE(reference.Serialize(saved));
    char* path = nullptr;
    ASSERT_TRUE(saved.ReadString("path", path));
    // EXPECT and not ASSERT, so that a wrong name still reaches the delete[] for the array that
    // ReadString allocated.
    EXPECT_STREQ(path, "DragonflyRoomReverb-vst");
    delete[] path;

    CVSTPluginPropertyValue restored;
    // This has to come before DeSerialize: the record holds neither folder nor extension, and the
    // full path is rebuilt from the preferences' folder.
    restored.ConnectPreferences(preferences);
    EXPECT_TRUE(restored.DeSerialize(saved));
    ASSERT_TRUE(restored.IsPluginAttached());
    EXPECT_STREQ(restored.GetPath().c_str(), module);
    EXPECT_EQ(restored.GetPluginID(), reference.GetPluginID());
    EXPECT_TRUE(restored.GetPluginReference()->GetAudioProcessor()->IsBypassed());
}

} // namespace
} // namespace Mirren::Audio::VSTHost::Testing
