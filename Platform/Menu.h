// Menus: popup menus and sub-menus of text items and separators with their ids, data, states and
// labels, shown at a point by TrackPopupMenu, and the windows' system menus whose close command
// can be greyed. Windows have no menu bar here.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform
{

// A menu; handles of destroyed menus stay dead. Null is no menu.
enum class MenuHandle : std::uint64_t
{
};
inline constexpr MenuHandle kNoMenu{};

// Which fields of a CMenuItemInfo are read or written.
namespace Miim
{
inline constexpr std::uint32_t State = 0x0001;
inline constexpr std::uint32_t Id = 0x0002;
inline constexpr std::uint32_t SubMenu = 0x0004;
inline constexpr std::uint32_t Data = 0x0020;
inline constexpr std::uint32_t String = 0x0040;
inline constexpr std::uint32_t Bitmap = 0x0080;
inline constexpr std::uint32_t FType = 0x0100;
} // namespace Miim

// Item types.
namespace Mft
{
inline constexpr std::uint32_t String = 0x0000;
inline constexpr std::uint32_t Separator = 0x0800;
} // namespace Mft

// Item states. Greyed and disabled are the same two bits: an item with either cannot be chosen.
namespace Mfs
{
inline constexpr std::uint32_t Enabled = 0x0000;
inline constexpr std::uint32_t Grayed = 0x0003;
inline constexpr std::uint32_t Disabled = 0x0003;
inline constexpr std::uint32_t Checked = 0x0008;
} // namespace Mfs

// Flags of RemoveMenu and EnableMenuItem: how the item is named, and the state EnableMenuItem
// gives it.
namespace Mf
{
inline constexpr std::uint32_t ByCommand = 0x0000;
inline constexpr std::uint32_t Enabled = 0x0000;
inline constexpr std::uint32_t Grayed = 0x0001;
inline constexpr std::uint32_t Disabled = 0x0002;
inline constexpr std::uint32_t ByPosition = 0x0400;
} // namespace Mf

// Which fields of a CMenuInfo are read or written.
namespace Mim
{
inline constexpr std::uint32_t Style = 0x0010;
inline constexpr std::uint32_t MenuData = 0x0008;
} // namespace Mim

// Menu styles.
namespace Mns
{
inline constexpr std::uint32_t NotifyByPos = 0x08000000;
}

// TrackPopupMenu flags.
namespace Tpm
{
inline constexpr unsigned LeftButton = 0x0000;
inline constexpr unsigned RightButton = 0x0002;
inline constexpr unsigned NoNotify = 0x0080;
inline constexpr unsigned ReturnCmd = 0x0100;
} // namespace Tpm

// An item as InsertMenuItem, GetMenuItemInfo and SetMenuItemInfo read and write it, the mask
// saying which fields count. text is UTF-8: read from it when setting; when getting, up to
// textSize - 1 bytes and a zero are written to it (never cutting a character) and textSize
// receives the bytes written, or, when text is null, the text's length.
struct CMenuItemInfo
{
    std::uint32_t size = sizeof(CMenuItemInfo);
    std::uint32_t mask = 0;
    std::uint32_t type = Mft::String;
    std::uint32_t state = Mfs::Enabled;
    std::uint32_t id = 0;
    MenuHandle subMenu = kNoMenu;
    std::uintptr_t data = 0;
    char* text = nullptr;
    std::uint32_t textSize = 0;
    GdiHandle bitmap = kNoGdiObject;
};

struct CMenuInfo
{
    std::uint32_t size = sizeof(CMenuInfo);
    std::uint32_t mask = 0;
    std::uint32_t style = 0;
    std::uintptr_t menuData = 0;
};

// What an item's text shows: "&&" is one ampersand, a single "&" marks the next character as the
// mnemonic (which the text shows without the "&"), and a tab separates the shortcut text.
struct CMenuLabel
{
    std::string shown;
    std::string shortcut;
    // The mnemonic character (0: none); the first marked one counts.
    char mnemonic = 0;
};
[[nodiscard]] CMenuLabel ParseMenuText(std::string_view text);

[[nodiscard]] MenuHandle CreateMenu();
[[nodiscard]] MenuHandle CreatePopupMenu();
// Destroys the menu and, through its items, its sub-menus; false for a dead handle.
bool DestroyMenu(MenuHandle menu);
[[nodiscard]] bool IsMenu(MenuHandle menu);

// False for a dead handle.
bool SetMenuInfo(MenuHandle menu, const CMenuInfo& info);
bool GetMenuInfo(MenuHandle menu, CMenuInfo& info);

// Inserts the item before the one at that position (byPosition; a position past the end
// appends) or before the menu's own item with that id; unset fields are empty. By command, the
// other calls below also look through the sub-menus, depth first. False for a dead handle, an id not found, a
// sub-menu that is not a live menu or that holds the menu itself.
bool InsertMenuItem(MenuHandle menu, std::uint32_t item, bool byPosition,
    const CMenuItemInfo& info);
// Read or change the fields the mask names; false for a dead handle or no such item.
bool GetMenuItemInfo(MenuHandle menu, std::uint32_t item, bool byPosition, CMenuItemInfo& info);
bool SetMenuItemInfo(MenuHandle menu, std::uint32_t item, bool byPosition,
    const CMenuItemInfo& info);
// -1 for a dead handle.
[[nodiscard]] int GetMenuItemCount(MenuHandle menu);
// Takes the item (Mf::ByPosition or Mf::ByCommand) out of the menu; its sub-menu is not
// destroyed. False for a dead handle or no such item.
bool RemoveMenu(MenuHandle menu, std::uint32_t item, std::uint32_t flags);
// Sets the item's state to Mf::Enabled, Grayed or Disabled; returns the former state's Mf bits,
// or -1 for a dead handle or no such item.
int EnableMenuItem(MenuHandle menu, std::uint32_t item, std::uint32_t flags);

// Windows have no menu bar: always null.
[[nodiscard]] MenuHandle GetMenu(WindowHandle window);
// The window's system menu (its close command, SysCommand::Close), made on first use and kept
// until the window is gone; null for a dead handle or a window without Style::SysMenu. revert
// gives the menu back its first state and answers null.
MenuHandle GetSystemMenu(WindowHandle window, bool revert);
// Whether Msg::SysCommand with SysCommand::Close may close the window: false while its system
// menu's close command is greyed or disabled.
[[nodiscard]] bool IsCloseCommandEnabled(WindowHandle window);

// Shows the menu at the screen point for owner and returns when it closes. A choice of an item
// that can be chosen (not a separator, a sub-menu's opener, disabled or greyed) posts to owner
// Msg::MenuCommand (the tracked menu has Mns::NotifyByPos: the position in and the handle of
// the menu holding the item) or Msg::Command (the item's id in the low word); nothing with
// Tpm::ReturnCmd or Tpm::NoNotify. Answers the item's id with Tpm::ReturnCmd, otherwise 1; 0
// for a cancel, a refused choice, a dead menu or owner, or when no one shows menus.
int TrackPopupMenu(MenuHandle menu, unsigned flags, int x, int y, int reserved,
    WindowHandle owner, const CRect* excluded);

} // namespace Platform
