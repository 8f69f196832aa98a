// A button that steps its parameter through its positions, drawn like an image knob: one film
// strip per widget state, the frame chosen by the position.
#pragma once

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/ButtonUserControl.h"
#include "Mirren/DataModel/GUIWidgets/ParamKnobGraphics.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Built with two frames per strip, and so two positions, and five empty state slots; a builder
// sets the images count, the images and the fit on GetDrawer. GUI thread only.
class CGUIImageParamButton final : public GUI::CLightWidget
{
public:
    // param may be null and bound later through the binding.
    explicit CGUIImageParamButton(Controls::Param* param);
    ~CGUIImageParamButton() override;

    // True (the default): past the last position the button wraps to the first.
    void SetLoop(bool isLooping) { userControl.SetLoop(isLooping); }
    [[nodiscard]] bool GetLoop() const { return userControl.GetLoop(); }
    // The modifier (0 Alt, 3 Ctrl) that turns a press into a reset to the default.
    void SetResetModifierKey(int key) { userControl.SetResetModifierKey(key); }

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return userControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return userControl; }

    [[nodiscard]] Controls::CParamControl& GetBinding() { return binding; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CParamKnobGraphics& GetDrawer() { return drawer; }
    [[nodiscard]] CButtonUserControl& GetUserControl() { return userControl; }

private:
    Controls::CParamControl binding;
    CPushableWidgetState state;
    CParamKnobGraphics drawer;
    CButtonUserControl userControl;
};

} // namespace Mirren::DataModel::GUIWidgets
