// The text light widget: its text value, the drawer on it in the system colours, and the link.
#include "Mirren/GUI/LightWidgets/TextLightWidget.h"

#include "Mirren/GUI/LightWidgets/SystemTextColors.h"

namespace Mirren::GUI::LightWidgets
{

CTextLightWidget::CTextLightWidget(bool isTransparent, bool fitsText)
    : text(""), textDrawer(&text, fitsText)
{
    textDrawer.SetRenderFlag(isTransparent);
    ApplySystemTextColors(textDrawer);
    ConnectGraphics();
}

CTextLightWidget::~CTextLightWidget()
{
    DisconnectGraphics();
}

} // namespace Mirren::GUI::LightWidgets
