// The tab widget's tabs, pages, selection and keyboard navigation.
#include "Mirren/GUI/Widgets/TabWidget.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/Graphics/Bitmap.h"

#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI::Widgets
{

namespace TabWidgetDetail
{
// Keeps a list of pages in step with the tabs of a native tab control: the page at an index
// belongs to the tab at that index. While the control exists it holds the selection and
// selectedTab is a copy read back from it; pendingSelection covers the time when a new control
// lacks the stored tab. Selections by code go through SelectTab and those by the user arrive as
// reflected notifications; both hide the former page and show the new one, created on its first
// showing. The Tab key moves the focus between the tabs and the controls in the selected page.
constexpr std::uint32_t kReflectedNotify = 0xBC00 + Platform::Msg::Notify;
constexpr int kDefaultSide = 200;
constexpr int kIconSide = 16;
constexpr unsigned kDeviceColours = 0xFE;
constexpr int kInitialImages = 5;
constexpr int kImagesGrowth = 4;

// Gives the focus to the window when it takes it (a shown, enabled tab stop), else to the first
// one of its children, searched from the last child back; whether one took it.
bool FocusFirstTabStop(Platform::WindowHandle window)
{
    // The search goes depth first. A window that cannot take the focus itself, even a hidden or
    // disabled one, still has its children searched, and the first success ends the whole search.
    const auto style = static_cast<std::uint32_t>(
        Platform::GetWindowLongPtr(window, Platform::Gwlp::Style));
    if ((style & Platform::Style::TabStop) != 0 && IsShown(window) &&
        Platform::IsWindowEnabled(window))
    {
        SetFocusTo(window);
        return true;
    }
    const Platform::WindowHandle first = Platform::GetWindow(window, Platform::Gw::Child);
    if (first == Platform::kNoWindow)
        return false;
    for (Platform::WindowHandle child = Platform::GetWindow(first, Platform::Gw::HwndLast);
         child != Platform::kNoWindow; child = Platform::GetWindow(child, Platform::Gw::HwndPrev))
        if (FocusFirstTabStop(child))
            return true;
    return false;
}
} // namespace TabWidgetDetail

CTabWidget::CTabWidget()
{
    CWidget::SetSize({TabWidgetDetail::kDefaultSide, TabWidgetDetail::kDefaultSide});
}

CTabWidget::~CTabWidget()
{
    // The page list holds raw pointers and images is a raw handle, so clearing the members alone
    // would free neither.
    RemoveAllTabs();
}

void CTabWidget::AddTab(ICreatableWidget* page, const char* utf8Title, int owned,
    const Graphics::IBitmap* icon)
{
    // An index of -1 gives the tab no picture; it also stays when the image list cannot be
    // created.
    int image = -1;
    if (icon != nullptr)
    {
        if (images == Platform::kNoImageList)
        {
            images = Platform::ImageListCreate(TabWidgetDetail::kIconSide,
                TabWidgetDetail::kIconSide, TabWidgetDetail::kDeviceColours,
                TabWidgetDetail::kInitialImages, TabWidgetDetail::kImagesGrowth);
            // The list is attached as soon as it exists. A control created later gets it from
            // CreateInParent.
            if (images != Platform::kNoImageList)
                Platform::SendMessage(window, Platform::Tcm::SetImageList, 0,
                    static_cast<Platform::LParam>(images));
        }
        if (images != Platform::kNoImageList)
            image = Platform::ImageListAdd(images, icon->GetNativeHandle(), Platform::GdiHandle{});
    }
    Platform::CTabItem item;
    item.mask = Platform::Tcif::Text | Platform::Tcif::Image;
    item.text = utf8Title != nullptr ? utf8Title : "";
    item.image = image;
    // The item lives on the stack, which is enough because SendMessage returns only after the
    // control has processed it.
    Platform::SendMessage(window, Platform::Tcm::InsertItem,
        static_cast<Platform::WParam>(tabCount), reinterpret_cast<Platform::LParam>(&item));
    // The page must be in the list before ShowSelectedPage below looks it up.
    pages.push_back({page, owned});
    if (window != Platform::kNoWindow)
        selectedTab = static_cast<int>(
            Platform::SendMessage(window, Platform::Tcm::GetCurSel, 0, 0));
    // tabCount is still the new tab's index here. For the first tab the control reports 0, which
    // equals tabCount, and the page is shown; for the second it still reports 0 against 1, so that
    // page is hidden.
    if (selectedTab == tabCount)
        ShowSelectedPage();
    else if (page != nullptr)
        page->SetVisible(false);
    ++tabCount;
    // A selection made before the control had this tab takes effect now.
    if (pendingSelection == tabCount - 1 && window != Platform::kNoWindow)
    {
        // With a pending index of 2, the third AddTab raises tabCount to 3 and the selection is
        // made here.
        pendingSelection = -1;
        SelectTab(tabCount - 1);
    }
}

void CTabWidget::RemoveAllTabs()
{
    Platform::SendMessage(window, Platform::Tcm::DeleteAllItems, 0, 0);
    tabCount = 0;
    if (images != Platform::kNoImageList)
    {
        // Detached before it is destroyed, because the control neither owns the list nor frees it.
        Platform::SendMessage(window, Platform::Tcm::SetImageList, 0, 0);
        Platform::ImageListDestroy(images);
    }
    for (const CPage& page : pages)
        if (page.owned == 1)
            delete page.page;
    pages.clear();
    images = Platform::kNoImageList;
}

int CTabWidget::GetSelectedTab()
{
    // A selection waiting for its tab answers only while the control has no tab at all: once it
    // has one, it shows that tab's page, and the answer is what it shows.
    const bool isWaitingForTabs = pendingSelection >= 0 && tabCount == 0;
    if (window != Platform::kNoWindow && !isWaitingForTabs)
        selectedTab =
            static_cast<int>(Platform::SendMessage(window, Platform::Tcm::GetCurSel, 0, 0));
    return selectedTab;
}

void CTabWidget::SelectTab(int index)
{
    selectedTab = index;
    // An explicit choice replaces one that was still waiting for its tab.
    pendingSelection = -1;
    if (window == Platform::kNoWindow)
        return;
    // SetCurSel sends no selection notifications, so the pages are switched here by hand. It
    // returns the index selected before, or -1 when there was none.
    const auto former = static_cast<int>(Platform::SendMessage(window, Platform::Tcm::SetCurSel,
        static_cast<Platform::WParam>(index), 0));
    if (former != -1)
        HidePage(former);
    // Comes after the hiding, so that choosing the current tab again hides its page and then
    // leaves it visible.
    ShowSelectedPage();
}

void CTabWidget::SetFont(const Graphics::IFont* newFont)
{
    font.SetFont(newFont, window);
}

bool CTabWidget::CreateInParent(IWidget* parent)
{
    Platform::InitCommonControls();
    CreateControl(0, Platform::kTabControlClass, nullptr,
        Platform::Style::Child | Platform::Style::TabStop, parent);
    if (window == Platform::kNoWindow)
        return false;
    // Font and image list belong to the individual control, so each new one needs them again.
    font.ApplyToWindow(window);
    if (images != Platform::kNoImageList)
        Platform::SendMessage(window, Platform::Tcm::SetImageList, 0,
            static_cast<Platform::LParam>(images));
    // A new control has no tabs yet: the stored selection waits for its tab.
    const int stored = selectedTab;
    SelectTab(stored);
    // On an empty control SelectTab reads back -1 and loses the stored index. With 2 stored, the
    // mismatch puts 2 into both fields again, and AddTab applies it once the third tab arrives.
    if (stored >= 0 && selectedTab != stored)
    {
        pendingSelection = stored;
        selectedTab = stored;
    }
    return true;
}

void CTabWidget::ShowSelectedPage()
{
    if (window != Platform::kNoWindow)
        selectedTab =
            static_cast<int>(Platform::SendMessage(window, Platform::Tcm::GetCurSel, 0, 0));
    // Covers both no selection and an index without a page in the list.
    if (selectedTab < 0 || selectedTab >= static_cast<int>(pages.size()))
        return;
    ICreatableWidget* const page = pages[static_cast<std::size_t>(selectedTab)].page;
    if (page == nullptr)
        return;
    // A page gets its window only when it is first shown, with this widget as the parent.
    if (!page->IsCreated())
        page->CreateInParent(this);
    page->SetVisible(true);
}

void CTabWidget::HidePage(int index)
{
    if (index < 0 || index >= static_cast<int>(pages.size()))
        return;
    if (ICreatableWidget* const page = pages[static_cast<std::size_t>(index)].page)
        page->SetVisible(false);
}

bool CTabWidget::HandleTabKey()
{
    // With the focus on the tabs themselves, the key moves into the selected page. It counts as
    // taken even when nothing in the page accepts the focus.
    if (HasFocus())
    {
        const int selected = GetSelectedTab();
        if (selected >= 0 && selected < static_cast<int>(pages.size()) &&
            pages[static_cast<std::size_t>(selected)].page != nullptr)
            TabWidgetDetail::FocusFirstTabStop(
                pages[static_cast<std::size_t>(selected)].page->GetNativeHandle());
        return true;
    }
    const Platform::WindowHandle focused = Platform::GetFocus();
    // From inside a page the search walks back through the focused window's siblings, the same
    // direction FocusFirstTabStop uses, so repeated presses move on from control to control.
    if (focused != Platform::kNoWindow)
        for (Platform::WindowHandle sibling = Platform::GetWindow(focused, Platform::Gw::HwndPrev);
             sibling != Platform::kNoWindow;
             sibling = Platform::GetWindow(sibling, Platform::Gw::HwndPrev))
            if (TabWidgetDetail::FocusFirstTabStop(sibling))
                return true;
    // No sibling is left: the focus returns to the tabs, and false lets the key reach the base
    // class too.
    SetFocus(true);
    return false;
}

void CTabWidget::HandleMessage(INativeEvent& event)
{
    switch (event.GetMessageId())
    {
    case TabWidgetDetail::kReflectedNotify:
    {
        const auto* const header =
            reinterpret_cast<const Platform::CNotifyHeader*>(event.GetLParam());
        if (header != nullptr && header->code == Platform::Tcn::SelChanging)
        {
            // This notification comes before the change, so the control still reports the page
            // that is about to disappear. The result 0 allows the change.
            HidePage(GetSelectedTab());
            event.SetResult(0);
            return;
        }
        if (header != nullptr && header->code == Platform::Tcn::SelChange)
        {
            // The user's choice stands: a selection still waiting for its tab is dropped.
            pendingSelection = -1;
            // By now the control reports the newly chosen tab.
            ShowSelectedPage();
            event.SetResult(0);
            return;
        }
        break;
    }
    case Platform::Msg::DpiChanged:
    case Platform::Msg::DpiChangedAfterParent:
        // Reapplied for the new DPI; the base class still gets the message afterwards.
        font.ApplyToWindow(window);
        break;
    case Platform::Msg::KeyDown:
        if (event.GetWParam() == Platform::Vk::Tab && HandleTabKey())
        {
            event.SetResult(0);
            return;
        }
        break;
    default:
        break;
    }
    CWidget::HandleMessage(event);
}

} // namespace Mirren::GUI::Widgets
