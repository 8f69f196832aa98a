// Tooltips: shown after the delay of virtual time that follows a relayed move over a subclassed
// tool window, hidden and kept hidden while deactivated, shown at once after a press when they
// were showing, showing their current text in their font, and relaying a tool
// window to the newest tooltip that adds it; shown only while the pointer is over the tool; a
// long text broken at words within the maximum width and the work area, and kept on the work
// area.
#include "ControlTestSupport.h"

#include "Platform/Cursor.h"
#include "Platform/Display.h"
#include "Platform/Font.h"
#include "Platform/Mouse.h"
#include "Platform/Window.h"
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
        ASSERT_EQ(AddTool("Gain"), 1);
    }

    // Makes the tool window a subclassed tool of the tooltip with the text.
    LResult AddTool(const char* text) const { return AddSubclassedTool(tooltip, tool, text); }

    // Makes the window (a child of owner's) a subclassed tool of the tooltip with the text.
    static LResult AddSubclassedTool(WindowHandle tooltip, WindowHandle window, const char* text)
    {
        CToolInfo info;
        info.flags = Ttf::IdIsHwnd | Ttf::Subclass;
        info.window = GetParent(window);
        info.id = static_cast<std::uintptr_t>(window);
        info.text = text;
        return SendMessage(tooltip, Ttm::AddTool, 0, reinterpret_cast<LParam>(&info));
    }

    // A text box inside the tool with a tooltip of its own.
    void MakeBoxWithItsOwnTip(WindowHandle& box, WindowHandle& boxTooltip) const
    {
        box = MakeTestWindow(Style::Child | Style::Visible, tool, {60, 10, 90, 40});
        boxTooltip = CreateWindowEx(0, kTooltipClass, nullptr, Style::Popup | Tts::AlwaysTip, 0,
            0, 0, 0, parent, 0, nullptr, nullptr);
        ASSERT_NE(boxTooltip, kNoWindow);
        ASSERT_EQ(AddSubclassedTool(boxTooltip, box, "Box"), 1);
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

    // Moves the pointer onto the parent beside the tool.
    void MoveBesideTool() const
    {
        CPoint point{5, 5};
        ClientToScreen(parent, point);
        Headless::MouseMove(point.x, point.y);
        PumpTranslated();
    }

    [[nodiscard]] bool IsShowing() const { return IsWindowVisible(tooltip); }

    // The tip shown for the text with the maximum width, the work area the primary monitor's.
    [[nodiscard]] CRect ShowTip(const char* text, LParam maxWidth, const CRect& work)
    {
        EXPECT_TRUE(SetMonitorWorkArea(GetPrimaryMonitor(), work));
        SendMessage(tooltip, Ttm::SetMaxTipWidth, 0, maxWidth);
        CToolInfo info;
        info.flags = Ttf::IdIsHwnd;
        info.window = parent;
        info.id = static_cast<std::uintptr_t>(tool);
        info.text = text;
        SendMessage(tooltip, Ttm::UpdateTipText, 0, reinterpret_cast<LParam>(&info));
        MoveOverTool(90);
        Wait(Ttm::kDelayMs);
        CRect tip;
        EXPECT_TRUE(IsShowing());
        GetWindowRect(tooltip, tip);
        MoveBesideTool();
        Wait(Ttm::kDelayMs);
        return tip;
    }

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

TEST_F(CTooltipTest, DeactivationHidesAndKeepsHiddenAndReactivationWaitsForTheDelay)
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
    EXPECT_FALSE(IsShowing()) << "the hide was deliberate";
    Wait(Ttm::kDelayMs);
    EXPECT_TRUE(IsShowing());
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

TEST_F(CTooltipTest, APressHidesAShowingTipUntilTheNextMoveAndAReleaseChangesNothing)
{
    MoveOverTool(10);
    Wait(Ttm::kDelayMs);
    ASSERT_TRUE(IsShowing());
    Headless::MouseButton(Headless::EMouseButton::Left, true);
    PumpTranslated();
    EXPECT_FALSE(IsShowing());
    MoveOverTool(12);
    EXPECT_TRUE(IsShowing()) << "it was showing just before the press";
    Headless::MouseButton(Headless::EMouseButton::Left, false);
    PumpTranslated();
    EXPECT_TRUE(IsShowing()) << "a release hides nothing";

    // Deactivated during the press, the tip waits for the delay again after the activation.
    Headless::MouseButton(Headless::EMouseButton::Left, true);
    PumpTranslated();
    SendMessage(tooltip, Ttm::Activate, 0, 0);
    Headless::MouseButton(Headless::EMouseButton::Left, false);
    PumpTranslated();
    SendMessage(tooltip, Ttm::Activate, 1, 0);
    MoveOverTool(14);
    EXPECT_FALSE(IsShowing());
    Wait(Ttm::kDelayMs);
    EXPECT_TRUE(IsShowing());
}

TEST_F(CTooltipTest, TheFontIsTheDrawingFontUntilOneIsSet)
{
    const auto drawing = static_cast<GdiHandle>(SendMessage(tooltip, Msg::GetFont, 0, 0));
    EXPECT_NE(drawing, kNoGdiObject);
    CLogFont description;
    description.height = -20;
    const GdiHandle font = CreateFontIndirect(description);
    SendMessage(tooltip, Msg::SetFont, static_cast<WParam>(font), 0);
    EXPECT_EQ(static_cast<GdiHandle>(SendMessage(tooltip, Msg::GetFont, 0, 0)), font);
    DestroyWindow(tooltip);
    DeleteObject(font);
}

TEST_F(CTooltipTest, ANewTooltipOfTheSameToolWindowGetsItsMoves)
{
    DestroyWindow(tooltip);
    tooltip = CreateWindowEx(0, kTooltipClass, nullptr, Style::Popup | Tts::AlwaysTip, 0, 0, 0,
        0, parent, 0, nullptr, nullptr);
    ASSERT_EQ(AddTool("Pan"), 1);
    MoveOverTool(10);
    Wait(Ttm::kDelayMs);
    EXPECT_TRUE(IsShowing());
    EXPECT_EQ(GetWindowText(tooltip), "Pan");
}

// A tip showing when its tool window goes is hidden with it, and stays hidden.
TEST_F(CTooltipTest, ATipShowingOverAToolThatGoesIsHidden)
{
    MoveOverTool(10);
    Wait(Ttm::kDelayMs);
    ASSERT_TRUE(IsShowing());
    DestroyWindow(tool);
    EXPECT_FALSE(IsShowing());
    Wait(2 * Ttm::kDelayMs);
    EXPECT_FALSE(IsShowing());
}

// A tip shows only for the tool under the pointer now: the delay of a move over the tool that
// runs out once the pointer is beside it shows nothing, and a tip showing when the pointer
// leaves the tool goes; back over the tool, the tip shows after the delay again.
TEST_F(CTooltipTest, ATipShowsOnlyWhileThePointerIsOverItsTool)
{
    MoveOverTool(10);
    Wait(Ttm::kDelayMs / 2);
    MoveBesideTool();
    Wait(Ttm::kDelayMs * 2);
    EXPECT_FALSE(IsShowing()) << "the tip showed with the pointer beside its tool";

    MoveOverTool(10);
    Wait(Ttm::kDelayMs);
    ASSERT_TRUE(IsShowing());
    MoveBesideTool();
    EXPECT_FALSE(IsShowing()) << "the tip stayed after the pointer left its tool";
    Wait(Ttm::kDelayMs * 2);
    EXPECT_FALSE(IsShowing());

    MoveOverTool(12);
    Wait(Ttm::kDelayMs - 1);
    EXPECT_FALSE(IsShowing());
    Wait(1);
    EXPECT_TRUE(IsShowing());
}

// A showing tip goes once the pointer is elsewhere even when the tool never tells that the
// pointer left it (its leave tracking lost, as after an editor closed under a held button): onto
// the parent beside the tool, and onto a window inside the tool that is a tool of another
// tooltip's (a text box with a tip of its own), whose place is not this tip's either.
TEST_F(CTooltipTest, ATipGoesWithThePointerWhenTheToolNeverTellsItLeft)
{
    WindowHandle box = kNoWindow;
    WindowHandle boxTooltip = kNoWindow;
    ASSERT_NO_FATAL_FAILURE(MakeBoxWithItsOwnTip(box, boxTooltip));
    const struct
    {
        const char* name;
        CPoint to;
        WindowHandle within;
    } kCases[] = {{"beside the tool", {5, 5}, parent}, {"into the box", {10, 10}, box}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        MoveOverTool(10);
        Wait(Ttm::kDelayMs);
        ASSERT_TRUE(IsShowing());
        // The tool hears nothing more of the pointer: no leave comes.
        CTrackMouseEvent cancel;
        cancel.flags = Tme::Leave | Tme::Cancel;
        cancel.window = tool;
        ASSERT_TRUE(TrackMouseEvent(cancel));
        CPoint point = c.to;
        ClientToScreen(c.within, point);
        SetPointerPosition(point);
        Wait(200);
        EXPECT_FALSE(IsShowing()) << "the tip stayed with the pointer elsewhere";
        Wait(2 * Ttm::kDelayMs);
        EXPECT_FALSE(IsShowing());
    }
    DestroyWindow(boxTooltip);
}

// A move relayed for the tool by its owner while the pointer is already inside a box with a tip
// of its own (an editor's controls telling the window's tooltip of a hover change as the pointer
// goes onto a text box) starts no tip of the tool's there: only the box's shows.
TEST_F(CTooltipTest, AMoveRelayedForTheToolWithThePointerInABoxWithItsOwnTipShowsOnlyTheBoxs)
{
    WindowHandle box = kNoWindow;
    WindowHandle boxTooltip = kNoWindow;
    ASSERT_NO_FATAL_FAILURE(MakeBoxWithItsOwnTip(box, boxTooltip));
    MoveOverTool(10);
    CPoint point{10, 10};
    ClientToScreen(box, point);
    Headless::MouseMove(point.x, point.y);
    PumpTranslated();
    CMessage relayed;
    relayed.window = tool;
    relayed.id = Msg::MouseMove;
    SendMessage(tooltip, Ttm::RelayEvent, 0, reinterpret_cast<LParam>(&relayed));
    Wait(2 * Ttm::kDelayMs);
    EXPECT_TRUE(IsWindowVisible(boxTooltip));
    EXPECT_FALSE(IsShowing()) << "the tool's tip showed over the box";
    DestroyWindow(boxTooltip);
}

// What the tool's own procedure saw of the tip when a move took the pointer into the part of it
// that tells another text, as an editor whose light controls share one window does.
struct CSharedToolSeen
{
    WindowHandle tooltip = kNoWindow;
    bool isStaleTipShown = false;
    int moves = 0;
};
CSharedToolSeen sharedToolSeen;

LResult SharedToolProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::MouseMove && static_cast<short>(lParam & 0xFFFF) >= 60)
    {
        ++sharedToolSeen.moves;
        CPoint pointer;
        GetCursorPos(pointer);
        CRect tip;
        GetWindowRect(sharedToolSeen.tooltip, tip);
        sharedToolSeen.isStaleTipShown =
            sharedToolSeen.isStaleTipShown ||
            (IsWindowVisible(sharedToolSeen.tooltip) && tip.left == pointer.x &&
             GetWindowText(sharedToolSeen.tooltip) == "Left part");
        // The owner: the part left hides its tip, the text becomes the new part's.
        SendMessage(sharedToolSeen.tooltip, Ttm::Activate, 0, 0);
        CToolInfo info;
        info.flags = Ttf::IdIsHwnd;
        info.window = GetParent(window);
        info.id = static_cast<std::uintptr_t>(window);
        info.text = "Right part";
        SendMessage(sharedToolSeen.tooltip, Ttm::UpdateTipText, 0, reinterpret_cast<LParam>(&info));
        SendMessage(sharedToolSeen.tooltip, Ttm::Activate, 1, 0);
    }
    return DefWindowProc(window, id, wParam, lParam);
}

