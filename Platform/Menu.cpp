// Menus: the table of menus and their items, the windows' system menus, and the labels items
// show. Showing a menu is in PopupMenu.cpp.
#include "Platform/Menu.h"

#include "Platform/ControlSupport.h"
#include "Platform/MenuTable.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"

#include <algorithm>
#include <cstring>

namespace Platform
{

namespace
{

// How deep a search by command goes through sub-menus; the table refuses cycles, this only
// bounds the stack.
constexpr int kMaxMenuDepth = 32;

// ParseMenuText splits this into the shown text "Close", the mnemonic 'C' and the shortcut
// "Alt+F4".
constexpr const char* kCloseItemText = "&Close\tAlt+F4";

MenuHandle MakeMenu(bool isPopup)
{
    // Takes the table's lock itself, and std::mutex is not recursive, so a caller that already
    // holds it would deadlock.
    CMenuTable& table = CMenuTable::Get();
    const std::lock_guard lock(table.mutex);
    auto record = std::make_unique<CMenuRecord>();
    record->isPopup = isPopup;
    return static_cast<MenuHandle>(table.slots.Add(std::move(record)));
}

// The item at that position, or the first with that id in the menu or, depth first, its
// sub-menus; null when there is none. Caller holds the lock.
CMenuItem* FindItemIn(CMenuTable& table, MenuHandle menu, std::uint32_t item, bool byPosition,
    int depth = 0)
{
    // The handle may be dead even for a sub-menu, because destroying a menu leaves the items that
    // open it in place; such an opener then counts as having nothing below it. The pointer
    // returned leads into a vector, so it holds only under the lock and until that menu's items
    // change.
    CMenuRecord* const record = table.Find(menu);
    if (record == nullptr || depth > kMaxMenuDepth)
        return nullptr;
    // A position names an item of this menu alone and never descends. It is unsigned, so only the
    // upper bound needs a test.
    if (byPosition)
        return item < record->items.size() ? &record->items[item] : nullptr;
    // The menu's own items are tried before any sub-menu, so with a sub-menu holding id 5 listed
    // ahead of a plain item with id 5, the plain item wins. Separators and items that open a
    // sub-menu are not matched by id; they can be reached by position only.
    for (CMenuItem& candidate : record->items)
        if (candidate.subMenu == kNoMenu && candidate.type != Mft::Separator &&
            candidate.id == item)
            return &candidate;
    for (CMenuItem& candidate : record->items)
        if (candidate.subMenu != kNoMenu)
            if (CMenuItem* const found = FindItemIn(table, candidate.subMenu, item, false,
                    depth + 1))
                return found;
    return nullptr;
}

// Whether target is menu or lies under it. Caller holds the lock.
bool Reaches(CMenuTable& table, MenuHandle menu, MenuHandle target, int depth = 0)
{
    // Tested before the lookup, so a menu counts as reaching itself. ApplyItemInfo relies on that
    // to refuse a menu as its own sub-menu.
    if (menu == target)
        return true;
    const CMenuRecord* const record = table.Find(menu);
    if (record == nullptr || depth > kMaxMenuDepth)
        return false;
    for (const CMenuItem& item : record->items)
        if (item.subMenu != kNoMenu && Reaches(table, item.subMenu, target, depth + 1))
            return true;
    return false;
}

// Caller holds the lock. False when the sub-menu is not a menu or would hold the menu.
bool ApplyItemInfo(CMenuTable& table, MenuHandle menu, CMenuItem& item,
    const CMenuItemInfo& info)
{
    // This refusal comes before the first write, so a failed call leaves the item as it was.
    // Clearing the sub-menu with kNoMenu needs no test.
    if ((info.mask & Miim::SubMenu) != 0 && info.subMenu != kNoMenu &&
        (table.Find(info.subMenu) == nullptr || Reaches(table, info.subMenu, menu)))
        return false;
    if ((info.mask & Miim::FType) != 0)
        item.type = info.type;
    if ((info.mask & Miim::State) != 0)
        item.state = info.state;
    if ((info.mask & Miim::Id) != 0)
        item.id = info.id;
    if ((info.mask & Miim::SubMenu) != 0)
        item.subMenu = info.subMenu;
    if ((info.mask & Miim::Data) != 0)
        item.data = info.data;
    // The text is copied into the item, so the caller's buffer need not outlive the call. A null
    // text with the String bit set empties the label.
    if ((info.mask & Miim::String) != 0)
        item.text = info.text != nullptr ? info.text : "";
    if ((info.mask & Miim::Bitmap) != 0)
        item.bitmap = info.bitmap;
    return true;
}

// Caller holds the lock, as text belongs to an item in the table.
void CopyText(const std::string& text, CMenuItemInfo& info)
{
    // The length reported here leaves out the closing zero, so a caller that asks first must then
    // offer one byte more. A buffer of size 0 is treated like a null one, which also keeps the
    // subtraction below from wrapping round.
    if (info.text == nullptr || info.textSize == 0)
    {
        info.textSize = static_cast<std::uint32_t>(text.size());
        return;
    }
    // One byte is kept back for the zero. With "Close" and a textSize of 5, room is 4: "Clos" and
    // a zero are written, and textSize becomes 4. For text beyond ASCII the cut may fall earlier,
    // so that no character is split.
    const std::size_t room = SnapToCharacter(text, info.textSize - 1);
    std::memcpy(info.text, text.data(), room);
    info.text[room] = '\0';
    info.textSize = static_cast<std::uint32_t>(room);
}

// Destroys the system menus of windows that are gone. Caller holds the lock.
void DropDeadSystemMenus(CMenuTable& table, std::vector<MenuHandle>& dead)
{
    for (auto it = table.systemMenus.begin(); it != table.systemMenus.end();)
    {
        if (IsWindow(it->first))
        {
            ++it;
            continue;
        }
        // Only collected here: DestroyMenu takes the lock that the caller is holding, so the
        // caller destroys these after releasing it.
        dead.push_back(it->second);
        it = table.systemMenus.erase(it);
    }
}

// Must run without the lock, since both CreatePopupMenu and InsertMenuItem take it.
MenuHandle MakeSystemMenu()
{
    const MenuHandle menu = CreatePopupMenu();
    CMenuItemInfo close;
    // State is not in the mask, so the item keeps its default, Mfs::Enabled, and the close command
    // starts out usable.
    close.mask = Miim::FType | Miim::String | Miim::Id;
    close.id = SysCommand::Close;
    // The cast is needed because the same struct also serves for reading text back. InsertMenuItem
    // takes its info as const and only copies from the text, so the literal is never written to.
    close.text = const_cast<char*>(kCloseItemText);
    InsertMenuItem(menu, 0, true, close);
    return menu;
}

} // namespace

// The table is built on the first call; the language makes that initialisation happen once even
// when several threads arrive together.
CMenuTable& CMenuTable::Get()
{
    static CMenuTable table;
    return table;
}

// The record stays valid only while the lock is held, as DestroyMenu on another thread may free it
// once the lock is released.
CMenuRecord* CMenuTable::Find(MenuHandle menu)
{
    const auto* const found = slots.Find(static_cast<std::uint64_t>(menu));
    return found != nullptr ? found->get() : nullptr;
}

// For example "Save && &Quit\tCtrl+Q" gives shown "Save & Quit", mnemonic 'Q' and shortcut
// "Ctrl+Q".
CMenuLabel ParseMenuText(std::string_view text)
{
    CMenuLabel label;
    // The shortcut is cut off first, so an "&" in it is neither removed nor taken as a mnemonic.
    // Only the first tab splits; later ones stay in the shortcut.
    const std::size_t tab = text.find('\t');
    if (tab != std::string_view::npos)
    {
        label.shortcut = std::string(text.substr(tab + 1));
        text = text.substr(0, tab);
    }
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // An "&" at the very end has no character to mark and is shown as it stands.
        if (text[i] != '&' || i + 1 == text.size())
        {
            label.shown += text[i];
            continue;
        }
        ++i;
        // The second "&" of a pair is shown but never becomes the mnemonic. Later marked
        // characters lose their "&" as well, yet leave the first mnemonic in place.
        if (text[i] != '&' && label.mnemonic == 0)
            label.mnemonic = text[i];
        label.shown += text[i];
    }
    return label;
}

