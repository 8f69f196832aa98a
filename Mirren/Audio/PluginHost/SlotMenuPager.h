// Long lists of the slot menu (presets, hosted parameters) split into page sub-menus of a fixed
// size, each page named after its first item.
#pragma once

namespace Mirren::GUI
{
class IMenu;
}

namespace Mirren::Audio::PluginHost
{

// With a page size above 0, an item goes into the current page while that page has fewer items
// than the page size; otherwise a new page, named after the item's own text followed by " ...",
// is appended to the menu and becomes the current page. With a page size of 0 (or less) every
// item goes into the menu itself. The pages are owned by the menu. GUI thread only.
class CSlotMenuPager
{
public:
    // menu is borrowed and must outlive the pager.
    CSlotMenuPager(GUI::IMenu& menu, int pageSize) noexcept : menu(menu), pageSize(pageSize) {}

    // The menu that the next item, labelled itemText, is to be appended to.
    [[nodiscard]] GUI::IMenu& NextMenu(const char* itemText);
    // The position in the menu of the item that opens the current page; -1 without pages.
    [[nodiscard]] int GetPagePosition() const noexcept { return pagePosition; }

private:
    GUI::IMenu& menu;
    const int pageSize;
    GUI::IMenu* page = nullptr;
    int pageItems = 0;
    int pagePosition = -1;
};

} // namespace Mirren::Audio::PluginHost
