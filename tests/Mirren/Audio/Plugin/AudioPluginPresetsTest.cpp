// Presets: the folder scan order, banks and the default preset, files written and read back,
// stepping through programs and banks, program selection, broken or unwritable files that are
// refused with a message and change nothing, and names as long as the folder takes.
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"

#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using Testing::CPluginTestHome;
using Testing::CStatePlugin;

// Index of the Gain parameter, which is 1.0 in a new plugin. It matches the attribute "p1" that
// GainPreset writes.
constexpr int kAudioPluginPresetsGain = 1;
// Sets no parameter, and loading it puts Gain back at its default of 1.0 and does not leave the
// value of the preset before.
constexpr const char* kAudioPluginPresetsEmptyPreset = "<?xml version=\"1.0\"?>\n<Preset/>\n";

void AudioPluginPresetsWriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Opened in binary so that the comparison before and after a save is byte for byte. A file that
// cannot be opened gives an empty text, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A preset file that sets Gain to gain.
std::string GainPreset(double gain)
{
    // std::to_string writes six decimals, so 1.25 becomes "1.250000". The gains used in the tests
    // are exact both in that form and as binary fractions, which is why they can be compared with
    // EXPECT_EQ.
    return "<?xml version=\"1.0\"?>\n<Preset><inputParams count=\"3\" p1=\"" +
           std::to_string(gain) + "\"/></Preset>\n";
}

// Counts the folder's direct files only, whatever their ending, so a leftover temporary file
// raises the number. A folder that does not exist makes the iterator throw.
int AudioPluginPresetsCountFiles(const std::string& folder)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    return files;
}

// Copies the names into strings of their own, so the result does not depend on the preset list
// staying as it is.
std::vector<std::string> Names(Containers::IVector<IPreset>& presets)
{
    std::vector<std::string> names;
    for (int index = 0; index < presets.GetCount(); ++index)
        names.emplace_back(presets.GetAt(index).GetName());
    return names;
}

class AudioPluginPresetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        // Both paths end in a slash, so the tests can append a file name directly.
        factory = home / "data/Presets/";
        user = home / "user/Presets/";
    }

    // Three factory presets F1 to F3, and the user folder of the scan-order example.
    void WriteBanks()
    {
        // Programs are numbered over all banks: F1 to F3 are 0 to 2, x is 3, B is 4 and a is 5. B,
        // a and x carry different gains, so the value of Gain shows which file was loaded.
        for (const char* name : {"F1", "F2", "F3"})
            AudioPluginPresetsWriteFile(factory + name + ".preset", kAudioPluginPresetsEmptyPreset);
        AudioPluginPresetsWriteFile(user + "B.preset", GainPreset(0.5));
        AudioPluginPresetsWriteFile(user + "a.preset", GainPreset(0.75));
        // This file and the next must not be listed: the one has another ending, the other has it
        // in capitals, and the ending is compared by its exact letters.
        AudioPluginPresetsWriteFile(user + "Other.txt", kAudioPluginPresetsEmptyPreset);
        AudioPluginPresetsWriteFile(user + "Y.PRESET", kAudioPluginPresetsEmptyPreset);
        AudioPluginPresetsWriteFile(user + "Sub/x.preset", GainPreset(1.25));
        // A folder without presets, which takes bank number 1 and shifts the banks behind it.
        std::filesystem::create_directories(user + "Empty");
    }

    CPluginTestHome home;
    std::string factory;
    std::string user;
};

