// A momentary switch with one image per widget state: its parameter is at its end while the
// switch is held and at its start otherwise.
#pragma once

#include "Mirren/DataModel/GUIWidgets/GUIParamPushWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Two positions on the binding; a builder sets the images and the size on GetDrawer. GUI thread
// only.
class CGUIImageParamToggleSwitch final
    : public TGUIParamPushWidget<CPushableImageWidgetGraphics, CToggleSwitchUserControl>
{
public:
    // param may be null and bound later through the binding.
    explicit CGUIImageParamToggleSwitch(Controls::Param* param) : TGUIParamPushWidget(param) {}
};

} // namespace Mirren::DataModel::GUIWidgets
