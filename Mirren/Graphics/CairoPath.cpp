// Path building on a cairo context for the draw surface.
#include "Mirren/Graphics/CairoPath.h"

#include "Platform/FontFallback.h"

#include <cairo.h>

namespace Mirren::Graphics
{

// Builds the current path of a cairo context by forwarding to it. The path lives in the context,
// not here, so drawing through another reference to the same context uses what these calls built.
// Angles arrive in degrees and leave in radians.
CairoPath::CairoPath(cairo_t* context) : context(cairo_reference(context)) {}

CairoPath::~CairoPath()
{
    cairo_destroy(context);
}

void CairoPath::MoveTo(double x, double y)
{
    cairo_move_to(context, x, y);
}

void CairoPath::LineTo(double x, double y)
{
    cairo_line_to(context, x, y);
}

void CairoPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    cairo_curve_to(context, x1, y1, x2, y2, x3, y3);
}

void CairoPath::Arc(double xc, double yc, double radius, double angle1, double angle2)
{
    // cairo raises an end angle below the start by full turns, so 270 to 90 sweeps 180 degrees,
    // through 360.
    cairo_arc(context, xc, yc, radius, angle1 * kRadiansPerDegree, angle2 * kRadiansPerDegree);
}

void CairoPath::ArcNegative(double xc, double yc, double radius, double angle1, double angle2)
{
    cairo_arc_negative(context, xc, yc, radius, angle1 * kRadiansPerDegree,
                       angle2 * kRadiansPerDegree);
}

void CairoPath::Rectangle(double x, double y, double w, double h)
{
    cairo_rectangle(context, x, y, w, h);
}

void CairoPath::RelMoveTo(double dx, double dy)
{
    cairo_rel_move_to(context, dx, dy);
}

void CairoPath::RelLineTo(double dx, double dy)
{
    cairo_rel_line_to(context, dx, dy);
}

void CairoPath::RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3)
{
    cairo_rel_curve_to(context, dx1, dy1, dx2, dy2, dx3, dy3);
}

void CairoPath::Text(const char* text)
{
    // A null text becomes an empty one, so the callee is not handed a null pointer.
    Platform::AddTextPath(context, text != nullptr ? text : "");
}

void CairoPath::NewSubPath()
{
    cairo_new_sub_path(context);
}

void CairoPath::Close()
{
    cairo_close_path(context);
}

void CairoPath::Clear()
{
    cairo_new_path(context);
}

Geometry::Rectangle<double> CairoPath::GetExtents()
{
    Geometry::Rectangle<double> extents;
    // cairo writes two corners, not a corner and a size: without a transformation, Rectangle(10,
    // 20, 30, 40) gives origin (10, 20) and size (40, 60).
    cairo_path_extents(context, &extents.origin.x, &extents.origin.y, &extents.size.x,
                       &extents.size.y);
    return extents;
}

} // namespace Mirren::Graphics
