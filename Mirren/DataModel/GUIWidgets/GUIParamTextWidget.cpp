// The parameter text widget: viewer, drawer in the system colours, the link, and no mouse input.
#include "Mirren/DataModel/GUIWidgets/GUIParamTextWidget.h"

#include "Mirren/GUI/LightWidgets/SystemTextColors.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIParamTextWidget::CGUIParamTextWidget(Controls::ConstParam* param, bool fitsText)
    : viewer(param), textDrawer(&viewer, fitsText)
{
    GUI::LightWidgets::ApplySystemTextColors(textDrawer);
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIParamTextWidget::~CGUIParamTextWidget()
{
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
