// The flat window frame: its widths by style and its drawing.
#include "Platform/Frame.h"

#include "Platform/Brush.h"
#include "Platform/Desktop.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Dpi.h"
#include "Platform/Font.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Menu.h"
#include "Platform/Metrics.h"
#include "Platform/ScrollBarParts.h"
#include "Platform/Styles.h"
#include "Platform/Text.h"

#include <algorithm>
#include <string>

namespace Platform
{

namespace
{

// Works out how wide the parts of a window's frame are and paints them from the outside in: border
// line, band, caption bar, client edge. The styles decide which parts exist, and the client area
// is what the insets and then the scroll bars leave. Painting peels the same widths off the window
// one after another, so a changed width or order must reach the insets, the caption bar and the
// painting together. Where a handle leads to drawing calls, the record's values are copied under
// the desktop's lock and the calls follow once it is released.
constexpr int kBorderLine = FrameSize::BorderLine;
constexpr int kThickBand = FrameSize::ThickBand;
constexpr int kDialogBand = FrameSize::DialogBand;
constexpr int kClientEdge = FrameSize::ClientEdge;
// The close box's distance from the caption bar's top, bottom and right edges.
constexpr int kCloseBoxMargin = 3;
// Room left and right of the title in the caption bar.
constexpr int kTitlePadding = 6;

bool HasCaption(std::uint32_t style)
{
    // Caption is a mask that shares a bit with DialogFrame, so the whole mask must be present; a
    // test for any bit would give a plain dialog frame a caption bar.
    return (style & Style::Caption) == Style::Caption;
}

int GetBandWidth(std::uint32_t style)
{
    if ((style & Style::ThickFrame) != 0)
        return kThickBand;
    // Equal only when DialogFrame is set without the rest of Caption. A captioned window without
    // ThickFrame therefore has no band, just its border line.
    if ((style & Style::Caption) == Style::DialogFrame)
        return kDialogBand;
    return 0;
}

bool HasBorderLine(std::uint32_t style)
{
    return (style & (Style::Caption | Style::ThickFrame)) != 0;
}

int GetCaptionHeight(std::uint32_t exStyle)
{
    return (exStyle & ExStyle::ToolWindow) != 0 ? FrameSize::ToolCaption : FrameSize::Caption;
}

std::uintptr_t SysBrush(int index)
{
    // Moved up by one because brush 0 means no brush: ScrollBar, index 0, becomes 1.
    // ResolveBrushColor takes the one off again.
    return static_cast<std::uintptr_t>(index + 1);
}

// Fills what lies between the two rectangles.
void FillRing(DcHandle dc, const CRect& outer, const CRect& inner, int colorIndex)
{
    const std::uintptr_t brush = SysBrush(colorIndex);
    // The top and bottom strips run the full outer width and the side strips fill only the height
    // between them, so no pixel is painted twice as long as inner lies within outer.
    FillRect(dc, {outer.left, outer.top, outer.right, inner.top}, brush);
    FillRect(dc, {outer.left, inner.bottom, outer.right, outer.bottom}, brush);
    FillRect(dc, {outer.left, inner.top, inner.left, inner.bottom}, brush);
    FillRect(dc, {inner.right, inner.top, outer.right, inner.bottom}, brush);
}

// The rectangle moved in by the widths, never turned inside out.
CRect Inset(const CRect& rect, int left, int top, int right, int bottom)
{
    CRect inner{rect.left + left, rect.top + top, rect.right - right, rect.bottom - bottom};
    // Left and top are capped first, since right and bottom are then raised to meet them. A span
    // from 0 to 4 with 3 taken from each side gives 3 and 1, and ends as 3 and 3: empty, and still
    // inside the original.
    inner.left = std::min(inner.left, rect.right);
    inner.top = std::min(inner.top, rect.bottom);
    inner.right = std::max(inner.right, inner.left);
    inner.bottom = std::max(inner.bottom, inner.top);
    return inner;
}

// A one-pixel ring lit from the top left: its top and left lines in one colour, its bottom and
// right lines (with the two corners they share with the others) in the other.
void FillBevel(DcHandle dc, const CRect& outer, int topLeftIndex, int bottomRightIndex)
{
    const CRect inner = Inset(outer, 1, 1, 1, 1);
    const std::uintptr_t topLeft = SysBrush(topLeftIndex);
    const std::uintptr_t bottomRight = SysBrush(bottomRightIndex);
    FillRect(dc, {outer.left, outer.top, inner.right, inner.top}, topLeft);
    FillRect(dc, {outer.left, inner.top, inner.left, inner.bottom}, topLeft);
    FillRect(dc, {outer.left, inner.bottom, outer.right, outer.bottom}, bottomRight);
    FillRect(dc, {inner.right, outer.top, outer.right, inner.bottom}, bottomRight);
}

// The close box: a raised face with a cross, grey while the close command is.
void DrawCloseBox(DcHandle dc, const CRect& box, bool isEnabled)
{
    FillBevel(dc, box, SysColor::ButtonHighlight, SysColor::DarkShadow3D);
    const CRect face = Inset(box, 1, 1, 1, 1);
    FillRect(dc, face, SysBrush(SysColor::ButtonFace));
    const std::uintptr_t ink = SysBrush(isEnabled ? SysColor::ButtonText : SysColor::GrayText);
    // Two diagonals two pixels wide, a quarter of the box in from its sides.
    const int inset = box.GetWidth() / 4;
    // The strokes mirror each other. In a box 12 wide the inset is 3 and the length 6: the first
    // row fills 3 to 5 and 7 to 9, the last 8 to 10 and 2 to 4. Rows are counted from the width
    // too, so the cross is centred only in a square box, as GetCloseBox gives.
    const int length = box.GetWidth() - 2 * inset;
    for (int step = 0; step < length; ++step)
    {
        const int y = box.top + inset + step;
        FillRect(dc, {box.left + inset + step, y, box.left + inset + step + 2, y + 1}, ink);
        FillRect(dc, {box.right - inset - step - 2, y, box.right - inset - step, y + 1}, ink);
    }
}

// The font of the titles; the caller deletes it.
GdiHandle CreateTitleFont()
{
    CLogFont description;
    GetMessageFont(description);
    return CreateFontIndirect(description);
}

void DrawTitle(DcHandle dc, const CRect& bar, const std::string& title)
{
    if (title.empty() || bar.GetWidth() <= 2 * kTitlePadding)
        return;
    const GdiHandle font = CreateTitleFont();
    // The saved state brings back the caller's font, text colour and background mode in one step.
    // It is restored before the font is deleted, so that the context no longer holds the font by
    // then.
    SaveDC(dc);
    SelectObject(dc, font);
    SetTextColor(dc, GetSysColor(SysColor::CaptionText));
    SetBkMode(dc, BackgroundMode::Transparent);
    CRect room{bar.left + kTitlePadding, bar.top, bar.right - kTitlePadding, bar.bottom};
    DrawText(dc, title.c_str(), -1, room, Dt::Left | Dt::VCenter | Dt::SingleLine | Dt::NoPrefix);
    RestoreDC(dc, -1);
    DeleteObject(font);
}

} // namespace

CFrameInsets GetFrameInsets(std::uint32_t style, std::uint32_t exStyle)
{
    return GetFrameInsetsForDpi(style, exStyle, kDefaultDpi);
}

CFrameInsets GetFrameInsetsForDpi(std::uint32_t style, std::uint32_t exStyle, unsigned dpi)
{
    const auto scaled = [dpi](int width) { return ScaleForDpi(width, dpi, kDefaultDpi); };
    // Each part is scaled by itself and then added, so rounding happens per part and not on the
    // sum.
    const int line = HasBorderLine(style) ? scaled(kBorderLine) : 0;
    const int edge = (exStyle & ExStyle::ClientEdge) != 0 ? scaled(kClientEdge) : 0;
    const int side = line + scaled(GetBandWidth(style)) + edge;
    const int caption = HasCaption(style) ? scaled(GetCaptionHeight(exStyle)) : 0;
    // The caption adds to the top alone. With just a client edge, each side is 2 at the default
    // DPI.
    return {side, side + caption, side, side};
}

CRect GetWindowBounds(const CWindowRecord& record)
{
    return {0, 0, record.rect.GetWidth(), record.rect.GetHeight()};
}

CRect GetClientArea(const CWindowRecord& record)
{
    const CFrameInsets insets = GetFrameInsets(record.style, record.exStyle);
    const CRect area =
        Inset(GetWindowBounds(record), insets.left, insets.top, insets.right, insets.bottom);
    // Scroll bars take their room after the frame has, so they lie inside the client edge.
    return TakeScrollBarRoom(record.style, area);
}

CRect GetClientBounds(const CWindowRecord& record)
{
    const CRect area = GetClientArea(record);
    return {0, 0, area.GetWidth(), area.GetHeight()};
}

CRect GetWindowBoundsInClient(const CWindowRecord& record)
{
    const CRect area = GetClientArea(record);
    // The client corner becomes the origin, so a client area starting at (3, 22) puts the window's
    // corner at (-3, -22).
    return OffsetRect(GetWindowBounds(record), -area.left, -area.top);
}

CRect GetClientAreaOf(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    // The lock is held until the area is computed, because the record found belongs to the
    // desktop; the caller gets a plain copy.
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    return record != nullptr ? GetClientArea(*record) : CRect{};
}

bool HasFrame(const CWindowRecord& record)
{
    // Left and top are enough to ask, as right and bottom always equal left. Scroll bars count
    // although they add no insets, because DrawWindowFrame paints them too.
    const CFrameInsets insets = GetFrameInsets(record.style, record.exStyle);
    return insets.left != 0 || insets.top != 0 ||
        (record.style & (Style::HScroll | Style::VScroll)) != 0;
}

CRect GetCaptionBar(std::uint32_t style, std::uint32_t exStyle, const CRect& bounds)
{
    if (!HasCaption(style))
        return {};
    const int line = HasBorderLine(style) ? kBorderLine : 0;
    // The client edge is left out: it is drawn below the bar, not around it.
    const int side = line + GetBandWidth(style);
    const CRect outer = Inset(bounds, side, side, side, side);
    return {outer.left, outer.top, outer.right,
        std::min(outer.top + GetCaptionHeight(exStyle), outer.bottom)};
}

CRect GetCloseBox(std::uint32_t style, std::uint32_t exStyle, const CRect& bounds)
{
    if ((style & Style::SysMenu) == 0)
        return {};
    const CRect bar = GetCaptionBar(style, exStyle, bounds);
    // A bar 20 high with its top at 4 and its right end at 200 gives a side of 14 and a box from
    // (183, 7) to (197, 21). Without a caption the bar is empty, the side is negative and the
    // answer is empty.
    const int side = bar.GetHeight() - 2 * kCloseBoxMargin;
    if (side <= 0 || bar.GetWidth() < side + 2 * kCloseBoxMargin)
        return {};
    const int right = bar.right - kCloseBoxMargin;
    const int top = bar.top + kCloseBoxMargin;
    return {right - side, top, right, top + side};
}

int GetWindowWidthForTitle(WindowHandle window)
{
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::string title;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        const CWindowRecord* const record = desktop.Find(window);
        if (record == nullptr)
            return 0;
        style = record->style;
        exStyle = record->exStyle;
        title = record->text;
    }
    if (!HasCaption(style) || title.empty())
        return 0;
    const DcHandle dc = GetDC(kNoWindow);
    const GdiHandle font = CreateTitleFont();
    const GdiHandle former = SelectObject(dc, font);
    CRect text{0, 0, 0, 0};
    // CalcRect measures into the rectangle instead of drawing; the flags otherwise match
    // DrawTitle's where they affect width.
    DrawText(dc, title.c_str(), -1, text, Dt::CalcRect | Dt::SingleLine | Dt::NoPrefix);
    SelectObject(dc, former);
    DeleteObject(font);
    ReleaseDC(kNoWindow, dc);
    // The bar holds the title between its paddings, then the close box and its margin; the
    // frame's sides lie either side of the bar.
    int width = text.GetWidth() + 2 * kTitlePadding;
    // The box is the caption height less two margins, and one margin stands to its right, which
    // leaves the height less one margin.
    if ((style & Style::SysMenu) != 0)
        width += GetCaptionHeight(exStyle) - kCloseBoxMargin;
    const int side = (HasBorderLine(style) ? kBorderLine : 0) + GetBandWidth(style);
    return width + 2 * side;
}

