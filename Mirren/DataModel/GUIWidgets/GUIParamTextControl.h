// A parameter's value as text that the knob gestures change: drag, wheel, Shift for fine steps,
// the reset press and button, the knob keys. The text colour follows the widget state.
#pragma once

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/Controls/ParamTextViewer.h"
#include "Mirren/DataModel/GUIWidgets/ParamKnobKeyboardControl.h"
#include "Mirren/DataModel/GUIWidgets/ParamKnobMouseControl.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/DataModel/GUIWidgets/TextControlGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Starts in the system colours, every state with the window-text colour. The timer provider
// ends wheel gestures after their quiet period; it may be null and must outlive the widget. GUI
// thread only.
class CGUIParamTextControl final : public GUI::CLightWidget
{
public:
    // param may be null and bound later through the binding and the text viewer. isTransparent:
    // only the text is painted over what lies behind; fitsText: the widget takes the size of its
    // text, else the layout's size stays.
    CGUIParamTextControl(Controls::Param* param, System::ITimerProvider* timerProvider,
        bool isTransparent, bool fitsText);
    ~CGUIParamTextControl() override;

    // Pointer travel (and key steps) for the whole range, in both controls.
    void SetPixelRange(int pixels);
    // Drags along x instead of y.
    void SetHorizontal(bool isHorizontal) { mouseControl.SetHorizontal(isHorizontal); }

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return keyboardControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return mouseControl; }

    [[nodiscard]] Controls::CParamControl& GetBinding() { return binding; }
    [[nodiscard]] Controls::CParamTextViewer& GetTextViewer() { return textViewer; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CTextControlGraphics& GetDrawer() { return drawer; }
    [[nodiscard]] CParamKnobMouseControl& GetMouseControl() { return mouseControl; }
    [[nodiscard]] CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl; }

private:
    Controls::CParamControl binding;
    Controls::CParamTextViewer textViewer;
    CPushableWidgetState state;
    CTextControlGraphics drawer;
    CParamKnobMouseControl mouseControl;
    CParamKnobKeyboardControl keyboardControl;
};

} // namespace Mirren::DataModel::GUIWidgets
