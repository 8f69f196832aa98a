// The bitmap light widget: its image drawer linked on construction and unlinked before it goes.
#include "Mirren/GUI/LightWidgets/BitmapLightWidget.h"

namespace Mirren::GUI::LightWidgets
{

CBitmapLightWidget::CBitmapLightWidget()
{
    ConnectGraphics();
}

CBitmapLightWidget::~CBitmapLightWidget()
{
    DisconnectGraphics();
}

} // namespace Mirren::GUI::LightWidgets
