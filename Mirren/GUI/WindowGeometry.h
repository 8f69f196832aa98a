// Reading and moving native windows in the GUI core's units: positions on the screen in 96-DPI
// units whatever the calling thread's awareness, sizes and child positions in logical units.
// On the thread that owns the window.
#pragma once

#include "Mirren/Core/Geometry.h"

#include <cstdint>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
}

namespace Mirren::GUI
{

// Calls marked "unaware" switch the calling thread to the unaware context for the call and
// restore its context afterwards, also when the call fails.

// The window rectangle's origin on the screen (unaware); (0, 0) for a dead handle.
[[nodiscard]] Core::C2DPoint GetFrameOrigin(Platform::WindowHandle window);
// The window rectangle's size, logical.
[[nodiscard]] Core::C2DSize GetOuterSize(Platform::WindowHandle window);
// The window rectangle of a top-level window, the client rectangle of a child; logical, or in
// physical pixels as they are.
[[nodiscard]] Core::C2DSize GetOuterSizeByKind(Platform::WindowHandle window, bool isLogical);
// The client rectangle's size, logical.
[[nodiscard]] Core::C2DSize GetClientSize(Platform::WindowHandle window);
// The client area relative to the frame origin, logical; empty without a window.
[[nodiscard]] Core::C2DRectangle GetClientArea(Platform::WindowHandle window);
// A child's position in its parent's client area, logical; (0, 0) for a top-level window.
[[nodiscard]] Core::C2DPoint GetChildPosition(Platform::WindowHandle window);
// A child's frame origin minus its parent's (unaware); (0, 0) otherwise.
[[nodiscard]] Core::C2DPoint GetChildPositionInParentFrame(Platform::WindowHandle window);

// Moves a top-level window's frame to the screen position (unaware).
bool SetFramePosition(Platform::WindowHandle window, Core::C2DPoint position);
// Moves a child to the logical position in its parent's client area; false for a top-level one.
bool SetChildPosition(Platform::WindowHandle window, Core::C2DPoint position);
// Moves by a logical offset; nothing (true) for (0, 0). The child form refuses top-level windows.
bool MoveTopLevelBy(Platform::WindowHandle window, Core::C2DPoint offset);
bool MoveChildBy(Platform::WindowHandle window, Core::C2DPoint offset);
// Sizes the whole window to the logical size.
bool SetOuterSize(Platform::WindowHandle window, Core::C2DSize size);
// Sizes the client area: a child's whole window, a top-level window's frame around it.
bool SetClientSizePhysical(Platform::WindowHandle window, Core::C2DSize size);
bool SetClientSize(Platform::WindowHandle window, Core::C2DSize logicalSize);

// Screen points and client points (unaware).
bool ScreenToClientPoint(Platform::WindowHandle window, Core::C2DPoint& point);
bool ClientToScreenPoint(Platform::WindowHandle window, Core::C2DPoint& point);
// Where the pointer is (unaware).
bool GetCursorPosition(Core::C2DPoint& point);

// The origin that keeps the rectangle (screen, unaware units) on the virtual screen, moved as
// little as needed, its left and top edges kept first when the rectangle is larger.
[[nodiscard]] Core::C2DPoint KeepOnVirtualScreen(const Core::C2DRectangle& rect);
// Whether the window answers the logical client point with anything but "transparent".
[[nodiscard]] bool HitTest(Platform::WindowHandle window, Core::C2DPoint point);
// Where a logical screen point lies in physical pixels, found by placing a hidden borderless
// popup there; the point itself when unaware or when the probe cannot be made.
[[nodiscard]] Core::C2DPoint ProbePosition(Core::C2DPoint logicalScreenPoint);

} // namespace Mirren::GUI
