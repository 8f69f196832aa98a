// The tab widget on the headless desktop: the first page shown and the others hidden, a click on
// another tab hiding the old page while the selection changes and creating and showing the new
// one after it, a selection made before the control exists, the pages it owns, the Tab key into
// a page, and a tab's icon left of its title.
#include "Mirren/GUI/Widgets/TabWidget.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Platform/Bitmap.h"
#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Focus.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Text.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Mirren::GUI::Widgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;

// A page of the framework's child class that writes what happens to it into a shared log, with
// the tab control's selection at that moment.
class CLoggedTabPage final : public CWidget
{
public:
    CLoggedTabPage(std::string name, std::vector<std::string>& log, int* deletions = nullptr)
        : name(std::move(name)), log(log), deletions(deletions),
          visibilityListener(this, &CLoggedTabPage::OnVisibilityChanged)
    {
        // In the control's display area, below the row of tabs.
        SetPosition({5, 40});
        SetSize({200, 100});
        GetVisibilityEvents().AddListener(visibilityListener);
    }
    ~CLoggedTabPage() override
    {
        GetVisibilityEvents().RemoveListener(visibilityListener);
        if (deletions != nullptr)
            ++*deletions;
    }
    bool CreateInParent(IWidget* parent) override
    {
        log.push_back(name + " created at " + Selection(parent));
        return CreateChildWindow(parent, false, false, 0);
    }

private:
    static std::string Selection(IWidget* control)
    {
        if (control == nullptr || control->GetNativeHandle() == Platform::kNoWindow)
            return "none";
        return std::to_string(Platform::SendMessage(control->GetNativeHandle(),
            Platform::Tcm::GetCurSel, 0, 0));
    }
    void OnVisibilityChanged()
    {
        const Platform::WindowHandle control = Platform::GetParent(GetNativeHandle());
        log.push_back(name + (IsVisible() ? " shown" : " hidden") + " at " +
            (control == Platform::kNoWindow ? std::string("none")
                                            : std::to_string(Platform::SendMessage(control,
                                                  Platform::Tcm::GetCurSel, 0, 0))));
    }

    std::string name;
    std::vector<std::string>& log;
    int* deletions;
    Core::TCommand<CLoggedTabPage> visibilityListener;
};

class TabWidgetTest : public ::testing::Test
{
protected:
    TabWidgetTest()
    {
        tabs.SetPosition({10, 10});
        tabs.SetSize({260, 160});
    }

    // Clicks the middle of tab index of the control, whose titles are single digits: every
    // digit is as wide as the others, so the tabs are too.
    void ClickTab(int index)
    {
        const Platform::WindowHandle control = tabs.GetNativeHandle();
        const Platform::DcHandle dc = Platform::GetDC(control);
        const auto font = static_cast<Platform::GdiHandle>(
            Platform::SendMessage(control, Platform::Msg::GetFont, 0, 0));
        const Platform::GdiHandle former = Platform::SelectObject(dc, font);
        Platform::CRect digit{0, 0, 0, 0};
        Platform::DrawText(dc, "0", -1, digit, Platform::Dt::SingleLine | Platform::Dt::CalcRect);
        Platform::SelectObject(dc, former);
        Platform::ReleaseDC(control, dc);
        constexpr int kRowStart = 2;
        constexpr int kTextPadding = 6;
        const int width = digit.GetWidth() + 2 * kTextPadding;
        Platform::CPoint point{kRowStart + index * width + width / 2, 8};
        Platform::ClientToScreen(control, point);
        Platform::Headless::MouseMove(point.x, point.y);
        harness.Press();
        harness.Release();
    }

    CLightWidgetHarness harness{{300, 200}};
    CTabWidget tabs;
    std::vector<std::string> log;
};

