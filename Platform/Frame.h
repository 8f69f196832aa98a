// Inside the window system: the flat frame that a window's styles ask for (a border line, a
// dialog or resizable band, a caption bar with the title and the close box, a sunken client edge), where it puts the
// client area, and how the default procedure draws it. Not for use outside Platform.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstdint>

namespace Platform
{

struct CWindowRecord;

// The widths of the frame on each side of the client area.
struct CFrameInsets
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The widths of the frame table of Metrics.h at 96 DPI, without menu bar. Without any of its
// styles the client area is the whole window.
[[nodiscard]] CFrameInsets GetFrameInsets(std::uint32_t style, std::uint32_t exStyle);
// The same with each width scaled to the DPI.
[[nodiscard]] CFrameInsets GetFrameInsetsForDpi(std::uint32_t style, std::uint32_t exStyle,
    unsigned dpi);
// The client area in window coordinates ((0, 0) at the window's top-left corner); never wider or
// taller than the window allows (empty when the frame takes it all).
[[nodiscard]] CRect GetClientArea(const CWindowRecord& record);
// The whole window from (0, 0): window coordinates.
[[nodiscard]] CRect GetWindowBounds(const CWindowRecord& record);
// The client area from (0, 0), as GetClientRect answers it.
[[nodiscard]] CRect GetClientBounds(const CWindowRecord& record);
// The whole window in its client coordinates.
[[nodiscard]] CRect GetWindowBoundsInClient(const CWindowRecord& record);
// GetClientArea of a window by handle; empty for a dead handle.
[[nodiscard]] CRect GetClientAreaOf(WindowHandle window);
// Whether the styles give the window a frame at all.
[[nodiscard]] bool HasFrame(const CWindowRecord& record);

// The caption bar in window coordinates for a window of the styles and bounds; empty without a
// caption.
[[nodiscard]] CRect GetCaptionBar(std::uint32_t style, std::uint32_t exStyle, const CRect& bounds);
// The close box at the right end of the caption bar of a window with Style::SysMenu, in window
// coordinates; empty without one. A click on it is Msg::SysCommand with SysCommand::Close.
[[nodiscard]] CRect GetCloseBox(std::uint32_t style, std::uint32_t exStyle, const CRect& bounds);

// Draws the window's frame into the context, whose logical (0, 0) stands for the window's
// top-left corner; the client area is left alone. Nothing for a window without a frame.
void DrawWindowFrame(WindowHandle window, DcHandle dc);

} // namespace Platform
