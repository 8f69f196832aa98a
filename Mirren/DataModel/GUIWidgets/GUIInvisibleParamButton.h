// A parameter button without a picture: an area of a skin whose clicks step its parameter through
// its natural positions.
#pragma once

#include "Mirren/DataModel/GUIWidgets/GUIParamPushWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Its whole area takes the gestures; its size is the layout's. GUI thread only.
class CGUIInvisibleParamButton final
    : public TGUIParamPushWidget<Graphics::C2DEmptyGraphics, CButtonUserControl>
{
public:
    // param may be null and bound later through the binding.
    explicit CGUIInvisibleParamButton(Controls::Param* param) : TGUIParamPushWidget(param) {}

    // True (the default): past the last position the button wraps to the first.
    void SetLoop(bool isLooping) { userControl.SetLoop(isLooping); }
    [[nodiscard]] bool GetLoop() const { return userControl.GetLoop(); }
};

} // namespace Mirren::DataModel::GUIWidgets
