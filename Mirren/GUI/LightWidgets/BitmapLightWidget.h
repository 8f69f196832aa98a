// A light widget that shows one image: as is, tiled or stretched over its area.
#pragma once

#include "Mirren/Graphics/ImageGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::GUI::LightWidgets
{

// The caller loads the image, chooses the mode and sizes the drawer. GUI thread only.
class CBitmapLightWidget final : public CLightWidget
{
public:
    CBitmapLightWidget();
    ~CBitmapLightWidget() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &imageDrawer; }

    [[nodiscard]] Graphics::CImageGraphics& GetImageDrawer() { return imageDrawer; }

private:
    Graphics::CImageGraphics imageDrawer;
};

} // namespace Mirren::GUI::LightWidgets
