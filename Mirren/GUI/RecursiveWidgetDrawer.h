// Draws a widget's whole native window tree, framework widgets and foreign child windows alike,
// into a draw surface: the picture of a widget as it stands on screen.
#pragma once

#include "Mirren/DataModel/2DGraphics.h"
#include "Platform/Types.h"

namespace Mirren::GUI
{

class CWidgetBase;

// Owned by its widget, which outlives it. Children are drawn from the bottom of the z-order up;
// hidden children and children lying wholly outside their parent are skipped. GUI thread only.
class CRecursiveWidgetDrawer final : public Graphics::I2DDrawer
{
public:
    explicit CRecursiveWidgetDrawer(CWidgetBase& widget) : widget(widget) {}

    // Nothing without a window.
    void Draw(Graphics::IDrawSurface& surface) override;
    // The hit test of the drawer the widget paints with.
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // Opacity is not supported: false.
    bool SetOpacity(double) override { return false; }

private:
    static void DrawWindow(Graphics::IDrawSurface& surface, Platform::WindowHandle window);
    static void DrawChildren(Graphics::IDrawSurface& surface, Platform::WindowHandle window);

    CWidgetBase& widget;
};

} // namespace Mirren::GUI
