// The zoom selector's drawer: a one-pixel selection frame at a place of the widget, hidden while
// its size is empty.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/2DRectangleGraphics.h"

namespace Mirren::DataModel::GUIWidgets
{

// Its size is the widget's; the whole area hits. GUI thread only.
class CGUIXYZoomSelectorGraphics final : public Graphics::C2DGraphicsBase
{
public:
    CGUIXYZoomSelectorGraphics();
    ~CGUIXYZoomSelectorGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double alpha) override { return frame.SetOpacity(alpha); }
    [[nodiscard]] bool IsTransparent() override { return true; }

    // Moves and sizes the frame; a change redraws the old frame's area, then the new one's.
    void SetSelection(const Core::C2DRectangle& selection);
    [[nodiscard]] Core::C2DRectangle GetSelection() const
    {
        return {selectionPosition, frame.GetSize()};
    }
    void SetFrameColor(const Core::CColor& color) { frame.SetColor(color); }

private:
    void ForwardRedraw(const Core::C2DRectangle& area);
    void RequestRedraw(const Core::C2DRectangle& area);

    Graphics::C2DRectangleGraphics frame;
    Core::TArgCommand<CGUIXYZoomSelectorGraphics, const Core::C2DRectangle&> redrawForwarder{
        this, &CGUIXYZoomSelectorGraphics::ForwardRedraw};
    Core::C2DPoint selectionPosition{0, 0};
};

} // namespace Mirren::DataModel::GUIWidgets
