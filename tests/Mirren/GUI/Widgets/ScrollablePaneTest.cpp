// The scrollable pane on the headless desktop: the bars' ranges and pages from the content and
// the pane, page keys, the bars' own requests, the wheel, a pane without a vertical bar, content
// size changes, scrolling at 144 DPI, a new content's place and an owned content's end.
#include "Mirren/GUI/Widgets/ScrollablePane.h"

#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/FrameWindow.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Platform/Dpi.h"
#include "Platform/Focus.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/ScrollBar.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/TestFonts.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Mirren::GUI::Widgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;

// A plain content page of the framework's child class that counts its deletions.
class CPaneContent final : public CWidget
{
public:
    // The size is known before there is a window; the counter is optional and a null one is left
    // alone.
    CPaneContent(Core::C2DSize pageSize, int* deletions = nullptr) : deletions(deletions)
    {
        SetSize(pageSize);
    }
    ~CPaneContent() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }
    bool CreateInParent(IWidget* parent) override
    {
        return CreateChildWindow(parent, false, false, 0);
    }

private:
    // Borrowed from the test, so the counted number has to outlive the content.
    int* deletions;
};

// A key-down of one key, as the pane's keyboard target is asked about it.
class CPaneKeyEvent final : public IKeyEvent
{
public:
    // The key is the one answer that varies; the rest are fixed to a single press without
    // modifiers or a native event.
    explicit CPaneKeyEvent(Keys::EVirtualKey key) : key(key) {}
    [[nodiscard]] INativeEvent* GetNativeEvent() const override { return nullptr; }
    [[nodiscard]] Keys::EVirtualKey GetKey() const override { return key; }
    [[nodiscard]] char GetCharacter() const override { return -1; }
    [[nodiscard]] const char* GetText() const override { return nullptr; }
    [[nodiscard]] bool IsModifierDown(ModifierKey) const override { return false; }
    [[nodiscard]] std::uint16_t GetRepeatCount() const override { return 1; }

private:
    Keys::EVirtualKey key;
};

Platform::CScrollInfo ReadPaneBar(const CScrollablePane& pane, int bar)
{
    Platform::CScrollInfo info;
    // The mask chooses which fields the call fills, so it is set first.
    info.mask = Platform::Sif::All;
    Platform::GetScrollInfo(pane.GetNativeHandle(), bar, info);
    return info;
}

// Where the content's window stands in the pane's client area, in pixels.
Platform::CPoint PaneContentOffset(const CScrollablePane& pane, const IWidget& content)
{
    // The window's place comes in screen coordinates and is turned into the pane's own. Content
    // scrolled down by 500 pixels thus stands at y = -500.
    Platform::CRect rect;
    Platform::GetWindowRect(content.GetNativeHandle(), rect);
    Platform::CPoint corner{rect.left, rect.top};
    Platform::ScreenToClient(pane.GetNativeHandle(), corner);
    return corner;
}

class ScrollablePaneTest : public ::testing::Test
{
protected:
    // A pane with both bars around a 300 x 500 client area, showing a 400 x 1200 content.
    bool CreateWithContent()
    {
        // A first, provisional size; the final one can be worked out only once the bars are there.
        pane.SetSize({300, 500});
        if (!pane.CreateInParent(&harness.GetAdapter()) ||
            !content.CreateInParent(&harness.GetAdapter()))
            return false;
        // Bars whose page covers the range would go: the content comes first.
        pane.SetContent(&content, false);
        // The bars come after the content, which is larger than the pane both ways and so gives
        // them something to scroll.
        pane.ShowVerticalScrollBar(true);
        pane.ShowHorizontalScrollBar(true);
        // The bars take room from the client area, and the outer size grows by what they took. If
        // a bar took 17, the client width would be 283 and the new outer width 600 - 283 = 317,
        // which leaves 300 inside.
        const Core::C2DSize client = pane.GetClientSize();
        pane.SetSize({600 - client.width, 1000 - client.height});
        Platform::CRect area;
        // Confirms the exact area, since the positions expected in the tests are worked out from
        // 300 x 500.
        return Platform::GetClientRect(pane.GetNativeHandle(), area) && area.GetWidth() == 300 &&
            area.GetHeight() == 500;
    }
    void ScrollRequest(Platform::MessageId message, unsigned code)
    {
        // Sends the request as the pane's own bar would, with the code in the first parameter. The
        // send returns after handling, so the position can be read at once.
        Platform::SendMessage(pane.GetNativeHandle(), message, code, 0);
    }

    // Large enough for a 300 x 500 client area with bars around it. The pane is declared last and
    // so goes first, while the content it does not own is still alive.
    CLightWidgetHarness harness{{340, 540}};
    CPaneContent content{{400, 1200}};
    CScrollablePane pane;
};

