// Folder menus: configuration, the folder scan into sub-menus, selection and check marks.
#include "Mirren/AppEngine/DirectoryMenuBuilder.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Notify.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ActionInfo.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureTypeInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/Menu.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/SortedDirectoryWalker.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace Mirren::AppEngine
{
namespace
{

// The items of a ";"-separated attribute, empty ones included; none for an absent or empty one.
std::vector<std::string> SplitFolderMenuList(const char* list)
{
    // "a;;b" gives "a", "" and "b", and "a;" gives "a" and "". The terminating zero closes the
    // last item just as a separator does, hence the test for the end after the item is stored.
    std::vector<std::string> items;
    if (list == nullptr || *list == '\0')
        return items;
    const char* start = list;
    for (const char* at = list;; ++at)
    {
        if (*at != ';' && *at != '\0')
            continue;
        items.emplace_back(start, static_cast<std::size_t>(at - start));
        if (*at == '\0')
            break;
        start = at + 1;
    }
    return items;
}

std::string NormalizedFolderMenuPath(const std::string& text)
{
    Core::CCharString path(text.c_str());
    System::NormalizePath(path);
    return path.c_str();
}

// A file type pattern as an extension: every "*." becomes ".".
std::string FolderMenuExtension(std::string item)
{
    // "*.wav" becomes ".wav" and "*.*" becomes ".*", the form ReadFolderMenuTypes looks for.
    for (std::size_t at = item.find("*."); at != std::string::npos; at = item.find("*.", at))
        item.replace(at, 2, ".");
    return item;
}

// The extensions of a "file_types" list, in order; a "*.*" pattern drops those before it and
// ends the list, setting acceptsAll. Empty items name no extension.
std::vector<std::string> ReadFolderMenuTypes(const char* list, bool& acceptsAll)
{
    acceptsAll = false;
    std::vector<std::string> types;
    for (const std::string& item : SplitFolderMenuList(list))
    {
        std::string type = FolderMenuExtension(item);
        if (type == ".*")
        {
            // "*.wav;*.*;*.aif" therefore returns an empty list with acceptsAll set; the last
            // pattern is not even looked at.
            acceptsAll = true;
            return {};
        }
        if (!type.empty())
            types.push_back(std::move(type));
    }
    return types;
}

// A folder entry that is a symbolic link: its menu is shown but never entered.
bool IsFolderMenuLink(const Core::CCharString& path)
{
    // lstat describes the link itself, where stat would describe its target and never report a
    // link. Not entering links keeps a link to a parent folder from sending the scan round in
    // circles. A path that cannot be examined counts as no link.
    struct stat status{};
    return ::lstat(System::ToSystemPath(path.c_str()).c_str(), &status) == 0 &&
           S_ISLNK(status.st_mode);
}

// Runs begin, set, end on a model value.
template<typename Object, typename Value>
void SetCaptured(Object& object, Value value)
{
    object.BeginCapture();
    object.SetValue(value);
    object.EndCapture();
}

} // namespace

CDirectoryMenuBuilder::CDirectoryMenuBuilder(GUI::IMenu& targetMenu)
    : targetMenu(&targetMenu),
      selectionCommand(this, &CDirectoryMenuBuilder::OnSelectionChanged),
      filePathCommand(this, &CDirectoryMenuBuilder::OnFilePathChanged)
{
}

CDirectoryMenuBuilder::~CDirectoryMenuBuilder()
{
    // The models hold references to the two command members, so the listeners must be removed
    // before those members are destroyed.
    Disconnect();
}

void CDirectoryMenuBuilder::Configure(const Containers::IConstNamedAttributes& attributes)
{
    for (const std::string& item : SplitFolderMenuList(attributes.GetValue("directories")))
        directories.emplace_back(NormalizedFolderMenuPath(item).c_str());
    bool acceptsAll = false;
    const std::vector<std::string> types =
        ReadFolderMenuTypes(attributes.GetValue("file_types"), acceptsAll);
    // Types from repeated calls add up. An empty set means no filter in Scan, so accepting
    // everything is expressed by clearing it, which also drops types from earlier calls.
    fileTypes.insert(types.begin(), types.end());
    if (acceptsAll)
        fileTypes.clear();
    System::AppendFoldersFromList(rootFolders, attributes.GetValue("root_path"), ';');
}

Core::CCharString
CDirectoryMenuBuilder::GetConfigurationKey(const Containers::IConstNamedAttributes& attributes)
{
    // Folder items are joined with ";" so that two lists never give one text ("/a" and "b" against
    // "/a/b"); extensions each begin with their dot.
    const auto joinFolders = [](const char* list)
    {
        std::string joined;
        const std::vector<std::string> items = SplitFolderMenuList(list);
        for (std::size_t i = 0; i < items.size(); ++i)
            joined += (i == 0 ? "" : ";") + NormalizedFolderMenuPath(items[i]);
        return joined;
    };
    // Built with the same splitting, path normalization and type reading as Configure, so
    // spellings that those steps make equal share a key. Types keep their order: "*.wav;*.aif"
    // adds ".wav.aif", and the reverse list gives a different key.
    std::string key = "directories=[" + joinFolders(attributes.GetValue("directories"));
    key += "]-filetypes=[";
    bool acceptsAll = false;
    for (const std::string& type :
         ReadFolderMenuTypes(attributes.GetValue("file_types"), acceptsAll))
        key += type;
    key += "]-root_path=[" + joinFolders(attributes.GetValue("root_path")) + "]";
    return Core::CCharString(key.c_str());
}

void CDirectoryMenuBuilder::SetFilePathString(DataModel::StringObject* string)
{
    // The listener leaves the old string before the pointer changes; afterwards there would be no
    // way to reach it. Passing the same string again still ends with a single registration.
    if (filePathString != nullptr)
        filePathString->GetValueChangedEvent().RemoveListener(filePathCommand);
    filePathString = string;
    // Brings the selection in line with the value the new string already has, as no change event
    // will come for it. With null this returns at once.
    OnFilePathChanged();
    if (filePathString != nullptr)
        filePathString->GetValueChangedEvent().AddListener(filePathCommand);
}

void CDirectoryMenuBuilder::SetFileNameString(DataModel::StringObject* string)
{
    fileNameString = string;
}

void CDirectoryMenuBuilder::SetRootIndexParam(DataModel::ParamObject* param)
{
    rootIndexParam = param;
}

void CDirectoryMenuBuilder::SetSelectionParam(DataModel::ParamObject* param)
{
    if (selectionParam != nullptr)
        selectionParam->GetValueChangedEvent().RemoveListener(selectionCommand);
    selectionParam = param;
    if (selectionParam != nullptr)
        selectionParam->GetValueChangedEvent().AddListener(selectionCommand);
}

void CDirectoryMenuBuilder::Disconnect()
{
    // Both setters are used with null because they also remove the listeners; the other two models
    // have none. Calling this again does nothing.
    SetFilePathString(nullptr);
    fileNameString = nullptr;
    SetSelectionParam(nullptr);
    rootIndexParam = nullptr;
}

bool CDirectoryMenuBuilder::IsValidIndex(std::int32_t index) const noexcept
{
    return index >= 0 && static_cast<std::size_t>(index) < entries.size();
}

std::int32_t CDirectoryMenuBuilder::ReadRootIndex() const
{
    if (rootIndexParam == nullptr)
        return -1;
    const double value = std::trunc(rootIndexParam->GetValue());
    // The bounds keep the cast within 32 bits, and NaN or infinity fails them. 2.9 reads as 2,
    // while -3 or a missing param gives -1, which FindEntry takes as any root.
    return std::isfinite(value) && value >= -1.0 && value < 2147483647.0
               ? static_cast<std::int32_t>(value)
               : -1;
}

std::int32_t CDirectoryMenuBuilder::FindEntry(const Core::CCharString& path,
                                              std::int32_t root) const
{
    const auto find = [&](bool anyRoot) -> std::int32_t
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].path.Equals(path) && (anyRoot || entries[i].rootIndex == root))
                return static_cast<std::int32_t>(i);
        return -1;
    };
    // Entries may share a path and differ in root, so an exact match on both is tried first. With
    // "x" stored under roots 0 and 1, root 1 finds the second entry; root 5 matches neither and
    // falls back to the first "x".
    const std::int32_t found = find(root == -1);
    return found != -1 || root == -1 ? found : find(true);
}