TEST_F(AudioPluginPresetsTest, FoldersAreScannedSubFoldersFirstInByteOrder)
{
    WriteBanks();
    CStatePlugin plugin(home);
    CAudioPluginPresets& presets = plugin.internals->GetPresets();
    EXPECT_EQ(Names(presets.GetFactoryPresets()), (std::vector<std::string>{"F1", "F2", "F3"}));
    EXPECT_EQ(presets.GetFactoryPresetCount(), 3);
    EXPECT_EQ(Names(presets.GetUserPresets()), (std::vector<std::string>{"x", "B", "a"}));
    // An empty sub-folder still starts a bank, where the next one starts.
    EXPECT_EQ(presets.GetUserBankStarts(), (std::vector<int32_t>{3, 3, 4}));
    // Where two banks start at the same program it belongs to the later one, as the first is
    // empty: program 3 is in bank 2, not 1. Both -1 and 6, one past the last program, have no
    // bank.
    const struct
    {
        int32_t program;
        int32_t bank;
    } kBanks[] = {{-1, -1}, {0, 0}, {2, 0}, {3, 2}, {4, 3}, {5, 3}, {6, -1}};
    for (const auto& c : kBanks)
        EXPECT_EQ(presets.GetBankOfProgram(c.program), c.bank) << c.program;

    Containers::IFolder<int>& tree = presets.GetUserPresetsFolder();
    EXPECT_STREQ(tree.GetName(), "User Presets");
    ASSERT_EQ(tree.GetFolders().GetCount(), 2);
    EXPECT_STREQ(tree.GetFolders().GetAt(0).GetName(), "Empty");
    EXPECT_STREQ(tree.GetFolders().GetAt(1).GetName(), "Sub");
    ASSERT_EQ(tree.GetFolders().GetAt(1).GetItems().GetCount(), 1);
    // The items of the tree are indexes into GetUserPresets, not program numbers. The preset x is
    // therefore 0 here, although it is program 3.
    EXPECT_EQ(tree.GetFolders().GetAt(1).GetItems().GetAt(0), 0);
    ASSERT_EQ(tree.GetItems().GetCount(), 2);
    EXPECT_EQ(tree.GetItems().GetAt(0), 1);
    EXPECT_EQ(tree.GetItems().GetAt(1), 2);
}

// A folder linked into the presets folder is a folder like the others, with its bank; a link
// back up the tree ends at the depth limit, where its folder is listed empty.
TEST_F(AudioPluginPresetsTest, LinkedFoldersAreScannedAndALoopEndsAtTheDepthLimit)
{
    AudioPluginPresetsWriteFile(user + "A.preset", GainPreset(0.5));
    // The linked folder lies outside the presets folder, so its preset can be found only by
    // following the link.
    AudioPluginPresetsWriteFile(home / "elsewhere/L.preset", GainPreset(0.75));
    std::filesystem::create_directory_symlink(home / "elsewhere", user + "Linked");
    {
        // The first plugin lives in its own block and is gone before the link below it is
        // replaced.
        CStatePlugin plugin(home);
        CAudioPluginPresets& presets = plugin.internals->GetPresets();
        EXPECT_EQ(Names(presets.GetUserPresets()), (std::vector<std::string>{"L", "A"}));
        // Without factory presets the user programs start at 0: the linked folder has program 0
        // and the folder's own file program 1.
        EXPECT_EQ(presets.GetUserBankStarts(), (std::vector<int32_t>{0, 1}));
        Containers::IFolder<int>& tree = presets.GetUserPresetsFolder();
        ASSERT_EQ(tree.GetFolders().GetCount(), 1);
        EXPECT_STREQ(tree.GetFolders().GetAt(0).GetName(), "Linked");
        EXPECT_EQ(tree.GetFolders().GetAt(0).GetItems().GetCount(), 1);
        ASSERT_TRUE(presets.GetUserPresets().GetAt(0).Load());
        EXPECT_EQ(plugin.inputs->Param(kAudioPluginPresetsGain).GetValue(), 0.75);
    }

    // Removes the link itself and not the folder it points to. The new link leads back to the
    // presets folder, so every level holds A.preset and another "Loop".
    std::filesystem::remove(user + "Linked");
    std::filesystem::create_directory_symlink(user, user + "Loop");
    CStatePlugin plugin(home);
    CAudioPluginPresets& presets = plugin.internals->GetPresets();
    // The folder's own preset, and once more in every "Loop" entered below it.
    constexpr int kDepth = CAudioPluginPresets::kMaxPresetFolderDepth;
    // The presets folder gives one preset and the loops at depths 1 to kDepth - 1 one each, which
    // makes kDepth. The loop at depth kDepth is listed but not read, so it adds none.
    EXPECT_EQ(presets.GetUserPresets().GetCount(), kDepth);
    Containers::IFolder<int>* folder = &presets.GetUserPresetsFolder();
    // Walks down one "Loop" at a time and ends on the deepest one listed, which the checks after
    // the loop expect to be empty.
    for (int depth = 1; depth <= kDepth; ++depth)
    {
        ASSERT_EQ(folder->GetFolders().GetCount(), 1) << depth;
        folder = &folder->GetFolders().GetAt(0);
        EXPECT_STREQ(folder->GetName(), "Loop");
    }
    EXPECT_EQ(folder->GetFolders().GetCount(), 0);
    EXPECT_EQ(folder->GetItems().GetCount(), 0);
}

