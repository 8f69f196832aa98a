// Window scroll bars: their values under the desktop lock, their parts in window coordinates,
// their drawing with the frame, and the drag of a press over them.
#include "Platform/ScrollBar.h"

#include "Platform/Brush.h"
#include "Platform/Desktop.h"
#include "Platform/Drawing.h"
#include "Platform/Frame.h"
#include "Platform/GdiFlags.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Paint.h"
#include "Platform/ScrollBarParts.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <mutex>

namespace Platform
{

namespace
{

// The thumb's least length along the bar, so that a small page in a long range still leaves
// something to grab. A track shorter than this caps it.
constexpr int kMinThumbPixels = 8;

// Listed in order along the bar; the numeric values index kCodes in TrackScrollBar, so the two
// must change together.
enum class EPart
{
    None,
    LineUp,
    PageUp,
    Thumb,
    PageDown,
    LineDown,
};

// A bar laid out along its own axis: where its track runs and where the thumb sits, in pixels
// along the bar from the window's corner.
struct CBarLayout
{
    CRect rect;
    bool isShown = false;
    int trackStart = 0;
    int trackLength = 0;
    int thumbStart = 0;
    int thumbLength = 0;
    // A copy taken under the desktop lock, so drawing and dragging can use it after the lock is
    // released.
    CScrollBarRecord values;
};

// The largest position that still shows a full page: 0 .. 99 with a page of 10 gives 90. Pages of
// 0 and 1 both give max, and the result is never below min.
int HighestPos(const CScrollBarRecord& values)
{
    return std::max(values.min, values.max - std::max(static_cast<int>(values.page) - 1, 0));
}

// Copies the bar's state under the lock and derives the pixels from it. For a dead handle the
// layout stays empty with isShown false. Example: a 234 pixel bar has two 17 pixel arrows and a
// track of 200; range 0 .. 99 with a page of 25 gives a thumb of 50, and position 30 of at most 75
// puts it 30 * 150 / 75 = 60 pixels into the track.
CBarLayout LayOut(WindowHandle window, bool isVertical)
{
    CBarLayout layout;
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr)
        return layout;
    const std::uint32_t bit = isVertical ? Style::VScroll : Style::HScroll;
    layout.isShown = (record->style & bit) != 0;
    layout.values = record->scrollBars[isVertical ? 1 : 0];
    const CRect area = GetClientArea(*record);
    layout.rect = isVertical ? CRect{area.right, area.top, area.right + kScrollBarSide, area.bottom}
                             : CRect{area.left, area.bottom, area.right, area.bottom + kScrollBarSide};
    const int start = isVertical ? layout.rect.top : layout.rect.left;
    const int length = isVertical ? layout.rect.GetHeight() : layout.rect.GetWidth();
    // On a bar too short for two full arrows they share its length: 20 pixels give two arrows of
    // 10 and no track.
    const int arrow = std::min(kScrollBarSide, length / 2);
    layout.trackStart = start + arrow;
    layout.trackLength = std::max(0, length - 2 * arrow);
    const CScrollBarRecord& values = layout.values;
    // Widened before subtracting, as a range over all of int holds more values than an int can
    // count.
    const long long range = static_cast<long long>(values.max) - values.min + 1;
    layout.thumbLength = values.page > 0 && range > 0
        ? static_cast<int>(layout.trackLength * static_cast<long long>(values.page) / range)
        : kScrollBarSide;
    // The inner min keeps the lower bound from exceeding the upper one, which std::clamp requires:
    // a track of 5 pixels gives a thumb of 5.
    layout.thumbLength = std::clamp(layout.thumbLength, std::min(kMinThumbPixels,
        layout.trackLength), layout.trackLength);
    const int span = HighestPos(values) - values.min;
    const int room = layout.trackLength - layout.thumbLength;
    layout.thumbStart = layout.trackStart +
        (span > 0 ? static_cast<int>(static_cast<long long>(values.pos - values.min) * room / span)
                  : 0);
    return layout;
}

// Tests from the ends inwards, each part including its first pixel and not its last. Points beyond
// the bar count as the nearer arrow, and with an empty track only the arrows can be hit.
EPart PartAt(const CBarLayout& layout, int along)
{
    if (along < layout.trackStart)
        return EPart::LineUp;
    if (along >= layout.trackStart + layout.trackLength)
        return EPart::LineDown;
    if (along < layout.thumbStart)
        return EPart::PageUp;
    if (along >= layout.thumbStart + layout.thumbLength)
        return EPart::PageDown;
    return EPart::Thumb;
}

// Packs the code into the low word and the position into the high one: ThumbTrack (5) at 30 is
// 0x001E0005. Only 16 bits of the position fit, so a handler with a larger range reads the whole
// value through GetScrollInfo with Sif::TrackPos.
void Send(WindowHandle window, bool isVertical, unsigned code, int position)
{
    SendMessage(window, isVertical ? Msg::VScroll : Msg::HScroll,
        static_cast<WParam>((code & 0xFFFFu) | ((static_cast<unsigned>(position) & 0xFFFFu) << 16)),
        0);
}

// A screen point in window coordinates.
CPoint ToWindow(WindowHandle window, CPoint screen)
{
    CRect rect;
    GetWindowRect(window, rect);
    return {screen.x - rect.left, screen.y - rect.top};
}

// Holds the lock for the store alone; it must be free again before Send, whose handler may call
// GetScrollInfo and take it. A window already gone is ignored.
void StoreTrackPos(WindowHandle window, bool isVertical, int position)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    if (CWindowRecord* const record = desktop.Find(window))
        record->scrollBars[isVertical ? 1 : 0].trackPos = position;
}