void CDirectoryMenuBuilder::Rebuild()
{
    // A copy of the path is kept because the entries are about to be cleared and indexes may
    // shift. A connected path string takes precedence over the entry selected so far.
    Core::CCharString current;
    if (IsValidIndex(selectedIndex))
        current = entries[static_cast<std::size_t>(selectedIndex)].path;
    else
        selectedIndex = -1;
    if (filePathString != nullptr)
    {
        current = filePathString->GetValue();
        System::NormalizePath(current);
    }

    targetMenu->RemoveAll(false);
    fakeMenu.ForgetPlacements();
    entries.clear();
    // The old entries' menus are gone: nothing is marked any more.
    const std::int32_t old = selectedIndex;
    // With the old index left in place, UpdateCheckMarks could take an unchanged index for nothing
    // to do and leave the newly made item unmarked.
    selectedIndex = -1;

    // The fixed items go in either before or after the scan. Entries keep the index the menu
    // returned when they were added, so items placed ahead of them do no harm.
    if (itemsBefore)
        fakeMenu.ReplayInto(*targetMenu);
    std::vector<std::pair<GUI::IMenu*, std::int32_t>> parentChain;
    for (const Core::CCharString& directory : directories)
        Scan(directory, *targetMenu, parentChain, 0);

    if (selectionParam != nullptr)
    {
        auto* const info = dynamic_cast<DataModel::Objects::IParamInfo*>(
            const_cast<DataModel::Objects::IConstParamInfo*>(&selectionParam->GetInfo()));
        // Twelve entries give a maximum of 11, none gives -1. The range is updated before Select
        // below writes an index into the param.
        if (info != nullptr)
            info->SetMax(static_cast<double>(entries.size()) - 1.0);
    }

    const std::int32_t found = FindEntry(current, ReadRootIndex());
    // At an unchanged index only the mark has to be set again. If a new file moved the entry from
    // 3 to 4, Select writes the new index to the models. When the path is no longer found, Select
    // gets -1, writes nothing and leaves the path string as it is.
    if (found == old)
        UpdateCheckMarks(found);
    else
        Select(found);

    if (!itemsBefore)
        fakeMenu.ReplayInto(*targetMenu);
}