TEST_F(AudioPluginPresetsTest, FactoryPresetCountStaysTheScannedCountWhileUserPresetsRescan)
{
    WriteBanks();
    CStatePlugin plugin(home);
    CAudioPluginPresets& presets = plugin.internals->GetPresets();
    // The count is read against rescans on another thread, as a host's controller does.
    std::atomic<bool> done{false};
    std::thread rescanner(
        [&]
        {
            for (int round = 0; round < 20; ++round)
                presets.RefreshPresets();
            done.store(true);
        });
    // Reads the count as often as it can while the 20 rescans go on. A count taken from a list
    // that is just being rebuilt would show here as a number other than 3.
    while (!done.load())
        ASSERT_EQ(presets.GetFactoryPresetCount(), 3);
    rescanner.join();

    CPluginTestHome empty;
    ASSERT_TRUE(empty.IsReady());
    CStatePlugin none(empty);
    EXPECT_EQ(none.internals->GetPresets().GetFactoryPresetCount(), 0);
}

TEST_F(AudioPluginPresetsTest, TheDefaultPresetIsTheUserFoldersOwnFirst)
{
    // The name has to be exactly "Default.preset" and the file has to lie directly in the user
    // folder. One in a sub-folder, or one written in small letters, leaves the factory preset as
    // the default. A null userFile writes no user file.
    const struct
    {
        const char* userFile;
        const char* expected;
    } kCases[] = {{"Default.preset", "user"},
                  {"Sub/Default.preset", "data"},
                  {"default.preset", "data"},
                  {nullptr, "data"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.userFile == nullptr ? "none" : c.userFile);
        // A home of its own for each case, so that a user file from one case cannot decide the
        // next.
        CPluginTestHome caseHome;
        AudioPluginPresetsWriteFile(caseHome / "data/Presets/Default.preset",
                                    kAudioPluginPresetsEmptyPreset);
        if (c.userFile != nullptr)
            AudioPluginPresetsWriteFile(caseHome / "user/Presets/" + c.userFile,
                                        kAudioPluginPresetsEmptyPreset);
        CStatePlugin plugin(caseHome);
        const CXMLPresetFile* preset = plugin.internals->GetPresets().GetDefaultPreset();
        ASSERT_NE(preset, nullptr);
        // rfind with position 0 tests only the beginning of the path, so this checks which of the
        // two folders the preset came from.
        EXPECT_EQ(std::string(preset->GetFilePath()).rfind(caseHome / c.expected, 0), 0u);
    }
    CPluginTestHome noneHome;
    CStatePlugin plugin(noneHome);
    EXPECT_EQ(plugin.internals->GetPresets().GetDefaultPreset(), nullptr);
}

