// DPI: whether conversions apply at all, the DPI and scale factor of a window, the conversions
// between logical units (96 per inch) and physical pixels, and the frame computations. Every
// position and size a GUI object keeps is logical; native windows live in physical pixels.
#pragma once

#include "Mirren/Core/Geometry.h"

#include <cstdint>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
struct CDpiApi;
struct CRect;
} // namespace Platform

namespace Mirren::Graphics
{
class IFont;
}

namespace Mirren::GUI
{

// The window system's optional DPI entry points, all or none.
using DpiAwarenessFunctions = Platform::CDpiApi;
using DpiContext = std::intptr_t;

inline constexpr unsigned kLogicalDpi = 96;

// Null on a system without the entry points; every caller then behaves as unaware.
[[nodiscard]] const DpiAwarenessFunctions* GetDpiAwarenessFunctions();
// The table exists and the calling thread is system or per-monitor aware.
[[nodiscard]] bool IsDpiAware();
// The calling thread's context is per-monitor version 2.
[[nodiscard]] bool IsPerMonitorV2();

// Half away from zero: 1.5 gives 2, -1.5 gives -2.
[[nodiscard]] int RoundHalfAway(double value);

// 96 without the table, without a window or on an unaware thread; the window's own DPI when it
// is per-monitor, else that of its top-level window's monitor (96 when that fails).
[[nodiscard]] unsigned GetWindowDpi(Platform::WindowHandle window);
// The window's DPI / 96 when aware, else 1.0.
[[nodiscard]] double GetWindowScaleFactor(Platform::WindowHandle window);
// The factor the window's native outer width (isWidth) or height actually shows for the logical
// extent: native / logical when that differs from the nominal by 0.25 or more, else the nominal.
[[nodiscard]] double GetMeasuredScaleFactor(Platform::WindowHandle window, int logicalExtent,
    bool isWidth);

// Sets the calling thread's context and returns the former one; 0, changing nothing, without the
// table or for a null context.
DpiContext SetThreadDpiContext(DpiContext context);
// The same with the window's context.
DpiContext SetThreadToWindowContext(Platform::WindowHandle window);

// Makes the calling thread DPI unaware for the scope's life, as system dialogs and message boxes
// are shown, and then gives it back its former context.
class CDpiUnawareScope
{
public:
    CDpiUnawareScope();
    CDpiUnawareScope(const CDpiUnawareScope&) = delete;
    CDpiUnawareScope& operator=(const CDpiUnawareScope&) = delete;
    ~CDpiUnawareScope();

private:
    const DpiContext former;
};
// Asks for a scaled frame when aware; false otherwise.
bool EnableNonClientScaling(Platform::WindowHandle window);
// The system metric, at 96 DPI when aware; the screen sizes re-expressed in 96-DPI units of the
// primary monitor.
[[nodiscard]] int GetSystemMetric(int index);

// Conversions with the window's factor; the identity when unaware or when the factor is 1 or not
// positive.
[[nodiscard]] Core::C2DPoint LogicalToPhysical(Platform::WindowHandle window, Core::C2DPoint point);
[[nodiscard]] Core::C2DSize LogicalToPhysical(Platform::WindowHandle window, Core::C2DSize size);
[[nodiscard]] int LogicalToPhysical(Platform::WindowHandle window, int value);
[[nodiscard]] Core::C2DPoint PhysicalToLogical(Platform::WindowHandle window, Core::C2DPoint point);
[[nodiscard]] Core::C2DSize PhysicalToLogical(Platform::WindowHandle window, Core::C2DSize size);
[[nodiscard]] Core::C2DRectangle PhysicalToLogical(Platform::WindowHandle window,
    const Core::C2DRectangle& rect);
// Scales the rectangle with its edges moving outward; unchanged when both factors are 1 or one is
// not positive.
[[nodiscard]] Core::C2DRectangle ScaleRectangle(const Core::C2DRectangle& rect, double factorX,
    double factorY);

// The font's size times (up) or divided by (down) the window's scale factor, rounded half away
// from zero, its size mode kept; the font is returned. Null, with the font untouched, when the
// factor is 1 or not positive, or the font is null.
Graphics::IFont* ScaleFontUp(Platform::WindowHandle window, Graphics::IFont* font);
Graphics::IFont* ScaleFontDown(Platform::WindowHandle window, Graphics::IFont* font);

// Grows the client rectangle by the window's current frame, at dpi when positive (else the
// window's own) when aware, at 96 otherwise. False when the window system refuses.
bool AdjustRectForFrame(Platform::WindowHandle window, Platform::CRect& rect, unsigned dpi);
// The client size of the logical outer size: minus the frame at 96 DPI.
[[nodiscard]] Core::C2DSize GetClientSizeFromOuterSize(Platform::WindowHandle window,
    Core::C2DSize outerSize);
// The client area inside the logical outer size: origin at the frame's left and top insets.
[[nodiscard]] Core::C2DRectangle GetClientRectFromOuterSize(Platform::WindowHandle window,
    Core::C2DSize outerSize);

} // namespace Mirren::GUI
