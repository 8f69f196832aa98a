// A momentary switch with one image per widget state: its parameter is at its end while the
// switch is held and at its start otherwise.
#pragma once

#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/PushableImageWidgetGraphics.h"
#include "Mirren/DataModel/GUIWidgets/PushableWidgetState.h"
#include "Mirren/DataModel/GUIWidgets/ToggleSwitchUserControl.h"
#include "Mirren/GUI/LightWidgetBase.h"

namespace Mirren::DataModel::GUIWidgets
{

// Two positions on the binding; a builder sets the images and the size on GetDrawer. GUI thread
// only.
class CGUIImageParamToggleSwitch final : public GUI::CLightWidget
{
public:
    // param may be null and bound later through the binding.
    explicit CGUIImageParamToggleSwitch(Controls::Param* param);
    ~CGUIImageParamToggleSwitch() override;

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &drawer; }
    [[nodiscard]] GUI::IKeyboardTarget& GetKeyboardHandler() override { return userControl; }
    [[nodiscard]] GUI::IMouseTarget& GetMouseHandler() override { return userControl; }

    [[nodiscard]] Controls::CParamControl& GetBinding() { return binding; }
    [[nodiscard]] CPushableWidgetState& GetPushableState() { return state; }
    [[nodiscard]] CPushableImageWidgetGraphics& GetDrawer() { return drawer; }
    [[nodiscard]] CToggleSwitchUserControl& GetUserControl() { return userControl; }

private:
    Controls::CParamControl binding;
    CPushableWidgetState state;
    CPushableImageWidgetGraphics drawer;
    CToggleSwitchUserControl userControl;
};

} // namespace Mirren::DataModel::GUIWidgets