TEST_F(TabWidgetTest, FirstPageShowsAndAClickSwitchesPagesAroundTheSelectionChange)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(tabs.CreateInParent(&harness.GetAdapter()));
    CLoggedTabPage pages[] = {{"page 0", log}, {"page 1", log}, {"page 2", log}};
    for (int i = 0; i < 3; ++i)
        tabs.AddTab(&pages[i], std::to_string(i).c_str(), 0, nullptr);
    EXPECT_EQ(tabs.GetTabCount(), 3);
    EXPECT_EQ(tabs.GetSelectedTab(), 0);
    EXPECT_TRUE(pages[0].IsCreated());
    EXPECT_TRUE(pages[0].IsShown());
    EXPECT_EQ(Platform::GetParent(pages[0].GetNativeHandle()), tabs.GetNativeHandle());
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_FALSE(pages[i].IsVisible());
        EXPECT_FALSE(pages[i].IsCreated()) << "a page is made when it is first shown";
    }

    log.clear();
    ClickTab(2);
    EXPECT_EQ(tabs.GetSelectedTab(), 2);
    const std::vector<std::string> expected = {
        "page 0 hidden at 0", "page 2 created at 2", "page 2 shown at 2"};
    EXPECT_EQ(log, expected) << "hidden while changing, made and shown after the change";
    EXPECT_FALSE(pages[0].IsShown());
    EXPECT_TRUE(pages[2].IsShown());
    EXPECT_FALSE(pages[1].IsCreated());
    tabs.RemoveAllTabs();
}

TEST_F(TabWidgetTest, ASelectionMadeBeforeCreationIsStoredAndTakenByItsTab)
{
    ASSERT_TRUE(harness.IsShown());
    tabs.SelectTab(2);
    EXPECT_EQ(tabs.GetSelectedTab(), 2);
    EXPECT_FALSE(tabs.IsCreated());
    ASSERT_TRUE(tabs.CreateInParent(&harness.GetAdapter()));
    EXPECT_EQ(tabs.GetSelectedTab(), 2) << "the new control has no tab yet";
    CLoggedTabPage pages[] = {{"page 0", log}, {"page 1", log}, {"page 2", log}};
    for (int i = 0; i < 3; ++i)
        tabs.AddTab(&pages[i], std::to_string(i).c_str(), 0, nullptr);
    EXPECT_EQ(tabs.GetSelectedTab(), 2);
    EXPECT_TRUE(pages[2].IsShown());
    EXPECT_FALSE(pages[0].IsShown());
    EXPECT_FALSE(pages[1].IsVisible());
    tabs.RemoveAllTabs();
}

