// The paint cycle: update regions painted exactly, suppressed by validation and by turning
// drawing off, painted at once by UpdateWindow, ordered after posted messages and before timers,
// clipped by the window styles, scrolled, printed, and presented with layered opacity.
#include "tests/Platform/PaintTestSupport.h"

#include "Platform/Brush.h"
#include "Platform/Gdi.h"
#include "Platform/GdiRegion.h"
#include "Platform/Headless/MessageSpy.h"
#include "Platform/MessageQueue.h"
#include "Platform/Region.h"
#include "tests/Platform/GdiTestSupport.h"
#include "tests/Support/ImageCompare.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace Platform;
using Platform::Testing::CCapture;
using Platform::Testing::CPaintTest;
using Platform::Testing::GetPaintRecords;
using Platform::Testing::SysWord;
using Platform::Testing::ToWord;
using namespace Platform::Testing::Colors;

// The right and bottom edges are outside, as in the regions: for {10, 10, 30, 20} the pixel at x =
// 29 is in and the one at x = 30 is not.
bool IsInside(const CRect& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Reduces the record to the three kinds whose order the tests compare. Background erasing and
// other messages are dropped, so they cannot disturb an exact comparison.
std::vector<MessageId> PaintIds(const Headless::CMessageSpy& spy, WindowHandle window)
{
    std::vector<MessageId> ids;
    for (const MessageId id : spy.GetIds(window))
        if (id == Msg::Paint || id == Msg::User || id == Msg::Timer)
            ids.push_back(id);
    return ids;
}

TEST_F(CPaintTest, TwoInvalidatedRectanglesArePaintedExactly)
{
    const WindowHandle window = MakePainted(kGrey, 0, kNoWindow, {0, 0, 100, 80});
    // The first paint covers the whole window in grey and empties its update region, so what is
    // invalidated afterwards is all there is to paint.
    Headless::Pump();
    // Every pixel painted from now on turns blue while the rest stays grey, which makes the
    // painted area visible in the capture.
    SetColor(window, kBlue);
    GetPaintRecords().clear();
    const CRect first{10, 10, 30, 20};
    const CRect second{50, 40, 70, 60};
    ASSERT_TRUE(InvalidateRect(window, &first, false));
    ASSERT_TRUE(InvalidateRect(window, &second, false));
    // The region must exist before the query, which fills it. Its initial empty shape does not
    // matter.
    const GdiHandle update = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(window, update, false), RegionKind::Complex);
    const GdiHandle expected = CreateRectRgn(first.left, first.top, first.right, first.bottom);
    const GdiHandle secondRegion =
        CreateRectRgn(second.left, second.top, second.right, second.bottom);
    CombineRgn(expected, expected, secondRegion, RegionOp::Or);
    EXPECT_TRUE(EqualRgn(update, expected));

    Headless::CMessageSpy spy(window);
    Headless::Pump();
    // Two invalidations add up to one region and so bring one paint message.
    EXPECT_EQ(PaintIds(spy, window), std::vector<MessageId>{Msg::Paint});
    ASSERT_EQ(GetPaintRecords().size(), 1u);
    // The paint context draws exactly inside the two rectangles.
    EXPECT_EQ(GetPaintRecords()[0].paintRect, (CRect{10, 10, 70, 60}));
    // The box around both rectangles runs from (10, 10) to (70, 60) and also covers pixels that
    // must not change. The complex kind in the next check shows that the clip is the region itself
    // and not this box.
    EXPECT_EQ(GetPaintRecords()[0].clipBox, (CRect{10, 10, 70, 60}));
    EXPECT_EQ(GetPaintRecords()[0].clipKind, RegionKind::Complex);
    EXPECT_EQ(GetUpdateRgn(window, update, false), RegionKind::Null);

    const CCapture capture(window);
    int wrong = 0;
    // Counting mismatches gives one result instead of up to 8000 failures. Blue is expected on 20
    // x 10 + 20 x 20 = 600 pixels and grey on the other 7400.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const bool isPainted = IsInside(first, x, y) || IsInside(second, x, y);
            wrong += capture.At(x, y) != ToWord(isPainted ? kBlue : kGrey) ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(capture.Get(), "platform/two-rectangles.png"));
    for (const GdiHandle h : {update, expected, secondRegion})
        DeleteObject(h);
}