TEST_F(ScrollablePaneTest, BarsTakeTheContentSizeAsRangeAndThePaneAsPage)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateWithContent());
    // The content was created under the harness; SetContent has moved its window into the pane.
    EXPECT_EQ(Platform::GetParent(content.GetNativeHandle()), pane.GetNativeHandle());
    const Platform::CScrollInfo vertical = ReadPaneBar(pane, Platform::SbBar::Vertical);
    EXPECT_EQ(vertical.min, 0);
    // The upper end is the content's size itself, not one less, which also shifts the last
    // position the bar can reach.
    EXPECT_EQ(vertical.max, 1200);
    EXPECT_EQ(vertical.page, 500u);
    const Platform::CScrollInfo horizontal = ReadPaneBar(pane, Platform::SbBar::Horizontal);
    EXPECT_EQ(horizontal.min, 0);
    EXPECT_EQ(horizontal.max, 400);
    EXPECT_EQ(horizontal.page, 300u);
}

TEST_F(ScrollablePaneTest, PageDownMovesAPageAndTheBarsRequestsMoveAsTheirBarAllows)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateWithContent());
    pane.SetFocus(true);
    harness.PressKey(Platform::Vk::Next);
    // A page is the height of the client area, 500, so one key press from 0 lands there.
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).pos, 500);
    EXPECT_EQ(PaneContentOffset(pane, content).y, -500) << "the content moves with the pixels";

    ScrollRequest(Platform::Msg::VScroll, Platform::Sb::Top);
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).pos, 0);
    ScrollRequest(Platform::Msg::VScroll, Platform::Sb::Bottom);
    // A bar's last position is max - page + 1, here 701: the range from 0 to 1200 holds 1201
    // positions, one more than the content's height.
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).pos, 1200 - 500 + 1)
        << "the end of the range";

    // The horizontal bar runs from 0 to 400 - 300 + 1 = 101, so 40 is neither end, and a jump to
    // one of them would show.
    pane.ScrollHorizontally(40);
    ASSERT_EQ(ReadPaneBar(pane, Platform::SbBar::Horizontal).pos, 40);
    for (const unsigned code : {Platform::Sb::Left, Platform::Sb::Right})
    {
        ScrollRequest(Platform::Msg::HScroll, code);
        EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Horizontal).pos, 40)
            << "the horizontal bar leaves its ends alone";
    }
    // A page back from 40 would pass the start, so the position stops at 0.
    ScrollRequest(Platform::Msg::HScroll, Platform::Sb::PageUp);
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Horizontal).pos, 0);
    EXPECT_EQ(PaneContentOffset(pane, content).x, 0);
}

TEST_F(ScrollablePaneTest, TheWheelScrollsWholeNotchesOfLineSteps)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateWithContent());
    pane.SetVerticalLineStep(20);
    // Five lines of 20 units put the pane at 100, with room to move both ways.
    pane.ScrollVertically(5);
    ASSERT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).pos, 100);
    pane.SetFocus(true);
    // A wheel notch is 120, so 119 is one short and must not move the pane.
    Platform::Headless::Wheel(119);
    harness.Pump();
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).pos, 100) << "less than a notch";
    // Two notches forward take off a line step each: 100 - 2 x 20 = 60.
    harness.Wheel(2);
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).pos, 60) << "forward scrolls up";
    // Three repeats of the key add a line step each: 60 + 3 x 20 = 120.
    harness.PressKey(Platform::Vk::Down, 3);
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).pos, 120) << "three repeats";
}

TEST_F(ScrollablePaneTest, WithoutAVerticalBarTheWheelAndArrowsAreNotThePanes)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateWithContent());
    // The target is fetched once and asked again after the bars change, so its answers must follow
    // the bars present at the time.
    IKeyboardTarget& keys = pane.GetKeyboardTarget();
    EXPECT_TRUE(keys.WantsKey(CPaneKeyEvent(Keys::kUp)));
    EXPECT_TRUE(keys.WantsKey(CPaneKeyEvent(Keys::kPageDown)));
    // Return does not scroll, so the pane leaves it to others even with both bars shown.
    EXPECT_FALSE(keys.WantsKey(CPaneKeyEvent(Keys::kReturn)));

    pane.ShowVerticalScrollBar(false);
    pane.SetFocus(true);
    // Turned backward on purpose: the pane stands at the top, where a forward turn would leave it
    // at 0 even if it were handled.
    harness.Wheel(-3);
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).pos, 0);
    EXPECT_FALSE(keys.WantsKey(CPaneKeyEvent(Keys::kUp)));
    EXPECT_FALSE(keys.WantsKey(CPaneKeyEvent(Keys::kPageUp)));
    EXPECT_TRUE(keys.WantsKey(CPaneKeyEvent(Keys::kRight))) << "the horizontal bar stays";
    harness.PressKey(Platform::Vk::Right);
    // No horizontal line step was set here, so the arrow moves by the default of one unit.
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Horizontal).pos, 1);
    pane.ShowHorizontalScrollBar(false);
    EXPECT_FALSE(keys.WantsKey(CPaneKeyEvent(Keys::kLeft)));
}

