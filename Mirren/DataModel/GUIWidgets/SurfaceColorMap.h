// The surface colour map: a read-only plot of a model surface in which the horizontal and
// vertical positions are the surface's x and y axes and the colour of each point its value,
// from a low colour to a high colour.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/Controls/SurfaceViewer.h"
#include "Mirren/DataModel/GUIWidgets/ColorMapSettings.h"
#include "Mirren/Graphics/2DGraphicsBase.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/GUI/LightWidgetBase.h"

#include <cstdint>

namespace Mirren::DataModel::GUIWidgets
{

// Samples the surface on a grid (pixels times the sample rate, or the axes' visible positions)
// into a bitmap that the surface stretches over the drawer with bilinear filtering. The viewer
// must outlive the drawer. GUI thread only.
class CGUISurfaceColorMapDrawer final : public Graphics::C2DGraphicsBase, public CColorMapSettings
{
public:
    explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer);
    CGUISurfaceColorMapDrawer(const CGUISurfaceColorMapDrawer&) = delete;
    CGUISurfaceColorMapDrawer& operator=(const CGUISurfaceColorMapDrawer&) = delete;
    ~CGUISurfaceColorMapDrawer() override;

    // Every sample computed again; nothing with fewer than two columns or two rows.
    void Draw(Graphics::IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return true; }
    // Written into every sample from the next drawing on; no redraw is asked.
    bool SetOpacity(double alpha) override;
    [[nodiscard]] bool IsTransparent() override { return false; }

    // Non-zero swaps the axes on screen: x runs from bottom to top, y from left to right. A
    // full redraw when it changes.
    void SetVertical(int isVertical);

    // How far a zoomed x (y) axis reaches beyond the drawer's width (height), whatever the
    // orientation.
    [[nodiscard]] double GetXExtraPixels() const;
    [[nodiscard]] double GetYExtraPixels() const;
    // Fires on a resize and on a zoom change of the viewer.
    [[nodiscard]] Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChanged; }

    // The samples of the last drawing: column i, row j (row 0 at the top) at pixel (i, j),
    // alpha in the top byte over red, green and blue, not premultiplied.
    [[nodiscard]] const Graphics::CDIBBitmap& GetSamples() const { return samples; }

private:
    void OnExtraPixelsChanged() { extraPixelsChanged.Notify(); }
    void OnViewerChanged() { InvalidateAll(); }
    void FillSamples(int columns, int rows);

    Controls::ISurfaceViewer& viewer;
    Core::CEventProvider extraPixelsChanged;
    Graphics::CDIBBitmap samples{Core::C2DSize{0, 0}};
    Core::TCommand<CGUISurfaceColorMapDrawer> extraPixelsCommand{
        this, &CGUISurfaceColorMapDrawer::OnExtraPixelsChanged};
    Core::TCommand<CGUISurfaceColorMapDrawer> redrawCommand{
        this, &CGUISurfaceColorMapDrawer::OnViewerChanged};
    std::int32_t isVertical = 0;
    double opacity = 1.0;
};

// The surface colour map widget over a surface viewer of its own; takes no mouse input.
class CGUISurfaceColorMap final : public GUI::CLightWidget
{
public:
    CGUISurfaceColorMap();
    ~CGUISurfaceColorMap() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }

    [[nodiscard]] Controls::CSurfaceViewer& GetViewer() { return viewer; }
    [[nodiscard]] CGUISurfaceColorMapDrawer& GetDrawer() { return drawer; }

private:
    Controls::CSurfaceViewer viewer;
    CGUISurfaceColorMapDrawer drawer;
};

} // namespace Mirren::DataModel::GUIWidgets
