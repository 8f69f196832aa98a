// The current path of a cairo draw surface: path building on the surface's cairo context, with
// angles taken in degrees.
#pragma once

#include "Mirren/Graphics/DrawSurface.h"

typedef struct _cairo cairo_t;

namespace Mirren::Graphics
{

// Holds its own reference on the context. Used by the surface's painting thread only.
class CairoPath : public virtual IDrawPath
{
public:
    explicit CairoPath(cairo_t* context);
    CairoPath(const CairoPath&) = delete;
    CairoPath& operator=(const CairoPath&) = delete;
    ~CairoPath() override;

    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void Arc(double xc, double yc, double radius, double angle1, double angle2) override;
    void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) override;
    void Rectangle(double x, double y, double w, double h) override;
    void RelMoveTo(double dx, double dy) override;
    void RelLineTo(double dx, double dy) override;
    void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3,
                    double dy3) override;
    void Text(const char* text) override;
    void NewSubPath() override;
    void Close() override;
    void Clear() override;
    [[nodiscard]] Geometry::Rectangle<double> GetExtents() override;

private:
    cairo_t* context;
};

// pi / 180.
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

} // namespace Mirren::Graphics
