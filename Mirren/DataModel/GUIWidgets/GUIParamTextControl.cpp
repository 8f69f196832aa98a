/*
 * Shows a parameter as text and lets gestures change it. The parameter is bound twice: the mouse
 * and keyboard controls work on the binding, while the drawer takes its text from the viewer. A
 * later rebinding therefore has to reach both.
 */
#include "Mirren/DataModel/GUIWidgets/GUIParamTextControl.h"

#include "Mirren/GUI/LightWidgets/SystemTextColors.h"

namespace Mirren::DataModel::GUIWidgets
{

CGUIParamTextControl::CGUIParamTextControl(Controls::Param* param,
    System::ITimerProvider* timerProvider, bool isTransparent, bool fitsText)
    : binding(param), textViewer(param), state(*this), drawer(&textViewer, state, fitsText),
      mouseControl(&CLightWidget::GetMouseHandler(), *this, state, binding, timerProvider),
      keyboardControl(&CLightWidget::GetKeyboardHandler(), *this, binding)
{
    SetAutoFocus(true);
    SetMouseSensitive(true);
    ConnectGraphics();
    Graphics::CTextDrawer& textDrawer = drawer.GetTextDrawer();
    textDrawer.SetRenderFlag(isTransparent);
    GUI::LightWidgets::ApplySystemTextColors(textDrawer);
    // Read back only after the system colours are applied; every state then gets this one colour,
    // so the text looks the same in each until a builder sets others.
    const Core::CColor windowText = textDrawer.GetTextColor();
    for (int stateIndex = 0; stateIndex < CTextControlGraphics::kStateCount; ++stateIndex)
        drawer.SetStateTextColor(stateIndex, windowText);
}

CGUIParamTextControl::~CGUIParamTextControl()
{
    DisconnectGraphics();
}

void CGUIParamTextControl::SetPixelRange(int pixels)
{
    mouseControl.SetPixelRange(pixels);
    keyboardControl.SetPixelRange(pixels);
}

} // namespace Mirren::DataModel::GUIWidgets
