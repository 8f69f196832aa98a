// The slot menu's pages on the headless desktop: a long list split into pages of the page size,
// each named after its first item, the position of the current page's item, and a short list or
// a page size of 0 putting the items into the menu itself.
#include "Mirren/Audio/PluginHost/SlotMenuPager.h"

#include "tests/Mirren/GUI/GuiTestSupport.h"

#include "Mirren/GUI/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

// What the items went into: for each menu handed out in turn, its label and its item count.
struct CPagedSlotMenu
{
    std::vector<std::string> labels;
    std::vector<int> counts;
    std::vector<int> pagePositions;
};

CPagedSlotMenu FillPagedSlotMenu(GUI::IMenu& menu, int pageSize, int items)
{
    CSlotMenuPager pager(menu, pageSize);
    CPagedSlotMenu result;
    std::vector<GUI::IMenu*> menus;
    for (int item = 1; item <= items; ++item)
    {
        const std::string text = "Preset " + std::to_string(item);
        GUI::IMenu& target = pager.NextMenu(text.c_str());
        EXPECT_GE(target.AddTextItem(text.c_str(), nullptr), 0);
        if (menus.empty() || menus.back() != &target)
        {
            menus.push_back(&target);
            result.pagePositions.push_back(pager.GetPagePosition());
        }
    }
    for (GUI::IMenu* target : menus)
    {
        result.labels.push_back(target->GetText());
        result.counts.push_back(target->GetItemCount());
    }
    return result;
}

class SlotMenuPagerTest : public GUI::Testing::CGuiTest
{
};

TEST_F(SlotMenuPagerTest, FortyFivePresetsMakeThreePagesNamedAfterTheirFirstItem)
{
    GUI::CPopupMenu menu;
    // An item before the list: the pages follow it.
    ASSERT_EQ(menu.AddTextItem("Load Preset...", nullptr), 0);
    const CPagedSlotMenu paged = FillPagedSlotMenu(menu, 20, 45);
    EXPECT_EQ(paged.labels,
              (std::vector<std::string>{"Preset 1 ...", "Preset 21 ...", "Preset 41 ..."}));
    EXPECT_EQ(paged.counts, (std::vector<int>{20, 20, 5}));
    EXPECT_EQ(paged.pagePositions, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(menu.GetItemCount(), 4);
}

TEST_F(SlotMenuPagerTest, WithoutAPageSizeTheItemsGoIntoTheMenu)
{
    const struct
    {
        const char* name;
        int pageSize;
        int items;
    } kCases[] = {{"page size 0", 0, 25}, {"negative page size", -3, 4}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        GUI::CPopupMenu menu;
        const CPagedSlotMenu paged = FillPagedSlotMenu(menu, c.pageSize, c.items);
        EXPECT_EQ(paged.counts, (std::vector<int>{c.items}));
        EXPECT_EQ(paged.pagePositions, (std::vector<int>{-1}));
    }
}

TEST_F(SlotMenuPagerTest, AListOfExactlyOnePageMakesOnePage)
{
    GUI::CPopupMenu menu;
    const CPagedSlotMenu paged = FillPagedSlotMenu(menu, 20, 20);
    EXPECT_EQ(paged.labels, (std::vector<std::string>{"Preset 1 ..."}));
    EXPECT_EQ(paged.counts, (std::vector<int>{20}));
}

} // namespace
} // namespace Mirren::Audio::PluginHost