// A move within a tool reaches the tool's own procedure before the tooltip: a tip showing for
// one part of a window whose parts tell texts of their own never shows, for a moment, the
// part left's text beside the pointer over the next part; that part's tip comes after the delay.
TEST_F(CTooltipTest, AMoveReachesTheToolBeforeItsTipSoNoStaleTextShowsAtTheNewPlace)
{
    const WindowHandle shared =
        MakeTestWindow(Style::Child | Style::Visible, parent, {130, 20, 250, 80});
    SetWindowProcedure(shared, &SharedToolProcedure);
    sharedToolSeen = {};
    sharedToolSeen.tooltip = tooltip;
    ASSERT_EQ(AddSubclassedTool(tooltip, shared, "Left part"), 1);
    const auto moveTo = [shared](int x)
    {
        CPoint point{x, 30};
        ClientToScreen(shared, point);
        Headless::MouseMove(point.x, point.y);
        PumpTranslated();
    };
    moveTo(10);
    Wait(Ttm::kDelayMs);
    ASSERT_TRUE(IsShowing());
    ASSERT_EQ(GetWindowText(tooltip), "Left part");
    moveTo(80);
    ASSERT_GT(sharedToolSeen.moves, 0);
    EXPECT_FALSE(sharedToolSeen.isStaleTipShown)
        << "the left part's tip showed beside the pointer over the right part";
    EXPECT_FALSE(IsShowing());
    Wait(Ttm::kDelayMs);
    ASSERT_TRUE(IsShowing());
    EXPECT_EQ(GetWindowText(tooltip), "Right part");
    DestroyWindow(shared);
}

