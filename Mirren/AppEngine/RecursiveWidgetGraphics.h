// A windowed widget as a drawable: what the widget and its native child windows show now, painted
// into any surface. A skin's windowed drag source is drawn with it under the pointer while it is
// dragged. GUI thread only.
#pragma once

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/DataModel/2DGraphics.h"

namespace Mirren::GUI
{
class IWidget;
} // namespace Mirren::GUI

namespace Mirren::AppEngine
{

// Holds the widget by plain pointer: the widget outlives it.
class CRecursiveWidgetGraphics final : public virtual Graphics::I2DGraphics
{
public:
    explicit CRecursiveWidgetGraphics(GUI::IWidget& widget) : widget(widget) {}
    CRecursiveWidgetGraphics(const CRecursiveWidgetGraphics&) = delete;
    CRecursiveWidgetGraphics& operator=(const CRecursiveWidgetGraphics&) = delete;

    // The widget's size.
    [[nodiscard]] Core::C2DSize GetSize() const override;
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override;
    void SetSize(const Core::C2DSize& size) override;

    // The widget's recursive drawer paints at the surface's origin.
    void Draw(Graphics::IDrawSurface& surface) override;
    // Inside the widget's rectangle.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // The drawer paints at alpha times the widget's own opacity; false, so that a caller that
    // composes the drawing applies alpha itself.
    bool SetOpacity(double alpha) override;

    [[nodiscard]] Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvents() override
    {
        return redrawEvents;
    }
    // A widget may leave pixels uncovered: what lies behind is drawn too.
    [[nodiscard]] bool IsTransparent() override { return true; }
    void ExcludeOpaqueArea(Graphics::IDrawSurface&, const Core::C2DPoint&,
                           const Core::C2DRectangle&) override
    {
    }
    // The widget knows its display's scale.
    void SetScaleFactor(double) override {}

private:
    GUI::IWidget& widget;
    Core::TArgEventProvider<const Core::C2DRectangle&> redrawEvents;
};

} // namespace Mirren::AppEngine