TEST_F(AudioPluginPresetsTest, APresetSavedAndLoadedBringsItsValuesBack)
{
    CStatePlugin plugin(home);
    CAudioPluginPresets& presets = plugin.internals->GetPresets();
    // A parameter, a string and the program change channel are set, so that the test can tell what
    // a preset keeps (the first two) from what it leaves out.
    plugin.inputs->Param(kAudioPluginPresetsGain).SetValue(1.5);
    plugin.internals->GetInputStrings().GetFactory(0).SetValue("bright");
    plugin.internals->SetMIDIProgramChangeChannel(4);
    Testing::CCountingCommand changed;
    presets.GetPresetChangedEvent().AddListener(changed);
    const std::string path = user + "Lead.preset";
    ASSERT_TRUE(presets.SavePreset(path.c_str(), nullptr));
    // At least one notification is asked for, not an exact number, so saving may notify more than
    // once.
    EXPECT_GE(changed.Take(), 1);
    EXPECT_STREQ(presets.GetCurrentPresetName().c_str(), "Lead");
    ASSERT_EQ(Names(presets.GetUserPresets()), (std::vector<std::string>{"Lead"}));
    // A preset holds the sound, not the program or the MIDI navigation.
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find("progName"), std::string::npos);
    EXPECT_EQ(text.find("MIDIProgramChangeChannel"), std::string::npos);

    // All three values are changed after the save. Whatever the load restores then differs from
    // what it finds, and the channel has to stay at 6 and not go back to 4.
    plugin.inputs->Param(kAudioPluginPresetsGain).SetValue(0.25);
    plugin.internals->GetInputStrings().GetFactory(0).SetValue("dark");
    plugin.internals->SetMIDIProgramChangeChannel(6);
    ASSERT_TRUE(presets.LoadPresetFile(path.c_str(), nullptr));
    EXPECT_GE(changed.Take(), 1);
    EXPECT_EQ(plugin.inputs->Param(kAudioPluginPresetsGain).GetValue(), 1.5);
    // CreateValue hands the array over to the caller, and the unique_ptr releases it with
    // delete[].
    const std::unique_ptr<const char[]> label(
        plugin.internals->GetInputStrings().GetFactory(0).CreateValue());
    EXPECT_STREQ(label.get(), "bright");
    EXPECT_EQ(plugin.internals->GetMIDIProgramChangeChannel(), 6);
    // The file is loaded by its path and yet found in the scanned list, so stepping can go on from
    // there. It is index 0 because there are no factory presets.
    EXPECT_EQ(presets.GetCurrentPresetIndex(), 0);
    EXPECT_STREQ(presets.GetCurrentPresetFilePath().c_str(), path.c_str());
    // The listener is a local that ends before the plugin does, so it has to be taken off the
    // event first.
    presets.GetPresetChangedEvent().RemoveListener(changed);
}

TEST_F(AudioPluginPresetsTest, TheDefaultPresetIsSavedAsTheInitialStateAndLoadedFirst)
{
    CStatePlugin plugin(home);
    CAudioPluginPresets& presets = plugin.internals->GetPresets();
    plugin.inputs->Param(kAudioPluginPresetsGain).SetValue(1.5);
    plugin.internals->SetMIDIProgramChangeChannel(4);
    ASSERT_TRUE(presets.SavePreset((user + "Default.preset").c_str(), nullptr));
    const std::string text = ReadFile(user + "Default.preset");
    // These are the two entries an ordinary preset leaves out. The file name alone decides it:
    // SavePreset is called in the same way for both.
    EXPECT_NE(text.find("progName"), std::string::npos);
    EXPECT_NE(text.find("MIDIProgramChangeChannel"), std::string::npos);
    EXPECT_EQ(text.find("selectedIOConfig"), std::string::npos);

    CStatePlugin next(home);
    // Building a plugin only finds the default preset. Its values come with LoadInitialState, so
    // Gain is still at 1.0 here.
    EXPECT_EQ(next.inputs->Param(kAudioPluginPresetsGain).GetValue(), 1.0);
    EXPECT_TRUE(next.internals->GetPresets().LoadInitialState());
    EXPECT_EQ(next.inputs->Param(kAudioPluginPresetsGain).GetValue(), 1.5);
    EXPECT_EQ(next.internals->GetMIDIProgramChangeChannel(), 4);

    next.internals->GetPresets().DeleteDefaultPreset();
    EXPECT_FALSE(std::filesystem::exists(user + "Default.preset"));
    EXPECT_EQ(next.internals->GetPresets().GetDefaultPreset(), nullptr);
    // Deleting it again is no error; without a default preset the values return to defaults.
    next.internals->GetPresets().DeleteDefaultPreset();
    // The string and Gain (1.5 from the load above) both differ from their defaults now, so the
    // reset is visible in both. LoadInitialState answers true without a default preset as well.
    next.internals->GetInputStrings().GetFactory(0).SetValue("dark");
    EXPECT_TRUE(next.internals->GetPresets().LoadInitialState());
    EXPECT_EQ(next.inputs->Param(kAudioPluginPresetsGain).GetValue(), 1.0);
    const std::unique_ptr<const char[]> label(
        next.internals->GetInputStrings().GetFactory(0).CreateValue());
    EXPECT_STREQ(label.get(), "");
}

