// Window scroll bars: the clamping of their values, the room they take from the client area,
// and the Sb codes of clicks on arrows and track and of a thumb drag.
#include "InputTestSupport.h"

#include "Platform/ScrollBar.h"
#include "Platform/ScrollBarParts.h"
#include "Platform/WindowTree.h"

#include <vector>

namespace Platform::Testing
{
namespace
{

// Exercises scroll bars through direct calls and through simulated mouse input. For the mouse
// tests, MakeScrolled builds a window with a known bar, Press and Release queue input at screen
// points, and ScrollMessages reduces what a spy saw to codes and positions. The spy must exist
// before the press, and its messages are read after Release, because that is where the queue is
// pumped. The window leaves the bar's position alone, so a click or drag reports a wish and moves
// nothing.
class CScrollBarTest : public CInputTest
{
protected:
    // A shown 200 x 200 popup at (100, 100) with a vertical bar over 0 .. 99, page 20.
    WindowHandle MakeScrolled() const
    {
        const WindowHandle window =
            MakeWindow(Style::Popup | Style::Visible | Style::VScroll, kNoWindow,
                {100, 100, 300, 300});
        // Min and pos are left at their defaults, which gives the range its start and the bar its
        // position of 0.
        CScrollInfo info;
        info.mask = Sif::Range | Sif::Page | Sif::Pos;
        info.max = 99;
        info.page = 20;
        SetScrollInfo(window, SbBar::Vertical, info, true);
        // Works off the messages from creating the window before a test attaches its spy.
        PumpTranslated();
        return window;
    }

    // One VScroll message taken apart: the low word of wParam is the code, the high word the
    // position.
    struct CScrollMessage
    {
        unsigned code = 0;
        int position = 0;
        friend bool operator==(const CScrollMessage&, const CScrollMessage&) = default;
    };

    static std::vector<CScrollMessage> ScrollMessages(const Headless::CMessageSpy& spy)
    {
        std::vector<CScrollMessage> found;
        for (const auto& message : spy.GetMessages())
            if (message.id == Msg::VScroll)
                found.push_back({static_cast<unsigned>(LowWord(static_cast<LParam>(
                    message.wParam))), HighWord(static_cast<LParam>(message.wParam))});
        return found;
    }

    // Takes screen coordinates and does not pump, so a test can queue further moves before the
    // button comes up.
    static void Press(int x, int y)
    {
        Headless::MouseMove(x, y);
        Headless::MouseButton(Headless::EMouseButton::Left, true);
    }

