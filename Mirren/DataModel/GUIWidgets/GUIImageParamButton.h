// A button that steps its parameter through its positions, drawn like an image knob: one film
// strip per widget state, the frame chosen by the position.
#pragma once

#include "Mirren/DataModel/GUIWidgets/GUIParamPushWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Built with two frames per strip, and so two positions, and five empty state slots; a builder
// sets the images count, the images and the fit on GetDrawer. GUI thread only.
class CGUIImageParamButton final
    : public TGUIParamPushWidget<CParamKnobGraphics, CButtonUserControl>
{
public:
    // param may be null and bound later through the binding.
    explicit CGUIImageParamButton(Controls::Param* param) : TGUIParamPushWidget(param) {}

    // True (the default): past the last position the button wraps to the first.
    void SetLoop(bool isLooping) { userControl.SetLoop(isLooping); }
    [[nodiscard]] bool GetLoop() const { return userControl.GetLoop(); }
    // The modifier (0 Alt, 3 Ctrl) that turns a press into a reset to the default.
    void SetResetModifierKey(int key) { userControl.SetResetModifierKey(key); }
};

} // namespace Mirren::DataModel::GUIWidgets