TEST_F(CPaintTest, ValidationAndRedrawOffSuppressPainting)
{
    const WindowHandle window = MakePainted(kGrey, 0, kNoWindow, {0, 0, 40, 40});
    Headless::Pump();
    Headless::CMessageSpy spy(window);

    InvalidateRect(window, nullptr, true);
    // Nothing was pumped in between, so the validation takes back the whole invalidation before a
    // paint message could be made from it.
    ValidateRect(window, nullptr);
    Headless::Pump();
    EXPECT_TRUE(PaintIds(spy, window).empty());

    // A part validated leaves the rest to paint.
    GetPaintRecords().clear();
    InvalidateRect(window, nullptr, false);
    const CRect top{0, 0, 40, 10};
    ValidateRect(window, &top);
    Headless::Pump();
    ASSERT_EQ(GetPaintRecords().size(), 1u);
    // Removing the top 10 rows from the 40 x 40 window leaves a plain rectangle, so the paint
    // rectangle is exactly the rest.
    EXPECT_EQ(GetPaintRecords()[0].paintRect, (CRect{0, 10, 40, 40}));

    // Invalidations while drawing is off are dropped; turning it on paints nothing by itself.
    SendMessage(window, Msg::SetRedraw, 0, 0);
    InvalidateRect(window, nullptr, true);
    Headless::Pump();
    SendMessage(window, Msg::SetRedraw, 1, 0);
    Headless::Pump();
    // The one record is from the partial paint above. Another would mean that the invalidation
    // made while drawing was off had been kept and came back later.
    EXPECT_EQ(GetPaintRecords().size(), 1u);
    InvalidateRect(window, nullptr, true);
    Headless::Pump();
    EXPECT_EQ(GetPaintRecords().size(), 2u);
}

TEST_F(CPaintTest, PaintComesAfterPostsAndBeforeTimersUnlessUpdatedAtOnce)
{
    const WindowHandle window = MakePainted(kGrey, 0, kNoWindow, {0, 0, 20, 20});
    Headless::Pump();
    Headless::CMessageSpy spy(window);

    ASSERT_EQ(SetTimer(window, 7, 10), 7u);
    // The timer is due before the window is invalidated and the message is posted last, so the
    // expected order is the reverse of the order of causes. It can come only from the priorities
    // of the queue.
    Headless::AdvanceClock(10);
    InvalidateRect(window, nullptr, false);
    PostMessage(window, Msg::User, 0, 0);
    Headless::Pump();
    EXPECT_EQ(PaintIds(spy, window),
        (std::vector<MessageId>{Msg::User, Msg::Paint, Msg::Timer}));
    // Ends the timer, so that a later tick cannot show up in the second half.
    KillTimer(window, 7);

    spy.Clear();
    PostMessage(window, Msg::User, 0, 0);
    InvalidateRect(window, nullptr, false);
    // The paint is sent straight to the window and overtakes the message posted before it, which
    // stays in the queue. It also empties the update region, so the pump below adds that message
    // and no second paint.
    ASSERT_TRUE(UpdateWindow(window));
    EXPECT_EQ(PaintIds(spy, window), std::vector<MessageId>{Msg::Paint});
    Headless::Pump();
    EXPECT_EQ(PaintIds(spy, window), (std::vector<MessageId>{Msg::Paint, Msg::User}));
    // Nothing to paint: UpdateWindow sends nothing.
    spy.Clear();
    UpdateWindow(window);
    EXPECT_TRUE(PaintIds(spy, window).empty());
}

