// Folder menus: a menu filled with the content of a list of folders, one sub-menu per sub-folder
// and one item per accepted file, whose choice selects that file in the model.
#pragma once

#include "Mirren/AppEngine/FakeMenu.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/DataModel/ModelObjectLookup.h"
#include "Mirren/System/FolderList.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Containers
{
class IConstNamedAttributes;
}

namespace Mirren::AppEngine
{

// Sub-folders deeper than this below a listed folder get their sub-menu but are not listed, so
// that a tree deeper than any user browses cannot exhaust the stack.
inline constexpr int kMaxFolderMenuDepth = 32;

// Fills the target menu with the listed folders at each Rebuild and keeps the selected file in
// step with four model objects: the file path string (the path relative to its root folder), the
// file name string (the item's text), the root index parameter and the selection parameter (the
// file's position in the list of files). Choosing an item, or changing the path or the selection
// from elsewhere, moves the selection and its check marks: the file's item and the sub-menu items
// above it. Items added to GetFakeMenu are placed before or after the folder content.
// The menu and the model objects belong to others: Disconnect before the objects go away.
// GUI thread only.
class CDirectoryMenuBuilder : public virtual Core::IDisconnect
{
public:
    // One file item.
    struct CEntry
    {
        // Relative to the root folder that holds the file, else absolute.
        Core::CCharString path;
        // The file's name without folder and extension: the item's text.
        Core::CCharString name;
        std::int32_t itemIndex = -1;
        GUI::IMenu* menu = nullptr;
        // The root folder that holds the file, -1 for none.
        std::int32_t rootIndex = -1;
        // Per enclosing sub-folder, outermost first: the menu that holds its sub-menu item and
        // that item's position.
        std::vector<std::pair<GUI::IMenu*, std::int32_t>> parentChain;
    };

    explicit CDirectoryMenuBuilder(GUI::IMenu& targetMenu);
    CDirectoryMenuBuilder(const CDirectoryMenuBuilder&) = delete;
    CDirectoryMenuBuilder& operator=(const CDirectoryMenuBuilder&) = delete;
    ~CDirectoryMenuBuilder() override;

    // Reads "directories" (";"-separated folders), "file_types" (";"-separated patterns such as
    // "*.wav"; "*.*" accepts every file) and "root_path" (";"-separated root folders), adding to
    // what earlier calls read.
    void Configure(const Containers::IConstNamedAttributes& attributes);
    // The text that the attributes of builders scanning the same content share.
    [[nodiscard]] static Core::CCharString
    GetConfigurationKey(const Containers::IConstNamedAttributes& attributes);

    // The string follows the selection and moves it when written; null forgets it.
    void SetFilePathString(DataModel::StringObject* string);
    void SetFileNameString(DataModel::StringObject* string);
    void SetRootIndexParam(DataModel::ParamObject* param);
    // The parameter follows the selection and moves it when set; its maximum becomes the last
    // position at each rebuild. Null forgets it.
    void SetSelectionParam(DataModel::ParamObject* param);

    // Check marks on (the default) or off.
    void SetCheckMarks(bool isOn) noexcept { hasCheckMarks = isOn; }
    // The fake menu's items before the folder content when true, after it (the default) when
    // false.
    void SetItemsBefore(bool isBefore) noexcept { itemsBefore = isBefore; }
    [[nodiscard]] CFakeMenu& GetFakeMenu() noexcept { return fakeMenu; }

    // Lists the folders again into the target menu and finds the selected file again by path.
    void Rebuild();
    // Selects the file at position index: writes it into the model objects and moves the check
    // marks. An index out of range writes nothing and only removes the check marks.
    void Select(std::int32_t index);

    [[nodiscard]] std::int32_t GetSelectedIndex() const noexcept { return selectedIndex; }
    [[nodiscard]] const std::vector<CEntry>& GetEntries() const noexcept { return entries; }
    [[nodiscard]] const std::vector<Core::CCharString>& GetDirectories() const noexcept
    {
        return directories;
    }
    [[nodiscard]] const std::set<std::string>& GetFileTypes() const noexcept { return fileTypes; }

    // Leaves every model object without listener of ours and forgets them.
    void Disconnect() override;

private:
    void Scan(const Core::CCharString& folder, GUI::IMenu& menu,
        std::vector<std::pair<GUI::IMenu*, std::int32_t>>& parentChain, int depth);
    // The first entry with path in root folder root (any root for -1), else the first with
    // path in any root; -1 for none.
    [[nodiscard]] std::int32_t FindEntry(const Core::CCharString& path, std::int32_t root) const;
    [[nodiscard]] std::int32_t ReadRootIndex() const;
    [[nodiscard]] bool IsValidIndex(std::int32_t index) const noexcept;
    void UpdateCheckMarks(std::int32_t index);
    void MarkEntry(const CEntry& entry, bool isChecked);
    void OnSelectionChanged();
    void OnFilePathChanged();

    std::vector<Core::CCharString> directories;
    std::set<std::string> fileTypes;
    System::CFolderList rootFolders;
    GUI::IMenu* targetMenu;
    bool hasCheckMarks = true;
    bool itemsBefore = false;
    CFakeMenu fakeMenu;
    Core::TCommand<CDirectoryMenuBuilder> selectionCommand;
    Core::TCommand<CDirectoryMenuBuilder> filePathCommand;
    std::vector<CEntry> entries;
    DataModel::StringObject* filePathString = nullptr;
    DataModel::StringObject* fileNameString = nullptr;
    DataModel::ParamObject* selectionParam = nullptr;
    DataModel::ParamObject* rootIndexParam = nullptr;
    std::int32_t selectedIndex = -1;
    // Set while Select writes the file path string, whose change is then its own doing.
    bool isWritingPath = false;
};

} // namespace Mirren::AppEngine
