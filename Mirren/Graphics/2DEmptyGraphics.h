// A graphics object that draws nothing and only keeps a size: invisible widgets and plain panes
// that stand for an area of the window without a picture of their own.
#pragma once

#include "Mirren/Graphics/2DGraphicsBase.h"

namespace Mirren::Graphics
{

// GUI thread only.
class C2DEmptyGraphics final : public C2DGraphicsBase
{
public:
    // isTranslucent: what lies behind is still painted; hits: points of the area belong to it.
    C2DEmptyGraphics(bool isTranslucent, bool hits) : translucent(isTranslucent), hits(hits) {}

    void Draw(IDrawSurface&) override {}
    // True for a point inside the area (0 <= x < width, 0 <= y < height) when it hits.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // Nothing is drawn, so any opacity is honoured.
    bool SetOpacity(double) override { return true; }
    [[nodiscard]] bool IsTransparent() override { return translucent; }

private:
    const bool translucent;
    const bool hits;
};

} // namespace Mirren::Graphics
