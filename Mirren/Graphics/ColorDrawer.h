// A graphics object that fills its area with one colour: the backgrounds of widgets and panes.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Graphics/2DGraphicsBase.h"

namespace Mirren::Graphics
{

// Opaque for the clip whatever its opacity, so that what lies behind it is never drawn. Used on
// the GUI thread.
class CColorDrawer : public C2DGraphicsBase
{
public:
    // hitAll is the answer of every hit test, inside the area or not.
    CColorDrawer(const Core::CColor& color, bool hitAll);

    void Draw(IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return hitAll; }
    // Stored as given, without clamping; no redraw is requested (the caller asks for it).
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override { return false; }

    [[nodiscard]] Core::CColor GetColor() const { return color; }
    // Compares red, green and blue; a change is stored and redrawn.
    void SetColor(const Core::CColor& newColor);

private:
    Core::CColor color;
    bool hitAll;
    double opacity = 1.0;
};

} // namespace Mirren::Graphics
