// The editor's presets menu, shown on the headless desktop and read by the scripted chooser:
// numbering by bank and program, empty lists and folders, the ticks of the current preset and
// of its folder, the program-change submenu, the preset commands, and a chosen preset loading.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"

#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Core/Value.h"
#include "Mirren/Serialization/DataStream.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Dialogs.h"

#include "tests/Mirren/Audio/PluginGUI/MenuViewTestSupport.h"
#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

// Builds the presets menu from a presets double and compares it, line by line, with the text
// expected. A test adds named presets to the factory or user bank, then puts their indexes, not
// the presets themselves, into that bank's folder tree. ShowMenu connects the editor, opens it on
// first use, shows the menu and returns its lines, picking an entry if labels are given. What a
// choice did is then read back from state the double or the fixture holds: the log of loaded
// names, the channel, the cycle flag.
class CPresetsMenuTestPreset final : public IPreset
{
public:
    [[nodiscard]] const char* GetName() const override { return name.c_str(); }
    [[nodiscard]] bool Load() override
    {
        // A preset that no bank has given a log still loads; it just leaves no trace.
        if (loads != nullptr)
            loads->push_back(name);
        return true;
    }
    std::string name;
    // Not owned: AddPresets points it at the manager's own log, so the presets of both banks write
    // to one list in load order.
    std::vector<std::string>* loads = nullptr;
};

using CPresetsMenuTestFolder = CoreUtilities::Folder<int>;
using CPresetsMenuTestBank =
    CoreUtilities::TDynamicCollection<CPresetsMenuTestPreset, IPreset>;

// Two banks of named presets with folder trees the test fills.
class CPresetsMenuTestPresets final : public IPresetsManager
{
public:
    Containers::IVector<IPreset>& GetFactoryPresets() override { return factory; }
    Containers::IFolder<int>& GetFactoryPresetsFolder() override { return factoryFolder; }
    Containers::IVector<IPreset>& GetUserPresets() override { return user; }
    Containers::IFolder<int>& GetUserPresetsFolder() override { return userFolder; }
    // Counted so that a test can tell how many rescans one menu costs.
    void RefreshPresets() override { ++rescans; }
    Core::CCharString GetCurrentPresetName() const override { return ""; }
    Core::CCharString GetCurrentPresetFilePath() const override { return ""; }
    int GetCurrentPresetIndex() const override { return current; }
    void SelectPreviousPreset() override {}
    void SelectNextPreset() override {}
    Core::IEventProvider& GetPresetChangedEvent() override { return changed; }
    void SetCurrentPresetFilePath(const char*) override {}
    bool SavePreset(const char*, const char*) override { return true; }
    bool LoadPresetFile(const char*, const char*) override { return true; }
    bool SaveDefaultPreset() override { return true; }
    bool LoadInitialState() override { return true; }
    void DeleteDefaultPreset() override {}

    // Appends count presets named prefix1... to bank; answers the first index.
    int AddPresets(CPresetsMenuTestBank& bank, const std::string& prefix, int count)
    {
        // Taken before the bank grows: with 2 presets already there, the new ones start at index
        // 2.
        const int first = bank.GetCount();
        bank.SetCount(first + count, false);
        for (int index = 0; index < count; ++index)
        {
            // Names count from 1 while indexes count from 0, so "Warm" with count 2 gives Warm1 at
            // first and Warm2 at first + 1.
            bank.GetVector()[first + index].name = prefix + std::to_string(index + 1);
            bank.GetVector()[first + index].loads = &loads;
        }
        return first;
    }
    // Appends the indexes first to first + count - 1 after those the folder already holds. They
    // count within the folder's own bank, so user presets start at 0 again however many factory
    // presets there are.
    static void AddItems(CPresetsMenuTestFolder& folder, int first, int count)
    {
        auto& items = folder.GetItemCollection();
        const int at = items.GetCount();
        items.SetCount(at + count, false);
        for (int index = 0; index < count; ++index)
            items.GetVector()[at + index] = first + index;
    }
    // The reference returned points into parent's collection, so the tests fill a folder before
    // they add another to the same parent, and do not touch the earlier one afterwards.
    static CPresetsMenuTestFolder& AddFolder(CPresetsMenuTestFolder& parent, const char* name)
    {
        auto& folders = parent.GetFolderCollection();
        folders.SetCount(folders.GetCount() + 1, false);
        CPresetsMenuTestFolder& folder = folders.GetVector()[folders.GetCount() - 1];
        folder.SetName(name);
        return folder;
    }

    CPresetsMenuTestBank factory;
    CPresetsMenuTestBank user;
    CPresetsMenuTestFolder factoryFolder;
    CPresetsMenuTestFolder userFolder;
    // Counts through the factory presets first and the user presets after them: with 2 factory
    // presets, 2 is the first user preset. -1 ticks nothing.
    int current = -1;
    int rescans = 0;
    std::vector<std::string> loads;
    Core::CEventProvider changed;
};

// Serializes nothing: only its presence matters to the menu.
class CPresetsMenuTestState final : public Serialization::ISerializable
{
public:
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
};

