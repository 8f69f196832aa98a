// Drawable graphics (an icon, a bitmap, a vector picture, a text) as the layers below the graphics
// subsystem see them: something they may hold, hand out and delete when they own it, the drawer
// face that paints itself on a surface, and the graphics face that adds a size and redraw
// requests. The graphics subsystem implements these interfaces; they live here, in its namespace,
// because the data model's action descriptions hold an icon through them. Foundation types and
// forward declarations only.
#pragma once

#include "Mirren/DataModel/2DSize.h"

namespace Mirren::Core
{
struct C2DPoint;
struct C2DRectangle;
template<typename Arg>
class TIArgEventProvider;
} // namespace Mirren::Core

namespace Mirren::Graphics
{

class IDrawSurface;

// Anything that paints itself at the surface's user-space origin. Used on the painting thread;
// deleted through this interface by its owner.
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

// A drawer with a size that tells its owner which rectangle to redraw after a change. Holders
// below the graphics subsystem only keep a pointer and, when they own the graphic, delete it
// through this interface (the destructor is I2DDrawer's). Used on the GUI thread.
class I2DGraphics : public virtual I2DDrawer, public virtual I2DSize
{
public:
    // Notified with a rectangle in the object's own coordinates ((0, 0) its top-left corner).
    [[nodiscard]] virtual Core::TIArgEventProvider<const Core::C2DRectangle&>&
    GetRedrawEvents() = 0;
    // True when the object may leave pixels of its area uncovered or partly covered, so that
    // what lies behind must still be drawn.
    [[nodiscard]] virtual bool IsTransparent() = 0;
    // Cuts the part of area that the object, placed at origin, covers opaquely out of the
    // surface's clip, so that what it hides is not drawn. A transparent object cuts nothing.
    virtual void ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                                   const Core::C2DRectangle& area) = 0;
    // The scale of the display the object is shown on.
    virtual void SetScaleFactor(double scale) = 0;
};

} // namespace Mirren::Graphics