// The pointer leaving the tool hides a showing tip and leaves the activation to the tooltip's
// owner: an active tooltip shows again after the delay when the pointer comes back, one its
// owner deactivated stays hidden there.
TEST_F(CTooltipTest, LeavingTheToolHidesTheTipAndKeepsTheActivation)
{
    for (const bool isActive : {true, false})
    {
        SCOPED_TRACE(isActive);
        SendMessage(tooltip, Ttm::Activate, 1, 0);
        MoveOverTool(10);
        Wait(Ttm::kDelayMs);
        ASSERT_TRUE(IsShowing());
        if (!isActive)
            SendMessage(tooltip, Ttm::Activate, 0, 0);
        MoveBesideTool();
        // The tool learns of the pointer's leaving from its tracking, on the clock.
        Wait(Ttm::kDelayMs * 2);
        EXPECT_FALSE(IsShowing());
        MoveOverTool(12);
        MoveOverTool(14);
        Wait(Ttm::kDelayMs - 1);
        EXPECT_FALSE(IsShowing()) << "the next tip waits for the delay";
        Wait(1);
        EXPECT_EQ(IsShowing(), isActive);
        MoveBesideTool();
        Wait(Ttm::kDelayMs * 2);
    }
}

// A tooltip made under a pointer at rest over its tool (a window laid out again under it) shows
// nothing for the moves its tool hears while the pointer stays there (the crossing of the new
// window); the first move of the pointer's own shows the tip after the delay.
TEST_F(CTooltipTest, ATooltipMadeUnderAPointerAtRestWaitsForItToMove)
{
    MoveOverTool(10);
    DestroyWindow(tooltip);
    tooltip = CreateWindowEx(0, kTooltipClass, nullptr, Style::Popup | Tts::AlwaysTip, 0, 0, 0,
        0, parent, 0, nullptr, nullptr);
    ASSERT_EQ(AddTool("Pan"), 1);
    SendMessage(tool, Msg::MouseMove, 0, MakeLParam(10, 30));
    Wait(Ttm::kDelayMs * 2);
    EXPECT_FALSE(IsShowing()) << "a tip showed with the pointer at rest since the tooltip came";
    MoveOverTool(12);
    Wait(Ttm::kDelayMs);
    EXPECT_TRUE(IsShowing());
}

