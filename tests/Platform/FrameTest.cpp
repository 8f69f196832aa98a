// The flat window frame: client areas inset by the frame the styles ask for, children placed in
// their parent's client area, the frame drawn by the default procedure with the title, redrawn
// where a redraw reaches over it, printed, captured with the window or left out, and erasing at
// once when the update region is read with erase.
#include "tests/Platform/PaintTestSupport.h"

#include "Platform/Brush.h"
#include "Platform/GdiRegion.h"
#include "Platform/Headless/MessageSpy.h"
#include "Platform/MessageQueue.h"
#include "tests/Platform/GdiTestSupport.h"
#include "tests/Support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using namespace Platform;
using Platform::Testing::CCapture;
using Platform::Testing::CPaintTest;
using Platform::Testing::SysWord;
using Platform::Testing::ToWord;
using namespace Platform::Testing::Colors;

// Counts over the spy's whole list for the window, so a test that checks a second step clears the
// spy or makes a new one first.
int CountIds(const Headless::CMessageSpy& spy, WindowHandle window, MessageId id)
{
    const std::vector<MessageId> ids = spy.GetIds(window);
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

// The lParam of the last message of that id to the window.
LParam LastParam(const Headless::CMessageSpy& spy, WindowHandle window, MessageId id)
{
    // -1 stands for "no such message". The sizes and places expected in these tests are small and
    // not negative, so a missing message fails the comparison.
    LParam found = -1;
    // There is no early exit: a later match overwrites an earlier one. A window that is created
    // and then resized gets two Size messages, and the second one counts.
    for (const Headless::CSpiedMessage& message : spy.GetMessages())
        if (message.window == window && message.id == id)
            found = message.lParam;
    return found;
}

// Whether every pixel of the client capture equals the whole capture's pixel at the client's
// place in the window.
bool ClientMatchesWhole(WindowHandle window)
{
    // An empty client area runs neither loop and counts as a match.
    CRect windowRect;
    CRect client;
    CPoint origin;
    GetWindowRect(window, windowRect);
    GetClientRect(window, client);
    // The origin starts as (0, 0), the client's own corner, and becomes its screen position. Less
    // the window's corner it gives the offset between the captures: a client at screen (54, 66) in
    // a window at (50, 40) is found at (4, 26) in the whole capture.
    ClientToScreen(window, origin);
    const CCapture whole(window, true);
    const CCapture inner(window);
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (inner.At(x, y) !=
                whole.At(x + origin.x - windowRect.left, y + origin.y - windowRect.top))
                return false;
    return true;
}

// Each row is checked three ways: by the rectangles read back, by a point converted to the screen
// and back, and by the Size and Move messages. A resize then shows that the client area follows
// the new size with the same frame.
TEST_F(CPaintTest, TheClientAreaIsInsetByTheFrameItsStylesAskFor)
{
    struct CCase
    {
        std::uint32_t style;
        std::uint32_t exStyle;
        int width;
        int height;
        // Frame widths: left, top, right, bottom.
        int left;
        int top;
        int right;
        int bottom;
    };
    // The widths of combined styles add up. A border with a client edge is 1 + 2 = 3 on each side,
    // and a caption's top of 23 with a client edge gives 25.
    const CCase cases[] = {
        {0, 0, 200, 100, 0, 0, 0, 0},
        {Style::Popup, 0, 200, 100, 0, 0, 0, 0},
        {Style::Border, 0, 200, 100, 1, 1, 1, 1},
        {Style::Caption, 0, 200, 100, 1, 23, 1, 1},
        {Style::DialogFrame, 0, 200, 100, 3, 3, 3, 3},
        {Style::ThickFrame, 0, 200, 100, 4, 4, 4, 4},
        {Style::OverlappedWindow, 0, 200, 100, 4, 26, 4, 4},
        {0, ExStyle::ClientEdge, 200, 100, 2, 2, 2, 2},
        {Style::Popup | Style::Border, ExStyle::ClientEdge, 200, 100, 3, 3, 3, 3},
        {Style::Child, 0, 200, 100, 0, 0, 0, 0},
        {Style::Child | Style::Border, 0, 200, 100, 1, 1, 1, 1},
        {Style::Child | Style::Caption, ExStyle::ClientEdge, 200, 100, 3, 25, 3, 3},
        // Smaller than its frame: the client area is empty, never turned inside out.
        {Style::OverlappedWindow, 0, 6, 20, 4, 26, 4, 4},
    };
    // Sits at the screen's origin without a frame, so a child placed at (10, 20) has the same
    // screen position as a top-level window placed there. One set of expected values serves both
    // kinds.
    const WindowHandle parent = MakePainted(kGrey, 0, kNoWindow, {0, 0, 400, 300});
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << c.exStyle << std::dec
            << " " << c.width << "x" << c.height);
        // Made before the window, because the Size and Move messages read below are sent while it
        // is being created.
        const Headless::CMessageSpy spy;
        const bool isChild = (c.style & Style::Child) != 0;
        const WindowHandle window = CreateWindowEx(c.exStyle, Testing::kPaintClass, "", c.style,
            10, 20, c.width, c.height, isChild ? parent : kNoWindow, 0, GetThisModule(), nullptr);
        ASSERT_NE(window, kNoWindow);
        // The last row shows both limits. Its client size is 6 - 8 and 20 - 30, each held at 0.
        // Its client corner is min(4, 6) = 4 and min(26, 20) = 20, so the corner never leaves the
        // window.
        const int clientWidth = std::max(c.width - c.left - c.right, 0);
        const int clientHeight = std::max(c.height - c.top - c.bottom, 0);
        const int clientLeft = std::min(c.left, c.width);
        const int clientTop = std::min(c.top, c.height);
        CRect rect;
        ASSERT_TRUE(GetWindowRect(window, rect));
        EXPECT_EQ(rect, (CRect{10, 20, 10 + c.width, 20 + c.height}));
        ASSERT_TRUE(GetClientRect(window, rect));
        EXPECT_EQ(rect, (CRect{0, 0, clientWidth, clientHeight}));
        CPoint point{3, 4};
        ASSERT_TRUE(ClientToScreen(window, point));
        // 13 and 24 are the window's place plus the point, 10 + 3 and 20 + 4. The frame's offset
        // comes on top.
        EXPECT_EQ(point.x, 13 + clientLeft);
        EXPECT_EQ(point.y, 24 + clientTop);
        ASSERT_TRUE(ScreenToClient(window, point));
        EXPECT_EQ(point.x, 3);
        EXPECT_EQ(point.y, 4);
        // The placement messages carry the client area's size and place.
        EXPECT_EQ(LastParam(spy, window, Msg::Size), MakeLParam(clientWidth, clientHeight));
        EXPECT_EQ(LastParam(spy, window, Msg::Move), MakeLParam(10 + clientLeft, 20 + clientTop));
        // NoMove makes the two zeros meaningless, so only the size changes. The 6 by 20 window
        // becomes 16 by 25: its client width grows to 8, while its height stays 0 because 25 is
        // still less than the frame's 30.
        SetWindowPos(
            window, kPlaceTop, 0, 0, c.width + 10, c.height + 5, Swp::NoMove | Swp::NoZOrder);
        EXPECT_EQ(LastParam(spy, window, Msg::Size),
            MakeLParam(std::max(c.width + 10 - c.left - c.right, 0),
                std::max(c.height + 5 - c.top - c.bottom, 0)));
        DestroyWindow(window);
    }
}

