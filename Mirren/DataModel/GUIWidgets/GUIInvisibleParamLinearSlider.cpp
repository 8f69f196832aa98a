/*
 * Builds an invisible slider whose mouse and keyboard controls share one parameter binding, and
 * keeps their pixel ranges equal by taking both from the drawer's size whenever the widget's size
 * changes.
 */
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamLinearSlider.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIInvisibleParamLinearSlider::CGUIInvisibleParamLinearSlider(Controls::Param* param,
    System::ITimerProvider* timerProvider)
    : binding(param), state(*this),
      mouseControl(&CLightWidget::GetMouseHandler(), *this, binding, state, nullptr,
          timerProvider),
      keyboardControl(&CLightWidget::GetKeyboardHandler(), *this, binding)
{
    ConnectGraphics();
    SetAutoFocus(true);
    GetSizeEvents().AddListener(sizeListener);
}

CGUIInvisibleParamLinearSlider::~CGUIInvisibleParamLinearSlider()
{
    // The listener is a member, so it must leave the size events before the members are destroyed.
    GetSizeEvents().RemoveListener(sizeListener);
    DisconnectGraphics();
}

void CGUIInvisibleParamLinearSlider::SetPixelRange(int pixels)
{
    mouseControl.SetPixelRange(pixels);
    keyboardControl.SetPixelRange(pixels);
}

void CGUIInvisibleParamLinearSlider::OnSizeChanged()
{
    // With a 200 by 20 area, a horizontal drag axis gives a range of 200 and a vertical one 20.
    const Core::C2DSize size = drawer.GetSize();
    SetPixelRange(mouseControl.IsHorizontal() ? size.width : size.height);
}

} // namespace Mirren::DataModel::GUIWidgets
