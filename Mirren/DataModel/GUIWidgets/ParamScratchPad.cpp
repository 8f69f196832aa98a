/*
 * Builds the two pads from the same parts: three bindings shared by a mouse control and a keyboard
 * control, so that both inputs move the same parameters. Settings are passed on to both controls
 * to keep them in step. The scratch pad gets its pixel ranges from its caller, while the other pad
 * takes x and y from its drawer's size events.
 */
#include "Mirren/DataModel/GUIWidgets/ParamScratchPad.h"

namespace Mirren::DataModel::GUIWidgets
{

// The base's handlers are named explicitly because the overrides return the controls themselves,
// and a control would become its own next target.
CParamScratchPad::CParamScratchPad(Controls::Param* x, Controls::Param* y, Controls::Param* z,
    System::ITimerProvider* timerProvider)
    : xBinding(x), yBinding(y), zBinding(z), state(*this),
      mouseControl(&CLightWidget::GetMouseHandler(), *this, xBinding, yBinding, zBinding, &state,
          timerProvider),
      keyboardControl(&CLightWidget::GetKeyboardHandler(), *this, xBinding, yBinding, zBinding)
{
    SetAutoFocus(true);
}

CParamScratchPad::~CParamScratchPad() = default;

void CParamScratchPad::SetXPixelRange(int pixels)
{
    mouseControl.SetXPixelRange(pixels);
    keyboardControl.SetXPixelRange(pixels);
}

void CParamScratchPad::SetYPixelRange(int pixels)
{
    mouseControl.SetYPixelRange(pixels);
    keyboardControl.SetYPixelRange(pixels);
}

void CParamScratchPad::SetZPixelRange(int pixels)
{
    mouseControl.SetZPixelRange(pixels);
    keyboardControl.SetZPixelRange(pixels);
}

int CParamScratchPad::GetXPixelRange() const
{
    // Adding 0.5 before the cast rounds a positive range to the nearest pixel: 39.7 gives 40.
    return static_cast<int>(mouseControl.GetXPixelRange() + 0.5);
}

int CParamScratchPad::GetYPixelRange() const
{
    return static_cast<int>(mouseControl.GetYPixelRange() + 0.5);
}

int CParamScratchPad::GetZPixelRange() const
{
    return static_cast<int>(mouseControl.GetZPixelRange() + 0.5);
}

void CParamScratchPad::SetZEnabled(bool isEnabled)
{
    mouseControl.SetZEnabled(isEnabled);
    keyboardControl.SetZEnabled(isEnabled);
}

CGUIInvisibleParamPad::CGUIInvisibleParamPad(Controls::Param* x, Controls::Param* y,
    Controls::Param* z, System::ITimerProvider* timerProvider)
    : xBinding(x), yBinding(y), zBinding(z), state(*this),
      mouseControl(&CLightWidget::GetMouseHandler(), *this, xBinding, yBinding, zBinding, &state,
          timerProvider),
      keyboardControl(&CLightWidget::GetKeyboardHandler(), *this, xBinding, yBinding, zBinding)
{
    ConnectGraphics();
    drawer.GetSizeEvents().AddListener(sizeListener);
    SetAutoFocus(true);
}

CGUIInvisibleParamPad::~CGUIInvisibleParamPad()
{
    DisconnectGraphics();
    // The listener is declared after the drawer and so destroyed before it; removing it keeps the
    // drawer from holding a dead command.
    drawer.GetSizeEvents().RemoveListener(sizeListener);
}

void CGUIInvisibleParamPad::SetZEnabled(bool isEnabled)
{
    mouseControl.SetZEnabled(isEnabled);
    keyboardControl.SetZEnabled(isEnabled);
}

void CGUIInvisibleParamPad::OnDrawerSizeChanged()
{
    // On a pad of 200 by 100, a drag of 50 pixels covers a quarter of x but half of y. The
    // constructor does not call this, so the controls keep their initial ranges until the first
    // size event.
    const Core::C2DSize size = drawer.GetSize();
    mouseControl.SetXPixelRange(size.width);
    mouseControl.SetYPixelRange(size.height);
    keyboardControl.SetXPixelRange(size.width);
    keyboardControl.SetYPixelRange(size.height);
}

} // namespace Mirren::DataModel::GUIWidgets