// Nests three windows, the outer two framed, so that each level's frame has to be added once when
// a position is worked out.
TEST_F(CPaintTest, ChildrenSitInTheClientAreaOfAFramedParent)
{
    const WindowHandle parent =
        MakePainted(kGrey, Style::OverlappedWindow, kNoWindow, {50, 40, 350, 240});
    const WindowHandle child =
        MakePainted(kRed, Style::Child | Style::Border, parent, {5, 6, 45, 36});
    const WindowHandle grandchild = MakePainted(kBlue, Style::Child, child, {2, 3, 12, 13});
    Headless::Pump();
    CRect rect;
    ASSERT_TRUE(GetWindowRect(child, rect));
    // The parent's client area starts at (50 + 4, 40 + 26) = (54, 66). The child's (5, 6) counts
    // from there, which gives (59, 72), and its size stays 40 by 30.
    EXPECT_EQ(rect, (CRect{59, 72, 99, 102}));
    CPoint point;
    ASSERT_TRUE(ClientToScreen(grandchild, point));
    // Parent's place, its frame, the child's place, the child's border, the grandchild's place: 62
    // across, and 76 down in the next line.
    EXPECT_EQ(point.x, 50 + 4 + 5 + 1 + 2);
    EXPECT_EQ(point.y, 40 + 26 + 6 + 1 + 3);
    // Whole-window coordinates of the parent: its client area starts at (4, 26).
    const CCapture whole(parent, true);
    // The child's border starts at (4 + 5, 26 + 6) = (9, 32), its client area at (10, 33) and the
    // grandchild at (12, 36). The grandchild is 10 by 10, so (21, 45) is its last pixel and (22,
    // 46) is the child's again.
    EXPECT_EQ(whole.At(9, 32), SysWord(SysColor::WindowFrame));
    EXPECT_EQ(whole.At(10, 33), ToWord(kRed));
    EXPECT_EQ(whole.At(12, 36), ToWord(kBlue));
    EXPECT_EQ(whole.At(21, 45), ToWord(kBlue));
    EXPECT_EQ(whole.At(22, 46), ToWord(kRed));
    EXPECT_EQ(whole.At(4, 26), ToWord(kGrey));
    EXPECT_TRUE(ClientMatchesWhole(parent));
    EXPECT_TRUE(ClientMatchesWhole(child));
    EXPECT_EQ(CCapture(grandchild).At(0, 0), ToWord(kBlue));
}

