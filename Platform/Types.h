// The value types of the window system: window handles, message parameters, points, rectangles,
// the creation record and a queued message.
#pragma once

#include <cstdint>

namespace Platform
{

// A window: a slot of the window table with the generation the slot had when the window was
// made, so that the handle of a destroyed window stays dead even when its slot is reused. Null is
// no window; it fits in an LParam.
enum class WindowHandle : std::uint64_t
{
};

inline constexpr WindowHandle kNoWindow{};
// The places of SetWindowPos and the parent of message-only windows. No window ever gets one of
// these values: real handles carry a generation of 1 to 0xFFFFFFFE in their high half.
inline constexpr WindowHandle kPlaceTop{0};
inline constexpr WindowHandle kPlaceBottom{1};
inline constexpr WindowHandle kPlaceTopMost{~std::uint64_t{0}};
inline constexpr WindowHandle kPlaceNoTopMost{~std::uint64_t{1}};
inline constexpr WindowHandle kMessageParent{~std::uint64_t{2}};

using MessageId = std::uint32_t;
using WParam = std::uint64_t;
using LParam = std::int64_t;
using LResult = std::int64_t;
using LongPtr = std::intptr_t;
// The base address of a loaded module (CModuleFileInfo's handle); null is the process itself.
using ModuleHandle = void*;

// A cursor: standard cursors are shared and live as long as the process; cursors loaded from
// files live until DestroyCursor. Null is no cursor.
enum class CursorHandle : std::uint64_t
{
};
inline constexpr CursorHandle kNoCursor{};

// A monitor of the desktop; a handle stays dead once the monitor is gone. Null is no monitor.
enum class MonitorHandle : std::uint64_t
{
};
inline constexpr MonitorHandle kNoMonitor{};

// A DPI awareness context: one of the DpiContext values below; 0 is none.
using DpiAwarenessContext = std::intptr_t;

using WindowProcedure = LResult (*)(WindowHandle window, MessageId message, WParam wParam,
    LParam lParam);

[[nodiscard]] inline constexpr LParam ToLParam(WindowHandle window) noexcept
{
    return static_cast<LParam>(window);
}
[[nodiscard]] inline constexpr WindowHandle WindowFromParam(LParam value) noexcept
{
    return static_cast<WindowHandle>(value);
}

struct CPoint
{
    int x = 0;
    int y = 0;
    friend bool operator==(const CPoint&, const CPoint&) = default;
};

// Edges: left and top inside, right and bottom just outside.
struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    [[nodiscard]] int GetWidth() const noexcept { return right - left; }
    [[nodiscard]] int GetHeight() const noexcept { return bottom - top; }
    friend bool operator==(const CRect&, const CRect&) = default;
};

// What Msg::GetDpiScaledSize points to in lParam.
struct CSize
{
    int width = 0;
    int height = 0;
    friend bool operator==(const CSize&, const CSize&) = default;
};

// What the creation messages carry in lParam: the arguments of CreateWindowEx. Valid during the
// message only.
struct CCreateRecord
{
    void* lpCreateParams = nullptr;
    ModuleHandle module = nullptr;
    std::uintptr_t menu = 0;
    WindowHandle parent = kNoWindow;
    int height = 0;
    int width = 0;
    int y = 0;
    int x = 0;
    std::uint32_t style = 0;
    const char* name = "";
    const char* className = "";
    std::uint32_t exStyle = 0;
};

// What WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED carry in lParam; a handler of the first may
// change it before it is applied.
struct CWindowPlacement
{
    WindowHandle window = kNoWindow;
    WindowHandle insertAfter = kPlaceTop;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint32_t flags = 0;
};

// A message taken from a thread's queue. time is the backend clock in milliseconds.
struct CMessage
{
    WindowHandle window = kNoWindow;
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::uint32_t time = 0;
};

// Packs two 16-bit values the way WM_SIZE and WM_MOVE carry them: low in bits 0-15, high in
// bits 16-31.
[[nodiscard]] inline constexpr LParam MakeLParam(int low, int high) noexcept
{
    return static_cast<LParam>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
        ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16));
}
[[nodiscard]] inline constexpr int LowWord(LParam value) noexcept
{
    return static_cast<int>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}
[[nodiscard]] inline constexpr int HighWord(LParam value) noexcept
{
    return static_cast<int>((static_cast<std::uint32_t>(value) >> 16) & 0xFFFFu);
}
// The signed 16-bit coordinates of a packed point.
[[nodiscard]] inline constexpr int SignedLowWord(LParam value) noexcept
{
    return static_cast<std::int16_t>(LowWord(value));
}
[[nodiscard]] inline constexpr int SignedHighWord(LParam value) noexcept
{
    return static_cast<std::int16_t>(HighWord(value));
}

} // namespace Platform
