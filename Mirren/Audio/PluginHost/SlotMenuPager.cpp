// The slot menu's pages.
#include "Mirren/Audio/PluginHost/SlotMenuPager.h"

#include "Mirren/GUI/Menu.h"

#include <string>

namespace Mirren::Audio::PluginHost
{

GUI::IMenu& CSlotMenuPager::NextMenu(const char* itemText)
{
    if (pageSize <= 0)
        return menu;
    if (page == nullptr || pageItems >= pageSize)
    {
        const std::string name = std::string(itemText != nullptr ? itemText : "") + " ...";
        auto* const newPage = new GUI::CMenu(name.c_str());
        const int position = menu.AddSubMenu(newPage, true);
        // A refused page is deleted by the menu: the items then go into the menu itself.
        if (position < 0)
        {
            page = nullptr;
            pagePosition = -1;
            return menu;
        }
        page = newPage;
        pagePosition = position;
        pageItems = 0;
    }
    ++pageItems;
    return *page;
}

} // namespace Mirren::Audio::PluginHost