void DrawWindowFrame(WindowHandle window, DcHandle dc)
{
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    CRect bounds;
    std::string title;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        const CWindowRecord* const record = desktop.Find(window);
        if (record == nullptr || !HasFrame(*record))
            return;
        style = record->style;
        exStyle = record->exStyle;
        bounds = GetWindowBounds(*record);
        title = record->text;
    }
    DrawScrollBars(window, dc);
    // What is still unpainted: each part fills its share of this rectangle and then shrinks it for
    // the next.
    CRect outer = bounds;
    if (HasBorderLine(style))
    {
        const CRect inner = Inset(outer, kBorderLine, kBorderLine, kBorderLine, kBorderLine);
        FillRing(dc, outer, inner, SysColor::WindowFrame);
        outer = inner;
    }
    if (const int band = GetBandWidth(style); band != 0)
    {
        const CRect inner = Inset(outer, band, band, band, band);
        FillRing(dc, outer, inner, SysColor::ActiveBorder);
        outer = inner;
    }
    if (HasCaption(style))
    {
        const CRect inner = Inset(outer, 0, GetCaptionHeight(exStyle), 0, 0);
        const CRect bar{outer.left, outer.top, outer.right, inner.top};
        FillRect(dc, bar, SysBrush(SysColor::ActiveCaption));
        // Takes the whole window's bounds, not the shrunken rectangle, because GetCaptionBar takes
        // off the line and band itself.
        const CRect closeBox = GetCloseBox(style, exStyle, bounds);
        // The title's room stops at the close box, so a long title cannot run under it.
        DrawTitle(dc, IsRectEmpty(closeBox) ? bar : CRect{bar.left, bar.top, closeBox.left,
            bar.bottom}, title);
        if (!IsRectEmpty(closeBox))
            DrawCloseBox(dc, closeBox, IsCloseCommandEnabled(window));
        outer = inner;
    }
    if ((exStyle & ExStyle::ClientEdge) != 0)
    {
        // Sunken: shadow outside, the dark shadow within, the lit sides bottom and right.
        static_assert(kClientEdge == 2, "the sunken edge is two one-pixel rings");
        FillBevel(dc, outer, SysColor::ButtonShadow, SysColor::ButtonHighlight);
        FillBevel(dc, Inset(outer, 1, 1, 1, 1), SysColor::DarkShadow3D, SysColor::Light3D);
    }
}

} // namespace Platform
