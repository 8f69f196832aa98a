// Inside the window system: the menus and their items, and the windows' system menus, under one
// lock of their own. Not for use outside Platform.
#pragma once

#include "Platform/HandleSlots.h"
#include "Platform/Menu.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform
{

struct CMenuItem
{
    std::uint32_t type = Mft::String;
    std::uint32_t state = Mfs::Enabled;
    std::uint32_t id = 0;
    // Destroyed with the menu that holds the item.
    MenuHandle subMenu = kNoMenu;
    std::uintptr_t data = 0;
    std::string text;
    GdiHandle bitmap = kNoGdiObject;
};

struct CMenuRecord
{
    bool isPopup = false;
    std::uint32_t style = 0;
    std::uintptr_t menuData = 0;
    std::vector<CMenuItem> items;
};

struct CMenuTable
{
    static CMenuTable& Get();
    // Null for a dead handle. Caller holds the lock.
    [[nodiscard]] CMenuRecord* Find(MenuHandle menu);

    // Never held while a menu is shown or a message is sent.
    std::mutex mutex;
    THandleSlots<std::unique_ptr<CMenuRecord>> slots;
    // Made on a window's first GetSystemMenu; dropped once the window is gone.
    std::map<WindowHandle, MenuHandle> systemMenus;
};

} // namespace Platform
