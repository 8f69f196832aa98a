// Context menus over the window system's menus: plain text items, items that run a model action
// and follow its enabled state, separators and sub-menus, and the popup menu that is shown at a
// point and answers the position of the item chosen.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Ownership.h"

#include <cstdint>

namespace Platform
{
enum class MenuHandle : std::uint64_t;
enum class WindowHandle : std::uint64_t;
struct CMessage;
} // namespace Platform

namespace Mirren::Core
{
struct C2DPoint;
}

namespace Mirren::DataModel::Objects
{
class IConstAction;
}

namespace Mirren::GUI
{

class IObject;

// A menu; positions are the zero-based positions of its native items. GUI thread only.
class IMenu
{
public:
    // The label the menu has when it is added as a sub-menu; "" for popup menus.
    [[nodiscard]] virtual const char* GetText() const = 0;
    // Appends an item that runs nothing (its choice only answers its position); a non-empty
    // shortcut adds "\tCtrl+" and the shortcut to the label. Both null give an item without
    // text. Returns the item's position, -1 when the native menu refuses it.
    virtual int AddTextItem(const char* text, const char* shortcut) = 0;
    // Appends an item labelled with the action's name that runs the action when chosen and is
    // greyed while the action is disabled. An owned action is deleted with the item. The
    // shortcut is registered only when the process has an accelerator table. Returns the item's
    // position, -1 when the native menu refuses it (an owned action is then deleted).
    virtual int AddItem(DataModel::Objects::IConstAction* action, bool owned,
        const char* shortcut) = 0;
    virtual int AddSeparator() = 0;
    // Appends an item that opens subMenu; choices in it are reported by this menu's selection
    // events too. An owned sub-menu is deleted with the item. -1 when refused.
    virtual int AddSubMenu(IMenu* subMenu, bool owned) = 0;
    // Removes and deletes every item; recursive empties each sub-menu first, otherwise owned
    // sub-menus keep their items until their own destruction.
    virtual void RemoveAll(bool recursive) = 0;
    // Stops following the items' actions and sub-menus (the items stay), for actions or
    // sub-menus that die before the menu; recursive makes the sub-menus disconnect too.
    virtual void Disconnect(bool recursive) = 0;
    [[nodiscard]] virtual int GetItemCount() const = 0;
    // Checks or unchecks the item; false for a position with no item.
    virtual bool SetItemState(int position, bool isOn) = 0;
    // Enables or greys the item; false for a position with no item.
    virtual bool EnableItem(int position, bool isEnabled) = 0;
    // Notified after an item of this menu or of a sub-menu was chosen and its action ran.
    [[nodiscard]] virtual Core::IEventProvider& GetSelectionEvents() = 0;
    [[nodiscard]] virtual Platform::MenuHandle GetNativeHandle() const = 0;
    virtual ~IMenu() {}
};

// The menu over a native menu it owns; every item carries a record of this menu in its item
// data. Destroying the menu deletes the records, the owned actions and sub-menus and the native
// menu. Actions and sub-menus that are not owned must outlive the menu or be disconnected first.
class CMenuBase : public virtual IMenu
{
public:
    // The record an item carries in its item data.
    struct CItemData
    {
        // "DmtI" in memory order: tells a record of ours from other item data.
        static constexpr std::uint32_t kMagic = 0x49746D44;

        CItemData(CMenuBase* owner, DataModel::Objects::IConstAction* action, IMenu* subMenu,
            bool owned, int position);
        CItemData(const CItemData&) = delete;
        CItemData& operator=(const CItemData&) = delete;
        // Disconnects, gives back its accelerator, then deletes what it owns.
        ~CItemData();

        // Re-applies the action's enabled state to the item.
        void OnActionEnabledChanged();
        // Registers the action's and the sub-menu's listeners.
        void Connect();
        void DisconnectListeners();

        std::uint32_t magic = kMagic;
        Core::TOwnership<DataModel::Objects::IConstAction> action;
        Core::TOwnership<IMenu> subMenu;
        Core::TCommand<CItemData> actionListener;
        int position = -1;
        int acceleratorId = -1;
        CMenuBase* owner = nullptr;
        bool isConnected = false;
    };

    CMenuBase(const CMenuBase&) = delete;
    CMenuBase& operator=(const CMenuBase&) = delete;
    ~CMenuBase() override;

    [[nodiscard]] const char* GetText() const override;
    int AddTextItem(const char* text, const char* shortcut) override;
    int AddItem(DataModel::Objects::IConstAction* action, bool owned,
        const char* shortcut) override;
    int AddSeparator() override;
    int AddSubMenu(IMenu* subMenu, bool owned) override;
    void RemoveAll(bool recursive) override;
    void Disconnect(bool recursive) override;
    [[nodiscard]] int GetItemCount() const override;
    bool SetItemState(int position, bool isOn) override;
    bool EnableItem(int position, bool isEnabled) override;
    [[nodiscard]] Core::IEventProvider& GetSelectionEvents() override;
    [[nodiscard]] Platform::MenuHandle GetNativeHandle() const override;

    // Resolves a menu command that names an item by position (Msg::MenuCommand: wParam the
    // position, lParam the menu): runs the item's action, notifies the selection events of the
    // menu that holds it (and through them of every enclosing menu) and answers the position.
    // -1, running nothing, for another message or an item that carries no record of ours.
    static int HandleMenuCommand(const Platform::CMessage& message);

protected:
    // Takes ownership of menu, which gets the notify-by-position style.
    CMenuBase(Platform::MenuHandle menu, const char* text);

private:
    // The record of the item at position; null for none.
    [[nodiscard]] CItemData* GetItemData(int position) const;
    // Inserts at the end; the record's ownership passes to the native item, or the record is
    // deleted when the insertion fails (answering -1).
    int InsertItem(const char* label, std::uint32_t mask, CItemData* record, IMenu* subMenu);
    // Sets or clears the state bits of the item at position; false for no such item.
    bool ChangeItemState(int position, std::uint32_t bits, bool isSet);
    void OnSubMenuSelection();
    // Removes the items from the last down; recursive empties sub-menus first.
    void DeleteItems(bool recursive);

    Core::CEventProvider selectionEvents;
    Platform::MenuHandle hmenu;
    Core::CCharString text;
    Core::TCommand<CMenuBase> subMenuListener;
};

// A menu that serves as a sub-menu, labelled with text.
class CMenu : public CMenuBase
{
public:
    explicit CMenu(const char* text);
};

// A popup menu: shown at a point, it answers the position of the item chosen.
class CPopupMenu : public CMenuBase
{
public:
    CPopupMenu();

    // Shows the menu at a logical screen point for owner and returns when it closes: the
    // position of the item chosen in the menu that holds it (a sub-menu's item answers its
    // position in that sub-menu), or -1 for a cancel or a choice that is not one of our items.
    int Track(Platform::WindowHandle owner, const Core::C2DPoint& screenPoint);
    // The same with the object's owner window.
    int Track(const IObject& owner, const Core::C2DPoint& screenPoint);
};

} // namespace Mirren::GUI