MenuHandle CreateMenu()
{
    return MakeMenu(false);
}

MenuHandle CreatePopupMenu()
{
    return MakeMenu(true);
}

bool DestroyMenu(MenuHandle menu)
{
    // The record is moved out under the lock and taken apart after it is released, because the
    // recursive calls below lock again.
    std::unique_ptr<CMenuRecord> record;
    {
        CMenuTable& table = CMenuTable::Get();
        const std::lock_guard lock(table.mutex);
        record = table.slots.Remove(static_cast<std::uint64_t>(menu));
    }
    if (record == nullptr)
        return false;
    // The handle is dead before its sub-menus go, so a menu reached twice is destroyed once.
    for (const CMenuItem& item : record->items)
        if (item.subMenu != kNoMenu)
            DestroyMenu(item.subMenu);
    return true;
}

bool IsMenu(MenuHandle menu)
{
    CMenuTable& table = CMenuTable::Get();
    const std::lock_guard lock(table.mutex);
    return table.Find(menu) != nullptr;
}

bool SetMenuInfo(MenuHandle menu, const CMenuInfo& info)
{
    CMenuTable& table = CMenuTable::Get();
    const std::lock_guard lock(table.mutex);
    CMenuRecord* const record = table.Find(menu);
    if (record == nullptr)
        return false;
    if ((info.mask & Mim::Style) != 0)
        record->style = info.style;
    if ((info.mask & Mim::MenuData) != 0)
        record->menuData = info.menuData;
    return true;
}

