// Window geometry over the window system, with the unaware context around screen positions.
#include "Mirren/GUI/WindowGeometry.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/ModuleIdentity.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WindowClassManager.h"
#include "Mirren/System/ModuleFileInfo.h"
#include "Platform/Cursor.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Dpi.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Metrics.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include <algorithm>

namespace Mirren::GUI
{

namespace
{

// Reads and moves native windows while converting between the window system's pixels and the GUI
// core's units. Frame positions on the screen are read and set inside a CDpiUnawareScope, whereas
// sizes and child positions go through PhysicalToLogical on the way out and LogicalToPhysical on
// the way in. The setters end in PlaceAt or SizeTo, whose flags let a call change only the
// position or only the size. ProbePosition combines both views: it places a window in unaware
// units and reads it back in the thread's own.
constexpr std::uint32_t kMoveFlags = Platform::Swp::NoSize | Platform::Swp::NoZOrder |
                                     Platform::Swp::NoActivate | Platform::Swp::NoRedraw |
                                     Platform::Swp::NoOwnerZOrder;
// NoRedraw is absent here, unlike in kMoveFlags, so a window is repainted after it is resized.
constexpr std::uint32_t kSizeFlags = Platform::Swp::NoMove | Platform::Swp::NoZOrder |
                                     Platform::Swp::NoActivate | Platform::Swp::NoOwnerZOrder;
// The probe's own class, so that it never collides with the classes of the window kinds.
constexpr const char* kProbeClassLiteral = "::_Mirren_GUI_PositionProbeClass_";

Core::C2DSize SizeOf(const Platform::CRect& rect)
{
    return {rect.GetWidth(), rect.GetHeight()};
}

// The zero size is ignored because of NoSize. The position is taken in the units of the thread's
// current DPI context, so the caller chooses the context or converts first; for a child it is
// relative to the parent's client area.
bool PlaceAt(Platform::WindowHandle window, Core::C2DPoint position)
{
    return Platform::SetWindowPos(window, Platform::kNoWindow, position.x, position.y, 0, 0,
        kMoveFlags);
}

bool SizeTo(Platform::WindowHandle window, Core::C2DSize size)
{
    return Platform::SetWindowPos(window, Platform::kNoWindow, 0, 0, size.width, size.height,
        kSizeFlags);
}

// Maps the point with the thread unaware; the point is unchanged when the mapping fails.
bool MapPointUnaware(bool (*map)(Platform::WindowHandle, Platform::CPoint&),
    Platform::WindowHandle window, Core::C2DPoint& point)
{
    // Must be in place before map runs, because the context decides the units of both the input
    // and the result. Its destructor also covers the early return.
    const CDpiUnawareScope unaware;
    Platform::CPoint native{point.x, point.y};
    if (!map(window, native))
        return false;
    point = {native.x, native.y};
    return true;
}

const char* GetProbeClassName()
{
    // Static because both the class description and the returned pointer refer to its characters
    // after this function has ended.
    static const Core::CCharString name = MakeModuleName(kProbeClassLiteral);
    Platform::CWindowClass probeClass;
    probeClass.procedure = &Platform::DefWindowProc;
    probeClass.module = GetGuiModule().GetHandle();
    probeClass.name = name.c_str();
    // Refused when it exists already, which is all that matters here.
    CWin32WindowClassManager::Get().RegisterWindowClass(probeClass);
    return name.c_str();
}

} // namespace

Core::C2DPoint GetFrameOrigin(Platform::WindowHandle window)
{
    const CDpiUnawareScope unaware;
    Platform::CRect rect;
    if (!Platform::GetWindowRect(window, rect))
        return {};
    return {rect.left, rect.top};
}

Core::C2DSize GetOuterSize(Platform::WindowHandle window)
{
    Platform::CRect rect;
    Platform::GetWindowRect(window, rect);
    return PhysicalToLogical(window, SizeOf(rect));
}

Core::C2DSize GetOuterSizeByKind(Platform::WindowHandle window, bool isLogical)
{
    Platform::CRect rect;
    if (IsChildWindow(window))
        Platform::GetClientRect(window, rect);
    else
        Platform::GetWindowRect(window, rect);
    return isLogical ? PhysicalToLogical(window, SizeOf(rect)) : SizeOf(rect);
}

Core::C2DSize GetClientSize(Platform::WindowHandle window)
{
    Platform::CRect rect;
    Platform::GetClientRect(window, rect);
    return PhysicalToLogical(window, SizeOf(rect));
}

Core::C2DRectangle GetClientArea(Platform::WindowHandle window)
{
    if (window == Platform::kNoWindow)
        return {};
    Platform::CPoint clientOrigin{0, 0};
    Platform::ClientToScreen(window, clientOrigin);
    Platform::CRect frame;
    Platform::GetWindowRect(window, frame);
    Platform::CRect client;
    Platform::GetClientRect(window, client);
    // Both origins are screen positions, so their difference is the client offset inside the
    // frame: a client origin of (108, 131) in a frame at (100, 100) gives (8, 31). The conversion
    // to logical units comes last, on the finished rectangle.
    return PhysicalToLogical(window,
        Core::C2DRectangle{clientOrigin.x - frame.left, clientOrigin.y - frame.top,
            client.GetWidth(), client.GetHeight()});
}

Core::C2DPoint GetChildPosition(Platform::WindowHandle window)
{
    if (!IsChildWindow(window))
        return {};
    Platform::WindowHandle parent = Platform::GetParent(window);
    if (parent == Platform::kNoWindow)
        parent = window;
    Platform::CRect rect;
    Platform::GetWindowRect(window, rect);
    Platform::CPoint origin{rect.left, rect.top};
    // Turns the screen origin into an offset from the parent's client origin: a child at x 250 in
    // a parent whose client area starts at 200 gets 50.
    Platform::ScreenToClient(parent, origin);
    return PhysicalToLogical(parent, Core::C2DPoint{origin.x, origin.y});
}

Core::C2DPoint GetChildPositionInParentFrame(Platform::WindowHandle window)
{
    const Platform::WindowHandle parent = GetParentOfChild(window);
    if (parent == Platform::kNoWindow)
        return {};
    const Core::C2DPoint origin = GetFrameOrigin(window);
    const Core::C2DPoint parentOrigin = GetFrameOrigin(parent);
    // Measured from frame to frame, so the parent's border and title bar count, unlike in
    // GetChildPosition.
    return {origin.x - parentOrigin.x, origin.y - parentOrigin.y};
}

bool SetFramePosition(Platform::WindowHandle window, Core::C2DPoint position)
{
    const CDpiUnawareScope unaware;
    return PlaceAt(window, position);
}

bool SetChildPosition(Platform::WindowHandle window, Core::C2DPoint position)
{
    if (!IsChildWindow(window))
        return false;
    return PlaceAt(window, LogicalToPhysical(window, position));
}

bool MoveTopLevelBy(Platform::WindowHandle window, Core::C2DPoint offset)
{
    if (offset == Core::C2DPoint{})
        return true;
    // Only the offset is scaled, since the rectangle read below is already in the thread's pixels.
    // With a factor of 1.5, an offset of 10 moves a left edge from 300 to 315. No unaware scope
    // may surround this, or the units would be mixed.
    const Core::C2DPoint physicalOffset = LogicalToPhysical(window, offset);
    Platform::CRect rect;
    if (!Platform::GetWindowRect(window, rect))
        return false;
    return PlaceAt(window, {rect.left + physicalOffset.x, rect.top + physicalOffset.y});
}

bool MoveChildBy(Platform::WindowHandle window, Core::C2DPoint offset)
{
    if (!IsChildWindow(window))
        return false;
    if (offset == Core::C2DPoint{})
        return true;
    // GetChildPosition answers in logical units, so its result is converted back before it can be
    // added to the physical offset.
    const Core::C2DPoint position = LogicalToPhysical(window, GetChildPosition(window));
    const Core::C2DPoint physicalOffset = LogicalToPhysical(window, offset);
    return PlaceAt(window, {position.x + physicalOffset.x, position.y + physicalOffset.y});
}

bool SetOuterSize(Platform::WindowHandle window, Core::C2DSize size)
{
    return SizeTo(window, LogicalToPhysical(window, size));
}

bool SetClientSizePhysical(Platform::WindowHandle window, Core::C2DSize size)
{
    // A child is sized as if it had no frame: its client size is used as its whole size, matching
    // GetOuterSizeByKind.
    if (IsChildWindow(window))
        return SizeTo(window, size);
    // The window system draws every frame at 96 DPI, so the frame to add is the 96-DPI one
    // whatever the window's DPI.
    Platform::CRect rect{0, 0, size.width, size.height};
    AdjustRectForFrame(window, rect, kLogicalDpi);
    // The adjusted rectangle may start at negative coordinates, so its width and height are used,
    // not its right and bottom. With a frame of 8 at the sides and bottom and 31 on top, a client
    // of 400 by 300 becomes (-8, -31, 408, 308), which is 416 by 339.
    return SizeTo(window, SizeOf(rect));
}

bool SetClientSize(Platform::WindowHandle window, Core::C2DSize logicalSize)
{
    return SetClientSizePhysical(window, LogicalToPhysical(window, logicalSize));
}

bool ScreenToClientPoint(Platform::WindowHandle window, Core::C2DPoint& point)
{
    return MapPointUnaware(&Platform::ScreenToClient, window, point);
}

bool ClientToScreenPoint(Platform::WindowHandle window, Core::C2DPoint& point)
{
    return MapPointUnaware(&Platform::ClientToScreen, window, point);
}

bool GetCursorPosition(Core::C2DPoint& point)
{
    const CDpiUnawareScope unaware;
    Platform::CPoint native;
    if (!Platform::GetCursorPos(native))
        return false;
    point = {native.x, native.y};
    return true;
}

Core::C2DPoint KeepOnVirtualScreen(const Core::C2DRectangle& rect)
{
    const CDpiUnawareScope unaware;
    // Negative when a monitor lies to the left of the primary one, so the limits below start from
    // left and top instead of zero.
    const int left = GetSystemMetric(Platform::Sm::XVirtualScreen);
    const int top = GetSystemMetric(Platform::Sm::YVirtualScreen);
    const int width = GetSystemMetric(Platform::Sm::CxVirtualScreen);
    const int height = GetSystemMetric(Platform::Sm::CyVirtualScreen);
    // With left 0 and width 1920, a rectangle 300 wide at x 1800 is limited to 1920 - 300 = 1620.
    // One 2500 wide counts as 1920, which makes the limit 0, and the outer max then keeps the left
    // edge on the screen.
    return {std::max(std::min(rect.x, left + width - std::min(width, rect.width)), left),
        std::max(std::min(rect.y, top + height - std::min(height, rect.height)), top)};
}

bool HitTest(Platform::WindowHandle window, Core::C2DPoint point)
{
    // The hit-test message carries screen coordinates, so the client point is first scaled to
    // pixels and then mapped, both in the thread's own context.
    const Core::C2DPoint physical = LogicalToPhysical(window, point);
    Platform::CPoint screen{physical.x, physical.y};
    Platform::ClientToScreen(window, screen);
    const Platform::LResult answer = Platform::SendMessage(window, Platform::Msg::NcHitTest, 0,
        Platform::MakeLParam(screen.x, screen.y));
    return answer != Platform::HitTest::Transparent;
}

Core::C2DPoint ProbePosition(Core::C2DPoint logicalScreenPoint)
{
    if (!IsDpiAware())
        return logicalScreenPoint;
    // Created without the visible style, so it never appears on the screen. As a popup it has no
    // border that could shift its origin.
    const Platform::WindowHandle probe = Platform::CreateWindowEx(0, GetProbeClassName(), "",
        Platform::Style::Popup, 0, 0, 1, 1, Platform::kNoWindow, 0, GetGuiModule().GetHandle(),
        nullptr);
    if (probe == Platform::kNoWindow)
        return logicalScreenPoint;
    // This sets the position in unaware units, while GetWindowRect below reads it in the thread's
    // own context, and the window system does the conversion in between. On a lone monitor at 144
    // DPI, (100, 60) reads back as (150, 90).
    SetFramePosition(probe, logicalScreenPoint);
    Platform::CRect rect;
    const bool hasRect = Platform::GetWindowRect(probe, rect);
    Platform::DestroyWindow(probe);
    return hasRect ? Core::C2DPoint{rect.left, rect.top} : logicalScreenPoint;
}

} // namespace Mirren::GUI
