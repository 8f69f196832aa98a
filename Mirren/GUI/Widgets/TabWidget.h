// The system's tab control ("SysTabControl32") as a widget that owns a list of pages: each page
// is a windowed widget shown inside the control while its tab is selected and hidden otherwise.
// Where the pages stand inside the control is the layout's business.
#pragma once

#include "Mirren/GUI/ChildWindowWidget.h"
#include "Mirren/GUI/Widgets/NativeControlFont.h"
#include "Platform/ImageList.h"

#include <vector>

namespace Mirren::Graphics
{
class IBitmap;
}

namespace Mirren::GUI::Widgets
{

// GUI thread only. Tabs are added once the control exists; the selection alone is kept without
// it and applied at creation.
class CTabWidget : public CWidget
{
public:
    // 200 x 200.
    CTabWidget();
    CTabWidget(const CTabWidget&) = delete;
    CTabWidget& operator=(const CTabWidget&) = delete;
    // Removes the tabs (deleting the owned pages).
    ~CTabWidget() override;

    // Appends a tab titled utf8Title and its page, deleted by the tab widget when owned is 1. An
    // icon (may be null) shows left of the title, from a 16 x 16 image list made on first use.
    // The first tab of the control becomes the selection and its page is shown; every later
    // page is hidden.
    void AddTab(ICreatableWidget* page, const char* utf8Title, int owned,
        const Graphics::IBitmap* icon);
    // Removes every tab and page; the stored selection stays.
    void RemoveAllTabs();
    // The control's selection (stored), or the stored one without a control or while the
    // control, waiting for the stored selection's tab, has no tab yet; -1 for none.
    [[nodiscard]] int GetSelectedTab();
    // Stores the index; with a control, selects it, hides the former page and shows (creating
    // it first when needed) the new one.
    void SelectTab(int index);
    [[nodiscard]] int GetTabCount() const { return tabCount; }
    // Null sets the default font.
    void SetFont(const Graphics::IFont* font);

    // Creates the control (an existing one is replaced) with the font, the image list and the
    // stored selection. Whether a window exists afterwards.
    bool CreateInParent(IWidget* parent) override;
    // Tab notifications, DPI changes and the Tab key into and out of the pages.
    void HandleMessage(INativeEvent& event) override;

private:
    struct CPage
    {
        ICreatableWidget* page = nullptr;
        int owned = 0;
    };

    // Shows the selected page, creating it inside the control when it has no window yet.
    void ShowSelectedPage();
    void HidePage(int index);
    // Whether the key was taken.
    bool HandleTabKey();

    int tabCount = 0;
    Platform::ImageListHandle images = Platform::kNoImageList;
    std::vector<CPage> pages;
    int selectedTab = -1;
    // The stored selection that a new control could not take yet for want of the tab; applied
    // when that tab is added, dropped when the user picks a tab first. -1 for none.
    int pendingSelection = -1;
    CNativeControlFont font;
};

} // namespace Mirren::GUI::Widgets
