// A graphics object that strokes a one-pixel frame along the edge of its area: selection frames.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Graphics/2DGraphicsBase.h"

namespace Mirren::Graphics
{

// Transparent inside the frame and never hit. White and opaque until set. Used on the GUI
// thread.
class C2DRectangleGraphics : public C2DGraphicsBase
{
public:
    C2DRectangleGraphics() = default;

    // The line covers the outermost rows and columns of pixels; an area without width or height
    // strokes nothing.
    void Draw(IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return false; }
    // Stored as given; no redraw is requested (the caller asks for it).
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override { return true; }

    // Compares red, green and blue; a change is stored and redrawn.
    void SetColor(const Core::CColor& newColor);

private:
    Core::CColor color{255, 255, 255};
    double opacity = 1.0;
};

} // namespace Mirren::Graphics
