// Drawing a widget's native window tree into a surface.
#include "Mirren/GUI/RecursiveWidgetDrawer.h"

#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SurfaceHelpers.h"
#include "Mirren/GUI/SurfaceDeviceContext.h"
#include "Mirren/GUI/WidgetDrawer.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Mirren/GUI/WindowProperties.h"
#include "Mirren/GUI/WindowedWidgetBase.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <cstdint>

namespace Mirren::GUI
{

namespace RecursiveWidgetDrawerDetail
{

// The print message's flags: only when visible, the frame, the client, the background and the
// children.
constexpr Platform::LParam kPrintEverything = 31;

// The framework widget of a window; null for a foreign window.
CWidgetBase* FrameworkWidgetOf(Platform::WindowHandle window)
{
    return dynamic_cast<CWidgetBase*>(GetWidgetFromHandle(window));
}

// A foreign window draws itself through the print message into the surface's device context,
// at the surface's translation and clip.
void PrintForeignWindow(Graphics::IDrawSurface& surface, Platform::WindowHandle window)
{
    Platform::DcHandle dc{};
    if (!OpenSurfaceDeviceContext(surface, dc))
        return;
    Platform::SendMessage(window, Platform::Msg::Print, static_cast<Platform::WParam>(dc),
                          kPrintEverything);
    CloseSurfaceDeviceContext(surface, dc);
}

// A child's rectangle in its parent, logical.
Core::C2DRectangle ChildRectangle(Platform::WindowHandle child)
{
    const Core::C2DPoint position = GetChildPosition(child);
    const CWidgetBase* framework = FrameworkWidgetOf(child);
    const Core::C2DSize size = framework != nullptr ? framework->GetSize() : GetClientSize(child);
    return Core::C2DRectangle(position.x, position.y, size.width, size.height);
}

} // namespace RecursiveWidgetDrawerDetail

void CRecursiveWidgetDrawer::Draw(Graphics::IDrawSurface& surface)
{
    const Platform::WindowHandle window = widget.GetNativeHandle();
    if (window != Platform::kNoWindow)
        DrawWindow(surface, window);
}

bool CRecursiveWidgetDrawer::HitTest(const Core::C2DPoint& point)
{
    return widget.GetPaintDrawer().HitTest(point);
}

void CRecursiveWidgetDrawer::DrawWindow(Graphics::IDrawSurface& surface,
                                        Platform::WindowHandle window)
{
    if (CWidgetBase* framework = RecursiveWidgetDrawerDetail::FrameworkWidgetOf(window))
        framework->PaintToSurface(surface);
    else
        RecursiveWidgetDrawerDetail::PrintForeignWindow(surface, window);
    DrawChildren(surface, window);
}

void CRecursiveWidgetDrawer::DrawChildren(Graphics::IDrawSurface& surface,
                                          Platform::WindowHandle window)
{
    const Platform::WindowHandle first = Platform::GetWindow(window, Platform::Gw::Child);
    if (first == Platform::kNoWindow)
        return;
    for (Platform::WindowHandle child = Platform::GetWindow(first, Platform::Gw::HwndLast);
         child != Platform::kNoWindow; child = Platform::GetWindow(child, Platform::Gw::HwndPrev))
    {
        if (!HasStyleBits(child, Platform::Style::Visible))
            continue;
        const Core::C2DRectangle rectangle = RecursiveWidgetDrawerDetail::ChildRectangle(child);
        surface.SaveState();
        Graphics::ClipToRectangle(surface, rectangle);
        if (!Graphics::IsClipEmpty(surface))
        {
            surface.GetTransform().Translate(rectangle.x, rectangle.y);
            DrawWindow(surface, child);
        }
        surface.RestoreState();
    }
}

} // namespace Mirren::GUI
