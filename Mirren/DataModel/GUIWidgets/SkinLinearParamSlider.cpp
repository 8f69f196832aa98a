/*
 * Joins one parameter binding to a bar drawer, a mouse control and a keyboard control, and keeps
 * both controls' pixel range equal to the bar's travel length as the bar's size changes.
 */
#include "Mirren/DataModel/GUIWidgets/SkinLinearParamSlider.h"

namespace Mirren::DataModel::GUIWidgets
{

CSkinLinearParamSlider::CSkinLinearParamSlider(Controls::Param* param,
    System::ITimerProvider* timerProvider)
    : binding(param), state(*this), drawer(binding, GetState()),
      mouseControl(&CLightWidget::GetMouseHandler(), *this, binding, state, &drawer,
          timerProvider),
      keyboardControl(&CLightWidget::GetKeyboardHandler(), *this, binding)
{
    SetAutoFocus(true);
    ConnectGraphics();
    drawer.GetBar().GetSizeEvents().AddListener(geometryListener);
}

CSkinLinearParamSlider::~CSkinLinearParamSlider()
{
    // Undone in the reverse order of the constructor.
    drawer.GetBar().GetSizeEvents().RemoveListener(geometryListener);
    DisconnectGraphics();
}

void CSkinLinearParamSlider::SetPixelRange(int pixels)
{
    mouseControl.SetPixelRange(pixels);
    keyboardControl.SetPixelRange(pixels);
}

void CSkinLinearParamSlider::SetHorizontal(bool isHorizontal)
{
    drawer.GetBar().SetHorizontal(isHorizontal);
    mouseControl.SetHorizontal(isHorizontal);
}

// Overwrites a range set through SetPixelRange, so that one lasts only until the next size change.
void CSkinLinearParamSlider::OnGeometryChanged()
{
    SetPixelRange(drawer.GetBar().GetTravelLength());
}

} // namespace Mirren::DataModel::GUIWidgets
