/*
 * Builds a display-only film strip meter, its drawer fed by the viewer and the inactive state.
 */
#include "Mirren/DataModel/GUIWidgets/GUIImageParamMeter.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIImageParamMeter::CGUIImageParamMeter() : state(*this), drawer(viewer, state)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageParamMeter::~CGUIImageParamMeter()
{
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