TEST_F(CPaintTest, TheDefaultProcedureDrawsTheFrameWithTheTitle)
{
    // Made before the window so that the count below covers creation and showing together: the
    // frame is to be drawn once, not once for each.
    Headless::CMessageSpy spy;
    const WindowHandle window = CreateWindowEx(0, Testing::kPaintClass, "Corvex mixer",
        Style::OverlappedWindow, 0, 0, 160, 90, kNoWindow, 0, GetThisModule(), nullptr);
    SetColor(window, kGrey);
    ShowWindow(window, Show::Show);
    Headless::Pump();
    EXPECT_EQ(CountIds(spy, window, Msg::NcPaint), 1);
    const CCapture whole(window, true);
    ASSERT_EQ(cairo_image_surface_get_width(whole.Get()), 160);
    ASSERT_EQ(cairo_image_surface_get_height(whole.Get()), 90);
    // Probes go from the outside in: the outermost ring at (0, 0) and (159, 89), then the border
    // inside it at 2 pixels from the left and right edges.
    EXPECT_EQ(whole.At(0, 0), SysWord(SysColor::WindowFrame));
    EXPECT_EQ(whole.At(159, 89), SysWord(SysColor::WindowFrame));
    EXPECT_EQ(whole.At(2, 60), SysWord(SysColor::ActiveBorder));
    EXPECT_EQ(whole.At(157, 60), SysWord(SysColor::ActiveBorder));
    EXPECT_EQ(whole.At(130, 10), SysWord(SysColor::ActiveCaption));
    // The close box at the caption's right end: raised, a face, a cross.
    EXPECT_EQ(whole.At(137, 7), SysWord(SysColor::ButtonHighlight));
    EXPECT_EQ(whole.At(152, 22), SysWord(SysColor::DarkShadow3D));
    EXPECT_EQ(whole.At(139, 20), SysWord(SysColor::ButtonFace));
    EXPECT_EQ(whole.At(145, 15), SysWord(SysColor::ButtonText));
    // First and last client pixels: the client area runs from (4, 26) up to, but not including,
    // (160 - 4, 90 - 4) = (156, 86).
    EXPECT_EQ(whole.At(4, 26), ToWord(kGrey));
    EXPECT_EQ(whole.At(155, 85), ToWord(kGrey));
    EXPECT_TRUE(ClientMatchesWhole(window));
    EXPECT_EQ(cairo_image_surface_get_width(CCapture(window).Get()), 152);
    // The comparison with the stored picture covers what the single probes pass over, the title's
    // text among it.
    EXPECT_TRUE(Corvex::Testing::MatchesReference(whole.Get(), "platform/framed-window.png"));

    // A new title draws the caption again, and only the caption.
    spy.Clear();
    ASSERT_TRUE(SetWindowText(window, "Peers"));
    Headless::Pump();
    EXPECT_EQ(CountIds(spy, window, Msg::NcPaint), 1);
    EXPECT_EQ(CountIds(spy, window, Msg::EraseBackground), 0);
    const CCapture renamed(window, true);
    // Rows 4 to 25 and columns 4 to 155 are the band inside the border and above the client area.
    // One differing pixel is enough, so the check does not depend on the shapes of the letters.
    bool isCaptionChanged = false;
    for (int y = 4; y < 26; ++y)
        for (int x = 4; x < 156; ++x)
            isCaptionChanged = isCaptionChanged || renamed.At(x, y) != whole.At(x, y);
    EXPECT_TRUE(isCaptionChanged);
}

