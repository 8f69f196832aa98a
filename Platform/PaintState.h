// Inside the window system: what the queues, the window tree and the default procedure ask of
// painting. Not for use outside Platform.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstdint>

namespace Platform
{

class CThreadQueue;

// The first window of the queue's thread, parents before children and top windows first, that
// has an update region or a frame to draw and is shown; only filter when it is not null. Null
// when there is none.
[[nodiscard]] WindowHandle FindWindowToPaint(const CThreadQueue& queue, WindowHandle filter);
// After SetWindowPos: a window shown, moved, sized or given a new frame (Swp::FrameChanged) is
// invalidated, frame included, and so is what it uncovered of its parent, unless Swp::NoRedraw.
void OnWindowPlaced(WindowHandle window, const CRect& oldRect, bool wasVisible,
    std::uint32_t flags);
// Msg::SetRedraw of the default procedure.
void SetRedrawState(WindowHandle window, bool isOn);
// Marks the frame of a shown window that has one for drawing again.
void InvalidateFrame(WindowHandle window);
// Msg::NcPaint of the default procedure: draws the frame through a context of the whole window.
void PaintFrameDefault(WindowHandle window);
// Msg::Print of the default procedure: frame, erase, client and children by the Prf flags.
void PrintWindowDefault(WindowHandle window, DcHandle dc, unsigned flags);
// Msg::EraseBackground of the default procedure: fills with the class background; 1 when there
// is one.
int EraseBackgroundDefault(WindowHandle window, DcHandle dc);

} // namespace Platform
