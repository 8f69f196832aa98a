// System metrics and the frame table: the sizes of window frames, icons, the drag threshold and
// the screens, as the metric calls answer them.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

// GetSystemMetrics indexes.
namespace Sm
{
inline constexpr int CxScreen = 0;
inline constexpr int CyScreen = 1;
inline constexpr int CyCaption = 4;
inline constexpr int CxBorder = 5;
inline constexpr int CyBorder = 6;
inline constexpr int CxFixedFrame = 7;
inline constexpr int CyFixedFrame = 8;
inline constexpr int CxIcon = 11;
inline constexpr int CyIcon = 12;
inline constexpr int CxCursor = 13;
inline constexpr int CyCursor = 14;
inline constexpr int CyMenu = 15;
inline constexpr int SwapButton = 23;
inline constexpr int CxFrame = 32;
inline constexpr int CyFrame = 33;
inline constexpr int CxDoubleClick = 36;
inline constexpr int CyDoubleClick = 37;
inline constexpr int CxSmallIcon = 49;
inline constexpr int CySmallIcon = 50;
inline constexpr int CySmallCaption = 51;
inline constexpr int CxEdge = 45;
inline constexpr int CyEdge = 46;
inline constexpr int CxDrag = 68;
inline constexpr int CyDrag = 69;
inline constexpr int XVirtualScreen = 76;
inline constexpr int YVirtualScreen = 77;
inline constexpr int CxVirtualScreen = 78;
inline constexpr int CyVirtualScreen = 79;
inline constexpr int CMonitors = 80;
} // namespace Sm

// The frame table, in pixels at 96 DPI; other DPIs scale each width (rounded half away from
// zero). From the outside in:
// - a border line of 1 for any of Style::Border, Style::DialogFrame and Style::ThickFrame;
// - a band of 3 for Style::ThickFrame, else of 2 for Style::DialogFrame without Style::Border;
// - a caption bar of 22 for the whole of Style::Caption, 16 with ExStyle::ToolWindow;
// - a menu bar of 20 when the window has a menu;
// - a client edge of 2 for ExStyle::ClientEdge.
namespace FrameSize
{
inline constexpr int BorderLine = 1;
inline constexpr int ThickBand = 3;
inline constexpr int DialogBand = 2;
inline constexpr int Caption = 22;
inline constexpr int ToolCaption = 16;
inline constexpr int MenuBar = 20;
inline constexpr int ClientEdge = 2;
} // namespace FrameSize

// The metric at the calling thread's view: sizes at the primary monitor's DPI for aware threads
// and at 96 for unaware ones; the screens in physical pixels for aware threads and in 96-DPI
// units of the primary monitor for unaware ones. 0 for an unknown index.
[[nodiscard]] int GetSystemMetrics(int index);
// The metric at that DPI; the screens in physical pixels.
[[nodiscard]] int GetSystemMetricsForDpi(int index, unsigned dpi);

// Grows the client rectangle by the frame that the styles give at 96 DPI (or at dpi). False
// (rectangle unchanged) for a DPI of 0.
bool AdjustWindowRectEx(CRect& rect, std::uint32_t style, bool hasMenu, std::uint32_t exStyle);
bool AdjustWindowRectExForDpi(CRect& rect, std::uint32_t style, bool hasMenu,
    std::uint32_t exStyle, unsigned dpi);

// The narrowest the window may be for its caption bar to show its whole title beside the close
// box, at 96 DPI; 0 without a caption, a title or a window.
[[nodiscard]] int GetWindowWidthForTitle(WindowHandle window);

// For backends: whether the primary and secondary mouse buttons are exchanged (Sm::SwapButton).
void SetSwapButtons(bool isSwapped);
[[nodiscard]] bool AreButtonsSwapped();

} // namespace Platform
