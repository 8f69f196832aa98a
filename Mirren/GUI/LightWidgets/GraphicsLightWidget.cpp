// The graphics light widget: its drawer linked on construction and unlinked before it goes.
#include "Mirren/GUI/LightWidgets/GraphicsLightWidget.h"

#include "Mirren/DataModel/2DGraphics.h"

namespace Mirren::GUI::LightWidgets
{

CGraphicsLightWidget::CGraphicsLightWidget(Graphics::I2DGraphics* graphics, int owned)
    : graphics(graphics, owned != 0)
{
    ConnectGraphics();
}

CGraphicsLightWidget::~CGraphicsLightWidget()
{
    DisconnectGraphics();
}

} // namespace Mirren::GUI::LightWidgets
