// Drawable graphics (an icon, a bitmap, a vector picture) as the layers below the graphics
// subsystem see them: something they may hold, hand out and delete when they own it, and the
// drawer face that paints itself on a surface. Foundation types and forward declarations only:
// the data model includes this header.
#pragma once

namespace Mirren::Core
{
struct C2DPoint;
}

namespace Mirren::Graphics
{

class IDrawSurface;

// Drawing belongs to the graphics subsystem; holders below it only keep a pointer and, when they
// own the graphic, delete it through this interface.
class I2DGraphics
{
public:
    virtual ~I2DGraphics() {}
};

// Anything that paints itself at the surface's user-space origin. Used on the painting thread.
class I2DDrawer
{
public:
    // Paints with the top-left corner at the surface's origin; the caller has translated and
    // clipped the surface.
    virtual void Draw(IDrawSurface& surface) = 0;
    // Whether the point, in the drawer's own coordinates, belongs to its visible shape.
    [[nodiscard]] virtual bool HitTest(const Core::C2DPoint& point) = 0;
    // The alpha of later Draw calls; false when the drawer has no opacity (it then draws opaque).
    virtual bool SetOpacity(double alpha) = 0;
    virtual ~I2DDrawer() {}
};

} // namespace Mirren::Graphics
