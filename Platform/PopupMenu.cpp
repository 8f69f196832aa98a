// Showing a popup menu: the provider is shown the menu's items, and the item it chooses is
// checked and reported to the owner.
#include "Platform/Menu.h"

#include "Platform/DialogProvider.h"
#include "Platform/MenuTable.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Window.h"

namespace Platform
{

namespace
{

// Sub-menus deeper than this are not shown; the table refuses cycles, this only bounds the stack.
constexpr int kMaxShownDepth = 32;

// Caller holds the lock.
std::vector<CMenuItemView> ViewItems(CMenuTable& table, const CMenuRecord& record, int depth)
{
    std::vector<CMenuItemView> views;
    for (const CMenuItem& item : record.items)
    {
        CMenuItemView view{item.type, item.state, item.id, item.text, false, {}};
        const CMenuRecord* const subMenu = table.Find(item.subMenu);
        if (subMenu != nullptr && depth < kMaxShownDepth)
        {
            view.hasSubMenu = true;
            view.subItems = ViewItems(table, *subMenu, depth + 1);
        }
        views.push_back(std::move(view));
    }
    return views;
}

// The item the choice names and the menu that holds it, when it can be chosen: every step but the
// last opens a sub-menu, the last is an enabled item that opens none and is not a separator.
struct CResolvedChoice
{
    MenuHandle holder = kNoMenu;
    int position = -1;
    std::uint32_t id = 0;
};

bool ResolveChoice(CMenuTable& table, MenuHandle menu, const MenuChoice& choice,
    CResolvedChoice& resolved)
{
    MenuHandle holder = menu;
    for (std::size_t step = 0; step < choice.size(); ++step)
    {
        const CMenuRecord* const record = table.Find(holder);
        if (record == nullptr || choice[step] < 0 ||
            static_cast<std::size_t>(choice[step]) >= record->items.size())
            return false;
        const CMenuItem& item = record->items[static_cast<std::size_t>(choice[step])];
        if ((item.state & Mfs::Grayed) != 0 || item.type == Mft::Separator)
            return false;
        const bool isLast = step + 1 == choice.size();
        if (isLast != (item.subMenu == kNoMenu))
            return false;
        if (isLast)
        {
            resolved = {holder, choice[step], item.id};
            return true;
        }
        holder = item.subMenu;
    }
    return false;
}

} // namespace

int TrackPopupMenu(MenuHandle menu, unsigned flags, int x, int y, int, WindowHandle owner,
    const CRect*)
{
    IDialogProvider* const provider = GetDialogProvider();
    if (provider == nullptr || !IsWindow(owner))
        return 0;
    CMenuRequest request{owner, {x, y}, flags, {}};
    bool isNotifyByPosition = false;
    {
        CMenuTable& table = CMenuTable::Get();
        const std::lock_guard lock(table.mutex);
        const CMenuRecord* const record = table.Find(menu);
        if (record == nullptr)
            return 0;
        request.items = ViewItems(table, *record, 0);
        isNotifyByPosition = (record->style & Mns::NotifyByPos) != 0;
    }
    const MenuChoice choice = provider->ChooseMenuItem(request);
    CResolvedChoice resolved;
    {
        // The menu may have changed, or gone, while it was shown: the choice is checked now.
        CMenuTable& table = CMenuTable::Get();
        const std::lock_guard lock(table.mutex);
        if (choice.empty() || !ResolveChoice(table, menu, choice, resolved))
            return 0;
    }
    if ((flags & Tpm::ReturnCmd) != 0)
        return static_cast<int>(resolved.id);
    if ((flags & Tpm::NoNotify) == 0)
    {
        if (isNotifyByPosition)
            PostMessage(owner, Msg::MenuCommand, static_cast<WParam>(resolved.position),
                static_cast<LParam>(resolved.holder));
        else
            PostMessage(owner, Msg::Command, resolved.id & 0xFFFFu, 0);
    }
    return 1;
}

} // namespace Platform