TEST_F(CPaintTest, SiblingsAndChildrenClipAsTheirStylesSay)
{
    // Parent grey; the top child red over (10, 10, 60, 60); the lower child green over
    // (40, 40, 90, 90). Repainting only the parent, then only the lower child, shows at the
    // overlap (50, 50) and inside the top child (20, 20) what the styles let through.
    const struct
    {
        const char* name;
        bool parentClipsChildren;
        bool lowerClipsSiblings;
        ColorRef topAfterParent;
        ColorRef overlapAfterLower;
    } kCases[] = {
        {"no clipping", false, false, kGrey, kGreen},
        {"parent clips children", true, false, kRed, kGreen},
        {"lower child clips siblings", false, true, kGrey, kRed},
        {"both", true, true, kRed, kRed},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh state. The framework also calls this pair around the whole
        // test, so SetUp and TearDown must each bear running twice in a row.
        SetUp();
        const WindowHandle parent = MakePainted(kGrey,
            c.parentClipsChildren ? Style::ClipChildren : 0, kNoWindow, {0, 0, 100, 100});
        // New children go below their siblings: the top one is made first.
        const WindowHandle top = MakePainted(kRed, Style::Child, parent, {10, 10, 60, 60});
        const WindowHandle lower = MakePainted(kGreen,
            Style::Child | (c.lowerClipsSiblings ? Style::ClipSiblings : 0), parent,
            {40, 40, 90, 90});
        // The expected colours depend on this order, so it is checked first: the query returns the
        // topmost child.
        ASSERT_EQ(GetWindow(parent, Gw::Child), top);
        Headless::Pump();
        {
            const CCapture capture(parent);
            EXPECT_EQ(capture.At(20, 20), ToWord(kRed));
            EXPECT_EQ(capture.At(85, 85), ToWord(kGreen));
            EXPECT_EQ(capture.At(5, 95), ToWord(kGrey));
        }
        // The children are left out of the invalidation, so they do not paint again afterwards. If
        // the parent draws over them, its grey remains to be seen at (20, 20).
        RedrawWindow(parent, nullptr, kNoGdiObject, Rdw::Invalidate | Rdw::NoChildren);
        Headless::Pump();
        const CCapture afterParent(parent);
        EXPECT_EQ(afterParent.At(20, 20), ToWord(c.topAfterParent));
        // Repaint everything, then the lower child alone.
        RedrawWindow(parent, nullptr, kNoGdiObject, Rdw::Invalidate | Rdw::AllChildren);
        Headless::Pump();
        InvalidateRect(lower, nullptr, false);
        Headless::Pump();
        const CCapture afterLower(parent);
        EXPECT_EQ(afterLower.At(50, 50), ToWord(c.overlapAfterLower));
        // The point (85, 85) lies in the lower child outside the overlap. Green there shows that
        // clipping by siblings takes away the overlap and nothing more.
        EXPECT_EQ(afterLower.At(85, 85), ToWord(kGreen));
        TearDown();
    }
}

TEST_F(CPaintTest, HidingAChildUncoversItsParent)
{
    const WindowHandle parent = MakePainted(kGrey, 0, kNoWindow, {0, 0, 50, 50});
    const WindowHandle child = MakePainted(kRed, Style::Child, parent, {10, 10, 30, 30});
    Headless::Pump();
    EXPECT_EQ(CCapture(parent).At(15, 15), ToWord(kRed));
    // The child leaves its old pixels behind, so hiding it must invalidate the parent beneath, and
    // the next pump repaints that part.
    ShowWindow(child, Show::Hide);
    Headless::Pump();
    EXPECT_EQ(CCapture(parent).At(15, 15), ToWord(kGrey));
    // Moving it shows it at its new place and uncovers the old one.
    ShowWindow(child, Show::Show);
    // Position and size, not edges: the child now covers (30, 30) to (50, 50), which does not
    // touch its old place at (10, 10) to (30, 30).
    MoveWindow(child, 30, 30, 20, 20);
    Headless::Pump();
    const CCapture capture(parent);
    EXPECT_EQ(capture.At(15, 15), ToWord(kGrey));
    EXPECT_EQ(capture.At(35, 35), ToWord(kRed));
}