// Fields that the mask does not name keep what the caller had in them.
bool GetMenuInfo(MenuHandle menu, CMenuInfo& info)
{
    CMenuTable& table = CMenuTable::Get();
    const std::lock_guard lock(table.mutex);
    const CMenuRecord* const record = table.Find(menu);
    if (record == nullptr)
        return false;
    if ((info.mask & Mim::Style) != 0)
        info.style = record->style;
    if ((info.mask & Mim::MenuData) != 0)
        info.menuData = record->menuData;
    return true;
}

bool InsertMenuItem(MenuHandle menu, std::uint32_t item, bool byPosition,
    const CMenuItemInfo& info)
{
    CMenuTable& table = CMenuTable::Get();
    const std::lock_guard lock(table.mutex);
    CMenuRecord* const record = table.Find(menu);
    if (record == nullptr)
        return false;
    std::size_t position = record->items.size();
    // Any position past the end is clamped to the item count, so 0xFFFFFFFF appends.
    if (byPosition)
        position = std::min<std::size_t>(item, position);
    else
    {
        // Looks at this menu's own items only, unlike FindItemIn, so an id that exists just in a
        // sub-menu fails the insertion.
        const auto hasId = [&](const CMenuItem& candidate)
        { return candidate.subMenu == kNoMenu && candidate.id == item; };
        const auto it = std::find_if(record->items.begin(), record->items.end(), hasId);
        if (it == record->items.end())
            return false;
        position = static_cast<std::size_t>(it - record->items.begin());
    }
    // The item is completed outside the list, so a refused sub-menu leaves the menu unchanged.
    CMenuItem added;
    if (!ApplyItemInfo(table, menu, added, info))
        return false;
    record->items.insert(record->items.begin() + static_cast<std::ptrdiff_t>(position),
        std::move(added));
    return true;
}

bool GetMenuItemInfo(MenuHandle menu, std::uint32_t item, bool byPosition, CMenuItemInfo& info)
{
    CMenuTable& table = CMenuTable::Get();
    const std::lock_guard lock(table.mutex);
    // The lock is kept until the last field is copied, as found points into the table.
    const CMenuItem* const found = FindItemIn(table, menu, item, byPosition);
    if (found == nullptr)
        return false;
    if ((info.mask & Miim::FType) != 0)
        info.type = found->type;
    if ((info.mask & Miim::State) != 0)
        info.state = found->state;
    if ((info.mask & Miim::Id) != 0)
        info.id = found->id;
    if ((info.mask & Miim::SubMenu) != 0)
        info.subMenu = found->subMenu;
    if ((info.mask & Miim::Data) != 0)
        info.data = found->data;
    if ((info.mask & Miim::String) != 0)
        CopyText(found->text, info);
    if ((info.mask & Miim::Bitmap) != 0)
        info.bitmap = found->bitmap;
    return true;
}

bool SetMenuItemInfo(MenuHandle menu, std::uint32_t item, bool byPosition,
    const CMenuItemInfo& info)
{
    CMenuTable& table = CMenuTable::Get();
    const std::lock_guard lock(table.mutex);
    CMenuItem* const found = FindItemIn(table, menu, item, byPosition);
    return found != nullptr && ApplyItemInfo(table, menu, *found, info);
}

