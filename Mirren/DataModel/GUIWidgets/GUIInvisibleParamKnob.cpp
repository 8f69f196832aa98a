/*
 * Turns a parameter from an area without a picture; the mouse and keyboard controls share one
 * binding and so continue from each other's position.
 */
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamKnob.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIInvisibleParamKnob::CGUIInvisibleParamKnob(Controls::Param* param,
    System::ITimerProvider* timerProvider)
    : binding(param), state(*this),
      mouseControl(&CLightWidget::GetMouseHandler(), *this, state, binding, timerProvider),
      keyboardControl(&CLightWidget::GetKeyboardHandler(), *this, binding)
{
    SetAutoFocus(true);
    ConnectGraphics();
}

CGUIInvisibleParamKnob::~CGUIInvisibleParamKnob()
{
    DisconnectGraphics();
}

// Both controls get the same value, so a pixel of drag and a key step stay in proportion.
void CGUIInvisibleParamKnob::SetPixelRange(int pixels)
{
    mouseControl.SetPixelRange(pixels);
    keyboardControl.SetPixelRange(pixels);
}

} // namespace Mirren::DataModel::GUIWidgets
