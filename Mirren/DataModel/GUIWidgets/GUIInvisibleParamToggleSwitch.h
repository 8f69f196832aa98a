// A momentary switch without a picture: an area of a skin that holds its parameter at its end
// while pressed and at its start otherwise.
#pragma once

#include "Mirren/DataModel/GUIWidgets/GUIParamPushWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Two positions on the binding; its whole area takes the gestures, its size is the layout's. GUI
// thread only.
class CGUIInvisibleParamToggleSwitch final
    : public TGUIParamPushWidget<Graphics::C2DEmptyGraphics, CToggleSwitchUserControl>
{
public:
    // param may be null and bound later through the binding.
    explicit CGUIInvisibleParamToggleSwitch(Controls::Param* param) : TGUIParamPushWidget(param)
    {
    }
};

} // namespace Mirren::DataModel::GUIWidgets