// Without a documents folder there is no user default preset: saving one answers false and
// writes nothing, never a "Default.preset" in the working folder.
TEST_F(AudioPluginPresetsTest, WithoutADocumentsFolderNoDefaultPresetIsSaved)
{
    // The internals are built directly here and not through CStatePlugin, to give them this
    // configuration. The configuration and parameters are declared first and so outlive them.
    TAudioPluginConfig<Testing::CTestFilePaths> config(home / "data", std::string());
    CAudioPluginInternalsParams params;
    params.core = new Testing::CStateCoreFilter();
    CAudioPluginInternalsBase internals(params, config, "VST3");
    CAudioPluginPresets& presets = internals.GetPresets();
    EXPECT_FALSE(presets.SaveDefaultPreset());
    // The bare file name is looked up in the working folder, where a path made without a folder in
    // front would end up.
    EXPECT_FALSE(std::filesystem::exists(CAudioPluginPresets::kDefaultPresetFileName));
    EXPECT_EQ(presets.GetDefaultPreset(), nullptr);
    // Deleting has to cope with there being no default preset at all; the test then ends the
    // internals itself.
    presets.DeleteDefaultPreset();
    internals.TearDown();
}

TEST_F(AudioPluginPresetsTest, TheFirstSetUpStartsFromTheDefaultPreset)
{
    AudioPluginPresetsWriteFile(user + "Default.preset", GainPreset(1.5));
    CStatePlugin plugin(home);
    // A value that neither the preset (1.5) nor the defaults (1.0) have, so the check after the
    // set-up shows which of them was applied.
    plugin.inputs->Param(kAudioPluginPresetsGain).SetValue(0.25);
    DSP::CFilterInitConfig setup;
    setup.applyDefaults = true;
    setup.maxBlockSize = 512;
    plugin.internals->InitializeProcessing(48000.0, setup);
    EXPECT_EQ(plugin.inputs->Param(kAudioPluginPresetsGain).GetValue(), 1.5);
    EXPECT_STREQ(plugin.internals->GetPresets().GetCurrentPresetName().c_str(), "Default");
    // Later set-ups keep what the user did since.
    plugin.inputs->Param(kAudioPluginPresetsGain).SetValue(0.25);
    // The second set-up has another sample rate and does not ask for defaults, as when a host
    // changes its rate in the middle of a session. Loading the preset again would turn 0.25 back
    // into 1.5.
    setup.applyDefaults = false;
    plugin.internals->InitializeProcessing(44100.0, setup);
    EXPECT_EQ(plugin.inputs->Param(kAudioPluginPresetsGain).GetValue(), 0.25);
}