// A pointer that left the place where it rested when the tooltip was made, and came back to that
// very spot (a pointer driven to the same place in each opening of an editor), has moved: its
// tip shows.
TEST_F(CTooltipTest, APointerBackOnTheSpotWhereItRestedWhenTheTooltipCameHasMoved)
{
    MoveOverTool(10);
    DestroyWindow(tooltip);
    tooltip = CreateWindowEx(0, kTooltipClass, nullptr, Style::Popup | Tts::AlwaysTip, 0, 0, 0,
        0, parent, 0, nullptr, nullptr);
    ASSERT_EQ(AddTool("Pan"), 1);
    MoveBesideTool();
    MoveOverTool(10);
    Wait(Ttm::kDelayMs);
    EXPECT_TRUE(IsShowing()) << "no tip where the pointer came back to";
}

// A long tip breaks at word boundaries into lines no wider than its maximum width, and the tip
// (its lines and the 4 px around them) is no wider than the work area either, whatever that
// width; a word longer than a line (a path) breaks inside. Without a maximum width it is one line.
TEST_F(CTooltipTest, ALongTipBreaksWithinItsMaximumWidthAndTheWorkArea)
{
    constexpr const char* kLong = "Bus 1 SENDING TO: the receiver reached (its nickname), or why "
        "not yet: connecting, receiver busy, host not found, no host in TO HOST";
    constexpr const char* kPath =
        "/home/musician/Documents/Recordings/2026-12-17/a-take-with-a-long-name.wav";
    const CRect screen{0, 0, 1920, 1080};
    const CRect oneLine = ShowTip("Gain", 200, screen);
    const struct
    {
        const char* text;
        LParam maxWidth;
        CRect work;
        int widest;
    } kCases[] = {
        {kLong, 200, screen, 200 + 8},
        {kLong, 4096, {0, 0, 300, 1080}, 300},
        {kPath, 200, screen, 200 + 8},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.text) + " within " + std::to_string(c.widest));
        const CRect tip = ShowTip(c.text, c.maxWidth, c.work);
        EXPECT_LE(tip.GetWidth(), c.widest);
        EXPECT_GT(tip.GetWidth(), c.widest / 2) << "the lines are filled";
        EXPECT_GE(tip.GetHeight(), 3 * (oneLine.GetHeight() - 8)) << "several lines";
    }
    const CRect unbroken = ShowTip(kLong, -1, screen);
    EXPECT_EQ(unbroken.GetHeight(), oneLine.GetHeight());
    EXPECT_GT(unbroken.GetWidth(), 600);
}

