/*
 * Builds a knob in which the drawer, the mouse control and the keyboard control share one binding,
 * so a turn by either input moves the same position that picks the frame.
 */
#include "Mirren/DataModel/GUIWidgets/GUIImageParamKnob.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIImageParamKnob::CGUIImageParamKnob(Controls::Param* param,
    System::ITimerProvider* timerProvider)
    : binding(param), state(*this), drawer(binding, state),
      mouseControl(&CLightWidget::GetMouseHandler(), *this, state, binding, timerProvider),
      keyboardControl(&CLightWidget::GetKeyboardHandler(), *this, binding)
{
    SetAutoFocus(true);
    ConnectGraphics();
    drawer.SetImagesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob()
{
    DisconnectGraphics();
}

// Goes through here to keep both controls on one range; setting it on a single control leaves the
// other as it was.
void CGUIImageParamKnob::SetPixelRange(int pixels)
{
    mouseControl.SetPixelRange(pixels);
    keyboardControl.SetPixelRange(pixels);
}

} // namespace Mirren::DataModel::GUIWidgets
