// A windowed widget drawn through its recursive drawer.
#include "Mirren/AppEngine/RecursiveWidgetGraphics.h"

#include "Mirren/GUI/Widget.h"

namespace Mirren::AppEngine
{

Core::C2DSize CRecursiveWidgetGraphics::GetSize() const
{
    return widget.GetSize();
}

Core::IEventProvider& CRecursiveWidgetGraphics::GetSizeEvents()
{
    return widget.GetSizeEvents();
}

void CRecursiveWidgetGraphics::SetSize(const Core::C2DSize& size)
{
    // Resizes the real widget, not just this drawing of it.
    widget.SetSize(size);
}

void CRecursiveWidgetGraphics::Draw(Graphics::IDrawSurface& surface)
{
    widget.GetRecursiveDrawer().Draw(surface);
}

// The right and bottom edges lie outside: with a width of 100, x from 0 up to but not including
// 100 can hit. An empty widget is never hit.
bool CRecursiveWidgetGraphics::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DSize size = widget.GetSize();
    return point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
}

// With alpha 0.5 and a widget opacity of 0.8 the drawer is given 0.4.
bool CRecursiveWidgetGraphics::SetOpacity(double alpha)
{
    (void)widget.GetRecursiveDrawer().SetOpacity(alpha * widget.GetOpacity());
    return false;
}

} // namespace Mirren::AppEngine