TEST_F(ScrollablePaneTest, OnlyAChangedContentSizeTouchesTheBars)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateWithContent());
    Platform::CScrollInfo marker;
    marker.mask = Platform::Sif::Range;
    // A false range is written straight to the bar as a marker. If the update below touched the
    // bar, the 50 would turn back into 1200.
    marker.max = 50;
    Platform::SetScrollInfo(pane.GetNativeHandle(), Platform::SbBar::Vertical, marker, false);
    pane.UpdateScrollRanges();
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).max, 50) << "the same size";
    // No update call follows: the pane has to learn of the new size from the content itself.
    content.SetSize({400, 2000});
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).max, 2000);
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Horizontal).max, 400);
}

TEST_F(ScrollablePaneTest, ANewContentStartsAtTheOriginAndAnOwnedOneDiesWithThePane)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(CreateWithContent());
    // Scrolls away from the top first, so a new content found at the origin cannot have got there
    // by chance.
    pane.ScrollVertically(100);
    int deletions = 0;
    auto* const owned = new CPaneContent({400, 800}, &deletions);
    ASSERT_TRUE(owned->CreateInParent(&harness.GetAdapter()));
    // Passing true hands the page over to the pane, which from then on deletes it; the test must
    // not.
    pane.SetContent(owned, true);
    EXPECT_EQ(owned->GetPosition().x, 0);
    EXPECT_EQ(owned->GetPosition().y, 0);
    EXPECT_EQ(PaneContentOffset(pane, *owned).y, 0);
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).max, 800);

    // The former content still lives and changes its size, but the bar must stay with the new
    // content's 800.
    content.SetSize({400, 1500});
    EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).max, 800)
        << "the former content is no longer listened to";
    // Putting the fixture's content back replaces the owned page, which is deleted at that moment
    // and not when the pane goes.
    pane.SetContent(&content, false);
    EXPECT_EQ(deletions, 1) << "an owned content goes when it is replaced";

    {
        // The inner scope ends this pane before the count is read. It has no window, so the
        // deletion must not depend on there being one.
        CScrollablePane other;
        other.SetContent(new CPaneContent({10, 10}, &deletions), true);
    }
    EXPECT_EQ(deletions, 2) << "an owned content dies with the pane";
}

TEST(ScrollablePaneDpiTest, TenUnitsAt144DpiMoveFifteenPixels)
{
    // This test stands outside the fixture because it needs a desktop of its own, with a single
    // 144 DPI monitor set up before a window is created.
    Platform::Headless::Reset();
    ASSERT_TRUE(Corvex::Testing::UseTestFonts());
    Platform::Headless::RemoveMonitors();
    Platform::Headless::AddMonitor({0, 0, 2880, 1620}, 144);
    Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
    {
        // The inner scope takes the window and its widgets down before the desktop is reset.
        CFrameWindow window;
        window.SetPosition({100, 100});
        window.SetSize({400, 400});
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
        CScrollablePane pane;
        pane.SetSize({200, 200});
        ASSERT_TRUE(pane.CreateInParent(window.GetContentWidget()));
        pane.ShowVerticalScrollBar(true);
        CPaneContent page({200, 1000});
        ASSERT_TRUE(page.CreateInParent(&pane));
        pane.SetContent(&page, false);
        // The starting place is measured instead of being taken as 0, so just the movement is
        // tested.
        const int before = PaneContentOffset(pane, page).y;
        pane.ScrollVertically(10);
        EXPECT_EQ(ReadPaneBar(pane, Platform::SbBar::Vertical).pos, 10);
        // The bar counts units while the window moves in pixels: 10 units x 144 / 96 = 15 pixels
        // up, though the bar's position reads 10.
        EXPECT_EQ(PaneContentOffset(pane, page).y, before - 15);
        // The page is declared after the pane and so is destroyed first; the pane has to let go of
        // it before that.
        pane.SetContent(nullptr, false);
    }
    Platform::Headless::Reset();
}

} // namespace
} // namespace Mirren::GUI::Widgets
