// The common base of graphics objects: the size with its event, the redraw requests, and cutting
// an opaque object's area out of a surface's clip. Drawers derive from it and add their drawing.
#pragma once

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/2DGraphics.h"

namespace Mirren::Graphics
{

// Implements the size, the events and ExcludeOpaqueArea of I2DGraphics; Draw, HitTest and
// IsTransparent are the derived class's. Used on the GUI thread. Listeners still registered at
// destruction are dropped without notification.
class C2DGraphicsBase : public virtual I2DGraphics
{
public:
    C2DGraphicsBase() = default;
    C2DGraphicsBase(const C2DGraphicsBase&) = delete;
    C2DGraphicsBase& operator=(const C2DGraphicsBase&) = delete;

    [[nodiscard]] Core::C2DSize GetSize() const override { return size; }
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override { return sizeEvents; }
    // A size equal to the stored one (as given, before the clamp) does nothing. Otherwise the
    // size is stored with a width or height below 1 as 0 and the size event is notified; no
    // redraw is requested.
    void SetSize(const Core::C2DSize& newSize) override;
    [[nodiscard]] Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvents() override
    {
        return redrawEvents;
    }
    void ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                           const Core::C2DRectangle& area) override;
    // The base draws at any scale alike.
    void SetScaleFactor(double) override {}
    // The base has no opacity: nothing is stored.
    bool SetOpacity(double) override { return false; }

protected:
    // Asks for a redraw of the whole current area.
    void InvalidateAll();

private:
    Core::C2DSize size;
    Core::CEventProvider sizeEvents;
    Core::TArgEventProvider<const Core::C2DRectangle&> redrawEvents;
};

} // namespace Mirren::Graphics