TEST_F(CPaintTest, TheClientEdgeIsSunken)
{
    // Two one-pixel rings: shadow then dark shadow on the top and left, highlight then light on
    // the bottom and right, the corners between them to the bottom-right colours.
    const WindowHandle window =
        MakePainted(kGrey, Style::Popup, kNoWindow, {0, 0, 40, 30}, ExStyle::ClientEdge);
    Headless::Pump();
    const CCapture whole(window, true);
    // In a 40 by 30 window the outer ring ends at column 39 and row 29, the inner ring at 38 and
    // 28. That leaves the client area from (2, 2) to (37, 27), whose two corners are checked after
    // the table.
    const struct
    {
        int x;
        int y;
        int color;
    } kPixels[] = {
        {0, 0, SysColor::ButtonShadow},
        {20, 0, SysColor::ButtonShadow},
        {0, 15, SysColor::ButtonShadow},
        {1, 1, SysColor::DarkShadow3D},
        {20, 1, SysColor::DarkShadow3D},
        {1, 15, SysColor::DarkShadow3D},
        {39, 29, SysColor::ButtonHighlight},
        {20, 29, SysColor::ButtonHighlight},
        {39, 15, SysColor::ButtonHighlight},
        {39, 0, SysColor::ButtonHighlight},
        {0, 29, SysColor::ButtonHighlight},
        {38, 28, SysColor::Light3D},
        {20, 28, SysColor::Light3D},
        {38, 15, SysColor::Light3D},
        {38, 1, SysColor::Light3D},
        {1, 28, SysColor::Light3D},
    };
    for (const auto& pixel : kPixels)
        EXPECT_EQ(whole.At(pixel.x, pixel.y), SysWord(pixel.color))
            << pixel.x << "," << pixel.y;
    EXPECT_EQ(whole.At(2, 2), ToWord(kGrey));
    EXPECT_EQ(whole.At(37, 27), ToWord(kGrey));
}

TEST_F(CPaintTest, ANewFrameMovesTheClientAreaAndIsDrawn)
{
    const WindowHandle window = MakePainted(kGrey, Style::Popup, kNoWindow, {0, 0, 80, 60});
    Headless::Pump();
    // Made after the first pump, so the frame drawn for the new window is not counted.
    Headless::CMessageSpy spy;
    SetWindowLongPtr(window, Gwlp::Style, GetWindowLongPtr(window, Gwlp::Style) | Style::Caption);
    // Writing the style alone is not enough; FrameChanged is what makes the window work out its
    // client area again. The other flags keep place, size and order, so the zeros are ignored.
    ASSERT_TRUE(SetWindowPos(window, kPlaceTop, 0, 0, 0, 0,
        Swp::NoMove | Swp::NoSize | Swp::NoZOrder | Swp::FrameChanged));
    // 80 - 1 - 1 = 78 wide and 60 - 23 - 1 = 36 high: the window keeps its size and the caption
    // takes its room from the client area.
    EXPECT_EQ(LastParam(spy, window, Msg::Size), MakeLParam(78, 36));
    Headless::Pump();
    EXPECT_EQ(CountIds(spy, window, Msg::NcPaint), 1);
    const CCapture whole(window, true);
    EXPECT_EQ(whole.At(0, 0), SysWord(SysColor::WindowFrame));
    EXPECT_EQ(whole.At(40, 10), SysWord(SysColor::ActiveCaption));
    EXPECT_EQ(whole.At(1, 24), ToWord(kGrey));
    EXPECT_TRUE(ClientMatchesWhole(window));
}

