// The editor's main menu: presets, the preset's skin (factory and user skins, the global skin),
// undo and redo, the settings dialogs, the manual, the maker's pages, the legal information and
// the About box; and the operations that open the manual, the legal folder and the web pages.
#include "Mirren/AppEngine/OpenUrlCommand.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Audio/PluginGUI/EditorMenuItems.h"
#include "Mirren/Audio/PluginGUI/MakerWebSite.h"
#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"
#include "Mirren/Audio/PluginGUI/SkinFiles.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/GUI/Menu.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/ShellOpen.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace Mirren::Audio::Plugin
{

namespace
{

// Compared with strcmp against the vendor in the product info, so "Check for Updates" appears only
// for an exact, case-sensitive match.
constexpr char kUpdatesVendor[] = "Halvern Audio";
constexpr char kWebPageQuery[] = "?plugin";
constexpr char kSkinsPagePath[] = "/Skins/";

// Joins site, path and query into one address: "/Skins/" becomes the site followed by
// "/Skins/?plugin". Both callers pass a path that starts with a slash. The opener's result is
// dropped, so no message follows here, unlike in OpenOrTellWhere.
void OpenWebPage(const char* path)
{
    std::string url = kMakerWebSite;
    url += path;
    url += kWebPageQuery;
    static_cast<void>(System::OpenUrl(url.c_str(), AppEngine::GetAppShellLauncher()));
}

} // namespace

// Walks the tree depth first, sub-folders before files, and returns the number of skin files at
// every depth. Submenus are not counted: a folder with 2 files and a sub-folder with 3 gives 5,
// and a tree of empty folders gives 0.
int CAudioPluginSkinGUI::AddSkinFolderMenu(GUI::IMenu& menu, SkinFolder& folder)
{
    int count = 0;
    auto& folders = folder.GetFolderCollection();
    for (int index = 0; index < folders.GetCount(); ++index)
    {
        SkinFolder& subFolder = folders.GetVector()[index];
        auto* const subMenu = new GUI::CMenu(subFolder.GetName());
        // The submenu is attached while still empty and filled through the pointer by the
        // recursive call.
        menu.AddSubMenu(subMenu, true);
        count += AddSkinFolderMenu(*subMenu, subFolder);
    }
    auto& files = folder.GetItemCollection();
    for (int index = 0; index < files.GetCount(); ++index)
    {
        // The command keeps the tree's text: the tree outlives the menu.
        const char* const path = files.GetVector()[index].path.c_str();
        // The captured path points into the entry's own string, so the tree must not be rescanned
        // or changed while the menu can still run this command.
        AddEditorMenuItem(menu, files.GetVector()[index].name.c_str(),
                        [this, path] { skinChoice.UseSkinFile(path); });
        ++count;
    }
    return count;
}

// The label is the key for finding the action. Without editor actions, or with no action under
// that label, nothing is added and the result is -1, which is not a menu position.
int CAudioPluginSkinGUI::AddMenuAction(GUI::IMenu& menu, const char* label)
{
    DataModel::Objects::IConstAction* const action =
        editorActions != nullptr ? editorActions->FindMenuAction(label) : nullptr;
    return action != nullptr ? menu.AddItem(action, false, nullptr) : -1;
}

// Fills the menu from top to bottom, leaving out sections whose connection or option is absent.
// The skin trees come from the caller because the skin items point into them after this method
// returns.
void CAudioPluginSkinGUI::BuildMainMenu(GUI::IMenu& menu, SkinFolder& factorySkins,
                                        SkinFolder& userSkins)
{
    // Read once, so that the tick and the enabled states of the skin items below agree with each
    // other.
    const bool usesGlobalSkin = skinChoice.IsUsingDefaultSkin();
    if (connections.presetsManager != nullptr)
    {
        auto* const presetsMenu = new GUI::CMenu("Presets");
        BuildPresetsMenu(*presetsMenu);
        menu.AddSubMenu(presetsMenu, true);
        menu.AddSeparator();
    }
    if (connections.options.skinChoiceEnabled)
    {
        auto* const skinMenu = new GUI::CMenu("Preset Skin");
        if (const IAudioPluginDataPath* const paths = connections.dataPaths)
        {
            // Each folder is scanned into its own tree before any item is added. A sum of 0 adds
            // neither tree, so the submenu then starts with "Use Global Skin".
            const int found = ScanSkinFolder(paths->GetSkinsFolderPath(), factorySkins, false) +
                              ScanSkinFolder(paths->GetUserSkinsFolderPath(), userSkins, true);
            if (found > 0)
            {
                // The separator follows only a tree that added at least one file, so a lone user
                // tree is not preceded by a stray line.
                if (AddSkinFolderMenu(*skinMenu, factorySkins) > 0)
                    skinMenu->AddSeparator();
                if (AddSkinFolderMenu(*skinMenu, userSkins) > 0)
                    skinMenu->AddSeparator();
            }
        }
        // While the global skin is in use this item is ticked and disabled; with a skin of the
        // preset's own it is enabled and clears that choice.
        const int useGlobal = AddEditorMenuItem(
            *skinMenu, "Use Global Skin", [this] { skinChoice.UseGlobalSkin(); }, !usesGlobalSkin);
        skinMenu->SetItemState(useGlobal, usesGlobalSkin);
        AddEditorMenuItem(*skinMenu, "Load...", [this] { skinChoice.ChooseSkinForPreset(); });
        skinMenu->AddSeparator();
        // Disabled while the preset uses the global skin, since there is then no separate skin to
        // save as the global one.
        AddEditorMenuItem(
            *skinMenu, "Save As Global Skin", [this] { skinChoice.SaveAsGlobalSkin(); },
            !usesGlobalSkin);
        menu.AddSubMenu(skinMenu, true);
        menu.AddSeparator();
    }
    // The editor's actions exist only with a history.
    AddMenuAction(menu, "Undo");
    AddMenuAction(menu, "Redo");
    menu.AddSeparator();
    AddMenuAction(menu, "Preset Settings...");
    AddMenuAction(menu, "Global Settings...");
    menu.AddSeparator();
    const IAudioPluginDataPath* const paths = connections.dataPaths;
    const char* const manual = paths != nullptr ? paths->GetManualFilePath() : nullptr;
    // The null and empty tests must come before the file test. The item is left out, not greyed,
    // when the manual is not on disk.
    if (manual != nullptr && *manual != '\0' && System::FileExists(manual))
        AddMenuAction(menu, "User Manual");
    const DSP::IConstFilterProductInfo* const info = connections.productInfo;
    const char* const vendor = info != nullptr ? info->GetVendor() : nullptr;
    // The null test on the vendor guards the strcmp. The separator belongs to this item and is
    // added only with it.
    if (connections.options.updatesPageEnabled && vendor != nullptr &&
        std::strcmp(vendor, kUpdatesVendor) == 0)
    {
        AddMenuAction(menu, "Check for Updates");
        menu.AddSeparator();
    }
    const char* const legal = paths != nullptr ? paths->GetLegalFolderPath() : nullptr;
    if (legal != nullptr && *legal != '\0' && System::DirectoryExists(legal))
        AddMenuAction(menu, "Legal Information");
    AddMenuAction(menu, "About");
}

void CAudioPluginSkinGUI::ShowMainMenu()
{
    // The skin trees outlive the menu, whose skin items keep their paths.
    SkinFolder factorySkins;
    SkinFolder userSkins;
    // Declared after both trees, so it is destroyed before them and its commands never outlast the
    // paths they point to.
    GUI::CPopupMenu menu;
    BuildMainMenu(menu, factorySkins, userSkins);
    // The skin's own window owns the menu; the parent window stands in while the skin has no
    // native handle.
    const Platform::WindowHandle window = skinWidget.GetNativeHandle();
    static_cast<void>(menu.Track(window != Platform::kNoWindow ? window : parentWindow,
                                 GUI::GetCursorPosition()));
}

void CAudioPluginSkinGUI::OpenSkinsPage()
{
    OpenWebPage(kSkinsPagePath);
}

void CAudioPluginSkinGUI::OpenUpdatesPage()
{
    OpenWebPage("/");
}

// The test that the file exists belongs to the menu, not to this method. Without data paths an
// empty path is passed on.
void CAudioPluginSkinGUI::OpenUserManual()
{
    const IAudioPluginDataPath* const paths = connections.dataPaths;
    OpenOrTellWhere(paths != nullptr ? paths->GetManualFilePath() : "",
                    "No program on this computer opened the user manual. It is the file:",
                    "User Manual");
}

void CAudioPluginSkinGUI::ShowLegalInformation()
{
    const IAudioPluginDataPath* const paths = connections.dataPaths;
    OpenOrTellWhere(paths != nullptr ? paths->GetLegalFolderPath() : "",
                    "No program on this computer opened the legal information. It is in the "
                    "folder:",
                    "Legal Information");
}

// Builds the message before opening: the intro, a blank line, then the path, so the user can find
// the file or folder by hand.
void CAudioPluginSkinGUI::OpenOrTellWhere(const char* path, const char* intro,
                                          const char* caption)
{
    std::string text(intro);
    text += "\n\n";
    text += path;
    // The callback holds its own copies of the text and caption, so it does not depend on the
    // caller's pointers. It also holds this editor, which must still exist when the callback runs.
    openerReports.Open(path, skinWidget.GetThreadInvoker(),
                       [this, text, title = std::string(caption)] {
                           static_cast<void>(GUI::ShowInformationBox(
                               skinWidget.GetNativeHandle(), text.c_str(), title.c_str()));
                       });
}

} // namespace Mirren::Audio::Plugin