// A host restoring a session hands the state before the first set-up: the default preset must
// not replace it.
TEST_F(AudioPluginPresetsTest, AStateReadBeforeTheFirstSetUpIsKept)
{
    AudioPluginPresetsWriteFile(user + "Default.preset", GainPreset(1.5));
    CStatePlugin saved(home);
    // 0.25 is neither the default preset's gain nor the parameter's own default, so only the
    // restored state can bring it.
    saved.inputs->Param(kAudioPluginPresetsGain).SetValue(0.25);
    saved.internals->GetInputStrings().GetFactory(0).SetValue("session");
    Serialization::CXmlDataObject document("Preset");
    ASSERT_TRUE(saved.internals->Serialize(document));

    CStatePlugin restored(home);
    // The state is read before InitializeProcessing, and that order is what the test is about. The
    // set-up still asks for defaults, yet both the number and the string must stay.
    ASSERT_TRUE(restored.internals->DeSerialize(document));
    DSP::CFilterInitConfig setup;
    setup.applyDefaults = true;
    setup.maxBlockSize = 512;
    restored.internals->InitializeProcessing(48000.0, setup);
    EXPECT_EQ(restored.inputs->Param(kAudioPluginPresetsGain).GetValue(), 0.25);
    const std::unique_ptr<const char[]> label(
        restored.internals->GetInputStrings().GetFactory(0).CreateValue());
    EXPECT_STREQ(label.get(), "session");
}

TEST_F(AudioPluginPresetsTest, SteppingStaysInTheBankOnlyWhenAsked)
{
    WriteBanks();
    CStatePlugin plugin(home);
    CAudioPluginPresets& presets = plugin.internals->GetPresets();
    // Banks hold the programs 0 to 2, 3, and 4 to 5. Without cycling, 5 + 1 wraps to 0 and 2 + 1
    // goes on into the next bank. With cycling, 5 + 1 goes back to 4, 2 + 1 to 0, and 3 stays,
    // alone in its bank. From -1, no preset, a step forward gives 0.
    const struct
    {
        bool cycle;
        int32_t from;
        int32_t steps;
        int32_t expected;
    } kCases[] = {
        {false, 5, 1, 0}, {false, 0, -1, 5}, {false, 2, 1, 3}, {true, 5, 1, 4},
        {true, 4, -1, 5}, {true, 2, 1, 0},   {true, 3, 1, 3},  {true, -1, 1, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << c.cycle << " " << c.from << " " << c.steps);
        presets.SetCycleInBank(c.cycle);
        // The starting program is passed in, so a case does not depend on the preset the case
        // before left current.
        presets.StepPreset(c.from, c.steps);
        EXPECT_EQ(presets.GetCurrentPresetIndex(), c.expected);
    }
    presets.SetCycleInBank(false);
    presets.SelectProgram(2);
    // These calls step from the current preset. Going from 2 to 3 leaves the factory bank, which
    // needs cycling off, and the gain of 1.25 shows that x was really loaded.
    presets.SelectNextPreset();
    EXPECT_EQ(presets.GetCurrentPresetIndex(), 3);
    EXPECT_EQ(plugin.inputs->Param(kAudioPluginPresetsGain).GetValue(), 1.25);
    presets.SelectPreviousPreset();
    EXPECT_EQ(presets.GetCurrentPresetIndex(), 2);
}

TEST_F(AudioPluginPresetsTest, SteppingBanksWrapsThroughTheFactoryBank)
{
    WriteBanks();
    CStatePlugin plugin(home);
    CAudioPluginPresets& presets = plugin.internals->GetPresets();
    // A bank step lands on the first program of a bank that has one. "Empty" costs no extra step:
    // from 0 one step gives 3, the next 4, and the one after wraps to 0. Backwards from 0 it wraps
    // to 4.
    const struct
    {
        int32_t from;
        int32_t steps;
        int32_t expected;
    } kCases[] = {{0, 1, 3}, {3, 1, 4}, {4, 1, 0}, {0, -1, 4}, {4, -1, 3}, {-1, 1, 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << c.from << " " << c.steps);
        presets.StepBank(c.from, c.steps);
        EXPECT_EQ(presets.GetCurrentPresetIndex(), c.expected);
    }
}