int GetMenuItemCount(MenuHandle menu)
{
    CMenuTable& table = CMenuTable::Get();
    const std::lock_guard lock(table.mutex);
    const CMenuRecord* const record = table.Find(menu);
    // An empty live menu gives 0, which keeps it apart from the -1 of a dead handle.
    return record != nullptr ? static_cast<int>(record->items.size()) : -1;
}

bool RemoveMenu(MenuHandle menu, std::uint32_t item, std::uint32_t flags)
{
    CMenuTable& table = CMenuTable::Get();
    const std::lock_guard lock(table.mutex);
    const CMenuItem* const found = FindItemIn(table, menu, item, (flags & Mf::ByPosition) != 0);
    if (found == nullptr)
        return false;
    // The item may lie in a sub-menu: remove it from whichever menu holds it.
    bool isRemoved = false;
    // FindItemIn does not say which menu holds the item, so every menu is searched for its
    // address. An id would not do, as several items may share one. The assignment inside the
    // condition records the hit and yields true, so one item at most is erased.
    table.slots.ForEach(
        [&](const std::unique_ptr<CMenuRecord>& record)
        {
            std::erase_if(record->items, [&](const CMenuItem& candidate)
                { return !isRemoved && &candidate == found && (isRemoved = true); });
        });
    return isRemoved;
}

int EnableMenuItem(MenuHandle menu, std::uint32_t item, std::uint32_t flags)
{
    CMenuTable& table = CMenuTable::Get();
    const std::lock_guard lock(table.mutex);
    CMenuItem* const found = FindItemIn(table, menu, item, (flags & Mf::ByPosition) != 0);
    if (found == nullptr)
        return -1;
    // The two low bits mean the same in Mf and Mfs, so they can be returned and stored directly.
    // With a state of 0x000B (checked and greyed) and Mf::Grayed, the answer is 3 and the new
    // state 0x0009: the check mark survives.
    const int former = static_cast<int>(found->state & (Mf::Grayed | Mf::Disabled));
    found->state = (found->state & ~Mfs::Grayed) | (flags & (Mf::Grayed | Mf::Disabled));
    return former;
}

MenuHandle GetMenu(WindowHandle)
{
    return kNoMenu;
}

MenuHandle GetSystemMenu(WindowHandle window, bool revert)
{
    CMenuTable& table = CMenuTable::Get();
    std::vector<MenuHandle> dead;
    MenuHandle menu = kNoMenu;
    {
        const std::lock_guard lock(table.mutex);
        // Each call also sweeps out the menus of windows that have gone, so the map does not grow
        // with every window ever opened.
        DropDeadSystemMenus(table, dead);
        const auto found = table.systemMenus.find(window);
        if (found != table.systemMenus.end())
        {
            menu = found->second;
            if (revert)
            {
                // Forgetting the menu is the whole of reverting: the next call without revert
                // builds a new one in its first state.
                dead.push_back(menu);
                table.systemMenus.erase(found);
            }
        }
    }
    // Done after the lock is released, because DestroyMenu takes it.
    for (const MenuHandle gone : dead)
        DestroyMenu(gone);
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtr(window, Gwlp::Style));
    // This comes ahead of handing out a menu already made, so a window that has lost
    // Style::SysMenu gets null although its entry stays in the map.
    if (revert || (style & Style::SysMenu) == 0 || !IsWindow(window))
        return kNoMenu;
    if (menu != kNoMenu)
        return menu;
    menu = MakeSystemMenu();
    const std::lock_guard lock(table.mutex);
    table.systemMenus[window] = menu;
    return menu;
}

bool IsCloseCommandEnabled(WindowHandle window)
{
    CMenuTable& table = CMenuTable::Get();
    const std::lock_guard lock(table.mutex);
    const auto found = table.systemMenus.find(window);
    // No menu was made for the window, so there is no greyed close command to honour. The menu is
    // not created just to ask.
    if (found == table.systemMenus.end())
        return true;
    const CMenuItem* const close = FindItemIn(table, found->second, SysCommand::Close, false);
    // A close command that was taken out of the menu does not block closing. Mfs::Grayed covers
    // both bits, so Mf::Grayed or Mf::Disabled alone is enough to block it.
    return close == nullptr || (close->state & Mfs::Grayed) == 0;
}

} // namespace Platform