// Each case spoils a frame pixel, asks for a redraw and looks at what came back, both in the
// messages and in the pixels.
TEST_F(CPaintTest, RedrawWithTheFrameFlagDrawsTheFrameWhereItReaches)
{
    struct CCase
    {
        const char* name;
        bool hasRect;
        // In client coordinates, so the frame lies at negative values: (-4, -26) is the window's
        // own corner. The caption cases cover window rows 0 to 5 over the full width of 120.
        CRect rect;
        unsigned flags;
        bool isFrameDrawn;
        bool isClientInvalid;
        bool isChildFrameDrawn;
    };
    // NoChildren keeps these requests away from the child, whose frame must then stay spoiled even
    // where the window's own is drawn.
    constexpr unsigned kPlain = Rdw::Invalidate | Rdw::Erase | Rdw::NoChildren;
    constexpr unsigned kAsked = kPlain | Rdw::Frame;
    constexpr unsigned kAll = Rdw::Invalidate | Rdw::Erase | Rdw::AllChildren;
    const CCase cases[] = {
        {"over the caption", true, {-4, -26, 116, -20}, kAsked, true, false, false},
        {"over the caption without the flag", true, {-4, -26, 116, -20}, kPlain, false, false,
            false},
        {"inside the client area", true, {20, 20, 30, 30}, kAsked, false, true, false},
        {"across the left edge", true, {-2, 40, 3, 45}, kAsked, true, true, false},
        {"the whole window with children", false, {}, kAll | Rdw::Frame, true, true, true},
        {"the client area with children", false, {}, kAll, false, true, false},
    };
    const WindowHandle window =
        MakePainted(kGrey, Style::OverlappedWindow, kNoWindow, {0, 0, 120, 90});
    const WindowHandle child =
        MakePainted(kRed, Style::Child | Style::Border, window, {60, 30, 90, 50});
    Headless::Pump();
    const GdiHandle black = CreateSolidBrush(kBlack);
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Spoil the frames, then see which come back.
        for (const WindowHandle each : {window, child})
        {
            // A window DC counts from the window's corner, not the client's, so (0, 0) is a frame
            // pixel in both windows. Spoiling it anew for each case keeps the cases independent of
            // one another.
            const DcHandle dc = GetWindowDC(each);
            ASSERT_TRUE(FillRect(dc, {0, 0, 1, 1}, static_cast<std::uintptr_t>(black)));
            ReleaseDC(each, dc);
        }
        // Starts after the spoiling and before the redraw, so the counts belong to this case
        // alone.
        const Headless::CMessageSpy spy;
        ASSERT_TRUE(RedrawWindow(window, c.hasRect ? &c.rect : nullptr, kNoGdiObject, c.flags));
        CRect update;
        // Read before the pump, which paints and so empties the update region. Passing false
        // leaves the erasing to that paint. A frame waiting to be drawn does not count here: over
        // the caption the answer is false.
        EXPECT_EQ(GetUpdateRect(window, &update, false), c.isClientInvalid);
        Headless::Pump();
        EXPECT_EQ(CountIds(spy, window, Msg::NcPaint), c.isFrameDrawn ? 1 : 0);
        // A frame alone also brings a paint message, although no part of the client area is
        // invalid.
        EXPECT_EQ(CountIds(spy, window, Msg::Paint), c.isFrameDrawn || c.isClientInvalid ? 1 : 0);
        EXPECT_EQ(CountIds(spy, child, Msg::NcPaint), c.isChildFrameDrawn ? 1 : 0);
        const CCapture whole(window, true);
        EXPECT_EQ(whole.At(0, 0) == SysWord(SysColor::WindowFrame), c.isFrameDrawn);
        EXPECT_EQ(whole.At(0, 0) == ToWord(kBlack), !c.isFrameDrawn);
        // Without its frame drawn, the child's corner shows what was left there (the parent
        // paints over children it does not clip).
        EXPECT_EQ(whole.At(64, 56) == SysWord(SysColor::WindowFrame), c.isChildFrameDrawn);
    }
    DeleteObject(black);
}

