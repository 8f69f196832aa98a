// The curve grid and the two curve scales: their drawers on the axis configurations of their own
// curve viewer.
#include "Mirren/DataModel/GUIWidgets/CurveFrame.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUICurveGridViewer::CGUICurveGridViewer(Controls::ConstCurve* curve)
    : viewer(curve), graphics(viewer.GetInputAxisConfig(), viewer.GetValueAxisConfig())
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUICurveGridViewer::~CGUICurveGridViewer()
{
    DisconnectGraphics();
}

CGUICurveRuler::CGUICurveRuler(Controls::ConstCurve* curve, bool isValueAxis)
    : viewer(curve),
      graphics(isValueAxis ? viewer.GetValueAxisConfig() : viewer.GetInputAxisConfig())
{
    graphics.SetVertical(isValueAxis ? 1 : 0);
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUICurveRuler::~CGUICurveRuler()
{
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