// A selection made before the control exists whose tab is not added (yet): the control shows its
// first tab, and the selection read is that tab. A click on another tab then hides the first page
// under the new one, and the user's choice stands when the stored selection's tab comes later.
TEST_F(TabWidgetTest, ASelectionWaitingForItsTabAnswersAndSwitchesAsTheControlShows)
{
    ASSERT_TRUE(harness.IsShown());
    tabs.SelectTab(5);
    ASSERT_TRUE(tabs.CreateInParent(&harness.GetAdapter()));
    CLoggedTabPage pages[] = {{"page 0", log}, {"page 1", log}, {"page 2", log},
        {"page 3", log}, {"page 4", log}, {"page 5", log}};
    for (int i = 0; i < 3; ++i)
        tabs.AddTab(&pages[i], std::to_string(i).c_str(), 0, nullptr);
    EXPECT_EQ(tabs.GetSelectedTab(), 0) << "the control shows its first tab";
    EXPECT_TRUE(pages[0].IsShown());

    log.clear();
    ClickTab(1);
    EXPECT_EQ(tabs.GetSelectedTab(), 1);
    const std::vector<std::string> expected = {
        "page 0 hidden at 0", "page 1 created at 1", "page 1 shown at 1"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(pages[0].IsShown()) << "one page at a time";
    EXPECT_TRUE(pages[1].IsShown());

    for (int i = 3; i < 6; ++i)
        tabs.AddTab(&pages[i], std::to_string(i).c_str(), 0, nullptr);
    EXPECT_EQ(tabs.GetSelectedTab(), 1) << "the user's choice stands";
    EXPECT_TRUE(pages[1].IsShown());
    EXPECT_FALSE(pages[5].IsVisible());
    tabs.RemoveAllTabs();
}

TEST_F(TabWidgetTest, RemovingAllTabsDeletesOnlyOwnedPagesAndKeepsTheSelection)
{
    int deletions = 0;
    CLoggedTabPage kept("kept", log, &deletions);
    tabs.AddTab(new CLoggedTabPage("owned 0", log, &deletions), "0", 1, nullptr);
    tabs.AddTab(&kept, "1", 0, nullptr);
    tabs.AddTab(new CLoggedTabPage("owned 2", log, &deletions), "2", 1, nullptr);
    tabs.SelectTab(1);
    tabs.RemoveAllTabs();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(tabs.GetTabCount(), 0);
    EXPECT_EQ(tabs.GetSelectedTab(), 1);

    // The destructor removes what is left the same way.
    {
        CTabWidget owner;
        owner.AddTab(new CLoggedTabPage("owned", log, &deletions), "0", 1, nullptr);
        owner.AddTab(&kept, "1", 0, nullptr);
    }
    EXPECT_EQ(deletions, 3);
}

TEST_F(TabWidgetTest, TabMovesTheFocusIntoThePageOrIsConsumedWithoutSelection)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(tabs.CreateInParent(&harness.GetAdapter()));
    tabs.SetFocus(true);
    ASSERT_EQ(Platform::GetFocus(), tabs.GetNativeHandle());
    harness.PressKey(Platform::Vk::Tab);
    EXPECT_EQ(Platform::GetFocus(), tabs.GetNativeHandle()) << "no selection: nothing to enter";

    CLoggedTabPage page("page", log);
    tabs.AddTab(&page, "0", 0, nullptr);
    ASSERT_TRUE(page.IsCreated());
    const Platform::WindowHandle pageWindow = page.GetNativeHandle();
    const auto makeButton = [](Platform::WindowHandle parent, std::uint32_t style, int y) {
        return Platform::CreateWindowEx(0, Platform::kButtonClass, "b",
            Platform::Style::Child | style, 5, y, 60, 20, parent, 0, nullptr, nullptr);
    };
    // Only the button inside the container can take the focus.
    makeButton(pageWindow, Platform::Style::TabStop, 5);
    const Platform::WindowHandle disabled = makeButton(pageWindow,
        Platform::Style::TabStop | Platform::Style::Visible | Platform::Style::Disabled, 30);
    const Platform::WindowHandle container = Platform::CreateWindowEx(0, Platform::kStaticClass,
        "", Platform::Style::Child | Platform::Style::Visible, 5, 55, 100, 40, pageWindow, 0,
        nullptr, nullptr);
    const Platform::WindowHandle inner =
        makeButton(container, Platform::Style::TabStop | Platform::Style::Visible, 5);
    ASSERT_NE(disabled, Platform::kNoWindow);
    ASSERT_NE(inner, Platform::kNoWindow);

    tabs.SetFocus(true);
    harness.PressKey(Platform::Vk::Tab);
    EXPECT_EQ(Platform::GetFocus(), inner);
    tabs.RemoveAllTabs();
}

TEST_F(TabWidgetTest, ATabsIconShowsLeftOfItsTitle)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(tabs.CreateInParent(&harness.GetAdapter()));
    // A 16 x 16 icon: a red square around a white one.
    Platform::CBitmapInfo info;
    info.header.width = 16;
    info.header.height = -16;
    info.header.bitCount = 32;
    void* bits = nullptr;
    Graphics::CBitmap icon(
        Platform::CreateDIBSection(Platform::kNoDc, &info, 0, &bits, nullptr, 0));
    ASSERT_NE(bits, nullptr);
    auto* const pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[y * 16 + x] = x >= 4 && x < 12 && y >= 4 && y < 12 ? 0xFFFFFFFFu : 0xFFD02020u;
    CLoggedTabPage first("first", log);
    CLoggedTabPage second("second", log);
    tabs.AddTab(&first, "Input", 0, &icon);
    tabs.AddTab(&second, "Output", 0, nullptr);
    harness.Paint();
    Platform::UpdateWindow(tabs.GetNativeHandle());
    const Corvex::Testing::CCapturedImage image(
        Platform::Headless::Capture(tabs.GetNativeHandle()));
    EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(), "gui/native-controls/tab-icon.png"));
    tabs.RemoveAllTabs();
}

} // namespace
} // namespace Mirren::GUI::Widgets