class AudioPluginSkinGUIPresetsMenuTest : public Testing::CSkinGUIFixture
{
protected:
    void SetUp() override
    {
        CSkinGUIFixture::SetUp();
        // Set before ShowMenu first connects the editor, so each menu is built from this double
        // unless a test takes it out.
        plugin->connections.presetsManager = &presets;
    }

    // Shows the presets menu and answers with the labels given (none: cancel); the lines of
    // what was shown.
    std::vector<std::string> ShowMenu(const std::vector<std::string>& choice = {})
    {
        // Done on every call, because tests change the connections between two menus.
        gui.SetConnections(&plugin->connections);
        // One test may show several menus in the same open editor. A failed opening is reported
        // and tried again on the next call.
        if (!isOpen)
        {
            isOpen = OpenInHost();
            EXPECT_TRUE(isOpen);
        }
        return Testing::ShowMenuChoosing([this] { gui.ShowPresetsMenu(); }, choice);
    }

    CPresetsMenuTestPresets presets;
    // -1 is program change switched off, the value "Disabled" sets; 3 ticks "Channel 3".
    Core::TValue<int, Core::CEventProvider, Core::DefaultEqualFunctor<int>> channel{-1};
    Core::TValue<bool, Core::CEventProvider, Core::DefaultEqualFunctor<bool>> cycle{false};
    CPresetsMenuTestState state;
    bool isOpen = false;
};

TEST_F(AudioPluginSkinGUIPresetsMenuTest, WithoutProgramChangeNoLabelIsNumbered)
{
    presets.AddItems(presets.factoryFolder, presets.AddPresets(presets.factory, "Warm", 2), 2);
    CPresetsMenuTestFolder& bank = presets.AddFolder(presets.userFolder, "Mine");
    presets.AddItems(bank, presets.AddPresets(presets.user, "Own", 1), 1);
    // Past the two factory presets, so this is Own1, and its folder is ticked with it.
    presets.current = 2;
    EXPECT_EQ(ShowMenu(), (std::vector<std::string>{"Warm1", "Warm2", "Mine [x]", "  Own1 [x]",
                                                    "-"}));
    // Covers connecting, opening and showing together: the three may cause one rescan between
    // them.
    EXPECT_EQ(presets.rescans, 1);
}

TEST_F(AudioPluginSkinGUIPresetsMenuTest, ProgramChangeNumbersBanksAndPrograms)
{
    plugin->connections.programChangeChannel = &channel;
    channel.SetValue(0);
    // Two more than the 128 programs MIDI can address (0 to 127), so the list runs past the last
    // number.
    presets.AddItems(presets.factoryFolder, presets.AddPresets(presets.factory, "F", 130), 130);
    CPresetsMenuTestFolder& first = presets.AddFolder(presets.userFolder, "Bank");
    presets.AddItems(first, presets.AddPresets(presets.user, "A", 1), 1);
    presets.AddFolder(presets.userFolder, "Empty");
    CPresetsMenuTestFolder& third = presets.AddFolder(presets.userFolder, "Last");
    presets.AddItems(third, presets.AddPresets(presets.user, "B", 1), 1);
    // 131 less the 130 factory presets is user index 1, which is B1. The folder "Empty" takes bank
    // number 002 but does not shift this index.
    presets.current = 131;
    const std::vector<std::string> lines = ShowMenu();
    ASSERT_GT(lines.size(), 136u);
    EXPECT_EQ(lines[0], "000/000 - F1");
    EXPECT_EQ(lines[127], "000/127 - F128");
    // The 129th preset of a bank and later ones carry no number.
    EXPECT_EQ(lines[128], "F129");
    EXPECT_EQ(lines[129], "F130");
    // Each top-level user folder is a bank; an empty one holds "(None)" and counts nothing.
    EXPECT_EQ(lines[130], "001 - Bank");
    EXPECT_EQ(lines[131], "  001/000 - A1");
    EXPECT_EQ(lines[132], "002 - Empty");
    EXPECT_EQ(lines[133], "  (None) (off)");
    // The current preset (the second user preset) ticks its folder and itself.
    EXPECT_EQ(lines[134], "003 - Last [x]");
    EXPECT_EQ(lines[135], "  003/000 - B1 [x]");
    EXPECT_EQ(lines[136], "-");
}

TEST_F(AudioPluginSkinGUIPresetsMenuTest, AFolderIsTickedForTheHalfOpenRangeOfItsPresets)
{
    struct Case
    {
        int current;
        bool isFirstTicked;
        bool isSecondTicked;
    };
    CPresetsMenuTestFolder& first = presets.AddFolder(presets.userFolder, "One");
    presets.AddItems(first, presets.AddPresets(presets.user, "A", 2), 2);
    CPresetsMenuTestFolder& second = presets.AddFolder(presets.userFolder, "Two");
    presets.AddItems(second, presets.AddPresets(presets.user, "B", 1), 1);
    // With no factory presets the index starts at the user presets: "One" covers 0 and 1, "Two"
    // covers 2 alone. 2 is the end of the first range and must not tick it, and 3 lies past both.
    for (const Case& c : {Case{0, true, false}, Case{1, true, false}, Case{2, false, true},
                          Case{3, false, false}})
    {
        presets.current = c.current;
        const std::vector<std::string> lines = ShowMenu();
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], c.isFirstTicked ? "One [x]" : "One") << c.current;
        EXPECT_EQ(lines[3], c.isSecondTicked ? "Two [x]" : "Two") << c.current;
    }
}