    // The button comes up wherever the last move left the mouse.
    static void Release()
    {
        Headless::MouseButton(Headless::EMouseButton::Left, false);
        PumpTranslated();
    }
};

TEST_F(CScrollBarTest, ValuesAreClampedByTable)
{
    const struct
    {
        int min;
        int max;
        unsigned page;
        int pos;
        // The page is cut to the number of values in the range: 10 to 20 holds 11, so 50 becomes
        // 11.
        unsigned expectedPage;
        // The highest position is max - page + 1, so that the last page ends at max: 99 - 20 + 1 =
        // 80 turns 95 into 80. With a page of 0 it is max itself, 99. Positions below min rise to
        // min.
        int expectedPos;
    } cases[] = {
        {0, 99, 20, 50, 20, 50},
        {0, 99, 20, 95, 20, 80},
        {0, 99, 0, 150, 0, 99},
        {0, 99, 20, -5, 20, 0},
        {10, 20, 50, 15, 11, 10},
        {-10, 10, 5, -20, 5, -10},
        {5, 5, 1, 9, 1, 5},
    };
    const WindowHandle window = MakeWindow(Style::Popup | Style::VScroll, kNoWindow,
        {0, 0, 100, 100});
    for (const auto& c : cases)
    {
        CScrollInfo info;
        info.mask = Sif::All;
        info.min = c.min;
        info.max = c.max;
        info.page = c.page;
        info.pos = c.pos;
        // The return value is the position after clamping, not the one asked for.
        EXPECT_EQ(SetScrollInfo(window, SbBar::Vertical, info, false), c.expectedPos);
        CScrollInfo read;
        read.mask = Sif::All;
        ASSERT_TRUE(GetScrollInfo(window, SbBar::Vertical, read));
        EXPECT_EQ(read.page, c.expectedPage) << c.min << ".." << c.max;
        EXPECT_EQ(read.pos, c.expectedPos) << c.min << ".." << c.max;
    }
    CScrollInfo info;
    EXPECT_FALSE(GetScrollInfo(window, 2, info));
    EXPECT_FALSE(GetScrollInfo(kNoWindow, SbBar::Vertical, info));
}

TEST_F(CScrollBarTest, BarsTakeRoomFromClientArea)
{
    const WindowHandle window = MakeWindow(Style::Popup | Style::HScroll | Style::VScroll,
        kNoWindow, {0, 0, 100, 80});
    CRect client;
    GetClientRect(window, client);
    EXPECT_EQ(client, (CRect{0, 0, 100 - kScrollBarSide, 80 - kScrollBarSide}));
    EXPECT_TRUE(ShowScrollBar(window, SbBar::Horizontal, false));
    GetClientRect(window, client);
    // Hiding the horizontal bar gives back height only; the vertical bar still takes its width.
    EXPECT_EQ(client, (CRect{0, 0, 100 - kScrollBarSide, 80}));
    // The horizontal bar is already hidden here, and asking for both still succeeds.
    EXPECT_TRUE(ShowScrollBar(window, SbBar::Both, false));
    GetClientRect(window, client);
    EXPECT_EQ(client, (CRect{0, 0, 100, 80}));
    EXPECT_TRUE(ShowScrollBar(window, SbBar::Vertical, true));
    // Showing a bar also sets its style bit, which code that reads the style can rely on.
    EXPECT_NE(GetWindowLongPtr(window, Gwlp::Style) & Style::VScroll, 0);
}

TEST_F(CScrollBarTest, ArrowAndTrackClicksGiveTheirCodes)
{
    const WindowHandle window = MakeScrolled();
    // The bar runs along x 283 .. 299 from y 100 to 299; the thumb (page 20 of 100) sits at the
    // top of the track at position 0.
    const struct
    {
        // A screen y: 105 is on the upper arrow, 295 on the lower one, and 250 on the track below
        // the thumb.
        int y;
        unsigned code;
    } cases[] = {
        {105, Sb::LineUp},
        {295, Sb::LineDown},
        {250, Sb::PageDown},
    };
    for (const auto& c : cases)
    {
        // A new spy for each click, so messages of the click before are not counted again.
        Headless::CMessageSpy spy(window);
        Press(291, c.y);
        Release();
        EXPECT_EQ(ScrollMessages(spy), (std::vector<CScrollMessage>{{c.code, 0},
            {Sb::EndScroll, 0}})) << c.y;
    }
    CScrollInfo info;
    info.mask = Sif::Pos;
    // The last position for this range and page, which puts the thumb at the bottom. A click at y
    // 125 then hits the track above it. The mask holds only Pos, so range and page stay.
    info.pos = 80;
    SetScrollInfo(window, SbBar::Vertical, info, true);
    Headless::CMessageSpy spy(window);
    Press(291, 125);
    Release();
    EXPECT_EQ(ScrollMessages(spy), (std::vector<CScrollMessage>{{Sb::PageUp, 0},
        {Sb::EndScroll, 0}}));
}

TEST_F(CScrollBarTest, ThumbDragTracksAndEndsWithPosition)
{
    const WindowHandle window = MakeScrolled();
    Headless::CMessageSpy spy(window);
    // With the position at 0, this point is on the thumb, so the press starts a drag.
    Press(291, 125);
    Headless::MouseMove(291, 165);
    // 100 pixels below the window's bottom edge at 300: the drag goes on outside the window, but
    // its position stops at 80.
    Headless::MouseMove(291, 400);
    Release();
    const auto messages = ScrollMessages(spy);
    // One ThumbTrack for each of the two moves, then ThumbPosition and EndScroll; the press alone
    // sends nothing. The checks below index the list, so a wrong size must end the test.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].code, Sb::ThumbTrack);
    EXPECT_GT(messages[0].position, 0);
    EXPECT_LT(messages[0].position, 80);
    EXPECT_EQ(messages[1], (CScrollMessage{Sb::ThumbTrack, 80})) << "the drag stops at the end";
    EXPECT_EQ(messages[2], (CScrollMessage{Sb::ThumbPosition, 80}));
    EXPECT_EQ(messages[3], (CScrollMessage{Sb::EndScroll, 0}));
    CScrollInfo info;
    info.mask = Sif::TrackPos | Sif::Pos;
    GetScrollInfo(window, SbBar::Vertical, info);
    // The tracked position can still be read after the drag has ended.
    EXPECT_EQ(info.trackPos, 80);
    EXPECT_EQ(info.pos, 0) << "the window moves the position itself";
}

} // namespace
} // namespace Platform::Testing