void DrawBar(DcHandle dc, const CBarLayout& layout, bool isVertical)
{
    // The brush argument is a system colour index plus one, as in Win32, so that index 0 differs
    // from a null brush.
    FillRect(dc, layout.rect, SysColor::ScrollBar + 1);
    const CRect& r = layout.rect;
    const int end = layout.trackStart + layout.trackLength;
    const CRect first = isVertical ? CRect{r.left, r.top, r.right, layout.trackStart}
                                   : CRect{r.left, r.top, layout.trackStart, r.bottom};
    const CRect last = isVertical ? CRect{r.left, end, r.right, r.bottom}
                                  : CRect{end, r.top, r.right, r.bottom};
    for (const CRect& arrow : {first, last})
        FillRect(dc, arrow, SysColor::ButtonFace + 1);
    const CRect thumb = isVertical
        ? CRect{r.left + 2, layout.thumbStart, r.right - 2, layout.thumbStart + layout.thumbLength}
        : CRect{layout.thumbStart, r.top + 2, layout.thumbStart + layout.thumbLength, r.bottom - 2};
    FillRect(dc, thumb, SysColor::ButtonShadow + 1);
    // Small arrow heads: a pixel line widening towards the bar's end they point to.
    for (int step = 0; step < 4; ++step)
    {
        const int c = isVertical ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2;
        const int a = (isVertical ? first.top + first.bottom : first.left + first.right) / 2 - 2;
        const int b = (isVertical ? last.top + last.bottom : last.left + last.right) / 2 + 2;
        const CRect up = isVertical ? CRect{c - step, a + step, c + step + 1, a + step + 1}
                                    : CRect{a + step, c - step, a + step + 1, c + step + 1};
        const CRect down = isVertical ? CRect{c - step, b - step, c + step + 1, b - step + 1}
                                      : CRect{b - step, c - step, b - step + 1, c + step + 1};
        FillRect(dc, up, SysColor::ButtonText + 1);
        FillRect(dc, down, SysColor::ButtonText + 1);
    }
}

} // namespace

