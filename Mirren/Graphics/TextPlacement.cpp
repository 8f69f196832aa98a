// Placing one line of text in a rectangle: the rotated box that fits it, then the alignment of
// the text's typographic extents inside that box.
#include "Mirren/Graphics/TextDrawer.h"

#include "Mirren/Graphics/DrawSurface.h"

#include <cmath>
#include <numbers>

namespace Mirren::Graphics
{
namespace TextPlacementDetail
{

// Below this |cos| - |sin| the fitted box has no solution (near 45 degrees plus a multiple of
// 90), and the text's own height decides instead.
constexpr double kDegenerateAngleLimit = 0.000001;
constexpr double kFullTurnDegrees = 360.0;

// Turns the surface so that the rest of the placement works in the box (width, height) that,
// rotated by the angle, fits the rectangle (width, height) exactly; both are updated to it.
void EnterRotatedBox(IDrawSurface& surface, const char* text, double angle, double& width,
                     double& height)
{
    const double radians = angle * std::numbers::pi / 180.0;
    const double c = std::fabs(std::cos(radians));
    const double s = std::fabs(std::sin(radians));
    double boxWidth = 0.0;
    double boxHeight = 0.0;
    if (std::fabs(c - s) >= kDegenerateAngleLimit)
    {
        const double k = 1.0 / (c * c - s * s);
        boxWidth = (c * width - s * height) * k;
        boxHeight = (c * height - s * width) * k;
    }
    else
    {
        boxHeight = surface.GetFont().GetTextExtents(text, kTextAsTypographicLine).size.y;
        boxWidth = height / c - boxHeight;
    }
    // The corner of the rectangle where the turned box starts, by quadrant.
    const double turned = std::fmod(angle + kFullTurnDegrees, kFullTurnDegrees);
    double x = 0.0;
    double y = 0.0;
    if (turned <= 90.0)
        y = s * boxWidth;
    else if (turned <= 180.0)
    {
        x = c * boxWidth;
        y = height;
    }
    else if (turned <= 270.0)
    {
        x = width;
        y = height - s * boxWidth;
    }
    else
        x = width - c * boxWidth;
    surface.GetTransform().Translate(x, y);
    surface.GetTransform().Rotate(-angle);
    width = boxWidth;
    height = boxHeight;
}

} // namespace TextPlacementDetail

void DrawTextInRect(IDrawSurface& surface, const char* text, const Core::C2DRectangle& rect,
                    const CTextDrawer::TextFormat& format,
                    const Geometry::Rectangle<double>* extents)
{
    surface.SaveState();
    surface.GetTransform().Translate(rect.x, rect.y);
    double width = rect.width;
    double height = rect.height;
    if (format.angle != 0.0)
        TextPlacementDetail::EnterRotatedBox(surface, text, format.angle, width, height);
    const Geometry::Rectangle<double> box =
        extents != nullptr ? *extents
                           : surface.GetFont().GetTextExtents(text, kTextAsTypographicLine);
    double dy = (height - box.size.y) / 2.0;
    if (format.vAlign == 0)
        dy = 0.0;
    else if (format.vAlign == 2)
        dy = height - box.size.y;
    double dx = 0.0;
    if (format.hAlign == 1)
        dx = (width - box.size.x) / 2.0;
    else if (format.hAlign == 2)
        dx = width - box.size.x;
    // The extents' corner lands on (dx, dy).
    surface.GetPath().MoveTo(dx - box.origin.x, dy - box.origin.y);
    surface.WriteText(text);
    surface.RestoreState();
}

} // namespace Mirren::Graphics
