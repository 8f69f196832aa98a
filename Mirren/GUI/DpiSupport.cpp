// DPI tests, conversions and frame computations over the window system's DPI entry points.
#include "Mirren/GUI/DpiSupport.h"

#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/Graphics/Font.h"
#include "Platform/Display.h"
#include "Platform/Dpi.h"
#include "Platform/Menu.h"
#include "Platform/Metrics.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <cmath>

namespace Mirren::GUI
{

namespace
{

// How far a measured extent may stray from the nominal one before it is believed instead.
constexpr double kMeasureTolerancePixels = 0.25;

// The factor the conversions use: 0 when they do not apply.
double GetConversionFactor(Platform::WindowHandle window)
{
    if (!IsDpiAware())
        return 0.0;
    const double factor = static_cast<double>(GetWindowDpi(window)) / kLogicalDpi;
    // 0 tells the conversions to return their input unchanged, which also keeps them from dividing
    // by zero. A window at 144 DPI gives 144 / 96 = 1.5; one at 96 gives 1.0, which is turned into
    // 0.
    return factor > 0.0 && factor != 1.0 ? factor : 0.0;
}

unsigned GetMonitorDpiOf(Platform::WindowHandle topLevel)
{
    // ToNull makes a window that touches no monitor yield no handle, and the answer is then 96
    // instead of some other monitor's DPI. The table is used unchecked below because GetWindowDpi
    // calls this only after IsDpiAware has found it.
    const Platform::MonitorHandle monitor =
        Platform::MonitorFromWindow(topLevel, Platform::MonitorDefault::ToNull);
    if (monitor == Platform::kNoMonitor)
        return kLogicalDpi;
    unsigned dpiX = 0;
    unsigned dpiY = 0;
    const Platform::HResult result = GetDpiAwarenessFunctions()->getDpiForMonitor(
        monitor, Platform::MonitorDpiType::Effective, &dpiX, &dpiY);
    if (result != Platform::kOk || dpiX == 0)
        return kLogicalDpi;
    return dpiX;
}

} // namespace

const DpiAwarenessFunctions* GetDpiAwarenessFunctions()
{
    return Platform::GetDpiApi();
}

bool IsDpiAware()
{
    const DpiAwarenessFunctions* const api = GetDpiAwarenessFunctions();
    if (api == nullptr)
        return false;
    // Awareness is read from the calling thread, so the answer can change between calls: inside a
    // CDpiUnawareScope that took effect this is false, and the conversions return their input
    // unchanged.
    const int awareness =
        api->getAwarenessFromDpiAwarenessContext(api->getThreadDpiAwarenessContext());
    return awareness == Platform::DpiAwareness::SystemAware ||
           awareness == Platform::DpiAwareness::PerMonitorAware;
}

bool IsPerMonitorV2()
{
    const DpiAwarenessFunctions* const api = GetDpiAwarenessFunctions();
    // Contexts are compared through the API because handles for the same context need not be equal
    // as numbers. The awareness value alone would not do, as it is PerMonitorAware for version 1
    // too.
    return api != nullptr &&
           api->areDpiAwarenessContextsEqual(api->getThreadDpiAwarenessContext(),
               Platform::DpiContext::PerMonitorAwareV2);
}

int RoundHalfAway(double value)
{
    // The cast cuts towards zero, so the value is first moved half a unit away from it: -1.5
    // becomes -2.0 and gives -2, -1.4 becomes -1.9 and gives -1.
    return static_cast<int>(value < 0.0 ? value - 0.5 : value + 0.5);
}

unsigned GetWindowDpi(Platform::WindowHandle window)
{
    if (window == Platform::kNoWindow || !IsDpiAware())
        return kLogicalDpi;
    const DpiAwarenessFunctions* const api = GetDpiAwarenessFunctions();
    const DpiContext windowContext = api->getWindowDpiAwarenessContext(window);
    // Only a per-monitor window reports the DPI of the display it is on. For others the entry
    // point does not follow the display, so the monitor under the top-level window is asked
    // instead.
    if (api->getAwarenessFromDpiAwarenessContext(windowContext) ==
        Platform::DpiAwareness::PerMonitorAware)
        return api->getDpiForWindow(window);
    return GetMonitorDpiOf(GetTopLevelAncestor(window));
}

double GetWindowScaleFactor(Platform::WindowHandle window)
{
    if (!IsDpiAware())
        return 1.0;
    return static_cast<double>(GetDpiAwarenessFunctions()->getDpiForWindow(window)) / kLogicalDpi;
}

namespace
{

Graphics::IFont* ScaleFontSize(Platform::WindowHandle window, Graphics::IFont* font,
    bool isUp)
{
    const double factor = GetWindowScaleFactor(window);
    if (font == nullptr || factor == 1.0 || !(factor > 0.0))
        return nullptr;
    Graphics::IFontDescription& description = font->GetDescription();
    const double size = description.GetSize();
    // This changes the font passed in, so scaling up twice compounds. Rounding drops fractions: at
    // factor 1.5, size 9 goes up to 13.5 and is set as 14, and 14 goes down to 9.33 and is set as
    // 9.
    description.SetSize(RoundHalfAway(isUp ? size * factor : size / factor),
        description.GetSizeMode());
    return font;
}

} // namespace

Graphics::IFont* ScaleFontUp(Platform::WindowHandle window, Graphics::IFont* font)
{
    return ScaleFontSize(window, font, true);
}

Graphics::IFont* ScaleFontDown(Platform::WindowHandle window, Graphics::IFont* font)
{
    return ScaleFontSize(window, font, false);
}

double GetMeasuredScaleFactor(Platform::WindowHandle window, int logicalExtent, bool isWidth)
{
    const double factor = GetWindowScaleFactor(window);
    Platform::CRect rect;
    const bool hasRect = IsChildWindow(window) ? Platform::GetClientRect(window, rect)
                                               : Platform::GetWindowRect(window, rect);
    if (!hasRect || logicalExtent <= 0)
        return factor;
    const double actual = isWidth ? rect.GetWidth() : rect.GetHeight();
    // A logical 100 at 1.5 should show 150 pixels: an actual 150 keeps 1.5, while 125 gives 1.25.
    // A logical 101 at 1.25 should show 126.25, so an actual 126 is off by exactly 0.25 and 126 /
    // 101 is returned.
    if (std::fabs(actual - logicalExtent * factor) >= kMeasureTolerancePixels)
        return actual / logicalExtent;
    return factor;
}

DpiContext SetThreadDpiContext(DpiContext context)
{
    const DpiAwarenessFunctions* const api = GetDpiAwarenessFunctions();
    if (api == nullptr || context == 0)
        return 0;
    return api->setThreadDpiAwarenessContext(context);
}

DpiContext SetThreadToWindowContext(Platform::WindowHandle window)
{
    const DpiAwarenessFunctions* const api = GetDpiAwarenessFunctions();
    if (api == nullptr)
        return 0;
    return SetThreadDpiContext(api->getWindowDpiAwarenessContext(window));
}

// Each scope gives back the context it found, so nested scopes must end in reverse order, on the
// thread that made them.
CDpiUnawareScope::CDpiUnawareScope() : former(SetThreadDpiContext(Platform::DpiContext::Unaware))
{
}

CDpiUnawareScope::~CDpiUnawareScope()
{
    // 0: there was nothing to change.
    if (former != 0)
        SetThreadDpiContext(former);
}

bool EnableNonClientScaling(Platform::WindowHandle window)
{
    return IsDpiAware() && GetDpiAwarenessFunctions()->enableNonClientDpiScaling(window);
}

int GetSystemMetric(int index)
{
    if (!IsDpiAware())
        return Platform::GetSystemMetrics(index);
    const DpiAwarenessFunctions* const api = GetDpiAwarenessFunctions();
    const int value = api->getSystemMetricsForDpi(index, kLogicalDpi);
    if (index != Platform::Sm::CxScreen && index != Platform::Sm::CyScreen)
        return value;
    const Platform::MonitorHandle primary =
        Platform::MonitorFromPoint(Platform::CPoint{0, 0}, Platform::MonitorDefault::ToPrimary);
    unsigned dpiX = 0;
    unsigned dpiY = 0;
    if (api->getDpiForMonitor(primary, Platform::MonitorDpiType::Effective, &dpiX, &dpiY) !=
        Platform::kOk)
        return value;
    const unsigned dpi = index == Platform::Sm::CxScreen ? dpiX : dpiY;
    if (dpi == 0)
        return value;
    // A value of 2880 on a primary monitor at 144 DPI gives 2880 / 144 * 96 = 1920. The cast to
    // double keeps the fraction until the rounding.
    return RoundHalfAway(static_cast<double>(value) / dpi * kLogicalDpi);
}

Core::C2DPoint LogicalToPhysical(Platform::WindowHandle window, Core::C2DPoint point)
{
    const double factor = GetConversionFactor(window);
    if (factor == 0.0)
        return point;
    return {RoundHalfAway(point.x * factor), RoundHalfAway(point.y * factor)};
}

Core::C2DSize LogicalToPhysical(Platform::WindowHandle window, Core::C2DSize size)
{
    const double factor = GetConversionFactor(window);
    if (factor == 0.0)
        return size;
    return {RoundHalfAway(size.width * factor), RoundHalfAway(size.height * factor)};
}

int LogicalToPhysical(Platform::WindowHandle window, int value)
{
    const double factor = GetConversionFactor(window);
    return factor == 0.0 ? value : RoundHalfAway(value * factor);
}

Core::C2DPoint PhysicalToLogical(Platform::WindowHandle window, Core::C2DPoint point)
{
    const double factor = GetConversionFactor(window);
    if (factor == 0.0)
        return point;
    // Several pixels can share one logical unit: at factor 1.5, pixels 1 and 2 give 0.67 and 1.33,
    // both rounded to 1, and 1 converts back to 2. A round trip need not restore a physical value.
    return {RoundHalfAway(point.x / factor), RoundHalfAway(point.y / factor)};
}

Core::C2DSize PhysicalToLogical(Platform::WindowHandle window, Core::C2DSize size)
{
    const double factor = GetConversionFactor(window);
    if (factor == 0.0)
        return size;
    return {RoundHalfAway(size.width / factor), RoundHalfAway(size.height / factor)};
}

Core::C2DRectangle PhysicalToLogical(Platform::WindowHandle window, const Core::C2DRectangle& rect)
{
    // Position and size are rounded separately, so the far edge can differ from that edge
    // converted alone: at 1.5, x 1 and width 1 stay 1 and 1, ending at 2, while 2 by itself
    // converts to 1.
    return {PhysicalToLogical(window, Core::C2DPoint{rect.x, rect.y}),
        PhysicalToLogical(window, Core::C2DSize{rect.width, rect.height})};
}

Core::C2DRectangle ScaleRectangle(const Core::C2DRectangle& rect, double factorX, double factorY)
{
    if ((factorX == 1.0 && factorY == 1.0) || factorX <= 0.0 || factorY <= 0.0)
        return rect;
    // Left and top round down, right and bottom round up, so the result covers the whole scaled
    // area. At 1.5, x 1 with width 3 runs from 1.5 to 6, giving x 1 and width 5.
    const int x = static_cast<int>(std::floor(rect.x * factorX));
    const int y = static_cast<int>(std::floor(rect.y * factorY));
    const int right = static_cast<int>(std::ceil((rect.x + rect.width) * factorX));
    const int bottom = static_cast<int>(std::ceil((rect.y + rect.height) * factorY));
    return {x, y, right - x, bottom - y};
}

bool AdjustRectForFrame(Platform::WindowHandle window, Platform::CRect& rect, unsigned dpi)
{
    const auto style =
        static_cast<std::uint32_t>(Platform::GetWindowLongPtr(window, Platform::Gwlp::Style));
    const auto exStyle =
        static_cast<std::uint32_t>(Platform::GetWindowLongPtr(window, Platform::Gwlp::ExStyle));
    const bool hasMenu = Platform::GetMenu(window) != Platform::kNoMenu;
    if (!IsDpiAware())
        return Platform::AdjustWindowRectEx(rect, style, hasMenu, exStyle);
    const DpiAwarenessFunctions* const api = GetDpiAwarenessFunctions();
    const unsigned frameDpi = dpi > 0 ? dpi : api->getDpiForWindow(window);
    return api->adjustWindowRectExForDpi(&rect, style, hasMenu, exStyle, frameDpi);
}

Core::C2DSize GetClientSizeFromOuterSize(Platform::WindowHandle window, Core::C2DSize outerSize)
{
    Platform::CRect frame;
    // The frame's size is what the rectangle grows by. Grown to left -8, top -31, right 8, bottom
    // 8, it is 16 wide and 39 high, so an outer 800 x 600 leaves 784 x 561.
    AdjustRectForFrame(window, frame, kLogicalDpi);
    return {outerSize.width - frame.GetWidth(), outerSize.height - frame.GetHeight()};
}

Core::C2DRectangle GetClientRectFromOuterSize(Platform::WindowHandle window,
    Core::C2DSize outerSize)
{
    Platform::CRect frame;
    AdjustRectForFrame(window, frame, kLogicalDpi);
    // Growing moves left and top to negative values, so negating them gives the client origin: -8
    // and -31 become the point (8, 31).
    return {Core::C2DPoint{-frame.left, -frame.top}, GetClientSizeFromOuterSize(window, outerSize)};
}

} // namespace Mirren::GUI
