// Inside the window system: the parts of a window's scroll bars (arrows, track and thumb) where
// the frame code places, draws and hit-tests them, and the drag that the default procedure runs
// on a press over them. Not for use outside Platform.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstdint>

namespace Platform
{

// The breadth of a scroll bar and the length of its arrows, in pixels.
inline constexpr int kScrollBarSide = 17;

// The client area (window coordinates) less the room of the bars the style shows.
[[nodiscard]] CRect TakeScrollBarRoom(std::uint32_t style, const CRect& area);
// Draws the bars the window shows into the context, whose (0, 0) is the window's corner.
void DrawScrollBars(WindowHandle window, DcHandle dc);
// ScrollHit::HScroll or VScroll for a window point over a bar, HitTest::Nowhere otherwise.
[[nodiscard]] long HitTestScrollBars(WindowHandle window, CPoint inWindow);
// Runs a press over a bar at the screen point until its release: an arrow sends Sb::LineUp or
// LineDown, the track Sb::PageUp or PageDown, the thumb Sb::ThumbTrack for each move that
// changes the track position and Sb::ThumbPosition at the release; Sb::EndScroll ends each.
void TrackScrollBar(WindowHandle window, bool isVertical, CPoint screenPoint);

} // namespace Platform