TEST_F(CPaintTest, ScrollWindowKeepsMovedPixelsAndInvalidatesTheRest)
{
    // Without a frame, and with a border line that must stay where it is.
    for (const std::uint32_t style : {0u, Style::Border})
    {
        SCOPED_TRACE(style);
        SetUp();
        const int frame = style != 0 ? 1 : 0;
        const WindowHandle window = MakePainted(kWhite, style, kNoWindow, {0, 0, 100, 50});
        const WindowHandle child = MakePainted(kGreen, Style::Child, window, {60, 10, 70, 20});
        Headless::Pump();
        // A red stripe drawn outside the paint cycle; the paint cycle now paints blue.
        const DcHandle dc = GetDC(window);
        const GdiHandle red = CreateSolidBrush(kRed);
        // The window's own painting knows nothing of this stripe. Red found later must therefore
        // have been copied by the scroll, as a repaint would give blue.
        FillRect(dc, {20, 0, 30, 50}, static_cast<std::uintptr_t>(red));
        DeleteObject(red);
        ReleaseDC(window, dc);
        SetColor(window, kBlue);

        // Without rectangles the whole client area scrolls, here 10 pixels to the right, and the
        // child windows move along.
        ASSERT_TRUE(ScrollWindow(window, 10, 0, nullptr, nullptr));
        CRect update;
        ASSERT_TRUE(GetUpdateRect(window, &update, false));
        // Just the uncovered strip on the left is invalid. With a border the client area is one
        // line shorter at the top and bottom, so its height is 50 - 2 = 48.
        EXPECT_EQ(update, (CRect{0, 0, 10, 50 - 2 * frame}));
        CRect childRect;
        GetWindowRect(child, childRect);
        // Window rectangles are in screen coordinates, so the border shifts the child by one more
        // pixel on each axis.
        EXPECT_EQ(childRect, OffsetRect({70, 10, 80, 20}, frame, frame));
        Headless::Pump();
        const CCapture capture(window);
        EXPECT_EQ(capture.At(5, 25), ToWord(kBlue));  // uncovered, repainted
        EXPECT_EQ(capture.At(15, 25), ToWord(kWhite));  // moved white
        EXPECT_EQ(capture.At(29, 25), ToWord(kWhite));
        EXPECT_EQ(capture.At(30, 25), ToWord(kRed));  // the stripe, moved
        EXPECT_EQ(capture.At(39, 25), ToWord(kRed));
        EXPECT_EQ(capture.At(40, 25), ToWord(kWhite));
        EXPECT_EQ(capture.At(75, 15), ToWord(kGreen));  // the child's pixels moved with it
        // This capture includes the frame. With a border, column 0 is the border line, which the
        // scroll must not have moved or painted over. Without one, it is the first uncovered
        // column.
        const CCapture whole(window, true);
        EXPECT_EQ(
            whole.At(0, 25), frame != 0 ? SysWord(SysColor::WindowFrame) : ToWord(kBlue));
        TearDown();
    }
}

TEST_F(CPaintTest, EraseBackgroundFillsWithTheClassBackground)
{
    const WindowHandle window = MakePainted(kGrey, 0, kNoWindow, {0, 0, 30, 30});
    Headless::Pump();
    Headless::CMessageSpy spy(window);
    InvalidateRect(window, nullptr, true);
    CPaintStruct paint;
    const DcHandle dc = BeginPaint(window, paint);
    // The class background has already done the erasing inside BeginPaint, so nothing is left for
    // the caller to erase.
    EXPECT_FALSE(paint.isEraseNeeded);
    EXPECT_EQ(spy.GetIds(window), std::vector<MessageId>{Msg::EraseBackground});
    // The erase message brings the same drawing context that BeginPaint returns, so the background
    // is clipped to the same update region.
    EXPECT_EQ(static_cast<DcHandle>(spy.GetMessages()[0].wParam), dc);
    EndPaint(window, paint);
    // The window's own painting would be grey. It did not run here, because the test calls
    // BeginPaint itself, so white can come only from the erase.
    EXPECT_EQ(CCapture(window).At(15, 15), ToWord(kWhite));
    // Without erasing, nothing is sent.
    InvalidateRect(window, nullptr, false);
    spy.Clear();
    BeginPaint(window, paint);
    EndPaint(window, paint);
    EXPECT_TRUE(spy.GetIds(window).empty());
}

