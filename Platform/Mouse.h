// The mouse: capture, leave and hover tracking, and the flags its messages carry.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

// The wParam of mouse messages: the buttons (logical) and modifiers down. Msg::XButton*
// messages carry XButton1 or XButton2 in the high word.
namespace Mk
{
inline constexpr WParam LButton = 0x0001;
inline constexpr WParam RButton = 0x0002;
inline constexpr WParam Shift = 0x0004;
inline constexpr WParam Control = 0x0008;
inline constexpr WParam MButton = 0x0010;
inline constexpr WParam XButton1 = 0x0020;
inline constexpr WParam XButton2 = 0x0040;
} // namespace Mk

namespace XButton
{
inline constexpr unsigned First = 1;
inline constexpr unsigned Second = 2;
} // namespace XButton

// The units of a wheel notch (the high word of Msg::MouseWheel's wParam counts them).
inline constexpr int kWheelDelta = 120;
// How far apart two presses may be to make a double click: in time, and in pixels on each axis
// around the first.
inline constexpr unsigned kDoubleClickMs = 500;
inline constexpr int kDoubleClickSize = 4;
// How long the pointer rests, within how many pixels, before Msg::MouseHover.
inline constexpr unsigned kHoverDefault = 0xFFFFFFFFu;
inline constexpr unsigned kHoverMs = 400;
inline constexpr int kHoverSize = 4;

// TrackMouseEvent flags.
namespace Tme
{
inline constexpr std::uint32_t Hover = 0x00000001;
inline constexpr std::uint32_t Leave = 0x00000002;
inline constexpr std::uint32_t Query = 0x40000000;
inline constexpr std::uint32_t Cancel = 0x80000000;
} // namespace Tme

struct CTrackMouseEvent
{
    std::uint32_t flags = 0;
    WindowHandle window = kNoWindow;
    // kHoverDefault: kHoverMs.
    unsigned hoverTimeMs = kHoverDefault;
};

// Sends every mouse message to the window, wherever the pointer is (client coordinates, no
// Msg::NcHitTest, no Msg::SetCursor); the window that had the capture gets Msg::CaptureChanged
// with the new holder in lParam. Returns the former holder; null for a dead handle, which
// changes nothing.
WindowHandle SetCapture(WindowHandle window);
// The holder gets Msg::CaptureChanged with lParam 0. False when nobody held the capture.
bool ReleaseCapture();
[[nodiscard]] WindowHandle GetCapture();

// Tme::Leave: Msg::MouseLeave is posted to the window once the pointer leaves it (at once when
// it is not over it). Tme::Hover: Msg::MouseHover (client point, Mk bits) is retrieved once the
// pointer has rested over the window within kHoverSize pixels for the hover time; a move beyond
// them starts the time again. Either ends once its message comes; one window is tracked at a
// time. Tme::Cancel ends what the flags name; Tme::Query fills the request with what is tracked.
// False for a dead handle.
bool TrackMouseEvent(CTrackMouseEvent& request);

// The deepest visible window of the calling thread's desktop under the screen point (physical
// pixels) as mouse input would find it (disabled windows, Msg::NcHitTest answers); null over
// nothing or a disabled top-level window. hitCode, when given, receives the hit-test answer.
[[nodiscard]] WindowHandle WindowFromPoint(CPoint point, long* hitCode = nullptr);

} // namespace Platform
