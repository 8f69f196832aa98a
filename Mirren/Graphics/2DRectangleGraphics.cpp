// The one-pixel frame.
#include "Mirren/Graphics/2DRectangleGraphics.h"

#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SourceColor.h"

namespace Mirren::Graphics
{

void C2DRectangleGraphics::Draw(IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    if (size.width == 0 && size.height == 0)
        return;
    SetSourceColor(surface, color, opacity);
    surface.GetSettings().SetLineWidth(1.0);
    if (size.width < 1 || size.height < 1)
        return;
    // Half a pixel inwards, so that the line of width 1 covers whole pixels.
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(0.5, 0.5, size.width - 1.0, size.height - 1.0);
    surface.StrokePath();
}

bool C2DRectangleGraphics::SetOpacity(double alpha)
{
    opacity = alpha;
    return true;
}

void C2DRectangleGraphics::SetColor(const Core::CColor& newColor)
{
    if (HasSameRGB(newColor, color))
        return;
    color = newColor;
    InvalidateAll();
}

} // namespace Mirren::Graphics