void CDirectoryMenuBuilder::Scan(const Core::CCharString& folder, GUI::IMenu& menu,
    std::vector<std::pair<GUI::IMenu*, std::int32_t>>& parentChain, int depth)
{
    // One walker is run twice, first for folders and then for files, so sub-menus stand above the
    // files of the same folder.
    System::CSortedDirectoryWalker walker(folder.c_str(), System::kSortByStem);
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const char* const name = walker.GetCurrent();
        if (!walker.IsDirectory() || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        auto* const subMenu = new GUI::CMenu(name);
        const int index = menu.AddSubMenu(subMenu, true);
        Core::CCharString path = folder;
        System::AppendPathComponent(path, name);
        // The sub-menu has been added by now, so a folder at the depth limit or behind a link
        // shows up as an empty menu. The configured folders are scanned at depth 0.
        if (index < 0 || depth + 1 >= kMaxFolderMenuDepth || IsFolderMenuLink(path))
            continue;
        // The chain lists the menu and position of each sub-menu on the way down. For a file in
        // "Bass/Sub" it holds Bass's place in the target menu, then Sub's place in the Bass menu.
        // The pop restores it for the next sibling.
        parentChain.emplace_back(&menu, index);
        Scan(path, *subMenu, parentChain, depth + 1);
        parentChain.pop_back();
    }

    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        if (walker.IsDirectory())
            continue;
        Core::CCharString path = folder;
        System::AppendPathComponent(path, walker.GetCurrent());
        if (!fileTypes.empty())
        {
            const std::unique_ptr<char[]> extension(System::GetFileExtension(path));
            if (fileTypes.count(extension.get()) == 0)
                continue;
        }
        const std::unique_ptr<char[]> name(System::GetFileNameWithoutExtension(path));
        if (name[0] == '\0')
            continue;
        const std::int32_t rootIndex = System::MakePathRelativeToFolders(rootFolders, path);
        // The index this entry will have once pushed. It is bound into the action now, so nothing
        // may be added to entries between here and the push. If the menu refuses the item, the
        // next file takes the same number.
        const auto entryIndex = static_cast<std::int32_t>(entries.size());
        auto* const action = new DataModel::Objects::CAction(
            new Core::TArgCommandWrapper<Core::TArgCommand<CDirectoryMenuBuilder, std::int32_t>>(
                this, &CDirectoryMenuBuilder::Select, entryIndex),
            true);
        action->GetWritableInfo().SetName(name.get());
        const int itemIndex = menu.AddItem(action, true, nullptr);
        if (itemIndex < 0)
            continue;
        CEntry entry;
        entry.path = path;
        entry.name = name.get();
        entry.itemIndex = itemIndex;
        // Borrowed: the pointers here and in the chain refer to menus that Rebuild removes, which
        // is why it clears the entries along with them.
        entry.menu = &menu;
        entry.rootIndex = rootIndex;
        entry.parentChain = parentChain;
        entries.push_back(std::move(entry));
    }
}

