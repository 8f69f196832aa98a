// The painter of a light widget and its subtree: draws the widget's graphics with its visible
// children on top, directly or through an offscreen bitmap (opacity, blend modes, the buffered
// cache), cutting what opaque children hide out of the parent's drawing.
#pragma once

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

#include <memory>

namespace Mirren::Graphics
{
class CDIBBitmap;
class IDrawSurface;
} // namespace Mirren::Graphics

namespace Mirren::GUI
{

// Owned by its widget, which outlives it. The host window paints a tree by drawing its root's
// recursive graphics. A widget is drawn through a bitmap when it is buffered, when its opacity is
// below 1 and its graphics cannot apply it, or when it has children and a blend mode other than
// source over; a buffered widget keeps the bitmap, in device pixels, and redraws it only after a
// content invalidation of itself or a descendant. GUI thread only.
class CLightWidget::CRecursiveGraphics final : public Graphics::I2DGraphics
{
public:
    explicit CRecursiveGraphics(CLightWidget& widget);
    CRecursiveGraphics(const CRecursiveGraphics&) = delete;
    CRecursiveGraphics& operator=(const CRecursiveGraphics&) = delete;
    ~CRecursiveGraphics() override;

    // Paints the widget and its visible subtree with the widget's top-left corner at the
    // surface's origin; nothing when the widget is hidden or its opacity is 0.
    void Draw(Graphics::IDrawSurface& surface) override;
    // The widget's graphics or, else, any child's subtree holds the point (widget coordinates);
    // visibility is not considered.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // Offered by a host before painting. Stored as the widget's opacity, unclamped and unnotified,
    // when the subtree can apply it (buffered, or childless with a graphics that has an opacity);
    // false otherwise, and nothing changes.
    bool SetOpacity(double alpha) override;

    [[nodiscard]] Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvents() override;
    [[nodiscard]] bool IsTransparent() override;
    // Cuts what the subtree covers opaquely, placed at origin, out of the clip within area:
    // nothing for a hidden, partly transparent or blended widget.
    void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                           const Core::C2DRectangle& area) override;
    // Passed to the graphics of the widget and of every descendant.
    void SetScaleFactor(double scale) override;

    // The size is that of the widget's graphics (0 x 0 without one).
    [[nodiscard]] Core::C2DSize GetSize() const override;
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override;
    void SetSize(const Core::C2DSize& size) override;

    void SetBuffered(bool isBuffered);
    [[nodiscard]] bool IsBuffered() const { return buffered; }
    // The size of the offscreen bitmap in device pixels; 0 x 0 while there is none.
    [[nodiscard]] Core::C2DSize GetCacheSize() const;

private:
    // Marks the cache dirty and passes the rectangle on.
    void OnWidgetRedraw(const Core::C2DRectangle& rect);
    // The widget's own graphics with what opaque children hide cut out, then the children.
    void DrawContent(Graphics::IDrawSurface& surface);
    void DrawChildren(Graphics::IDrawSurface& surface);
    // Draws the content into the bitmap when needed, then the bitmap onto the surface.
    void DrawThroughBitmap(Graphics::IDrawSurface& surface, double opacity);
    // Cuts, in list order, what the visible children cover out of the clip, stopping once the
    // clip is empty.
    void ExcludeOpaqueChildren(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                               const Core::C2DRectangle& area);

    CLightWidget& widget;
    Core::TArgEventProvider<const Core::C2DRectangle&> changedEvent;
    Core::TArgCommand<CRecursiveGraphics, const Core::C2DRectangle&> redrawCommand;
    bool buffered = false;
    std::unique_ptr<Graphics::CDIBBitmap> bitmap;
    bool dirty = true;
};

} // namespace Mirren::GUI
