// Tooltips: shown after the delay of virtual time that follows a relayed move over a subclassed
// tool window, hidden and kept hidden while deactivated, shown at once after a reactivation when
// they were showing, and showing their current text.
#include "ControlTestSupport.h"

#include "Platform/WindowTree.h"

#include <string>

namespace Platform::Testing
{
namespace
{

class CTooltipTest : public CControlTest
{
protected:
    void SetUp() override
    {
        CControlTest::SetUp();
        tool = MakeTestWindow(Style::Child | Style::Visible, parent, {20, 20, 120, 80});
        tooltip = CreateWindowEx(0, kTooltipClass, nullptr, Style::Popup | Tts::AlwaysTip |
                Tts::NoPrefix, 0, 0, 0, 0, parent, 0, nullptr, nullptr);
        ASSERT_NE(tooltip, kNoWindow);
        CToolInfo info;
        info.flags = Ttf::IdIsHwnd | Ttf::Subclass;
        info.window = parent;
        info.id = static_cast<std::uintptr_t>(tool);
        info.text = "Gain";
        ASSERT_EQ(SendMessage(tooltip, Ttm::AddTool, 0, reinterpret_cast<LParam>(&info)), 1);
    }

    // Moves the pointer to a point of the tool and lets the move be watched.
    void MoveOverTool(int x) const
    {
        CPoint point{x, 30};
        ClientToScreen(tool, point);
        Headless::MouseMove(point.x, point.y);
        PumpTranslated();
    }

    static void Wait(int ms)
    {
        Headless::AdvanceClock(ms);
        PumpTranslated();
    }

    [[nodiscard]] bool IsShowing() const { return IsWindowVisible(tooltip); }

    WindowHandle tool = kNoWindow;
    WindowHandle tooltip = kNoWindow;
};

TEST_F(CTooltipTest, ShowsAfterDelayFromLastMoveNearPointer)
{
    EXPECT_EQ(GetWindow(tooltip, Gw::Owner), parent);
    MoveOverTool(10);
    Wait(Ttm::kDelayMs - 100);
    MoveOverTool(20);
    Wait(Ttm::kDelayMs - 1);
    EXPECT_FALSE(IsShowing()) << "a move starts the delay again";
    Wait(1);
    ASSERT_TRUE(IsShowing());
    EXPECT_EQ(GetWindowText(tooltip), "Gain");
    CRect tip;
    GetWindowRect(tooltip, tip);
    CPoint pointer;
    GetCursorPos(pointer);
    EXPECT_EQ(tip.left, pointer.x);
    EXPECT_GT(tip.top, pointer.y);
    EXPECT_LT(tip.top, pointer.y + 40);
}

TEST_F(CTooltipTest, DeactivationHidesAndKeepsHiddenAndReactivationShowsAtOnce)
{
    MoveOverTool(10);
    Wait(Ttm::kDelayMs);
    ASSERT_TRUE(IsShowing());
    SendMessage(tooltip, Ttm::Activate, 0, 0);
    EXPECT_FALSE(IsShowing());
    MoveOverTool(12);
    Wait(Ttm::kDelayMs * 2);
    EXPECT_FALSE(IsShowing()) << "hidden while deactivated";
    SendMessage(tooltip, Ttm::Activate, 1, 0);
    EXPECT_FALSE(IsShowing());
    MoveOverTool(14);
    EXPECT_TRUE(IsShowing()) << "one move shows it at once";
}

TEST_F(CTooltipTest, ReactivationWhenHiddenWaitsForDelay)
{
    SendMessage(tooltip, Ttm::Activate, 0, 0);
    SendMessage(tooltip, Ttm::Activate, 1, 0);
    MoveOverTool(10);
    EXPECT_FALSE(IsShowing());
    Wait(Ttm::kDelayMs);
    EXPECT_TRUE(IsShowing());
}

TEST_F(CTooltipTest, UpdatedTextShowsAndPressHides)
{
    EXPECT_EQ(SendMessage(tooltip, Ttm::SetMaxTipWidth, 0, 200), -1);
    MoveOverTool(10);
    Wait(Ttm::kDelayMs);
    CRect oneLine;
    GetWindowRect(tooltip, oneLine);
    CToolInfo info;
    info.flags = Ttf::IdIsHwnd;
    info.window = parent;
    info.id = static_cast<std::uintptr_t>(tool);
    info.text = "Gain\n-6.0 dB";
    SendMessage(tooltip, Ttm::UpdateTipText, 0, reinterpret_cast<LParam>(&info));
    EXPECT_EQ(GetWindowText(tooltip), "Gain\n-6.0 dB");
    CRect twoLines;
    GetWindowRect(tooltip, twoLines);
    EXPECT_GT(twoLines.GetHeight(), oneLine.GetHeight()) << "the text breaks at its line end";
    Headless::MouseButton(Headless::EMouseButton::Left, true);
    PumpTranslated();
    EXPECT_FALSE(IsShowing());
    Headless::MouseButton(Headless::EMouseButton::Left, false);
    PumpTranslated();
}

} // namespace
} // namespace Platform::Testing