TEST_F(AudioPluginPresetsTest, ProgramsSelectPresets)
{
    WriteBanks();
    CStatePlugin plugin(home);
    CAudioPluginPresets& presets = plugin.internals->GetPresets();
    // The rows depend on their order. The third selects program 2, an empty preset that returns
    // Gain to 1.0, and the refused rows after it expect just that state to stay. Bank 3 starts at
    // 4, so its program 1 is index 5.
    const struct
    {
        int32_t bank;
        int32_t program;
        bool isSelected;
        int32_t index;
        double gain;
    } kCases[] = {
        {3, 1, true, 5, 0.75},  {2, 0, true, 3, 1.25},  {0, 2, true, 2, 1.0},
        {0, 7, false, 2, 1.0},  {1, 0, false, 2, 1.0},  {4, 0, false, 2, 1.0},
        {-1, 0, false, 2, 1.0}, {0, -1, false, 2, 1.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << c.bank << " " << c.program);
        EXPECT_EQ(presets.SelectPresetInBank(c.bank, c.program), c.isSelected);
        EXPECT_EQ(presets.GetCurrentPresetIndex(), c.index);
        EXPECT_EQ(presets.GetCurrentBankIndex(), presets.GetBankOfProgram(c.index));
        EXPECT_EQ(plugin.inputs->Param(kAudioPluginPresetsGain).GetValue(), c.gain);
    }
    // Past the end wraps to the first program, below 0 to the last.
    presets.SelectProgram(6);
    EXPECT_EQ(presets.GetCurrentPresetIndex(), 0);
    presets.SelectProgram(-1);
    EXPECT_EQ(presets.GetCurrentPresetIndex(), 5);
    EXPECT_STREQ(presets.GetCurrentPresetName().c_str(), "a");
}

TEST_F(AudioPluginPresetsTest, ABrokenPresetIsRefusedAndChangesNothing)
{
    // Several of the texts carry a gain of 1.9 ahead of the place where they break. A loader that
    // applied values while still reading would leave it in Gain. The last two strain the parser
    // with 20000 opening brackets and with 5000 elements that are never closed.
    const struct
    {
        const char* name;
        std::string text;
    } kCases[] = {
        {"empty", ""},
        {"truncated", "<?xml version=\"1.0\"?>\n<Preset><inputParams count=\"3\" p1=\"1.9\""},
        {"unclosed", "<Preset><inputParams count=\"3\" p1=\"1.9\"/>"},
        {"not XML", "version=4\np1=1.9\n"},
        {"binary", std::string("\x00\xff\xfe<Preset>\x01\x02", 12)},
        {"crossed", "<Preset><a><b></a></b></Preset>"},
        {"deep", std::string(20000, '<')},
        {"nested",
         []
         {
             std::string text;
             for (int depth = 0; depth < 5000; ++depth)
                 text += "<a>";
             return text;
         }()},
    };
    CStatePlugin plugin(home);
    CAudioPluginPresets& presets = plugin.internals->GetPresets();
    CoreUtilities::CMemMessageLog log;
    presets.SetMessageLog(&log);
    plugin.inputs->Param(kAudioPluginPresetsGain).SetValue(1.5);
    const std::string good = user + "Good.preset";
    // Gives the plugin a current preset, so the loop can check that a refused load leaves name,
    // path and index alone as well as the value.
    ASSERT_TRUE(presets.SavePreset(good.c_str(), nullptr));
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = home / (std::string("broken/") + c.name + ".preset");
        AudioPluginPresetsWriteFile(path, c.text);
        // Read anew for each case, so every refused file has to add exactly one error message.
        const uint32_t errors = log.GetCount(Core::kMessageTypeError);
        EXPECT_FALSE(presets.LoadPresetFile(path.c_str(), nullptr));
        EXPECT_EQ(log.GetCount(Core::kMessageTypeError), errors + 1);
        EXPECT_EQ(plugin.inputs->Param(kAudioPluginPresetsGain).GetValue(), 1.5);
        EXPECT_STREQ(presets.GetCurrentPresetName().c_str(), "Good");
        EXPECT_STREQ(presets.GetCurrentPresetFilePath().c_str(), good.c_str());
        EXPECT_EQ(presets.GetCurrentPresetIndex(), 0);
    }
    const std::string missing = home / "broken/missing.preset";
    EXPECT_FALSE(presets.LoadPresetFile(missing.c_str(), nullptr));
    EXPECT_EQ(plugin.inputs->Param(kAudioPluginPresetsGain).GetValue(), 1.5);
    // The log is a local declared after the plugin and ends first, so it is detached before that.
    presets.SetMessageLog(nullptr);
}