int SetScrollInfo(WindowHandle window, int bar, const CScrollInfo& info, bool redraw)
{
    // Both is refused as well: bar indexes the record's array directly below.
    if (bar != SbBar::Horizontal && bar != SbBar::Vertical)
        return 0;
    int position = 0;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        CWindowRecord* const record = desktop.Find(window);
        if (record == nullptr)
            return 0;
        CScrollBarRecord& values = record->scrollBars[bar];
        if ((info.mask & Sif::Range) != 0)
        {
            values.min = info.min;
            // A max below min becomes min, so the range always holds at least one value and the
            // clamps below have valid bounds.
            values.max = std::max(info.min, info.max);
        }
        if ((info.mask & Sif::Page) != 0)
            values.page = info.page;
        const long long range = static_cast<long long>(values.max) - values.min + 1;
        // Range, page and position are settled in this order because each limits the next. All are
        // refitted whatever the mask names: at 0 .. 99, page 10, position 90, setting only the
        // page to 30 moves the position to 70.
        values.page = static_cast<unsigned>(std::min<long long>(values.page, range));
        if ((info.mask & Sif::Pos) != 0)
            values.pos = info.pos;
        values.pos = std::clamp(values.pos, values.min, HighestPos(values));
        position = values.pos;
    }
    // Done after the lock's scope has closed, since redrawing leads back to LayOut, which takes
    // the same lock.
    if (redraw)
        RedrawWindow(window, nullptr, kNoGdiObject, Rdw::Frame | Rdw::Invalidate);
    return position;
}

// Fields the mask leaves out keep the caller's values.
bool GetScrollInfo(WindowHandle window, int bar, CScrollInfo& info)
{
    if (bar != SbBar::Horizontal && bar != SbBar::Vertical)
        return false;
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr)
        return false;
    const CScrollBarRecord& values = record->scrollBars[bar];
    if ((info.mask & Sif::Range) != 0)
    {
        info.min = values.min;
        info.max = values.max;
    }
    if ((info.mask & Sif::Page) != 0)
        info.page = values.page;
    if ((info.mask & Sif::Pos) != 0)
        info.pos = values.pos;
    if ((info.mask & Sif::TrackPos) != 0)
        info.trackPos = values.trackPos;
    return true;
}

bool ShowScrollBar(WindowHandle window, int bar, bool show)
{
    if (!IsWindow(window))
        return false;
    std::uint32_t bits = 0;
    if (bar == SbBar::Horizontal || bar == SbBar::Both)
        bits |= Style::HScroll;
    if (bar == SbBar::Vertical || bar == SbBar::Both)
        bits |= Style::VScroll;
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtr(window, Gwlp::Style));
    const std::uint32_t changed = show ? style | bits : style & ~bits;
    // With the style already as wanted, the frame is not recalculated, so repeated calls cost
    // little.
    if (changed == style)
        return true;
    SetWindowLongPtr(window, Gwlp::Style, static_cast<LongPtr>(changed));
    // Moves and resizes nothing; FrameChanged has the client area worked out again, now with or
    // without the bar's room.
    SetWindowPos(window, kNoWindow, 0, 0, 0, 0,
        Swp::NoMove | Swp::NoSize | Swp::NoZOrder | Swp::NoActivate | Swp::FrameChanged);
    return true;
}

// Stops at an empty area instead of a negative one: a width of 100 becomes 83, a width of 10
// becomes 0.
CRect TakeScrollBarRoom(std::uint32_t style, const CRect& area)
{
    CRect room = area;
    if ((style & Style::VScroll) != 0)
        room.right = std::max(room.left, room.right - kScrollBarSide);
    if ((style & Style::HScroll) != 0)
        room.bottom = std::max(room.top, room.bottom - kScrollBarSide);
    return room;
}

void DrawScrollBars(WindowHandle window, DcHandle dc)
{
    const CBarLayout horizontal = LayOut(window, false);
    const CBarLayout vertical = LayOut(window, true);
    for (const CBarLayout* layout : {&horizontal, &vertical})
        if (layout->isShown)
            DrawBar(dc, *layout, layout == &vertical);
    // The square where the two bars meet belongs to neither; it takes the face colour.
    if (horizontal.isShown && vertical.isShown)
        FillRect(dc, {vertical.rect.left, horizontal.rect.top, vertical.rect.right,
            horizontal.rect.bottom}, SysColor::ButtonFace + 1);
}

// The square where both bars meet lies in neither rectangle, so it answers Nowhere.
long HitTestScrollBars(WindowHandle window, CPoint inWindow)
{
    for (const bool isVertical : {false, true})
    {
        const CBarLayout layout = LayOut(window, isVertical);
        const CRect& r = layout.rect;
        if (layout.isShown && inWindow.x >= r.left && inWindow.x < r.right &&
            inWindow.y >= r.top && inWindow.y < r.bottom)
            return isVertical ? ScrollHit::VScroll : ScrollHit::HScroll;
    }
    return HitTest::Nowhere;
}

