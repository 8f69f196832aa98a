// The one-colour fill.
#include "Mirren/Graphics/ColorDrawer.h"

#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SourceColor.h"

namespace Mirren::Graphics
{

// Fills the rectangle from (0, 0) to the object's size with a stored colour and opacity, both read
// afresh at each Draw.
CColorDrawer::CColorDrawer(const Core::CColor& color, bool hitAll) : color(color), hitAll(hitAll) {}

void CColorDrawer::Draw(IDrawSurface& surface)
{
    SetSourceColor(surface, color, opacity);
    IDrawPath& path = surface.GetPath();
    // Filling keeps the path, so anything left from earlier drawing would be filled too.
    path.Clear();
    const Core::C2DSize size = GetSize();
    path.Rectangle(0.0, 0.0, size.width, size.height);
    surface.FillPath();
}

bool CColorDrawer::SetOpacity(double alpha)
{
    opacity = alpha;
    return true;
}

void CColorDrawer::SetColor(const Core::CColor& newColor)
{
    if (HasSameRGB(newColor, color))
        return;
    color = newColor;
    InvalidateAll();
}

} // namespace Mirren::Graphics