// A tip shows below the pointer from its place; one that would run past the work area's right
// edge moves left to end there, and one with no room below shows above the pointer.
TEST_F(CTooltipTest, ATipStaysOnTheWorkArea)
{
    constexpr const char* kText = "Bus 1 send LATENCY: how late the receiver plays what this bus "
        "sends, as it reports it";
    // The pointer rests at (210, 150) over the tool.
    const CPoint pointer{210, 150};
    const struct
    {
        const char* place;
        CRect work;
        bool isLeftAtPointer;
        bool isBelowPointer;
    } kCases[] = {
        {"room right and below", {0, 0, 1920, 1080}, true, true},
        {"no room right", {0, 0, 260, 1080}, false, true},
        {"no room below", {0, 0, 1920, 190}, true, false},
        {"no room right or below", {0, 0, 260, 190}, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.place);
        const CRect tip = ShowTip(kText, 200, c.work);
        EXPECT_GE(tip.left, c.work.left);
        EXPECT_GE(tip.top, c.work.top);
        EXPECT_LE(tip.right, c.work.right);
        EXPECT_LE(tip.bottom, c.work.bottom);
        EXPECT_EQ(tip.left == pointer.x, c.isLeftAtPointer);
        if (c.isBelowPointer)
            EXPECT_GT(tip.top, pointer.y);
        else
            EXPECT_LT(tip.bottom, pointer.y);
    }
}

// A tip is a pop-up without a frame whatever style its maker gave it, as a widget gives none.
TEST_F(CTooltipTest, ATipIsAFramelessPopupWhateverStyleItWasGiven)
{
    const WindowHandle plain = CreateWindowEx(0, kTooltipClass, nullptr,
        Style::Caption | Tts::AlwaysTip, 0, 0, 0, 0, parent, 0, nullptr, nullptr);
    ASSERT_NE(plain, kNoWindow);
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtr(plain, Gwlp::Style));
    EXPECT_NE(style & Style::Popup, 0u);
    EXPECT_EQ(style & Style::Caption, 0u);
    EXPECT_EQ(GetWindow(plain, Gw::Owner), parent);
    DestroyWindow(plain);
}

} // namespace
} // namespace Platform::Testing
