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

CGUIXCurveRuler::CGUIXCurveRuler(Controls::ConstCurve* curve)
    : viewer(curve), graphics(viewer.GetInputAxisConfig())
{
    graphics.SetVertical(0);
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIXCurveRuler::~CGUIXCurveRuler()
{
    DisconnectGraphics();
}

CGUIYCurveRuler::CGUIYCurveRuler(Controls::ConstCurve* curve)
    : viewer(curve), graphics(viewer.GetValueAxisConfig())
{
    graphics.SetVertical(1);
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIYCurveRuler::~CGUIYCurveRuler()
{
    DisconnectGraphics();
}

} // namespace Mirren::DataModel::GUIWidgets