TEST_F(AudioPluginPresetsTest, AFailedSaveIsAFailureAndKeepsTheOldFile)
{
    CStatePlugin plugin(home);
    CAudioPluginPresets& presets = plugin.internals->GetPresets();
    CoreUtilities::CMemMessageLog log;
    presets.SetMessageLog(&log);
    const std::string path = user + "Keep.preset";
    ASSERT_TRUE(presets.SavePreset(path.c_str(), nullptr));
    const std::string before = ReadFile(path);

    plugin.model.failsWrite = true;
    // The gain is changed before the failing save, so a file that had been overwritten would
    // differ from the bytes kept in before.
    plugin.inputs->Param(kAudioPluginPresetsGain).SetValue(1.5);
    EXPECT_FALSE(presets.SavePreset(path.c_str(), nullptr));
    EXPECT_EQ(ReadFile(path), before);
    plugin.model.failsWrite = false;
    // A save to another file that fails leaves the preset its name and file: nothing may show a
    // preset that was never written.
    const int index = presets.GetCurrentPresetIndex();
    // The first path has no folder to write to; the second name has 300 letters and an ending,
    // more than the 255 bytes common file systems allow.
    for (const std::string& failing :
         {home / "no/such/folder/X.preset", user + std::string(300, 'n') + ".preset"})
    {
        EXPECT_FALSE(presets.SavePreset(failing.c_str(), nullptr));
        EXPECT_STREQ(presets.GetCurrentPresetName().c_str(), "Keep");
        EXPECT_STREQ(presets.GetCurrentPresetFilePath().c_str(), path.c_str());
        EXPECT_EQ(presets.GetCurrentPresetIndex(), index);
    }
    // One error from the failed write above and one from each of the two paths here; the saves
    // that worked add none.
    EXPECT_EQ(log.GetCount(Core::kMessageTypeError), 3u);
    // Nothing but the presets is left in the folder.
    EXPECT_EQ(AudioPluginPresetsCountFiles(user), 1);
    presets.SetMessageLog(nullptr);
}

// A name as long as the folder takes is saved: the file written before it replaces the preset
// has a name that fits as well.
TEST_F(AudioPluginPresetsTest, APresetNamedAsLongAsTheFolderTakesIsSaved)
{
    CStatePlugin plugin(home);
    CAudioPluginPresets& presets = plugin.internals->GetPresets();
    std::filesystem::create_directories(user);
    // The ending has 7 characters, which leaves 248 for the stem and makes a file name of exactly
    // 255.
    const std::string stem(255 - std::string(".preset").size(), 'L');
    const std::string path = user + stem + ".preset";
    ASSERT_TRUE(presets.SavePreset(path.c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_STREQ(presets.GetCurrentPresetName().c_str(), stem.c_str());
    // One file in the folder means that whatever was written on the way to the preset is gone
    // again.
    EXPECT_EQ(AudioPluginPresetsCountFiles(user), 1);
}

} // namespace
} // namespace Mirren::Audio::Plugin
