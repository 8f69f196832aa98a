// Recording of skin items and their replay into real menus.
#include "Mirren/AppEngine/FakeMenu.h"

#include "Mirren/DataModel/Action.h"

#include <utility>

namespace Mirren::AppEngine
{

// Keeps menu items as plain records and copies them into a real menu on request. The Add methods
// append a record and return its position; ReplayInto walks the records in order and notes in each
// one the menu and index it landed at. SetItemState and EnableItem change the record first and
// then the placed item, so a state survives until the next replay. Placements are plain pointers,
// so ForgetPlacements has to run once the target menu's items are gone, or later state changes go
// to stale positions.
CFakeMenu::~CFakeMenu()
{
    DeleteRecords(true);
}

const char* CFakeMenu::GetText() const
{
    return "";
}

int CFakeMenu::Append(CRecord&& record)
{
    records.push_back(std::move(record));
    // The first record gets position 0. Records leave only all together, so a position stays valid
    // until the menu is emptied.
    return static_cast<int>(records.size()) - 1;
}

CFakeMenu::CRecord* CFakeMenu::Find(int position)
{
    if (position < 0 || position >= static_cast<int>(records.size()))
        return nullptr;
    // The pointer lasts only until the next Append, which may reallocate the vector.
    return &records[static_cast<std::size_t>(position)];
}

int CFakeMenu::AddTextItem(const char* text, const char* shortcut)
{
    CRecord record;
    record.kind = kTextItem;
    record.text = text;
    record.shortcut = shortcut;
    return Append(std::move(record));
}

int CFakeMenu::AddItem(DataModel::Objects::IConstAction* action, bool owned, const char* shortcut)
{
    CRecord record;
    // Action items share this kind with text items; ReplayInto tells them apart by the action
    // pointer, so a null action is replayed as a text item.
    record.kind = kTextItem;
    record.action = action;
    record.owned = owned && action != nullptr ? 1 : 0;
    record.shortcut = shortcut;
    return Append(std::move(record));
}

int CFakeMenu::AddSeparator()
{
    CRecord record;
    record.kind = kSeparatorItem;
    return Append(std::move(record));
}

int CFakeMenu::AddSubMenu(GUI::IMenu* subMenu, bool owned)
{
    CRecord record;
    record.kind = kSubMenuItem;
    record.subMenu = subMenu;
    record.owned = owned && subMenu != nullptr ? 1 : 0;
    return Append(std::move(record));
}

void CFakeMenu::DeleteRecords(bool recursive)
{
    // The records leave the vector before anything is deleted, so that a sub-menu or action
    // that reaches back into this menu while it dies finds it already empty.
    std::vector<CRecord> removed;
    removed.swap(records);
    for (CRecord& record : removed)
    {
        // This reaches sub-menus that are not owned as well, so they must still be alive here,
        // also when the destructor runs.
        if (recursive && record.subMenu != nullptr)
            record.subMenu->RemoveAll(true);
        if (record.owned == 0)
            continue;
        // A record holds a sub-menu or an action, not both; deleting the other, null pointer does
        // nothing.
        delete record.subMenu;
        delete record.action;
    }
}

void CFakeMenu::RemoveAll(bool recursive)
{
    DeleteRecords(recursive);
}

void CFakeMenu::Disconnect(bool recursive)
{
    if (!recursive)
        return;
    for (const CRecord& record : records)
        if (record.subMenu != nullptr)
            record.subMenu->Disconnect(true);
}

int CFakeMenu::GetItemCount() const
{
    return static_cast<int>(records.size());
}

bool CFakeMenu::SetItemState(int position, bool isOn)
{
    CRecord* const record = Find(position);
    if (record == nullptr)
        return false;
    record->isChecked = isOn;
    // The indexes can differ: if record 0 was replayed to index 3 of the target, position 0 here
    // becomes 3 there.
    if (record->targetMenu != nullptr && record->targetIndex >= 0)
        (void)record->targetMenu->SetItemState(record->targetIndex, isOn);
    return true;
}

bool CFakeMenu::EnableItem(int position, bool isEnabled)
{
    CRecord* const record = Find(position);
    if (record == nullptr)
        return false;
    record->isEnabled = isEnabled;
    if (record->targetMenu != nullptr && record->targetIndex >= 0)
        (void)record->targetMenu->EnableItem(record->targetIndex, isEnabled);
    return true;
}

Core::IEventProvider& CFakeMenu::GetSelectionEvents()
{
    return selectionEvents;
}

Platform::MenuHandle CFakeMenu::GetNativeHandle() const
{
    return Platform::MenuHandle{};
}

void CFakeMenu::ReplayInto(GUI::IMenu& menu)
{
    for (CRecord& record : records)
    {
        int index = -1;
        if (record.kind == kSubMenuItem)
        {
            // A record without a sub-menu adds nothing and keeps index -1, which leaves it
            // unplaced.
            if (record.subMenu != nullptr)
                index = menu.AddSubMenu(record.subMenu, false);
        }
        else if (record.kind == kSeparatorItem)
            index = menu.AddSeparator();
        else if (record.action != nullptr)
            index = menu.AddItem(record.action, false, record.shortcut.c_str());
        else
            index = menu.AddTextItem(record.text.c_str(), record.shortcut.c_str());
        if (index >= 0)
        {
            // Only states that differ from a record's defaults, unchecked and enabled, are sent
            // on.
            if (record.isChecked)
                (void)menu.SetItemState(index, true);
            if (!record.isEnabled)
                (void)menu.EnableItem(index, false);
        }
        // Each replay overwrites the previous placement, so only the menu filled last follows
        // later state changes.
        record.targetMenu = index >= 0 ? &menu : nullptr;
        record.targetIndex = index;
    }
}

void CFakeMenu::ForgetPlacements()
{
    for (CRecord& record : records)
    {
        record.targetMenu = nullptr;
        record.targetIndex = -1;
    }
}

} // namespace Mirren::AppEngine
