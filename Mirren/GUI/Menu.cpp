// Menus: items, their records in the native item data, sub-menus reporting choices upwards and
// action items following their action's enabled state.
#include "Mirren/GUI/Menu.h"

#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/ActionInfo.h"
#include "Mirren/GUI/AcceleratorTable.h"
#include "Platform/Menu.h"
#include "Platform/Messages.h"

#include <cctype>
#include <unordered_set>

namespace Mirren::GUI
{

namespace
{

// Wraps a native menu so that a choice in it runs an action and tells listeners. The Add methods
// append an item whose native data points to a heap record, which holds the action or sub-menu,
// its position and its accelerator. HandleMenuCommand goes back from the window message to that
// record, executes the action and notifies the menu the record belongs to; each parent then passes
// the notification on. Records are registered in one set shared by the menus, and a record is
// deleted before its native item is removed.
constexpr std::uint32_t kTextItemMask =
    Platform::Miim::FType | Platform::Miim::String | Platform::Miim::Data | Platform::Miim::Id;
constexpr std::uint32_t kActionItemMask = kTextItemMask | Platform::Miim::Bitmap;
constexpr std::uint32_t kSubMenuItemMask = kActionItemMask | Platform::Miim::SubMenu;
constexpr std::uint32_t kSeparatorMask = Platform::Miim::FType | Platform::Miim::Data;
// The tab makes the native menu draw the shortcut in its own column, apart from the label.
constexpr const char* kShortcutPrefix = "\tCtrl+";

// The records of live menus. A menu command carries whatever its item data holds; only a
// record found here is read, so foreign item data is never taken for an address. GUI thread.
std::unordered_set<const CMenuBase::CItemData*>& GetLiveRecords()
{
    static std::unordered_set<const CMenuBase::CItemData*> records;
    return records;
}

// Every "&" doubled, so that the menu shows it and takes no character as a mnemonic.
Core::CCharString MakeLabel(const char* text)
{
    Core::CCharString label(text);
    label.ReplaceAll("&", "&&");
    return label;
}

} // namespace

// The position is fixed here and used for every later state change. It stays right because items
// are only appended at the end and only removed all together.
CMenuBase::CItemData::CItemData(CMenuBase* owner, DataModel::Objects::IConstAction* action,
    IMenu* subMenu, bool owned, int position)
    : action(action, owned), subMenu(subMenu, owned),
      actionListener(this, &CItemData::OnActionEnabledChanged), position(position), owner(owner)
{
    GetLiveRecords().insert(this);
}

CMenuBase::CItemData::~CItemData()
{
    GetLiveRecords().erase(this);
    // The listeners must come off while the action and the sub-menu still exist: the resets below
    // may delete them when they are owned.
    DisconnectListeners();
    // -1 means that no accelerator was registered. The table is asked for again because it may no
    // longer exist.
    if (acceleratorId != -1)
    {
        if (CAcceleratorTable* const table = CAcceleratorTable::GetInstance())
            table->RemoveAccelerator(static_cast<std::uint16_t>(acceleratorId));
    }
    subMenu.Reset(nullptr, false);
    action.Reset(nullptr, false);
}

void CMenuBase::CItemData::OnActionEnabledChanged()
{
    owner->EnableItem(position, action->IsEnabled());
}

// Called only once the item is in the native menu, so a record whose insertion failed has no
// listeners to take off.
void CMenuBase::CItemData::Connect()
{
    if (action.GetObject() != nullptr)
        action->GetEnabledChangedEvent().AddListener(actionListener);
    if (subMenu.GetObject() != nullptr)
        subMenu->GetSelectionEvents().AddListener(owner->subMenuListener);
    isConnected = true;
}

// May be called repeatedly: the flag turns the destructor's call into a no-op after an explicit
// Disconnect.
void CMenuBase::CItemData::DisconnectListeners()
{
    if (!isConnected)
        return;
    if (action.GetObject() != nullptr)
        action->GetEnabledChangedEvent().RemoveListener(actionListener);
    if (subMenu.GetObject() != nullptr)
        subMenu->GetSelectionEvents().RemoveListener(owner->subMenuListener);
    isConnected = false;
}

CMenuBase::CMenuBase(Platform::MenuHandle menu, const char* text)
    : hmenu(menu), text(text), subMenuListener(this, &CMenuBase::OnSubMenuSelection)
{
    Platform::CMenuInfo info;
    info.mask = Platform::Mim::Style;
    // Choices then arrive as a menu command message carrying the menu handle and the item
    // position, the only message HandleMenuCommand accepts.
    info.style = Platform::Mns::NotifyByPos;
    Platform::SetMenuInfo(hmenu, info);
}

CMenuBase::~CMenuBase()
{
    // Items go first because destroying a native menu also destroys the sub-menus still attached
    // to it, including those this menu does not own.
    DeleteItems(false);
    Platform::DestroyMenu(hmenu);
}

const char* CMenuBase::GetText() const
{
    return text.c_str();
}

// The shortcut is only shown as given and registers no accelerator. With no action in the record,
// choosing the item just notifies the listeners.
int CMenuBase::AddTextItem(const char* itemText, const char* shortcut)
{
    Core::CCharString label;
    if (itemText != nullptr || shortcut != nullptr)
    {
        label = MakeLabel(itemText);
        if (shortcut != nullptr && shortcut[0] != '\0')
        {
            label.Append(kShortcutPrefix);
            label.Append(shortcut);
        }
    }
    const int position = GetItemCount();
    return InsertItem(label.c_str(), kTextItemMask,
        new CItemData(this, nullptr, nullptr, true, position), nullptr);
}

int CMenuBase::AddItem(DataModel::Objects::IConstAction* action, bool owned,
    const char* shortcut)
{
    if (action == nullptr)
        return -1;
    const int position = GetItemCount();
    auto* const record = new CItemData(this, action, nullptr, owned, position);
    Core::CCharString label = MakeLabel(action->GetInfo()->GetName());
    CAcceleratorTable* const table = CAcceleratorTable::GetInstance();
    if (table != nullptr && shortcut != nullptr && shortcut[0] != '\0')
    {
        // Only the first character counts, and its case decides Shift: "s" gives Ctrl+S, "S" gives
        // Ctrl+Shift+S. An id of 0 means the table took nothing, and the label then shows no
        // shortcut.
        const std::uint16_t id = table->AddAccelerator(shortcut[0], action);
        if (id != 0)
        {
            // The character functions are undefined for negative values, which a plain char above
            // 127 can have.
            const auto character = static_cast<unsigned char>(shortcut[0]);
            label.Append(kShortcutPrefix);
            if (std::isupper(character) != 0)
                label.Append("Shift+");
            const char upper[2] = {static_cast<char>(std::toupper(character)), '\0'};
            label.Append(upper);
            // Stored before the insertion, so that if it fails, deleting the record also takes the
            // accelerator back.
            record->acceleratorId = id;
        }
    }
    if (InsertItem(label.c_str(), kActionItemMask, record, nullptr) < 0)
        return -1;
    record->Connect();
    // The listener reports only later changes, so the present state is applied once here, when the
    // item exists.
    EnableItem(position, action->IsEnabled());
    return position;
}

// A separator has no record but takes up a position: an item added after one item and a separator
// gets position 2.
int CMenuBase::AddSeparator()
{
    const int position = GetItemCount();
    Platform::CMenuItemInfo info;
    info.mask = kSeparatorMask;
    info.type = Platform::Mft::Separator;
    if (!Platform::InsertMenuItem(hmenu, static_cast<std::uint32_t>(position), true, info))
        return -1;
    return position;
}

int CMenuBase::AddSubMenu(IMenu* subMenu, bool owned)
{
    if (subMenu == nullptr)
        return -1;
    const int position = GetItemCount();
    auto* const record = new CItemData(this, nullptr, subMenu, owned, position);
    const Core::CCharString label = MakeLabel(subMenu->GetText());
    if (InsertItem(label.c_str(), kSubMenuItemMask, record, subMenu) < 0)
        return -1;
    record->Connect();
    return position;
}

// Takes over the record: on failure it is deleted, together with an owned action or sub-menu, so
// callers must touch none of them after -1.
int CMenuBase::InsertItem(const char* label, std::uint32_t mask, CItemData* record,
    IMenu* subMenu)
{
    Platform::CMenuItemInfo info;
    info.mask = mask;
    info.type = Platform::Mft::String;
    // One more than the position, so the first item gets id 1 and none gets 0.
    info.id = static_cast<std::uint32_t>(record->position + 1);
    info.data = reinterpret_cast<std::uintptr_t>(record);
    info.text = const_cast<char*>(label);
    if (subMenu != nullptr)
        info.subMenu = subMenu->GetNativeHandle();
    if (!Platform::InsertMenuItem(hmenu, static_cast<std::uint32_t>(record->position), true,
            info))
    {
        delete record;
        return -1;
    }
    return record->position;
}

CMenuBase::CItemData* CMenuBase::GetItemData(int position) const
{
    Platform::CMenuItemInfo info;
    info.mask = Platform::Miim::Data;
    // A negative position is refused before the cast, which would turn it into a huge unsigned
    // one.
    if (position < 0 ||
        !Platform::GetMenuItemInfo(hmenu, static_cast<std::uint32_t>(position), true, info))
        return nullptr;
    auto* const record = reinterpret_cast<CItemData*>(info.data);
    if (GetLiveRecords().count(record) == 0)
        return nullptr;
    return record;
}

void CMenuBase::DeleteItems(bool recursive)
{
    // Runs from the last item to the first, so that a removal does not shift the positions still
    // to be visited.
    for (int position = GetItemCount() - 1; position >= 0; --position)
    {
        if (CItemData* const record = GetItemData(position))
        {
            // Empties the sub-menu while the record still refers to it, even one that is not owned
            // and lives on.
            if (recursive && record->subMenu.GetObject() != nullptr)
                record->subMenu->RemoveAll(true);
            delete record;
        }
        // Removing, unlike deleting, leaves the native sub-menu alive for whoever owns it.
        Platform::RemoveMenu(hmenu, static_cast<std::uint32_t>(position),
            Platform::Mf::ByPosition);
    }
}

void CMenuBase::RemoveAll(bool recursive)
{
    DeleteItems(recursive);
}

// Items and records stay, and an action can still be executed by a choice. What ends is following
// its enabled state and hearing from sub-menus.
void CMenuBase::Disconnect(bool recursive)
{
    for (int position = GetItemCount() - 1; position >= 0; --position)
    {
        CItemData* const record = GetItemData(position);
        if (record == nullptr)
            continue;
        if (recursive && record->subMenu.GetObject() != nullptr)
            record->subMenu->Disconnect(true);
        record->DisconnectListeners();
    }
}

int CMenuBase::GetItemCount() const
{
    return Platform::GetMenuItemCount(hmenu);
}

// Reads the state before writing it, since the write replaces all the bits: graying a checked item
// keeps its check mark.
bool CMenuBase::ChangeItemState(int position, std::uint32_t bits, bool isSet)
{
    Platform::CMenuItemInfo info;
    info.mask = Platform::Miim::State;
    if (position < 0 ||
        !Platform::GetMenuItemInfo(hmenu, static_cast<std::uint32_t>(position), true, info))
        return false;
    if (isSet)
        info.state |= bits;
    else
        info.state &= ~bits;
    return Platform::SetMenuItemInfo(hmenu, static_cast<std::uint32_t>(position), true, info);
}

bool CMenuBase::SetItemState(int position, bool isOn)
{
    return ChangeItemState(position, Platform::Mfs::Checked, isOn);
}

bool CMenuBase::EnableItem(int position, bool isEnabled)
{
    return ChangeItemState(position, Platform::Mfs::Grayed, !isEnabled);
}

Core::IEventProvider& CMenuBase::GetSelectionEvents()
{
    return selectionEvents;
}

Platform::MenuHandle CMenuBase::GetNativeHandle() const
{
    return hmenu;
}

// The parent's own listeners are notified in turn, so a choice two levels down climbs one menu at
// a time to the top.
void CMenuBase::OnSubMenuSelection()
{
    selectionEvents.Notify();
}

int CMenuBase::HandleMenuCommand(const Platform::CMessage& message)
{
    if (message.id != Platform::Msg::MenuCommand)
        return -1;
    const auto position = static_cast<int>(message.wParam);
    Platform::CMenuItemInfo info;
    info.mask = Platform::Miim::Data;
    // The message names the menu in which the choice was made, which may be a sub-menu, so its
    // handle is used rather than this object's.
    if (!Platform::GetMenuItemInfo(static_cast<Platform::MenuHandle>(message.lParam),
            static_cast<std::uint32_t>(position), true, info))
        return -1;
    auto* const record = reinterpret_cast<CItemData*>(info.data);
    // The set is searched first, so the magic value is read only from a record that still exists.
    if (GetLiveRecords().count(record) == 0 || record->magic != CItemData::kMagic)
        return -1;
    if (record->action.GetObject() != nullptr)
    {
        record->action->Execute();
        // The action may have taken the menu down with it: nothing is left to notify.
        if (GetLiveRecords().count(record) == 0)
            return position;
    }
    // The record's owner notifies, not this menu, so a choice in a sub-menu is heard there first
    // and then by its parents.
    record->owner->selectionEvents.Notify();
    return position;
}

CMenu::CMenu(const char* text) : CMenuBase(Platform::CreateMenu(), text) {}

// Created as a drop-down menu, where CMenu creates a menu bar; all other behaviour is shared
// through the base.
CPopupMenu::CPopupMenu() : CMenuBase(Platform::CreatePopupMenu(), "") {}

} // namespace Mirren::GUI
