// The drawers' source colour.
#include "Mirren/Graphics/SourceColor.h"

#include "Mirren/Core/Color.h"
#include "Mirren/Graphics/DrawSurface.h"

namespace Mirren::Graphics
{

// Turns the colour bytes into fractions and selects them as the surface's source, where they stay
// for the painting calls that follow; opacity comes from the argument alone.
void SetSourceColor(IDrawSurface& surface, const Core::CColor& color, double alpha)
{
    // A byte of 51 becomes 51 / 255 = 0.2.
    const double red = Core::CColor::ByteToFraction(color.red);
    const double green = Core::CColor::ByteToFraction(color.green);
    const double blue = Core::CColor::ByteToFraction(color.blue);
    if (alpha >= 1.0)
        surface.GetSource().SetRGB(red, green, blue);
    else
        surface.GetSource().SetRGBA(red, green, blue, alpha);
}

bool HasSameRGB(const Core::CColor& a, const Core::CColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace Mirren::Graphics