// Runs its own message loop until the button is released, the capture is lost or the queue ends.
// The layout is taken once at the press, so range changes made by a handler meanwhile do not alter
// how this drag maps pixels to positions.
void TrackScrollBar(WindowHandle window, bool isVertical, CPoint screenPoint)
{
    const CBarLayout layout = LayOut(window, isVertical);
    const CPoint pressed = ToWindow(window, screenPoint);
    const int along = isVertical ? pressed.y : pressed.x;
    const EPart part = PartAt(layout, along);
    // Indexed by EPart. The zeros stand for None, which PartAt never returns, and Thumb, which is
    // not sent from here.
    static constexpr unsigned kCodes[] = {0, Sb::LineUp, Sb::PageUp, 0, Sb::PageDown, Sb::LineDown};
    // Taken before the first message, since holding the capture is what keeps the loop running; a
    // handler that takes it away ends the press.
    SetCapture(window);
    if (part != EPart::Thumb)
        Send(window, isVertical, kCodes[static_cast<int>(part)], 0);
    // How far into the thumb the press fell; subtracting it on each move keeps the same spot of
    // the thumb under the pointer.
    const int grab = along - layout.thumbStart;
    const int room = layout.trackLength - layout.thumbLength;
    const int span = HighestPos(layout.values) - layout.values.min;
    int trackPos = layout.values.pos;
    // Replaces what an earlier drag left, so a handler asking before the first move gets the
    // current position.
    StoreTrackPos(window, isVertical, trackPos);
    CMessage message;
    while (GetCapture() == window)
    {
        const int got = GetMessage(message, kNoWindow, 0, 0);
        if (got <= 0)
        {
            // The quit message was consumed here, so it is posted again for the outer loop to end
            // on.
            if (got == 0)
                PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        const bool isOurs = message.window == window;
        if (isOurs && message.id == Msg::LButtonUp)
            break;
        if (isOurs && message.id == Msg::MouseMove)
        {
            if (part != EPart::Thumb || room <= 0 || span <= 0)
                continue;
            // Mouse messages carry client coordinates; they go through the screen to window
            // coordinates, in which the layout is measured.
            CPoint client{SignedLowWord(message.lParam), SignedHighWord(message.lParam)};
            ClientToScreen(window, client);
            const CPoint point = ToWindow(window, client);
            const int offset = (isVertical ? point.y : point.x) - grab - layout.trackStart;
            // The inverse of LayOut's thumb placement, rounded to nearest: with a room of 150 and
            // a span of 75, offset 61 gives (4575 + 75) / 150 = 31. Clamping holds a pointer
            // beyond the track at either end of the range.
            const int position = layout.values.min +
                static_cast<int>((static_cast<long long>(std::clamp(offset, 0, room)) * span +
                    room / 2) / room);
            if (position == trackPos)
                continue;
            trackPos = position;
            // Stored before sending, so the handler can read the full value. Only trackPos changes
            // here; the bar's own position moves when the window calls SetScrollInfo.
            StoreTrackPos(window, isVertical, trackPos);
            Send(window, isVertical, Sb::ThumbTrack, trackPos);
            continue;
        }
        // Other mouse input for this window is dropped during the press; everything else is
        // dispatched, so painting and other windows carry on.
        if (isOurs && message.id >= Msg::MouseMove && message.id <= Msg::MButtonDblClk)
            continue;
        TranslateMessage(message);
        DispatchMessage(message);
    }
    // The capture may already belong to another window, which must keep it.
    if (GetCapture() == window)
        ReleaseCapture();
    // Sent however the loop ended, and also without any move, then with the position at the press.
    // EndScroll follows as the last message in every case.
    if (part == EPart::Thumb)
        Send(window, isVertical, Sb::ThumbPosition, trackPos);
    Send(window, isVertical, Sb::EndScroll, 0);
}

} // namespace Platform