void CDirectoryMenuBuilder::Select(std::int32_t index)
{
    // An invalid index such as -1 leaves all models untouched and merely takes the mark away.
    if (IsValidIndex(index))
    {
        const CEntry& entry = entries[static_cast<std::size_t>(index)];
        // Written ahead of the path, so a listener on the path string already reads the root that
        // belongs to it.
        if (rootIndexParam != nullptr)
            SetCaptured(*rootIndexParam, static_cast<double>(entry.rootIndex));
        if (filePathString != nullptr)
        {
            // Keeps OnFilePathChanged from answering this write with another selection while the
            // remaining models are still to be set.
            isWritingPath = true;
            SetCaptured(*filePathString, entry.path.c_str());
            isWritingPath = false;
        }
        if (fileNameString != nullptr)
            SetCaptured(*fileNameString, entry.name.c_str());
        if (selectionParam != nullptr)
        {
            // Forgotten while set, so that its listener leaves the change to this call.
            DataModel::ParamObject* const param = selectionParam;
            selectionParam = nullptr;
            SetCaptured(*param, static_cast<double>(index));
            selectionParam = param;
        }
    }
    UpdateCheckMarks(index);
}

void CDirectoryMenuBuilder::MarkEntry(const CEntry& entry, bool isChecked)
{
    if (!hasCheckMarks || entry.menu == nullptr || entry.itemIndex < 0)
        return;
    (void)entry.menu->SetItemState(entry.itemIndex, isChecked);
    // The sub-menus leading to the entry carry the mark too, so the selection can be followed from
    // the top menu.
    for (const auto& [menu, position] : entry.parentChain)
        (void)menu->SetItemState(position, isChecked);
}

void CDirectoryMenuBuilder::UpdateCheckMarks(std::int32_t index)
{
    if (index == selectedIndex)
        return;
    // The old mark has to go before the new one is set. Two entries in one sub-menu share its
    // parent items, and clearing last would unmark the parents of the new selection.
    if (IsValidIndex(selectedIndex))
        MarkEntry(entries[static_cast<std::size_t>(selectedIndex)], false);
    if (IsValidIndex(index))
        MarkEntry(entries[static_cast<std::size_t>(index)], true);
    selectedIndex = IsValidIndex(index) ? index : -1;
}

void CDirectoryMenuBuilder::OnSelectionChanged()
{
    if (selectionParam == nullptr)
        return;
    const double value = std::trunc(selectionParam->GetValue());
    // Phrased as a negated range test so that NaN is turned away as well. With 5 entries, 4.8
    // selects entry 4 and 5.0 is ignored.
    if (!(value >= 0.0 && value < static_cast<double>(entries.size())))
        return;
    Select(static_cast<std::int32_t>(value));
    // Select raises no menu event by itself, so a change arriving through the param is announced
    // here. An event object without INotify is passed over silently.
    if (auto* const notify = dynamic_cast<Core::INotify*>(&targetMenu->GetSelectionEvents()))
        notify->Notify();
}

void CDirectoryMenuBuilder::OnFilePathChanged()
{
    if (filePathString == nullptr || isWritingPath)
        return;
    Core::CCharString path(filePathString->GetValue());
    System::NormalizePath(path);
    // Another spelling of the selected path that normalizes to the same text ends here, without
    // the models being rewritten.
    if (IsValidIndex(selectedIndex) &&
        entries[static_cast<std::size_t>(selectedIndex)].path.Equals(path))
        return;
    // A path that belongs to no entry gives -1: the check mark disappears and the string keeps its
    // value.
    Select(FindEntry(path, ReadRootIndex()));
}

} // namespace Mirren::AppEngine
