// The scroll bars of windows with Style::HScroll or Style::VScroll: their ranges, pages and
// positions, shown or hidden, taking room from the client area, drawn with the frame, and
// clicked and dragged into Msg::HScroll and Msg::VScroll with Sb codes.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

// Which bar.
namespace SbBar
{
inline constexpr int Horizontal = 0;
inline constexpr int Vertical = 1;
inline constexpr int Both = 3;
} // namespace SbBar

// What the low word of Msg::HScroll and Msg::VScroll's wParam says; the high word carries the
// position for ThumbTrack and ThumbPosition. lParam is null for a window's own bars.
namespace Sb
{
inline constexpr unsigned LineUp = 0;
inline constexpr unsigned LineDown = 1;
inline constexpr unsigned PageUp = 2;
inline constexpr unsigned PageDown = 3;
inline constexpr unsigned ThumbPosition = 4;
inline constexpr unsigned ThumbTrack = 5;
// The ends of the range (Left and Right on a horizontal bar); the bars never send them, a
// window's own menu may.
inline constexpr unsigned Top = 6;
inline constexpr unsigned Bottom = 7;
inline constexpr unsigned Left = 6;
inline constexpr unsigned Right = 7;
inline constexpr unsigned EndScroll = 8;
} // namespace Sb

// Which fields of a CScrollInfo count.
namespace Sif
{
inline constexpr unsigned Range = 0x01;
inline constexpr unsigned Page = 0x02;
inline constexpr unsigned Pos = 0x04;
inline constexpr unsigned TrackPos = 0x10;
inline constexpr unsigned All = Range | Page | Pos | TrackPos;
} // namespace Sif

namespace ScrollHit
{
inline constexpr long HScroll = 6;
inline constexpr long VScroll = 7;
} // namespace ScrollHit

struct CScrollInfo
{
    std::uint32_t size = sizeof(CScrollInfo);
    std::uint32_t mask = 0;
    int min = 0;
    int max = 0;
    unsigned page = 0;
    int pos = 0;
    int trackPos = 0;
};

// Sets the fields the mask names. The page is kept within 0 .. max - min + 1 and the position
// within min .. max - page + 1 (max for no page). Answers the position, 0 for a dead handle or a
// bar other than Horizontal or Vertical.
int SetScrollInfo(WindowHandle window, int bar, const CScrollInfo& info, bool redraw);
// Fills the fields the mask names; false for a dead handle or another bar.
bool GetScrollInfo(WindowHandle window, int bar, CScrollInfo& info);
// Adds or removes the bar's style (SbBar::Both for both), giving the client area back or taking
// it; false for a dead handle.
bool ShowScrollBar(WindowHandle window, int bar, bool show);

} // namespace Platform