// The two larger children overlap from (24, 16) to (40, 30). Both clip their siblings, so the red
// one, made first and on top, keeps the overlap on screen, and the print has to reproduce that
// stacking.
TEST_F(CPaintTest, PrintOfAWindowWithChildrenEqualsItsCapture)
{
    const WindowHandle window = MakePainted(kGrey, 0, kNoWindow, {0, 0, 64, 48});
    MakePainted(kRed, Style::Child | Style::ClipSiblings, window, {8, 8, 40, 30});
    const WindowHandle lower =
        MakePainted(kGreen, Style::Child | Style::ClipSiblings, window, {24, 16, 60, 44});
    MakePainted(kBlue, Style::Child, lower, {20, 16, 30, 26});
    Headless::Pump();
    const auto dib = Platform::Testing::MakeDib(64, 48, 32, true);
    const Platform::Testing::CMemoryDc memory(dib.handle);
    SendMessage(window, Msg::Print, static_cast<WParam>(memory.Get()),
        Prf::CheckVisible | Prf::NonClient | Prf::Client | Prf::EraseBackground | Prf::Children);
    const CCapture capture(window);
    int wrong = 0;
    // The bitmap has 4 bytes to a pixel and rows of 64 pixels without padding, top row first. The
    // pixel (48, 36) is at 4 * (64 * 36 + 48) = 9408.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            wrong += Platform::Testing::ReadWord(dib.bits + 4 * (64 * y + x)) != capture.At(x, y);
    EXPECT_EQ(wrong, 0);
    // The innermost child is offset by its parent: 24 + 20 = 44 and 16 + 16 = 32, so it covers
    // (44, 32) to (54, 42). This and the next check make sure that two equally empty pictures
    // cannot pass.
    EXPECT_EQ(capture.At(48, 36), ToWord(kBlue));
    EXPECT_EQ(capture.At(30, 22), ToWord(kRed));
    EXPECT_TRUE(Corvex::Testing::MatchesReference(capture.Get(), "platform/printed-children.png"));
}

TEST_F(CPaintTest, LayeredAlphaHalvesAWhiteWindowOverBlack)
{
    const WindowHandle window =
        MakePainted(kWhite, 0, kNoWindow, {0, 0, 16, 16}, ExStyle::Layered);
    ASSERT_TRUE(SetLayeredWindowAttributes(window, 0, 127, Lwa::Alpha));
    Headless::Pump();
    // White at opacity 127 over black gives 255 * 127 / 255 = 127, which is 0x7F in each colour.
    // The captured pixel itself is opaque.
    EXPECT_EQ(CCapture(window).At(8, 8), 0xFF7F7F7Fu);
    std::uint8_t alpha = 0;
    unsigned flags = 0;
    // The colour key is not asked for, so its pointer may be null.
    ASSERT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 127);
    EXPECT_EQ(flags, Lwa::Alpha);
    const WindowHandle plain = MakePainted(kWhite, 0, kNoWindow, {0, 0, 16, 16});
    // Without the layered style both calls must fail, and the failed attempt must leave the window
    // fully opaque, as the last check shows.
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 127, Lwa::Alpha));
    EXPECT_FALSE(GetLayeredWindowAttributes(plain, nullptr, &alpha, nullptr));
    Headless::Pump();
    EXPECT_EQ(CCapture(plain).At(8, 8), 0xFFFFFFFFu);
}

} // namespace
