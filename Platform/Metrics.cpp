// System metrics and the frame computations.
#include "Platform/Metrics.h"

#include "Platform/Display.h"
#include "Platform/Dpi.h"
#include "Platform/Frame.h"

#include <atomic>

namespace Platform
{

namespace
{

// Atomic, so a backend can set it on one thread while others read it without a lock.
std::atomic<bool> areButtonsSwapped{false};

constexpr int kIconSize = 32;
constexpr int kSmallIconSize = 16;
constexpr int kCursorSize = 32;
// The drag threshold and the double-click rectangle.
constexpr int kDragSize = 4;
constexpr int kDoubleClickSize = 4;

// Metrics that are sizes at 96 DPI; 0 for an index that is not one.
int GetSizeMetric(int index)
{
    // The sizes are unscaled; callers apply the DPI. Frame widths add the border line to the band:
    // a fixed frame is 1 + 2 = 3, a sizing frame 1 + 3 = 4.
    switch (index)
    {
    case Sm::CyCaption:
        return FrameSize::Caption;
    case Sm::CySmallCaption:
        return FrameSize::ToolCaption;
    case Sm::CxBorder:
    case Sm::CyBorder:
        return FrameSize::BorderLine;
    case Sm::CxFixedFrame:
    case Sm::CyFixedFrame:
        return FrameSize::BorderLine + FrameSize::DialogBand;
    case Sm::CxFrame:
    case Sm::CyFrame:
        return FrameSize::BorderLine + FrameSize::ThickBand;
    case Sm::CxEdge:
    case Sm::CyEdge:
        return FrameSize::ClientEdge;
    case Sm::CyMenu:
        return FrameSize::MenuBar;
    case Sm::CxIcon:
    case Sm::CyIcon:
        return kIconSize;
    case Sm::CxSmallIcon:
    case Sm::CySmallIcon:
        return kSmallIconSize;
    case Sm::CxCursor:
    case Sm::CyCursor:
        return kCursorSize;
    case Sm::CxDrag:
    case Sm::CyDrag:
        return kDragSize;
    case Sm::CxDoubleClick:
    case Sm::CyDoubleClick:
        return kDoubleClickSize;
    default:
        // Callers take 0 as "not a size" and go on to GetOtherMetric, so a size metric must not
        // itself be 0.
        return 0;
    }
}

// Metrics of the screens, in physical pixels; false for an index that is not one.
bool GetScreenMetric(int index, int& value)
{
    CMonitorInfo primary;
    // When the primary monitor cannot be queried, its record is reset to defaults, so nothing
    // partly filled in is used.
    if (!GetMonitorInfo(GetPrimaryMonitor(), primary))
        primary = {};
    const CRect virtualScreen = GetVirtualScreen();
    // Success is returned apart from the value because 0 is a valid answer here, such as a virtual
    // screen that starts at 0.
    switch (index)
    {
    case Sm::CxScreen:
        value = primary.monitor.GetWidth();
        return true;
    case Sm::CyScreen:
        value = primary.monitor.GetHeight();
        return true;
    case Sm::XVirtualScreen:
        value = virtualScreen.left;
        return true;
    case Sm::YVirtualScreen:
        value = virtualScreen.top;
        return true;
    case Sm::CxVirtualScreen:
        value = virtualScreen.GetWidth();
        return true;
    case Sm::CyVirtualScreen:
        value = virtualScreen.GetHeight();
        return true;
    default:
        return false;
    }
}

// Metrics that are neither sizes nor screens.
int GetOtherMetric(int index)
{
    if (index == Sm::SwapButton)
        return AreButtonsSwapped() ? 1 : 0;
    if (index == Sm::CMonitors)
        return GetMonitorCount();
    // The end of the lookup chain: an index that none of the three functions knows answers 0.
    return 0;
}

} // namespace

int GetSystemMetricsForDpi(int index, unsigned dpi)
{
    // Screens are tried first and returned unscaled, as they are already in physical pixels.
    if (int screen = 0; GetScreenMetric(index, screen))
        return screen;
    // Scales from 96 DPI: a caption of 22 at 144 DPI gives 22 * 144 / 96 = 33.
    if (const int size = GetSizeMetric(index); size != 0)
        return ScaleForDpi(size, dpi, kDefaultDpi);
    return GetOtherMetric(index);
}

int GetSystemMetrics(int index)
{
    // The scaling runs the other way here, from physical pixels to the thread's view: with a view
    // DPI of 192, a width of 3840 becomes 3840 * 96 / 192 = 1920. A view DPI of 96 leaves it
    // unchanged.
    if (int screen = 0; GetScreenMetric(index, screen))
        return ScaleForDpi(screen, kDefaultDpi, GetThreadViewDpiForPrimary());
    // An aware thread sees sizes at the primary monitor's DPI, an unaware one at 96.
    const unsigned primaryDpi = GetMonitorDpi(GetPrimaryMonitor());
    // A primary DPI of 0 falls back to 96; scaling by it would turn every size into 0.
    const unsigned sizeDpi = IsThreadDpiAware() && primaryDpi != 0 ? primaryDpi : kDefaultDpi;
    if (const int size = GetSizeMetric(index); size != 0)
        return ScaleForDpi(size, sizeDpi, kDefaultDpi);
    return GetOtherMetric(index);
}

bool AdjustWindowRectEx(CRect& rect, std::uint32_t style, bool hasMenu, std::uint32_t exStyle)
{
    return AdjustWindowRectExForDpi(rect, style, hasMenu, exStyle, kDefaultDpi);
}

bool AdjustWindowRectExForDpi(CRect& rect, std::uint32_t style, bool hasMenu,
    std::uint32_t exStyle, unsigned dpi)
{
    // Tested before the rectangle is touched, so a failed call leaves it unchanged.
    if (dpi == 0)
        return false;
    const CFrameInsets insets = GetFrameInsetsForDpi(style, exStyle, dpi);
    rect.left -= insets.left;
    // The menu bar is added here, on top of the insets, and scaled on its own: at 144 DPI it takes
    // 20 * 144 / 96 = 30 more pixels above the client area. Left and top move outwards by
    // subtraction, right and bottom by addition.
    rect.top -= insets.top + (hasMenu ? ScaleForDpi(FrameSize::MenuBar, dpi, kDefaultDpi) : 0);
    rect.right += insets.right;
    rect.bottom += insets.bottom;
    return true;
}

void SetSwapButtons(bool isSwapped)
{
    areButtonsSwapped.store(isSwapped);
}

bool AreButtonsSwapped()
{
    return areButtonsSwapped.load();
}

} // namespace Platform
