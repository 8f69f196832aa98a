// A menu without any window-system menu behind it: skins add their own items to it while the
// folder menu they belong to is still empty, and it places those items into the real menu each
// time that menu is filled again.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/Menu.h"

#include <cstdint>
#include <vector>

namespace Mirren::AppEngine
{

// Records the items given to it, in order, with their check and enabled states; ReplayInto adds
// them to a real menu and remembers where, so that a later state change reaches that menu too.
// It has no native handle and its selection events never fire by themselves. GUI thread only.
class CFakeMenu final : public virtual GUI::IMenu
{
public:
    static constexpr std::int32_t kSubMenuItem = 0;
    static constexpr std::int32_t kSeparatorItem = 1;
    static constexpr std::int32_t kTextItem = 2;

    CFakeMenu() = default;
    CFakeMenu(const CFakeMenu&) = delete;
    CFakeMenu& operator=(const CFakeMenu&) = delete;
    // Empties the sub-menus it holds, then deletes what it owns.
    ~CFakeMenu() override;

    // "": the fake menu is never shown under a label of its own.
    [[nodiscard]] const char* GetText() const override;
    int AddTextItem(const char* text, const char* shortcut) override;
    int AddItem(DataModel::Objects::IConstAction* action, bool owned,
        const char* shortcut) override;
    int AddSeparator() override;
    int AddSubMenu(GUI::IMenu* subMenu, bool owned) override;
    // recursive empties each sub-menu first; the owned sub-menus and actions are deleted and
    // every record goes.
    void RemoveAll(bool recursive) override;
    // Forwards to the sub-menus when recursive; the records themselves follow nothing.
    void Disconnect(bool recursive) override;
    [[nodiscard]] int GetItemCount() const override;
    // Stores the state (false, nothing stored, for a position with no record) and applies it to
    // the menu the record was last replayed into.
    bool SetItemState(int position, bool isOn) override;
    bool EnableItem(int position, bool isEnabled) override;
    [[nodiscard]] Core::IEventProvider& GetSelectionEvents() override;
    // None: there is no native menu.
    [[nodiscard]] Platform::MenuHandle GetNativeHandle() const override;

    // Appends every record to menu, none of them owned there (the fake menu keeps what it owns),
    // then checks the checked ones and greys the disabled ones.
    void ReplayInto(GUI::IMenu& menu);
    // Marks every record as not placed in any menu, for a menu whose items were removed.
    void ForgetPlacements();

private:
    struct CRecord
    {
        std::int32_t kind = kTextItem;
        bool isChecked = false;
        bool isEnabled = true;
        GUI::IMenu* subMenu = nullptr;
        DataModel::Objects::IConstAction* action = nullptr;
        std::int32_t owned = 0;
        Core::CCharString text;
        Core::CCharString shortcut;
        GUI::IMenu* targetMenu = nullptr;
        std::int32_t targetIndex = -1;
    };

    int Append(CRecord&& record);
    // The record at position; null for none.
    [[nodiscard]] CRecord* Find(int position);
    void DeleteRecords(bool recursive);

    Core::CEventProvider selectionEvents;
    std::vector<CRecord> records;
};

} // namespace Mirren::AppEngine