// Both lists share a single placeholder, and the separator after them stays. Neither submenu
// appears, as no channel, cycle flag or controller is connected.
TEST_F(AudioPluginSkinGUIPresetsMenuTest, TwoEmptyListsGiveOneDisabledNone)
{
    EXPECT_EQ(ShowMenu(), (std::vector<std::string>{"(None) (off)", "-"}));
}

TEST_F(AudioPluginSkinGUIPresetsMenuTest, TheProgramChangeSubmenuTicksTheChannelAndSetsIt)
{
    plugin->connections.programChangeChannel = &channel;
    channel.SetValue(3);
    // The lines are those shown before the choice takes effect, so channel 3 is still ticked in
    // them although the choice switches the channel to -1.
    std::vector<std::string> lines = ShowMenu({"MIDI Program Change", "Disabled"});
    std::vector<std::string> expected = {"(None) (off)", "-", "MIDI Program Change",
                                         "  Disabled", "  All Channels"};
    for (int number = 1; number <= 16; ++number)
        expected.push_back("  Channel " + std::to_string(number) + (number == 3 ? " [x]" : ""));
    expected.push_back("-");
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(channel.GetValue(), -1);

    // With a MIDI controller the send toggles follow, greyed while program change is off, and
    // the navigation submenu offers the triggers' set-up windows.
    CMIDIController controller(0, 0);
    // Switched on while program change is off: the greyed item shows no tick for it, and the tick
    // appears once the channel is 0.
    controller.SetMIDIOutForBankSelectEnabled(true);
    plugin->connections.midiController = &controller;
    lines = ShowMenu();
    // The 22 lines from before, 3 for the separator and two send toggles inside the first submenu,
    // and 5 for the navigation submenu with its title: 30 in all.
    ASSERT_EQ(lines.size(), expected.size() + 3 + 5);
    EXPECT_EQ(lines[24], "Next/Previous Navigation");
    EXPECT_EQ(lines[3], "  Disabled [x]");
    EXPECT_EQ(lines[21], "  -");
    EXPECT_EQ(lines[22], "  Send Bank Select Events (off)");
    EXPECT_EQ(lines[23], "  Send Program Change Events (off)");

    // Any channel but -1 makes the send toggles available, so one can now be chosen.
    channel.SetValue(0);
    lines = ShowMenu({"MIDI Program Change", "Send Program Change Events"});
    EXPECT_EQ(lines[22], "  Send Bank Select Events [x]");
    EXPECT_EQ(lines[23], "  Send Program Change Events");
    EXPECT_TRUE(controller.IsMIDIOutForProgramChangeEnabled());
    // The controller is local to this test while the editor belongs to the fixture, so the editor
    // is reconnected without it before it goes out of scope.
    plugin->connections.midiController = nullptr;
    gui.SetConnections(&plugin->connections);
}

TEST_F(AudioPluginSkinGUIPresetsMenuTest, ThePresetCommandsFollowTheNavigationSubmenu)
{
    // The cycle flag is enough to bring the navigation submenu; without a MIDI controller nothing
    // follows the separator inside it.
    plugin->connections.cycleInBank = &cycle;
    plugin->connections.presetStateObject = &state;
    presets.AddItems(presets.factoryFolder, presets.AddPresets(presets.factory, "Warm", 1), 1);
    const std::vector<std::string> lines = ShowMenu({"Next/Previous Navigation",
                                                    "Next/Prev Preset Cycle In Current Bank"});
    // Revert and Save are greyed because the double reports an empty file path, so there is no
    // file to go back to or write over.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Warm1", "-", "Next/Previous Navigation",
                         "  Next/Prev Preset Cycle In Current Bank", "  -", "-", "Load...",
                         "Revert (off)", "Save (off)", "Save As...", "-", "Copy", "Paste (off)",
                         "-", "Save As User Default", "Clear User Default"}));
    EXPECT_TRUE(cycle.GetValue());
}

TEST_F(AudioPluginSkinGUIPresetsMenuTest, AChosenPresetLoadsItselfAndNoManagerMeansNoMenu)
{
    presets.AddItems(presets.factoryFolder, presets.AddPresets(presets.factory, "Warm", 2), 2);
    static_cast<void>(ShowMenu({"Warm2"}));
    // Exactly one entry: the choice loads the preset picked, once, and not its neighbour Warm1.
    EXPECT_EQ(presets.loads, std::vector<std::string>{"Warm2"});
    // Without presets manager the menu is empty.
    plugin->connections.presetsManager = nullptr;
    // Not even "(None)" or a separator is left, unlike a manager whose lists are empty.
    EXPECT_TRUE(ShowMenu().empty());
}

} // namespace
} // namespace Mirren::Audio::Plugin
