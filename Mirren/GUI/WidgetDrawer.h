// Draws one windowed widget into a device context with the widget's opacity: an opaque widget
// paints straight into the context, a partly transparent one into an offscreen blended over it.
#pragma once

#include "Mirren/Core/Command.h"

#include <cstdint>
#include <memory>

namespace Platform
{
enum class DcHandle : std::uint64_t;
}

namespace Mirren::Core
{
struct C2DPoint;
}

namespace Mirren::Graphics
{
class CDIBBitmap;
}

namespace Mirren::GUI
{

class CWidgetBase;

// Owned by its widget, which outlives it. The offscreen is kept between paints while the widget
// is partly transparent and freed when its opacity becomes exactly 1. GUI thread only.
class CWidgetDrawer
{
public:
    // mode is kept for the widgets that give one; nothing depends on it.
    CWidgetDrawer(CWidgetBase& widget, std::int32_t mode);
    CWidgetDrawer(const CWidgetDrawer&) = delete;
    CWidgetDrawer& operator=(const CWidgetDrawer&) = delete;
    virtual ~CWidgetDrawer();

    // Nothing for an invisible widget; clipped to the widget's window size.
    virtual void Draw(Platform::DcHandle dc);
    // Whether the window answers the point (logical client coordinates) as its own; false
    // without a window.
    [[nodiscard]] virtual bool HitTest(const Core::C2DPoint& point);

    [[nodiscard]] bool HasOffscreen() const { return offscreen != nullptr; }

private:
    void OnOpacityChanged();
    // Paints the widget into the offscreen and blends it over dc with alpha (0 to 254).
    void DrawThroughOffscreen(Platform::DcHandle dc, std::int32_t width, std::int32_t height,
                              int alpha);

    CWidgetBase& widget;
    std::unique_ptr<Graphics::CDIBBitmap> offscreen;
    Core::TCommand<CWidgetDrawer> opacityListener;
    std::int32_t mode;
};

} // namespace Mirren::GUI