// Prints the same window twice, with and without its frame, and compares each pixel with a capture
// of the window.
TEST_F(CPaintTest, PrintDrawsTheFrameOnlyWhenAskedAndTheClientAtItsPlace)
{
    const WindowHandle window =
        MakePainted(kGrey, Style::OverlappedWindow, kNoWindow, {0, 0, 100, 80});
    MakePainted(kRed, Style::Child | Style::Border, window, {5, 5, 35, 25});
    Headless::Pump();
    const CCapture whole(window, true);
    constexpr unsigned kClientFlags =
        Prf::CheckVisible | Prf::Client | Prf::EraseBackground | Prf::Children;
    for (const unsigned flags : {kClientFlags | Prf::NonClient, kClientFlags})
    {
        SCOPED_TRACE(flags);
        // Top-down with 4 bytes to a pixel, so row y starts at byte 400 * y. The memory context
        // below deletes the bitmap when it goes.
        const auto dib = Platform::Testing::MakeDib(100, 80, 32, true);
        const Platform::Testing::CMemoryDc memory(dib.handle);
        const GdiHandle blue = CreateSolidBrush(kBlue);
        // Blue marks what printing leaves alone. Without the frame flag the window's border and
        // caption must still be blue afterwards.
        FillRect(memory.Get(), {0, 0, 100, 80}, static_cast<std::uintptr_t>(blue));
        DeleteObject(blue);
        SendMessage(window, Msg::Print, static_cast<WParam>(memory.Get()), flags);
        const bool hasFrame = (flags & Prf::NonClient) != 0;
        int wrong = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
            {
                // The client area in window coordinates: 4 to 100 - 4 across and 26 to 80 - 4
                // down.
                const bool isClient = x >= 4 && x < 96 && y >= 26 && y < 76;
                // The child's one-pixel border: its window from (4 + 5, 26 + 5) = (9, 31) to (39,
                // 51), less its client area one pixel further in.
                const bool isChildFrame = x >= 9 && x < 39 && y >= 31 && y < 51 &&
                    !(x >= 10 && x < 38 && y >= 32 && y < 50);
                std::uint32_t expected = hasFrame ? whole.At(x, y) : ToWord(kBlue);
                // Without the flag the child's border is left out as well, and the parent's grey
                // shows in its place. The child's inside is still printed.
                if (!hasFrame && isClient)
                    expected = isChildFrame ? ToWord(kGrey) : whole.At(x, y);
                // The fourth byte of a 32-bit section's pixel is unused: colours only.
                const std::uint32_t printed = Platform::Testing::ReadWord(dib.bits + 4 * (100 * y + x));
                // Counting the mismatches gives one failure with a total in place of up to 8000
                // separate ones.
                wrong += (printed & 0xFFFFFFu) != (expected & 0xFFFFFFu);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Erasing gives white and painting gives grey, so a pixel's colour tells which of the two came
// last.
TEST_F(CPaintTest, ReadingTheUpdateRegionWithEraseErasesAtOnceInsideIt)
{
    const WindowHandle window = MakePainted(kGrey, Style::Border, kNoWindow, {0, 0, 60, 50});
    Headless::Pump();
    const CRect invalid{10, 10, 20, 20};
    // Only marks the rectangle and notes that it wants erasing; nothing is drawn yet.
    ASSERT_TRUE(InvalidateRect(window, &invalid, true));
    const Headless::CMessageSpy spy;
    const GdiHandle region = CreateRectRgn(0, 0, 0, 0);
    CRect box;

    // Without erase the region is only reported: no message is sent and the pixel stays grey.
    EXPECT_EQ(GetUpdateRgn(window, region, false), RegionKind::Simple);
    EXPECT_EQ(CountIds(spy, window, Msg::EraseBackground), 0);
    EXPECT_EQ(CCapture(window).At(15, 15), ToWord(kGrey));

    EXPECT_EQ(GetUpdateRgn(window, region, true), RegionKind::Simple);
    EXPECT_EQ(CountIds(spy, window, Msg::EraseBackground), 1);
    GetRgnBox(region, box);
    EXPECT_EQ(box, invalid);
    const CCapture erased(window);
    // Right and bottom edges are exclusive: (10, 10) belongs to the region, (20, 20) does not, and
    // neither does column 9.
    EXPECT_EQ(erased.At(15, 15), ToWord(kWhite));
    EXPECT_EQ(erased.At(10, 10), ToWord(kWhite));
    EXPECT_EQ(erased.At(20, 20), ToWord(kGrey));
    EXPECT_EQ(erased.At(9, 15), ToWord(kGrey));
    EXPECT_EQ(CCapture(window, true).At(0, 0), SysWord(SysColor::WindowFrame));

    // The paint that follows has nothing left to erase.
    Headless::Pump();
    // Still 1, counted from the read above: that read used up the request to erase, and the update
    // region itself stayed for the paint.
    EXPECT_EQ(CountIds(spy, window, Msg::EraseBackground), 1);
    EXPECT_EQ(CountIds(spy, window, Msg::Paint), 1);
    EXPECT_EQ(CCapture(window).At(15, 15), ToWord(kGrey));
    EXPECT_FALSE(GetUpdateRect(window, &box, true));
    DeleteObject(region);
}

} // namespace
