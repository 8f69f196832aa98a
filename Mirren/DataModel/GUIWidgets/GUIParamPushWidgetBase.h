// What the parameter buttons and the momentary switches share: the parameter control, the
// pushable state, the drawer and the user control, built in this order.
#pragma once

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/ButtonUserControl.h"
#include "Mirren/DataModel/GUIWidgets/ParamKnobGraphics.h"
#include "Mirren/DataModel/GUIWidgets/PushableImageWidgetGraphics.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/DataModel/GUIWidgets/ToggleSwitchUserControl.h"
#include "Mirren/Graphics/2DEmptyGraphics.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Drawer is CParamKnobGraphics (built with two frames, so two positions), CPushableImageWidget-
// Graphics or Graphics::C2DEmptyGraphics (translucent, hitting its whole area); UserControl is
// CButtonUserControl or CToggleSwitchUserControl (which puts two positions on the binding). GUI
// thread only.
template<typename Drawer, typename UserControl>
class TGUIParamPushWidget : public GUI::CLightWidget
{
public:
    ~TGUIParamPushWidget() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return userControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return userControl; }

    [[nodiscard]] Controls::CParamControl& GetBinding() { return binding; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] Drawer& GetDrawer() { return drawer; }
    [[nodiscard]] UserControl& GetUserControl() { return userControl; }

protected:
    // param may be null and bound later through the binding.
    explicit TGUIParamPushWidget(Controls::Param* param);

    Controls::CParamControl binding;
    CPushableWidgetState state;
    Drawer drawer;
    UserControl userControl;
};

extern template class TGUIParamPushWidget<CParamKnobGraphics, CButtonUserControl>;
extern template class TGUIParamPushWidget<Graphics::C2DEmptyGraphics, CButtonUserControl>;
extern template class TGUIParamPushWidget<CPushableImageWidgetGraphics, CToggleSwitchUserControl>;
extern template class TGUIParamPushWidget<Graphics::C2DEmptyGraphics, CToggleSwitchUserControl>;

} // namespace Mirren::DataModel::GUIWidgets
