// DPI awareness: the contexts of threads and windows, the DPI a window is at, how screen
// positions and sizes look to a thread of each context, and the table of the DPI entry points.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

// The awareness contexts, with the model's values.
namespace DpiContext
{
inline constexpr DpiAwarenessContext Unaware = -1;
inline constexpr DpiAwarenessContext SystemAware = -2;
inline constexpr DpiAwarenessContext PerMonitorAware = -3;
inline constexpr DpiAwarenessContext PerMonitorAwareV2 = -4;
inline constexpr DpiAwarenessContext UnawareGdiScaled = -5;
} // namespace DpiContext

// What GetAwarenessFromDpiAwarenessContext answers.
namespace DpiAwareness
{
inline constexpr int Invalid = -1;
inline constexpr int Unaware = 0;
inline constexpr int SystemAware = 1;
inline constexpr int PerMonitorAware = 2;
} // namespace DpiAwareness

// GetDpiForMonitor kinds; every kind answers the monitor's one DPI.
namespace MonitorDpiType
{
inline constexpr int Effective = 0;
inline constexpr int Angular = 1;
inline constexpr int Raw = 2;
} // namespace MonitorDpiType

// Results of the calls that answer a status code.
using HResult = std::int32_t;
inline constexpr HResult kOk = 0;
inline constexpr HResult kAccessDenied = static_cast<HResult>(0x80070005u);
inline constexpr HResult kInvalidArgument = static_cast<HResult>(0x80070057u);

inline constexpr unsigned kDefaultDpi = 96;

// Any context value: its awareness; DpiAwareness::Invalid for a value that is no context.
[[nodiscard]] int GetAwarenessFromDpiAwarenessContext(DpiAwarenessContext context);
// Whether both are valid and of the same awareness (the two per-monitor versions differ).
[[nodiscard]] bool AreDpiAwarenessContextsEqual(DpiAwarenessContext a, DpiAwarenessContext b);
// The calling thread's context: its own, or the process's (unaware until set).
[[nodiscard]] DpiAwarenessContext GetThreadDpiAwarenessContext();
// Returns the former context; 0, changing nothing, for a value that is no context.
DpiAwarenessContext SetThreadDpiAwarenessContext(DpiAwarenessContext context);
// Sets the process's context, which threads without their own follow; false for a value that is
// no context or once the process's context was set.
bool SetProcessDpiAwarenessContext(DpiAwarenessContext context);
// The same in the form that takes a DpiAwareness value (Unaware to PerMonitorAware).
HResult SetProcessDpiAwareness(int awareness);
// The process's awareness; process is ignored (only this process is known).
HResult GetProcessDpiAwareness(void* process, int* awareness);
// The context of the thread that made the window; 0 for a dead handle.
[[nodiscard]] DpiAwarenessContext GetWindowDpiAwarenessContext(WindowHandle window);
// 96 for a window of an unaware context, the primary monitor's DPI for a system-aware one, the
// DPI of its top-level window's monitor for a per-monitor one; 0 for a dead handle.
[[nodiscard]] unsigned GetDpiForWindow(WindowHandle window);
// The monitor's DPI in both; kInvalidArgument for a dead handle.
HResult GetDpiForMonitor(MonitorHandle monitor, int type, unsigned* dpiX, unsigned* dpiY);
// Accepted for every top-level window (the frame is drawn at 96 DPI whatever the DPI); false for
// a dead handle.
bool EnableNonClientDpiScaling(WindowHandle window);

// Whether the calling thread's context is system or per-monitor aware.
[[nodiscard]] bool IsThreadDpiAware();
// How the calling thread sees screen positions and sizes: an unaware thread sees 96-DPI units,
// physical pixels divided by the DPI of the monitor concerned / 96, rounded half away from zero;
// aware threads see physical pixels. These give that DPI for a window (its top-level window's
// monitor), a screen point (its monitor, else the primary one) and the primary monitor; 96 for
// an aware thread.
[[nodiscard]] unsigned GetThreadViewDpiForWindow(WindowHandle window);
[[nodiscard]] unsigned GetThreadViewDpiForPoint(CPoint physical);
[[nodiscard]] unsigned GetThreadViewDpiForPrimary();
// value × to / from, rounded half away from zero.
[[nodiscard]] int ScaleForDpi(int value, unsigned to, unsigned from);

// The DPI entry points as a system that has them offers them: all or none.
struct CDpiApi
{
    bool (*setProcessDpiAwarenessContext)(DpiAwarenessContext context);
    DpiAwarenessContext (*setThreadDpiAwarenessContext)(DpiAwarenessContext context);
    unsigned (*getDpiForWindow)(WindowHandle window);
    DpiAwarenessContext (*getWindowDpiAwarenessContext)(WindowHandle window);
    DpiAwarenessContext (*getThreadDpiAwarenessContext)();
    int (*getAwarenessFromDpiAwarenessContext)(DpiAwarenessContext context);
    bool (*adjustWindowRectExForDpi)(CRect* rect, std::uint32_t style, bool hasMenu,
        std::uint32_t exStyle, unsigned dpi);
    bool (*areDpiAwarenessContextsEqual)(DpiAwarenessContext a, DpiAwarenessContext b);
    bool (*enableNonClientDpiScaling)(WindowHandle window);
    int (*getSystemMetricsForDpi)(int index, unsigned dpi);
    HResult (*setProcessDpiAwareness)(int awareness);
    HResult (*getProcessDpiAwareness)(void* process, int* awareness);
    HResult (*getDpiForMonitor)(MonitorHandle monitor, int type, unsigned* dpiX, unsigned* dpiY);
};

// The table; null on a desktop without DPI support, where callers behave as on a system without
// those entry points.
[[nodiscard]] const CDpiApi* GetDpiApi();
// For backends: whether the desktop offers the table (it does until told otherwise).
void SetDpiSupport(bool isSupported);

// For the window system: a top-level window of a per-monitor context was placed; when its
// monitor's DPI differs from the one it was at, it is told as the model does (Msg::GetDpiScaledSize
// for version 2, Msg::DpiChangedBeforeParent to its children bottom-up, Msg::DpiChanged with the
// suggested rectangle, Msg::DpiChangedAfterParent to its children top-down).
void OnTopLevelPlaced(WindowHandle window);
// For backends: the calling thread and the process go back to their first context.
void ResetDpiAwareness();

} // namespace Platform
