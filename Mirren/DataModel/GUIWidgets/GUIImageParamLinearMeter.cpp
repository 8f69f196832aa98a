/*
 * Builds a display-only meter whose drawer follows the viewer's position and the widget's own
 * state, with mouse input turned off.
 */
#include "Mirren/DataModel/GUIWidgets/GUIImageParamLinearMeter.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIImageParamLinearMeter::CGUIImageParamLinearMeter() : drawer(viewer, GetState())
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIImageParamLinearMeter::~CGUIImageParamLinearMeter()
{
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
