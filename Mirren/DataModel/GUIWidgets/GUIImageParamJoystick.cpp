/*
 * Joins three parameter bindings to one thumb drawer and to separate mouse and keyboard controls.
 * Size and margin events of the drawer lead to OnDrawerSizeChanged, which gives both controls the
 * same travel.
 */
#include "Mirren/DataModel/GUIWidgets/GUIImageParamJoystick.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIImageParamJoystick::CGUIImageParamJoystick(Controls::Param* x, Controls::Param* y,
    Controls::Param* z, System::ITimerProvider* timerProvider)
    : xBinding(x), yBinding(y), zBinding(z), state(*this), drawer(state, xBinding, yBinding),
      mouseControl(&CLightWidget::GetMouseHandler(), *this, xBinding, yBinding, zBinding, &state,
          timerProvider),
      keyboardControl(&CLightWidget::GetKeyboardHandler(), *this, xBinding, yBinding, zBinding)
{
    ConnectGraphics();
    drawer.GetSizeEvents().AddListener(sizeListener);
    drawer.GetMarginChangedEvent().AddListener(sizeListener);
    SetAutoFocus(true);
}

CGUIImageParamJoystick::~CGUIImageParamJoystick()
{
    DisconnectGraphics();
    // The listener is declared after the drawer and so destroyed before it; it must leave the
    // drawer's events while both still exist.
    drawer.GetSizeEvents().RemoveListener(sizeListener);
    drawer.GetMarginChangedEvent().RemoveListener(sizeListener);
}

// Each control is told separately, so both must be set or mouse and keys would disagree about z.
void CGUIImageParamJoystick::SetZEnabled(bool isEnabled)
{
    mouseControl.SetZEnabled(isEnabled);
    keyboardControl.SetZEnabled(isEnabled);
}

void CGUIImageParamJoystick::OnDrawerSizeChanged()
{
    // The margin counts on both sides: a width of 100 with a horizontal margin of 10 leaves an x
    // range of 80.
    const Core::C2DSize size = drawer.GetSize();
    const double xRange = size.width - 2.0 * drawer.GetHorizontalMargin();
    const double yRange = size.height - 2.0 * drawer.GetVerticalMargin();
    mouseControl.SetXPixelRange(xRange);
    mouseControl.SetYPixelRange(yRange);
    keyboardControl.SetXPixelRange(xRange);
    keyboardControl.SetYPixelRange(yRange);
}

} // namespace Mirren::DataModel::GUIWidgets
