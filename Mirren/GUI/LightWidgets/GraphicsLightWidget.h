// A light widget that shows any drawer it is given: empty and colour-filled panes, script canvases.
#pragma once

#include "Mirren/Core/Ownership.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::GUI::LightWidgets
{

// No binding, no state of its own, no input controls. GUI thread only.
class CGraphicsLightWidget final : public CLightWidget
{
public:
    // graphics may be null: the widget is then 0 x 0 and draws and hits nothing. owned 1: the
    // widget deletes the drawer; 0: the drawer must outlive the widget.
    CGraphicsLightWidget(Graphics::I2DGraphics* graphics, int owned);
    ~CGraphicsLightWidget() override;

    using CLightWidget::GetGraphics;
    // The drawer given at construction; null when none was.
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return graphics.GetObject(); }

private:
    Core::TOwnership<Graphics::I2DGraphics> graphics;
};

} // namespace Mirren::GUI::LightWidgets
