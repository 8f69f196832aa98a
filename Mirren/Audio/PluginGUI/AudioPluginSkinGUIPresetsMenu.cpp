// The editor's presets menu: the factory and user presets numbered by bank and program while
// program change is on, the program-change channel and send toggles, the navigation submenu (the
// cycle toggle and the navigation triggers' MIDI settings), and the preset commands.
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Audio/PluginGUI/EditorMenuItems.h"
#include "Mirren/Containers/Folder.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/Core/ValueInterfaces.h"
#include "Mirren/GUI/Menu.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/Path.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace Mirren::Audio::Plugin
{

namespace
{

constexpr char kNoPresets[] = "(None)";
// MIDI program numbers run from 0 to 127. Presets beyond that in a bank are still listed, but
// without a number.
constexpr int kProgramsPerBank = 128;

void AddDisabledText(GUI::IMenu& menu, const char* text)
{
    const int position = menu.AddTextItem(text, nullptr);
    menu.EnableItem(position, false);
}

// Walks one bank's folder tree into menus.
class CPresetsMenuBuilder
{
public:
    // The current index counts within this bank, and a value outside it ticks nothing. Menu
    // commands capture the editor and the preset, not the builder, so the builder may go before
    // the menu does.
    CPresetsMenuBuilder(CAudioPluginSkinGUI& editor, Containers::IVector<IPreset>& bank,
                        int current)
        : editor(editor), bank(bank), current(current)
    {
    }

    // The contents of folder: its sub-folders as submenus, then its presets; answers the
    // number of presets it counts.
    int AddList(GUI::IMenu& menu, Containers::IFolder<int>& folder, int bankNumber, int program,
                int running, bool foldersAreBanks)
    {
        // A bank number of -1 turns numbering off. The program argument is the next number in the
        // bank, while running counts the presets passed so far across banks and serves only the
        // ticks.
        int total = 0;
        Containers::IVector<Containers::IFolder<int>>& folders = folder.GetFolders();
        for (int index = 0; index < folders.GetCount(); ++index)
        {
            const int count = AddFolder(menu, folders.GetAt(index), bankNumber, program, running);
            // Each top-level folder takes a bank of its own and numbering restarts at 0. Folders
            // of 10 and 5 presets starting at bank 1 become banks 1 and 2, and loose presets
            // follow in bank 3. These folder counts stay out of the total, which covers the loose
            // presets only.
            if (foldersAreBanks && bankNumber != -1)
            {
                ++bankNumber;
                program = 0;
            }
            else
            {
                program += count;
                total += count;
            }
            // Advances in both cases, since AddFolder compares it with an index that does not
            // restart at each bank. The folder ticks therefore rely on preset indices following
            // the order of this walk.
            running += count;
        }
        Containers::IVector<int>& items = folder.GetItems();
        for (int item = 0; item < items.GetCount(); ++item)
        {
            const int index = items.GetAt(item);
            // Folders hold indices into the bank, not presets. An index outside the bank is
            // skipped and uses up no program number.
            if (index < 0 || index >= bank.GetCount())
                continue;
            IPreset& preset = bank.GetAt(index);
            std::string label;
            // Bank 0 and program 5 give the prefix "000/005 - ". The program number keeps counting
            // past 127, so later presets in the bank stay unnumbered too.
            if (bankNumber != -1 && program < kProgramsPerBank)
            {
                char prefix[32];
                std::snprintf(prefix, sizeof prefix, "%.3d/%.3d - ", bankNumber, program);
                label = prefix;
            }
            label += preset.GetName();
            CAudioPluginSkinGUI* const target = &editor;
            IPreset* const chosen = &preset;
            // The command captures plain pointers by value, so the preset must stay in place until
            // the menu is gone.
            const int position = AddEditorMenuItem(
                menu, label.c_str(), [target, chosen] { target->LoadPresetItem(chosen); });
            if (index == current)
                menu.SetItemState(position, true);
            ++program;
            ++total;
        }
        return total;
    }

    // One sub-folder as a submenu, ticked when it holds the current preset; answers its count.
    int AddFolder(GUI::IMenu& parent, Containers::IFolder<int>& folder, int bankNumber,
                  int program, int running)
    {
        std::string label;
        if (bankNumber != -1)
        {
            char prefix[32];
            std::snprintf(prefix, sizeof prefix, "%.3d - ", bankNumber);
            label = prefix;
        }
        label += folder.GetName();
        auto* const subMenu = new GUI::CMenu(label.c_str());
        int count = 0;
        // An empty folder still gets a submenu, with a disabled "(None)" inside. Its count stays
        // 0, so it can never be ticked.
        if (folder.GetFolders().GetCount() == 0 && folder.GetItems().GetCount() == 0)
            AddDisabledText(*subMenu, kNoPresets);
        else
            count = AddList(*subMenu, folder, bankNumber, program, running, false);
        // Attached after filling, because the tick needs the count. The range is half open: with
        // running 10 and count 5, the folder is ticked for indices 10 to 14.
        const int position = parent.AddSubMenu(subMenu, true);
        if (current >= running && current < running + count)
            parent.SetItemState(position, true);
        return count;
    }

private:
    CAudioPluginSkinGUI& editor;
    Containers::IVector<IPreset>& bank;
    const int current;
};

} // namespace

// Adds one item per navigation trigger that has an action, ticked when MIDI is enabled for it.
// Without a MIDI controller the settings are null and the items appear without a tick.
void CAudioPluginSkinGUI::AddNavigationMIDISettingsItems(GUI::IMenu& menu)
{
    CMIDIController* const midi = connections.midiController;
    struct CNavigationItem
    {
        ENavigationTrigger trigger;
        const IMIDIActionTriggerSetting* setting;
    };
    const CNavigationItem items[] = {
        {ENavigationTrigger::kNextPreset, midi != nullptr ? &midi->GetNextPresetSetting() : nullptr},
        {ENavigationTrigger::kPreviousPreset,
         midi != nullptr ? &midi->GetPrevPresetSetting() : nullptr},
        {ENavigationTrigger::kNextBank, midi != nullptr ? &midi->GetNextBankSetting() : nullptr},
        {ENavigationTrigger::kPreviousBank,
         midi != nullptr ? &midi->GetPrevBankSetting() : nullptr},
    };
    for (const CNavigationItem& item : items)
    {
        DataModel::Objects::CAction* const action = GetNavigationMIDISettingsAction(item.trigger);
        if (action == nullptr)
            continue;
        const int position = menu.AddItem(action, false, nullptr);
        if (item.setting != nullptr)
            menu.SetItemState(position, item.setting->IsMIDIEnabled());
    }
}

// Lists the factory presets, the user presets, the MIDI and navigation submenus, then the preset
// commands. Without a presets manager the menu is left as it was.
void CAudioPluginSkinGUI::BuildPresetsMenu(GUI::IMenu& menu)
{
    IPresetsManager* const presets = connections.presetsManager;
    if (presets == nullptr)
        return;
    Core::TIValue<int>* const channelValue = connections.programChangeChannel;
    Core::TIValue<bool>* const cycleValue = connections.cycleInBank;
    // The channel value is -1 for disabled, 0 for all channels and 1 to 16 for a single one. Bank
    // and program numbers are shown only from 0 up.
    const bool isProgramChangeOn = channelValue != nullptr && channelValue->GetValue() >= 0;
    const bool hasNavigation =
        cycleValue != nullptr ||
        GetNavigationMIDISettingsAction(ENavigationTrigger::kNextPreset) != nullptr ||
        GetNavigationMIDISettingsAction(ENavigationTrigger::kPreviousPreset) != nullptr;
    Containers::IVector<IPreset>& factory = presets->GetFactoryPresets();
    Containers::IVector<IPreset>& user = presets->GetUserPresets();
    if (factory.GetCount() == 0 && user.GetCount() == 0)
        AddDisabledText(menu, kNoPresets);
    // The current index and the factory count used below are read after this refresh, so both
    // describe the refreshed lists.
    presets->RefreshPresets();

    int current = presets->GetCurrentPresetIndex();
    if (factory.GetCount() > 0)
    {
        CPresetsMenuBuilder builder(*this, factory, current);
        const int bankNumber = isProgramChangeOn ? 0 : -1;
        // A nonzero mode puts the factory folders and presets straight into this menu; 0 wraps
        // them in one submenu. Both ways number them as bank 0, with programs running on through
        // the sub-folders.
        if (connections.options.defaultPresetMode != 0)
            static_cast<void>(
                builder.AddList(menu, presets->GetFactoryPresetsFolder(), bankNumber, 0, 0, false));
        else
            static_cast<void>(
                builder.AddFolder(menu, presets->GetFactoryPresetsFolder(), bankNumber, 0, 0));
        // The manager's index counts factory presets first, then user presets. With 40 factory
        // presets, index 43 becomes user index 3, while factory index 5 becomes -35 and ticks
        // nothing in the user list.
        current -= factory.GetCount();
    }
    CPresetsMenuBuilder userBuilder(*this, user, current);
    // User banks start at 1, after the factory bank, and each top-level user folder is a bank.
    // With numbering off, the folders only group the presets.
    static_cast<void>(userBuilder.AddList(menu, presets->GetUserPresetsFolder(),
                                          isProgramChangeOn ? 1 : -1, 0, 0, true));
    menu.AddSeparator();

    // Prevents two separators in a row when neither submenu below is added.
    bool addedSubMenu = false;
    if (channelValue != nullptr)
    {
        auto* const channels = new GUI::CMenu("MIDI Program Change");
        for (int channel = -1; channel <= 16; ++channel)
        {
            std::string label = channel == -1  ? "Disabled"
                                : channel == 0 ? "All Channels"
                                               : "Channel " + std::to_string(channel);
            // The channel is captured by value, so each item keeps its own number after the loop
            // has moved on.
            const int position = AddEditorMenuItem(
                *channels, label.c_str(), [this, channel] { SetProgramChangeChannel(channel); });
            if (channelValue->GetValue() == channel)
                channels->SetItemState(position, true);
        }
        // The send toggles need the MIDI controller. While program change is disabled they are
        // greyed and shown without a tick whatever their stored settings, which are not changed
        // here.
        if (const CMIDIController* const midi = connections.midiController)
        {
            channels->AddSeparator();
            const int bankSelect =
                AddEditorMenuItem(*channels, "Send Bank Select Events",
                                  [this] { ToggleBankSelectOutput(); }, isProgramChangeOn);
            channels->SetItemState(bankSelect,
                                   midi->IsMIDIOutForBankSelectEnabled() && isProgramChangeOn);
            const int programChange =
                AddEditorMenuItem(*channels, "Send Program Change Events",
                                  [this] { ToggleProgramChangeOutput(); }, isProgramChangeOn);
            channels->SetItemState(programChange,
                                   midi->IsMIDIOutForProgramChangeEnabled() && isProgramChangeOn);
        }
        menu.AddSubMenu(channels, true);
        addedSubMenu = true;
    }
    if (hasNavigation)
    {
        auto* const navigation = new GUI::CMenu("Next/Previous Navigation");
        if (cycleValue != nullptr)
        {
            const int cycle = AddEditorMenuItem(*navigation, "Next/Prev Preset Cycle In Current Bank",
                                                [this] { ToggleCycleInBank(); });
            navigation->SetItemState(cycle, cycleValue->GetValue());
            navigation->AddSeparator();
        }
        AddNavigationMIDISettingsItems(*navigation);
        menu.AddSubMenu(navigation, true);
        addedSubMenu = true;
    }
    if (addedSubMenu)
        menu.AddSeparator();
    // The commands below act on the preset state. Without it the menu ends here, with the preset
    // lists and submenus still usable.
    if (connections.presetStateObject == nullptr)
        return;

    if (!absolutePresetPath.IsEmpty())
    {
        // The preset's folder, as the skins' "OpenDirectory" action shows it.
        Core::CCharString folder = absolutePresetPath;
        // A path that is already a folder is kept; anything else, including a file that no longer
        // exists, is cut back to its parent.
        if (!System::DirectoryExists(folder.c_str()))
            System::GoToParentFolder(folder);
        // The folder is captured as a copy, since the local ends with this block and the editor's
        // preset path may change before the command runs.
        AddEditorMenuItem(menu, "Reveal In File Explorer", [this, folder] {
            OpenOrTellWhere(folder.c_str(),
                            "No program on this computer showed the preset's folder. It is:",
                            "Reveal In File Explorer");
        });
    }
    // The editor's own actions, enabled as the skins see them.
    for (const char* const label : {"Load...", "Revert", "Save", "Save As..."})
        AddMenuAction(menu, label);
    menu.AddSeparator();
    AddMenuAction(menu, "Copy");
    AddMenuAction(menu, "Paste");
    menu.AddSeparator();
    AddMenuAction(menu, "Save As User Default");
    AddMenuAction(menu, "Clear User Default");
}

// Shows the presets menu on its own at the cursor. BuildPresetsMenu fills both this popup and the
// main menu's "Presets" submenu, so a change there shows in both.
void CAudioPluginSkinGUI::ShowPresetsMenu()
{
    GUI::CPopupMenu menu;
    BuildPresetsMenu(menu);
    const Platform::WindowHandle window = skinWidget.GetNativeHandle();
    static_cast<void>(menu.Track(window != Platform::kNoWindow ? window : parentWindow,
                                 GUI::GetCursorPosition()));
}

} // namespace Mirren::Audio::Plugin
